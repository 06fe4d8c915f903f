#pragma once

#include <QByteArray>

#include <cstdint>

// Block ciphers and hashes of the Botan library, reached through its C interface. The library
// is opened at the first use, not linked: it and what it pulls in would add a noticeable part
// to every start of the program, which mostly never encrypts anything. A library that cannot be
// opened raises ECryptError naming it.
class TBotanBlockCipher
{
public:
    explicit TBotanBlockCipher(const char *algorithm); // "Twofish", "Blowfish"
    ~TBotanBlockCipher();
    TBotanBlockCipher(const TBotanBlockCipher &) = delete;
    TBotanBlockCipher &operator=(const TBotanBlockCipher &) = delete;

    void SetKey(const uint8_t *key, size_t length);
    // One block each; in and out may not overlap.
    void Encrypt(const uint8_t *in, uint8_t *out) const;
    void Decrypt(const uint8_t *in, uint8_t *out) const;

private:
    void *m_cipher = nullptr;
};

// The digest of data under the named hash ("SHA-1").
QByteArray BotanHash(const char *algorithm, const QByteArray &data);
