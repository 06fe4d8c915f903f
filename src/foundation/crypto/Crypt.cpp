/*
 * Encrypts bytes, texts and streams with Twofish under a passphrase, and decrypts them. makeCipher
 * turns the passphrase into a keyed cipher, and eight random bytes, the nonce, give the starting
 * block for encryptBody. The result is the nonce followed by a body exactly as long as the input;
 * decryption takes the nonce off the front and runs decryptBody. The text functions add a
 * character encoding and upper-case hexadecimal around this, so a text must be read with the same
 * encoding it was written with.
 */
#include "Crypt.h"

#include "BotanCipher.h"
#include "HexDigit.h"
#include "foundation/encoding/Encoding.h"

#include <QIODevice>
#include <QRandomGenerator>


#include <memory>

namespace {

constexpr int kBlock = 16;
constexpr int kNonce = 8;

using Bytes = QByteArray;

const uint8_t *ptr(const Bytes &b)
{
    return reinterpret_cast<const uint8_t *>(b.constData());
}

uint8_t *ptr(Bytes &b)
{
    return reinterpret_cast<uint8_t *>(b.data());
}

// The passphrase's UTF-16LE bytes are the key when there are at most 32 of them, else their
// SHA-1 digest; Twofish pads a short key with zero bytes to 128, 192 or 256 bits.
std::unique_ptr<TBotanBlockCipher> makeCipher(const QString &key)
{
    if (key.isEmpty())
        throw ECryptError(QStringLiteral("The encryption passphrase is empty."));
    // Each UTF-16 unit gives two bytes, hence the doubled size.
    Bytes seed(reinterpret_cast<const char *>(key.utf16()), key.size() * 2);
    if (seed.size() > 32) {
        seed = BotanHash("SHA-1", seed);
    }
    // Rounds up to the next Twofish key size. Six characters are 12 bytes and are padded to 16;
    // ten are 20 and become 24; seventeen are 34, so their 20-byte digest is used and padded to
    // 24. Changing this makes existing data unreadable.
    const qsizetype keyLength = seed.size() <= 16 ? 16 : seed.size() <= 24 ? 24 : 32;
    seed.append(Bytes(keyLength - seed.size(), char(0)));
    auto cipher = std::make_unique<TBotanBlockCipher>("Twofish");
    cipher->SetKey(ptr(seed), size_t(seed.size()));
    return cipher;
}

Bytes encryptBlock(const TBotanBlockCipher &cipher, const Bytes &in)
{
    // The cipher reads and writes through bare pointers, so the input must be a full block of 16
    // bytes.
    Bytes out(kBlock, char(0));
    cipher.Encrypt(ptr(in), ptr(out));
    return out;
}

Bytes decryptBlock(const TBotanBlockCipher &cipher, const Bytes &in)
{
    Bytes out(kBlock, char(0));
    cipher.Decrypt(ptr(in), ptr(out));
    return out;
}

Bytes xorBytes(const Bytes &a, const Bytes &b)
{
    // The result has the length of a, and b must be at least as long.
    Bytes out(a);
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = char(a[i] ^ b[i]);
    return out;
}

Bytes ivFromNonce(const Bytes &nonce)
{
    // Fills the eight nonce bytes up to a block with zeros. Both directions use it, so they start
    // from the same block.
    return nonce + Bytes(kBlock - kNonce, char(0));
}

Bytes encryptBody(const TBotanBlockCipher &cipher, const Bytes &iv, const Bytes &plain)
{
    const qsizetype length = plain.size();
    Bytes out;
    out.reserve(length);
    if (length < kBlock) {
        // 8-bit cipher feedback for a short text.
        Bytes reg = iv;
        for (char p : plain) {
            // Only the first byte of the encrypted register is used. The register then drops its
            // oldest byte and takes in the new cipher byte, so each byte depends on those before
            // it.
            const char c = char(p ^ encryptBlock(cipher, reg)[0]);
            reg = reg.mid(1) + c;
            out.append(c);
        }
        return out;
    }
    const qsizetype full = length / kBlock;
    const qsizetype rest = length % kBlock;
    // Whole blocks that are chained normally. A text of 32 bytes has two; one of 40 bytes has one,
    // and its last 16 + 8 bytes are handled together below.
    const qsizetype plainCbc = rest == 0 ? full : full - 1;
    Bytes chain = iv;
    for (qsizetype i = 0; i < plainCbc; ++i) {
        chain = encryptBlock(cipher, xorBytes(plain.mid(i * kBlock, kBlock), chain));
        out.append(chain);
    }
    if (rest != 0) {
        // The last full block and the partial one: the partial one borrows the tail of the
        // encrypted full block, so the body stays as long as the text.
        const Bytes e = encryptBlock(cipher, xorBytes(plain.mid(plainCbc * kBlock, kBlock), chain));
        // With 40 bytes, x is the last 8 bytes of text and the last 8 of e. Encrypted, x gives 16
        // bytes, and the first 8 of e follow: 16 + 16 + 8 = 40. Both encryptions use the same
        // chain block, which decryptBody relies on.
        const Bytes x = plain.mid(full * kBlock, rest) + e.mid(rest);
        out.append(encryptBlock(cipher, xorBytes(x, chain)));
        out.append(e.left(rest));
    }
    return out;
}

Bytes decryptBody(const TBotanBlockCipher &cipher, const Bytes &iv, const Bytes &body)
{
    const qsizetype length = body.size();
    Bytes out;
    out.reserve(length);
    if (length < kBlock) {
        Bytes reg = iv;
        for (char c : body) {
            // Decrypting also runs the cipher forwards, because the register only supplies a key
            // byte. The register takes the received byte, not the decrypted one, to match
            // encryption.
            out.append(char(c ^ encryptBlock(cipher, reg)[0]));
            reg = reg.mid(1) + c;
        }
        return out;
    }
    const qsizetype full = length / kBlock;
    const qsizetype rest = length % kBlock;
    const qsizetype plainCbc = rest == 0 ? full : full - 1;
    Bytes chain = iv;
    for (qsizetype i = 0; i < plainCbc; ++i) {
        const Bytes block = body.mid(i * kBlock, kBlock);
        out.append(xorBytes(decryptBlock(cipher, block), chain));
        // The next block was mixed with this encrypted block, so the chain must be the input, not
        // the decrypted text.
        chain = block;
    }
    if (rest != 0) {
        const Bytes stolen = body.mid(plainCbc * kBlock, kBlock);
        const Bytes tail = body.mid(plainCbc * kBlock + kBlock, rest);
        // Undoes the last two steps in reverse. Decrypting the full block gives x, whose front is
        // the end of the text and whose back is the missing part of e. The short tail completes e,
        // which then decrypts to the last full block of text.
        const Bytes x = xorBytes(decryptBlock(cipher, stolen), chain);
        const Bytes e = tail + x.mid(rest);
        out.append(xorBytes(decryptBlock(cipher, e), chain));
        out.append(x.left(rest));
    }
    return out;
}

// Pairs are read from the start until the first pair that is not two hexadecimal digits;
// bytes not converted stay zero.
Bytes hexToBytes(const QString &hex)
{
    // An odd last digit is dropped: "4A4" gives the single byte 4A.
    Bytes out(hex.size() / 2, char(0));
    for (qsizetype i = 0; i < out.size(); ++i) {
        const int high = HexDigitValue(hex.at(2 * i).unicode());
        const int low = HexDigitValue(hex.at(2 * i + 1).unicode());
        if (high < 0 || low < 0)
            break;
        out[i] = char(high * 16 + low);
    }
    return out;
}

} // namespace

QByteArray EncryptBytesTwoFish(const QByteArray &plain, const QString &key)
{
    const auto cipher = makeCipher(key);
    Bytes nonce(kNonce, char(0));
    // A new nonce for every call makes the same text encrypt differently each time. It is needed
    // for decryption, so it is stored in front of the body.
    QRandomGenerator::system()->generate(nonce.begin(), nonce.end());
    return nonce + encryptBody(*cipher, ivFromNonce(nonce), plain);
}

QByteArray DecryptBytesTwoFish(const QByteArray &cipherBytes, const QString &key)
{
    const auto cipher = makeCipher(key);
    // Nothing after the nonce means an empty text. The cipher is made first, so an empty
    // passphrase throws even for such input.
    if (cipherBytes.size() <= kNonce)
        return {};
    return decryptBody(*cipher, ivFromNonce(cipherBytes.left(kNonce)), cipherBytes.mid(kNonce));
}

QString EncryptStringToHex(const QString &plainText, const QString &key)
{
    // An empty text stays empty and returns before the passphrase is looked at, so here an empty
    // passphrase does not throw.
    if (plainText.isEmpty())
        return {};
    return QString::fromLatin1(
        EncryptBytesTwoFish(TEncoding::ANSI().GetBytes(plainText), key).toHex().toUpper());
}

QString DecryptHexString(const QString &hexText, const QString &key)
{
    if (hexText.isEmpty())
        return {};
    // Must stay the encoding used by EncryptStringToHex; text from the Utf8 variant belongs to
    // DecryptHexStringUtf8.
    return TEncoding::ANSI().GetString(DecryptBytesTwoFish(hexToBytes(hexText), key));
}

QString DecryptHexText(const QString &hexText, const QString &key)
{
    return DecryptHexString(hexText, key);
}

QString EncryptStringToHexUtf8(const QString &plainText, const QString &key)
{
    if (plainText.isEmpty())
        return {};
    return QString::fromLatin1(EncryptBytesTwoFish(plainText.toUtf8(), key).toHex().toUpper());
}

QString DecryptHexStringUtf8(const QString &hexText, const QString &key)
{
    if (hexText.isEmpty())
        return {};
    return QString::fromUtf8(DecryptBytesTwoFish(hexToBytes(hexText), key));
}

void EncryptStreamTwoFish(QIODevice &plain, QIODevice &cipher, const QString &key)
{
    // The source is read from its beginning wherever it stood, while the result is written at the
    // target's current position.
    plain.seek(0);
    cipher.write(EncryptBytesTwoFish(plain.readAll(), key));
}

void DecryptStreamTwoFish(QIODevice &cipher, QIODevice &plain, const QString &key)
{
    // Unlike the encrypting side this does not rewind: reading starts at the current position,
    // which must be the first nonce byte.
    plain.write(DecryptBytesTwoFish(cipher.readAll(), key));
}
