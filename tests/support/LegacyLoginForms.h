#pragma once

// Stored password forms of older saved logins, written here so that tests can read them.
#include "foundation/crypto/DecCipher.h"
#include "foundation/crypto/Whirlpool0.h"

#include <QByteArray>
#include <QString>

// The Blowfish form of the oldest records (salt, body, check value in hexadecimal), through
// the product's own derivation, chained mode and check value.
inline QString
blowfishForm(const QString &text, const QString &password,
             const QByteArray &salt = QByteArray::fromHex("0102030405060708090A0B0C0D0E0F10"))
{
    const QByteArray pw(reinterpret_cast<const char *>(password.utf16()), password.size() * 2);
    const QByteArray key = DecKdfx(Whirlpool0Digest, pw, salt, TDecBlowfishCbcx::KeySize, 1);
    TDecBlowfishCbcx cipher;
    cipher.Init(key);
    const QByteArray data(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    const QByteArray body = cipher.Encode(data);
    return QString::fromLatin1((salt + body + cipher.CalcMAC()).toHex().toUpper());
}

// The scrambled form of the "QLN" records: e = ((previous + p) mod 255) XOR key byte.
inline QString scramble(const QByteArray &plain, const QByteArray &key, int seed)
{
    QString out = QStringLiteral("%1").arg(seed, 2, 16, QLatin1Char('0')).toUpper();
    int previous = seed;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const int e = ((previous + uint8_t(plain[i])) % 255) ^ uint8_t(key[i % key.size()]);
        out += QStringLiteral("%1").arg(e, 2, 16, QLatin1Char('0')).toUpper();
        previous = e;
    }
    return out;
}
