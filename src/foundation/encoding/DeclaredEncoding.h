#pragma once

#include "Encoding.h"

#include <QByteArrayView>

// The encoding a script declares for itself near its top, as dump tools write it:
// "SET client_encoding = 'LATIN1';", "SET NAMES latin1;", "/*!40101 SET NAMES utf8mb4 */;".
// UTF-8 for the UTF-8 character sets and for those that pass bytes through (SQL_ASCII,
// binary), whose stray bytes UTF-8 keeps; ANSI for Latin-1 and Windows-1252; none when the
// head declares nothing or a character set the program reads no file in.
TEncoding DeclaredEncoding(QByteArrayView bytes);
// True when the head declares a character set, one the program reads files in or not.
bool DeclaresCharacterSet(QByteArrayView bytes);

// The name of the character set the head declares, lower case; empty when it declares none.
QString DeclaredCharacterSetName(QByteArrayView bytes);

// How far into a file a declaration counts: dump tools write it within the first lines.
inline constexpr qsizetype DeclaredEncodingHeadChars = 64 * 1024;
