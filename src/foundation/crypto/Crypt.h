#pragma once

#include "platform/Exception.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// Raised when a passphrase is missing.
TAVRIMOOR_EXCEPTION(ECryptError, Exception);

// Passwords the program keeps are stored as upper-case hexadecimal text: 8 random nonce bytes
// followed by the text's ANSI bytes encrypted with Twofish (a body exactly as long as the
// text, no padding, no check value: a wrong key gives wrong text of the right length).
// The passphrase is always given by the caller; an empty one raises ECryptError.

// Empty for an empty text.
QString EncryptStringToHex(const QString &plainText, const QString &key);
// Empty for an empty input or one of fewer than 9 bytes. Either letter case is accepted;
// conversion stops at the first pair that is not hexadecimal (the bytes after it stay zero)
// and an odd trailing digit is ignored.
QString DecryptHexString(const QString &hexText, const QString &key);
QString DecryptHexText(const QString &hexText, const QString &key);

// The same cipher over the text's UTF-8 bytes, for texts the ANSI code page cannot hold (the
// form above would turn their characters into "?"). Same hexadecimal layout and reading rules.
QString EncryptStringToHexUtf8(const QString &plainText, const QString &key);
QString DecryptHexStringUtf8(const QString &hexText, const QString &key);

// The same on whole streams: the plaintext is read from its start; nonce and body are written
// to the cipher stream, or the decrypted bytes to the plaintext stream.
void EncryptStreamTwoFish(QIODevice &plain, QIODevice &cipher, const QString &key);
void DecryptStreamTwoFish(QIODevice &cipher, QIODevice &plain, const QString &key);

// Byte-level forms used by the stream and text routines.
QByteArray EncryptBytesTwoFish(const QByteArray &plain, const QString &key);
QByteArray DecryptBytesTwoFish(const QByteArray &cipher, const QString &key);
