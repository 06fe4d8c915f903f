#pragma once

#include "Encoding.h"

#include <QByteArrayView>
#include <QStringView>

// The encoding a script declares for itself, as dump tools write it: "SET client_encoding =
// 'LATIN1';", "SET NAMES latin1;", "/*!40101 SET NAMES utf8mb4 */;" (any statement that sets
// the client's character set, anywhere in the script: CharacterSetChanges). UTF-8 for the
// UTF-8 character sets and for those that pass bytes through (SQL_ASCII, binary), whose stray
// bytes UTF-8 keeps; ANSI for Latin-1 and Windows-1252, and for the multi-byte sets whose
// characters may end in an ASCII byte (SJIS, cp932, GBK, Big5), read byte by byte to be cut by
// their characters even where the bytes would read as UTF-8; none when the script declares
// nothing or a character set the program reads no file in.
TEncoding DeclaredEncoding(QByteArrayView bytes);
// The encoding of a set DeclaredCharacterSetName gives.
TEncoding EncodingOfDeclaredSet(const QString &name);
// True when the script declares a character set, one the program reads files in or not.
// Text: a file's text read in ReadAs.
bool DeclaresCharacterSet(const QString &text, const TEncoding &readAs);

// The name of the character set the script is read in, lower case; empty when it declares
// none. Bytes: a file's bytes.
QString DeclaredCharacterSetName(QByteArrayView bytes);
// Text read in ReadAs as the reader of its statements takes it: an ANSI text as its file's
// bytes, one character each; any other as it is.
QString ScriptTextAsBytes(const QString &text, const TEncoding &readAs);
