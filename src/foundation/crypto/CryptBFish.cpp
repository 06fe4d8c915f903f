/*
 * Splits the decoded bytes into salt, ciphertext and check value, derives the key from the
 * password and the salt, and decrypts. The check value is compared after decoding because it
 * depends on the cipher's final chaining state. Bad digits, short input and a mismatch all end in
 * the same empty text, so a caller cannot tell them apart.
 */
#include "CryptBFish.h"

#include "DecCipher.h"
#include "HexDigit.h"
#include "Whirlpool0.h"
#include "foundation/encoding/Encoding.h"

#include <exception>
#include <optional>

namespace {

constexpr int kSaltSize = 16;

// Strict: every character must be a hexadecimal digit and the count even.
std::optional<QByteArray> decodeHex(const QByteArray &text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    QByteArray out(text.size() / 2, char(0));
    for (qsizetype i = 0; i < out.size(); ++i) {
        const int high = HexDigitValue(uchar(text[2 * i]));
        const int low = HexDigitValue(uchar(text[2 * i + 1]));
        if (high < 0 || low < 0)
            return std::nullopt;
        out[i] = char(high * 16 + low);
    }
    return out;
}

} // namespace

QString BlowfishDecryptHexString(const QString &hexText, const QString &password)
{
    if (hexText.isEmpty())
        return {};
    try {
        const auto data = decodeHex(TEncoding::ANSI().GetBytes(hexText));
        if (!data)
            return {};
        // The size is signed, so short input gives a negative payload instead of wrapping. 30
        // bytes leave 30 - 8 - 16 = 6, three characters; 24 bytes leave 0 and are refused.
        const qsizetype payload = data->size() - TDecBlowfishCbcx::BlockSize - kSaltSize;
        if (payload < 1)
            return {};
        const QByteArray salt = data->left(kSaltSize);
        const QByteArray cipherText = data->mid(kSaltSize, payload);
        const QByteArray storedMac = data->right(TDecBlowfishCbcx::BlockSize);

        const QByteArray passwordBytes(reinterpret_cast<const char *>(password.utf16()),
                                       password.size() * 2);
        const QByteArray key =
            DecKdfx(Whirlpool0Digest, passwordBytes, salt, TDecBlowfishCbcx::KeySize, 1);
        TDecBlowfishCbcx cipher;
        cipher.Init(key, 0xFF);
        const QByteArray plain = cipher.Decode(cipherText);
        // CalcMAC reads the chaining value Decode has just left, so it must come after it.
        if (cipher.CalcMAC() != storedMac)
            return {};
        // Two bytes make one character; the division drops an odd last byte.
        return QString(reinterpret_cast<const QChar *>(plain.constData()), plain.size() / 2);
    } catch (const std::exception &) {
        return {};
    }
}
