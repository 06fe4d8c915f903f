#include "BotanCipher.h"

#include "Crypt.h"

#include <botan/ffi.h>

#include <dlfcn.h>

#include <mutex>

static_assert(sizeof(TAVRIMOOR_BOTAN_LIBRARY) > 1, "the build names the library to open");

namespace {

// The entry points of the library's C interface that the ciphers use.
struct TBotanApi
{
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

template <typename T> bool bind(void *lib, T &fn, const char *name, QString &problem)
{
    fn = reinterpret_cast<T>(dlsym(lib, name));
    if (!fn && problem.isEmpty())
        problem = QStringLiteral("The cryptography library \"%1\" lacks the function %2.")
                      .arg(QStringLiteral(TAVRIMOOR_BOTAN_LIBRARY), QString::fromLatin1(name));
    return fn != nullptr;
}

// Opened once for the whole process and never closed.
const TBotanApi &Api()
{
    static TBotanApi api;
    static std::once_flag once;
    std::call_once(once, [] {
        dlerror();
        void *lib = dlopen(TAVRIMOOR_BOTAN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char *why = dlerror();
            api.Problem = QStringLiteral("The cryptography library \"%1\" cannot be loaded: %2")
                              .arg(QStringLiteral(TAVRIMOOR_BOTAN_LIBRARY),
                                   QString::fromLocal8Bit(why ? why : "unknown error"));
            return;
        }
        QString &p = api.Problem;
        bind(lib, api.CipherInit, "botan_block_cipher_init", p);
        bind(lib, api.CipherDestroy, "botan_block_cipher_destroy", p);
        bind(lib, api.CipherSetKey, "botan_block_cipher_set_key", p);
        bind(lib, api.CipherEncrypt, "botan_block_cipher_encrypt_blocks", p);
        bind(lib, api.CipherDecrypt, "botan_block_cipher_decrypt_blocks", p);
        bind(lib, api.HashInit, "botan_hash_init", p);
        bind(lib, api.HashDestroy, "botan_hash_destroy", p);
        bind(lib, api.HashUpdate, "botan_hash_update", p);
        bind(lib, api.HashFinal, "botan_hash_final", p);
        bind(lib, api.HashOutputLength, "botan_hash_output_length", p);
    });
    if (!api.Problem.isEmpty())
        throw ECryptError(api.Problem);
    return api;
}

void check(int rc, const char *what)
{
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
    m_cipher = cipher;
}

TBotanBlockCipher::~TBotanBlockCipher()
{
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
    check(Api().CipherEncrypt(static_cast<botan_block_cipher_t>(m_cipher), in, out, 1),
          "encrypt");
}

void TBotanBlockCipher::Decrypt(const uint8_t *in, uint8_t *out) const
{
    check(Api().CipherDecrypt(static_cast<botan_block_cipher_t>(m_cipher), in, out, 1),
          "decrypt");
}

QByteArray BotanHash(const char *algorithm, const QByteArray &data)
{
    const TBotanApi &api = Api();
    botan_hash_t hash = nullptr;
    check(api.HashInit(&hash, algorithm, 0), "create a hash");
    struct TFree
    {
        const TBotanApi &api;
        botan_hash_t hash;
        ~TFree() { api.HashDestroy(hash); }
    } release{api, hash};
    size_t length = 0;
    check(api.HashOutputLength(hash, &length), "size a hash");
    check(api.HashUpdate(hash, reinterpret_cast<const uint8_t *>(data.constData()),
                         size_t(data.size())),
          "hash");
    QByteArray digest(qsizetype(length), char(0));
    check(api.HashFinal(hash, reinterpret_cast<uint8_t *>(digest.data())), "hash");
    return digest;
}
