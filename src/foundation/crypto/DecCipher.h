#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

class TBotanBlockCipher;

// Building blocks of the oldest stored password form: the derivation that turned a password
// and a salt into cipher key bytes, and Blowfish in the chained mode with its check value.

using THashFunction = std::function<QByteArray(const QByteArray &)>;

// Key derivation: byte i of the result is the XOR of all digest bytes of
// hash(BE32(i) | result[0..i) | BE32(index) | BE32(|seed|) | seed | BE32(|data|) | data).
QByteArray DecKdfx(const THashFunction &hash, const QByteArray &data, const QByteArray &seed,
                   int maskSize, quint32 index = 1);

// Blowfish in CBC with an 8-bit CFB tail for a last partial block. Without an initialisation
// vector the vector is the encryption of eight filler bytes. CalcMAC ends the message: it is
// the encryption of the chaining value after the last byte.
class TDecBlowfishCbcx
{
public:
    static constexpr int BlockSize = 8;
    static constexpr int KeySize = 56;

    TDecBlowfishCbcx();
    ~TDecBlowfishCbcx();

    void Init(const QByteArray &key, unsigned char filler = 0xFF);
    QByteArray Encode(const QByteArray &plain);
    QByteArray Decode(const QByteArray &cipher);
    QByteArray CalcMAC() const;

private:
    QByteArray encryptBlock(const QByteArray &block) const;

    std::unique_ptr<TBotanBlockCipher> m_cipher;
    QByteArray m_feedback;
};
