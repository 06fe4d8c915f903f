// Password forms: the current Twofish form (written and read), the Blowfish form and the
// scrambled form (read only), and the block ciphers and hash behind them.
#include "foundation/crypto/Crypt.h"
#include "foundation/crypto/CryptBFish.h"
#include "foundation/crypto/DecCipher.h"
#include "foundation/crypto/LegacyCrypt.h"
#include "foundation/crypto/Whirlpool0.h"
#include "support/LegacyLoginForms.h"

#include <QBuffer>
#include <QRegularExpression>

#include <botan/block_cipher.h>
#include <botan/cipher_mode.h>
#include <botan/hash.h>

#include <gtest/gtest.h>

namespace {

QByteArray fromHex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

QByteArray encryptBlock(const char *algo, const QByteArray &key, const QByteArray &plain)
{
    auto cipher = Botan::BlockCipher::create_or_throw(algo);
    cipher->set_key(reinterpret_cast<const uint8_t *>(key.constData()), size_t(key.size()));
    QByteArray out(plain.size(), char(0));
    cipher->encrypt(reinterpret_cast<const uint8_t *>(plain.constData()),
                    reinterpret_cast<uint8_t *>(out.data()));
    return out;
}

QByteArray runMode(const char *mode, const QByteArray &key, const QByteArray &iv,
                   const QByteArray &data)
{
    auto cipher = Botan::Cipher_Mode::create_or_throw(mode, Botan::ENCRYPTION);
    cipher->set_key(reinterpret_cast<const uint8_t *>(key.constData()), size_t(key.size()));
    cipher->start(reinterpret_cast<const uint8_t *>(iv.constData()), size_t(iv.size()));
    Botan::secure_vector<uint8_t> buffer(data.begin(), data.end());
    cipher->finish(buffer);
    return QByteArray(reinterpret_cast<const char *>(buffer.data()), qsizetype(buffer.size()));
}

// The Twofish key a passphrase of at most 16 characters gives: its UTF-16LE bytes, zero padded.
QByteArray shortPassphraseKey(const QString &key)
{
    QByteArray bytes(reinterpret_cast<const char *>(key.utf16()), key.size() * 2);
    const qsizetype size = bytes.size() <= 16 ? 16 : bytes.size() <= 24 ? 24 : 32;
    return bytes + QByteArray(size - bytes.size(), char(0));
}

QString ansiText(int length)
{
    const QString alphabet = QStringLiteral("abcXYZ 0129,\"'é€ß");
    QString text;
    for (int i = 0; i < length; ++i)
        text.append(alphabet.at((i * 7) % alphabet.size()));
    return text;
}

TEST(CryptoPrimitives, BlockCiphersAndHashMatchPublishedVectors)
{
    struct Case
    {
        const char *algo, *key, *plain, *cipher;
    };
    const Case cases[] = {
        {"Twofish", "00000000000000000000000000000000", "00000000000000000000000000000000",
         "9f589f5cf6122c32b6bfec2f2ae8c35a"},
        {"Twofish", "0123456789abcdeffedcba98765432100011223344556677",
         "00000000000000000000000000000000", "cfd1d2e5a9be9cdf501f13b892bd2248"},
        {"Twofish", "0123456789abcdeffedcba987654321000112233445566778899aabbccddeeff",
         "00000000000000000000000000000000", "37527be0052334b89f0cfccae87cfa20"},
        {"Blowfish", "0000000000000000", "0000000000000000", "4ef997456198dd78"},
        {"Blowfish", "ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
        {"Blowfish", "fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(encryptBlock(c.algo, fromHex(c.key), fromHex(c.plain)).toHex(),
                  QByteArray(c.cipher))
            << c.algo << " " << c.key;

    auto sha1 = Botan::HashFunction::create_or_throw("SHA-1");
    sha1->update("abc");
    const auto digest = sha1->final();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(digest.data()), 20).toHex(),
              QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d"));
}

TEST(TwofishForm, LengthsAndNonce)
{
    const struct
    {
        int chars, digits;
    } cases[] = {{0, 0}, {1, 18}, {15, 46}, {16, 48}, {17, 50}, {100, 216}};
    const QRegularExpression upperHex(QStringLiteral("^[0-9A-F]*$"));
    for (const auto &c : cases) {
        const QString hex = EncryptStringToHex(QString(c.chars, QLatin1Char('x')), "K");
        EXPECT_EQ(hex.size(), c.digits) << c.chars;
        EXPECT_TRUE(upperHex.match(hex).hasMatch()) << hex.toStdString();
    }
    const QString a = EncryptStringToHex("secret", "Q7MAPLE4TRUNK");
    const QString b = EncryptStringToHex("secret", "Q7MAPLE4TRUNK");
    EXPECT_NE(a.left(16), b.left(16));
}

TEST(TwofishForm, RoundTripsEveryLengthAndKeySize)
{
    const QStringList keys = {"k", "Q7MAPLE4TRUNK", QString(16, 'P'),
                              QStringLiteral("a passphrase that is forty characters lo")};
    ASSERT_EQ(keys.last().size(), 40);
    for (const QString &key : keys)
        for (int length = 1; length <= 100; ++length) {
            const QString text = ansiText(length);
            ASSERT_EQ(DecryptHexString(EncryptStringToHex(text, key), key), text)
                << key.size() << " " << length;
        }
}

// The short form is plain 8-bit cipher feedback and a whole number of blocks plain CBC, both
// with the nonce and eight zero bytes as vector; a reference implementation must read them.
TEST(TwofishForm, ReadsStandardCfb8AndCbc)
{
    const QString key = "Q7MAPLE4TRUNK";
    const QByteArray twofishKey = shortPassphraseKey(key);
    ASSERT_EQ(twofishKey.size(), 32);
    const QByteArray nonce = fromHex("0102030405060708");
    const QByteArray iv = nonce + QByteArray(8, char(0));
    for (const QByteArray &plain : {QByteArray("pw"), QByteArray("fifteen chars!!"),
                                    QByteArray("exactly 32 bytes of password...!")}) {
        const char *mode = plain.size() < 16 ? "Twofish/CFB(8)" : "Twofish/CBC/NoPadding";
        const QByteArray stored = nonce + runMode(mode, twofishKey, iv, plain);
        EXPECT_EQ(DecryptHexString(QString::fromLatin1(stored.toHex()), key),
                  QString::fromLatin1(plain));
    }
    // A key of more than 16 characters goes through SHA-1, padded to 192 bits.
    const QString longKey(20, 'L');
    auto sha1 = Botan::HashFunction::create_or_throw("SHA-1");
    sha1->update(reinterpret_cast<const uint8_t *>(longKey.utf16()), size_t(longKey.size() * 2));
    const auto digest = sha1->final();
    const QByteArray hashedKey =
        QByteArray(reinterpret_cast<const char *>(digest.data()), 20) + QByteArray(4, char(0));
    const QByteArray stored = nonce + runMode("Twofish/CFB(8)", hashedKey, iv, "abc");
    EXPECT_EQ(DecryptHexString(QString::fromLatin1(stored.toHex()), longKey), "abc");
}

TEST(TwofishForm, ReadingRules)
{
    const QString key = "Q7MAPLE4TRUNK";
    const QString hex = EncryptStringToHex("Tiger", key);
    EXPECT_EQ(DecryptHexString(hex.toLower(), key), "Tiger");
    EXPECT_EQ(DecryptHexString(hex + "7", key), "Tiger");
    EXPECT_EQ(DecryptHexString(hex.left(17), key), "");
    EXPECT_EQ(DecryptHexString("", key), "");
    EXPECT_EQ(DecryptHexText(hex, key), "Tiger");

    // A character the code page lacks comes back as the substitute.
    EXPECT_EQ(DecryptHexString(EncryptStringToHex(QStringLiteral("aЖb€"), key), key),
              QStringLiteral("a?b€"));

    // A wrong key is not detected: same length, other content.
    const QString long1 = ansiText(40);
    const QString wrong = DecryptHexString(EncryptStringToHex(long1, key), "OTHERKEY");
    EXPECT_EQ(wrong.size(), long1.size());
    EXPECT_NE(wrong, long1);

    EXPECT_THROW(EncryptStringToHex("x", ""), ECryptError);
    EXPECT_THROW(DecryptHexString(hex, ""), ECryptError);
    EXPECT_EQ(EncryptStringToHex("", ""), "");
}

// Texts the ANSI code page cannot hold go through their UTF-8 bytes in the same layout; a
// reference CFB-8 or CBC over those bytes must read back.
TEST(TwofishForm, Utf8FormKeepsWhatAnsiCannotHold)
{
    const QString key = "Q7MAPLE4TRUNK";
    for (const QString &text : {QStringLiteral("Пароль"), QStringLiteral("pw😀"),
                                QStringLiteral("ß€ plain"), QString(40, QChar(0x0416))}) {
        const QString hex = EncryptStringToHexUtf8(text, key);
        EXPECT_EQ(hex.size(), 16 + 2 * text.toUtf8().size()) << text.toStdString();
        EXPECT_EQ(DecryptHexStringUtf8(hex, key), text) << text.toStdString();
    }
    EXPECT_EQ(EncryptStringToHexUtf8("", key), "");
    EXPECT_EQ(DecryptHexStringUtf8("", key), "");

    const QByteArray twofishKey = shortPassphraseKey(key);
    const QByteArray nonce = fromHex("0807060504030201");
    const QByteArray iv = nonce + QByteArray(8, char(0));
    for (const QString &text : {QStringLiteral("Пароль"), QStringLiteral("ПарольПарольПаро")}) {
        const QByteArray plain = text.toUtf8();
        const char *mode = plain.size() < 16 ? "Twofish/CFB(8)" : "Twofish/CBC/NoPadding";
        const QByteArray stored = nonce + runMode(mode, twofishKey, iv, plain);
        EXPECT_EQ(DecryptHexStringUtf8(QString::fromLatin1(stored.toHex()), key), text);
    }
}

TEST(TwofishForm, Streams)
{
    const QByteArray plain = QByteArray("stream body ").repeated(50);
    QBuffer source;
    source.setData(plain);
    source.open(QIODevice::ReadOnly);
    source.seek(10); // encryption reads from the start whatever the position
    QBuffer cipher;
    cipher.open(QIODevice::ReadWrite);
    EncryptStreamTwoFish(source, cipher, "key");
    EXPECT_EQ(cipher.data().size(), plain.size() + 8);
    cipher.seek(0);
    QBuffer back;
    back.open(QIODevice::WriteOnly);
    DecryptStreamTwoFish(cipher, back, "key");
    EXPECT_EQ(back.data(), plain);
}

TEST(BlowfishForm, ChainedModeIsCbcWithCfb8Tail)
{
    const QByteArray key = fromHex("0123456789abcdeffedcba9876543210");
    const QByteArray plain = "sixteen bytes!!!tail";
    TDecBlowfishCbcx cipher;
    cipher.Init(key);
    const QByteArray out = cipher.Encode(plain);
    const QByteArray iv = encryptBlock("Blowfish", key, QByteArray(8, char(0xFF)));
    const QByteArray cbc = runMode("Blowfish/CBC/NoPadding", key, iv, plain.left(16));
    EXPECT_EQ(out.left(16).toHex(), cbc.toHex());
    const QByteArray tail = runMode("Blowfish/CFB(8)", key, cbc.right(8), plain.mid(16));
    EXPECT_EQ(out.mid(16).toHex(), tail.toHex());

    TDecBlowfishCbcx reader;
    reader.Init(key);
    EXPECT_EQ(reader.Decode(out), plain);
    EXPECT_EQ(reader.CalcMAC(), cipher.CalcMAC());
}

QByteArray bigEndian32(quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

// A stored value made without the product's derivation, mode or check value: the derivation
// spelt out from its definition (key byte i is the XOR of all bytes of the Whirlpool-0 digest of
// BE32(i), the key bytes made so far, BE32(index 1), BE32(salt size), the salt, BE32(password
// size) and the password's UTF-16LE bytes; 56 bytes), Botan's Blowfish in CBC with the
// encrypted all-FF block as vector, and the check value as the encryption of the last cipher
// block. Passwords of whole blocks, so that CBC alone covers them.
TEST(BlowfishForm, ReadsAValueWrittenByAnIndependentRoute)
{
    const QString password = "Q7MAPLE4TRUNK";
    const QByteArray salt = fromHex("f0e1d2c3b4a5968778695a4b3c2d1e0f");
    const QByteArray pw(reinterpret_cast<const char *>(password.utf16()), password.size() * 2);
    QByteArray key;
    for (quint32 i = 0; i < 56; ++i) {
        const QByteArray digest =
            Whirlpool0Digest(bigEndian32(i) + key + bigEndian32(1) + bigEndian32(salt.size()) +
                             salt + bigEndian32(quint32(pw.size())) + pw);
        ASSERT_EQ(digest.size(), 64);
        char folded = 0;
        for (char c : digest)
            folded = char(folded ^ c);
        key.append(folded);
    }
    const QByteArray iv = encryptBlock("Blowfish", key, QByteArray(8, char(0xFF)));
    for (const QString &text : {QStringLiteral("tiger123"), QStringLiteral("Пароль!!"),
                                QStringLiteral("scott/tiger/1234")}) {
        const QByteArray plain(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        ASSERT_EQ(plain.size() % 8, 0);
        const QByteArray body = runMode("Blowfish/CBC/NoPadding", key, iv, plain);
        const QByteArray mac = encryptBlock("Blowfish", key, body.right(8));
        const QString stored = QString::fromLatin1((salt + body + mac).toHex().toUpper());
        EXPECT_EQ(BlowfishDecryptHexString(stored, password), text) << text.toStdString();
        EXPECT_EQ(BlowfishDecryptHexString(stored, "Q7MAPLE4TRUNL"), "");
    }
}

TEST(BlowfishForm, ReadsAndRejects)
{
    const QByteArray salt = fromHex("00112233445566778899aabbccddeeff");
    const QString password = "Q7MAPLE4TRUNK";
    for (const QString &text : {QStringLiteral("a"), QStringLiteral("scott/tiger"),
                                QStringLiteral("Ünïcødé password Ж")}) {
        const QString stored = blowfishForm(text, password, salt);
        EXPECT_EQ(BlowfishDecryptHexString(stored, password), text);
        EXPECT_EQ(BlowfishDecryptHexString(stored.toLower(), password), text);
        EXPECT_EQ(BlowfishDecryptHexString(stored, "WRONG"), "");
        QString changed = stored;
        const int last = changed.size() - 1;
        changed[last] = changed[last] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(BlowfishDecryptHexString(changed, password), "") << text.toStdString();
    }
    EXPECT_EQ(BlowfishDecryptHexString("", password), "");
    EXPECT_EQ(BlowfishDecryptHexString(QString(48, '0'), password), ""); // 24 bytes
    EXPECT_EQ(BlowfishDecryptHexString(blowfishForm("ab", password, salt) + "Z", password), "");
    EXPECT_EQ(BlowfishDecryptHexString("zz" + QString(60, '0'), password), "");
}

TEST(ScrambledForm, ReadsWhatWasWritten)
{
    const QByteArray key = "Q7MAPLE4TRUNK";
    for (int seed : {0x00, 0x5A, 0xFE})
        for (const QByteArray &plain :
             {QByteArray("p"), QByteArray("a longer password text"), QByteArray("caf\xe9")})
            EXPECT_EQ(LegacyDecryptString(scramble(plain, key, seed), key),
                      QString::fromLatin1(plain))
                << seed << plain.constData();
}

TEST(ScrambledForm, EdgeRules)
{
    const QString key = "A"; // key byte 0x41
    // Pair value XOR key equal to the previous value decodes to 255.
    EXPECT_EQ(LegacyDecryptString("10" + QString("%1").arg(0x10 ^ 0x41, 2, 16), key),
              QString(QChar(0xFF)));
    // After a previous value of FF every f decodes to itself.
    EXPECT_EQ(LegacyDecryptString("FF" + QString("%1").arg(0x62 ^ 0x41, 2, 16), key), "b");
    // A single digit after the seed is read alone; a trailing odd digit later is ignored.
    EXPECT_EQ(LegacyDecryptString("FF3", key).size(), 1);
    EXPECT_EQ(LegacyDecryptString("FF23" + QStringLiteral("7"), key).size(), 1);
    EXPECT_EQ(LegacyDecryptString("", key), "");
    EXPECT_THROW(LegacyDecryptString("FF", key), EConvertError);
    EXPECT_THROW(LegacyDecryptString("FFG1", key), EConvertError);
    EXPECT_THROW(LegacyDecryptString("X123", key), EConvertError);
}

} // namespace
