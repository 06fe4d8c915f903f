/*
 * Reaches Botan's block ciphers and hashes through function pointers that are looked up at run
 * time. Calls go through Api(), which loads the library on first use and then hands out the same
 * table, or throws the same error. Results of creating, keying, processing and hashing pass
 * through check(), which turns Botan's error codes into ECryptError. A cipher object owns one
 * Botan handle from its constructor to its destructor and needs SetKey before Encrypt or Decrypt.
 */
#include "BotanCipher.h"

#include "Crypt.h"
#include "platform/db/DbLibrary.h"

#include <botan/ffi.h>

#include <mutex>

// A string literal includes its terminating zero, so an empty name has size 1 and stops the build.
static_assert(sizeof(TAVRIMOOR_BOTAN_LIBRARY) > 1, "the build names the library to open");

namespace {

// The entry points of the library's C interface that the ciphers use.
struct TBotanApi
{
    // Taking the types from Botan's header keeps each pointer in step with its declaration without
    // linking to the function.
    decltype(&botan_block_cipher_init) CipherInit = nullptr;
    decltype(&botan_block_cipher_destroy) CipherDestroy = nullptr;
    decltype(&botan_block_cipher_set_key) CipherSetKey = nullptr;
    decltype(&botan_block_cipher_encrypt_blocks) CipherEncrypt = nullptr;
    decltype(&botan_block_cipher_decrypt_blocks) CipherDecrypt = nullptr;
    decltype(&botan_hash_init) HashInit = nullptr;
    decltype(&botan_hash_destroy) HashDestroy = nullptr;
    decltype(&botan_hash_update) HashUpdate = nullptr;
    decltype(&botan_hash_final) HashFinal = nullptr;
    decltype(&botan_hash_output_length) HashOutputLength = nullptr;
    QString Problem; // why the library cannot be used; empty when it can
};

// Opened once for the whole process and never closed.
const TBotanApi &Api()
{
    static TBotanApi api;
    static std::once_flag once;
    std::call_once(once, [] {
        // Static, because the pointers bound below are called long after this lambda has returned.
        static TDbLibrary library;
        try {
            library.Load(QStringLiteral(TAVRIMOOR_BOTAN_LIBRARY));
            library.Bind(api.CipherInit, "botan_block_cipher_init");
            library.Bind(api.CipherDestroy, "botan_block_cipher_destroy");
            library.Bind(api.CipherSetKey, "botan_block_cipher_set_key");
            library.Bind(api.CipherEncrypt, "botan_block_cipher_encrypt_blocks");
            library.Bind(api.CipherDecrypt, "botan_block_cipher_decrypt_blocks");
            library.Bind(api.HashInit, "botan_hash_init");
            library.Bind(api.HashDestroy, "botan_hash_destroy");
            library.Bind(api.HashUpdate, "botan_hash_update");
            library.Bind(api.HashFinal, "botan_hash_final");
            library.Bind(api.HashOutputLength, "botan_hash_output_length");
        } catch (const Exception &e) {
            // The exception must not leave the lambda, or call_once would count the run as not
            // done and load again at the next call. The kept text makes every later call fail
            // alike.
            api.Problem =
                QStringLiteral("The cryptography library cannot be used. %1").arg(e.Message());
        }
    });
    if (!api.Problem.isEmpty())
        throw ECryptError(api.Problem);
    return api;
}

void check(int rc, const char *what)
{
    // The caller's words complete the sentence, so they must read on from "failed to", as "set a
    // key" does.
    if (rc != BOTAN_FFI_SUCCESS)
        throw ECryptError(QStringLiteral("The cryptography library failed to %1 (error %2).")
                              .arg(QString::fromLatin1(what))
                              .arg(rc));
}

} // namespace

TBotanBlockCipher::TBotanBlockCipher(const char *algorithm)
{
    botan_block_cipher_t cipher = nullptr;
    check(Api().CipherInit(&cipher, algorithm), "create a cipher");
    // Stored only after the call succeeded. When check throws, the constructor fails and the
    // destructor does not run.
    m_cipher = cipher;
}

TBotanBlockCipher::~TBotanBlockCipher()
{
    // A handle exists only if Api() has worked before, so this call does not throw out of the
    // destructor.
    if (m_cipher)
        Api().CipherDestroy(static_cast<botan_block_cipher_t>(m_cipher));
}

void TBotanBlockCipher::SetKey(const uint8_t *key, size_t length)
{
    check(Api().CipherSetKey(static_cast<botan_block_cipher_t>(m_cipher), key, length),
          "set a key");
}

void TBotanBlockCipher::Encrypt(const uint8_t *in, uint8_t *out) const
{
    // The 1 is the number of blocks: both buffers must hold one whole block of the chosen cipher.
    check(Api().CipherEncrypt(static_cast<botan_block_cipher_t>(m_cipher), in, out, 1), "encrypt");
}

void TBotanBlockCipher::Decrypt(const uint8_t *in, uint8_t *out) const
{
    check(Api().CipherDecrypt(static_cast<botan_block_cipher_t>(m_cipher), in, out, 1), "decrypt");
}

QByteArray BotanHash(const char *algorithm, const QByteArray &data)
{
    const TBotanApi &api = Api();
    botan_hash_t hash = nullptr;
    check(api.HashInit(&hash, algorithm, 0), "create a hash");
    // Frees the hash on every way out, including a throw from a later check. It is set up after
    // the creation was checked, so it never holds a handle that was not made.
    struct TFree
    {
        const TBotanApi &api;
        botan_hash_t hash;
        ~TFree() { api.HashDestroy(hash); }
    } release{api, hash};
    // Asking for the length keeps the function independent of the algorithm, and the buffer must
    // have its full size before the digest is written into it.
    size_t length = 0;
    check(api.HashOutputLength(hash, &length), "size a hash");
    check(api.HashUpdate(hash, reinterpret_cast<const uint8_t *>(data.constData()),
                         size_t(data.size())),
          "hash");
    QByteArray digest(qsizetype(length), char(0));
    check(api.HashFinal(hash, reinterpret_cast<uint8_t *>(digest.data())), "hash");
    return digest;
}
