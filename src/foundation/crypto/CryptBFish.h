#pragma once

#include <QString>

// Reads the oldest stored password form: hexadecimal text of a 16-byte salt, the password's
// UTF-16LE bytes encrypted with Blowfish (key derived from the password and the salt through
// Whirlpool-0) and the 8-byte check value. Never raises: anything that does not decode, or
// whose check value does not match, gives the empty text.
QString BlowfishDecryptHexString(const QString &hexText, const QString &password);
