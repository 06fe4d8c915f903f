#pragma once

#include "foundation/encoding/Encoding.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

class QIODevice;

// Whole-file text reading and writing with byte-order marks and content detection, and two
// small path routines.

// Writes Text to FileName (an existing file is replaced as TReplacingFile does): the encoding's byte-order mark when it has one, then the text. No encoding
// means ANSI. Raises EInOutError when the file cannot be written; the old file then stays.
void SaveTextFile(const QString &Text, const QString &FileName, const TEncoding &Encoding = {});

// Writes all of Data to File; false when the device refused part of it, with File's
// errorString() the system's reason. A write that the disk cut short (the disk filled up
// part-way) carries no reason of its own, so the rest is tried once more to meet the
// system's error ("No space left on device") instead of Qt's "Unknown error".
bool WriteAll(QIODevice &File, QByteArrayView Data);

// The largest file an editor tab or a workspace opens.
inline constexpr qint64 EditorFileLimitBytes = qint64(256) * 1024 * 1024;

// Reads and decodes the whole file: a byte-order mark decides the encoding (and is skipped),
// else the Encoding passed in, else the content test (ASCII and well-formed UTF-8 read as
// UTF8WithoutBOMEncoding, anything else as ANSI). On return Encoding is the one used.
// Raises EInOutError when the file cannot be read, is not a regular file (a FIFO or a device
// would block or never end) or holds more than MaxBytes (when not negative). Without
// ReadDeclaration an encoding the text declares is not taken (a file the program wrote).
QString LoadTextFile(const QString &FileName, TEncoding &Encoding, qint64 MaxBytes = -1,
                     bool ReadDeclaration = true);
QString LoadTextFile(const QString &FileName);

// A script as LoadTextFile reads it, at most EditorFileLimitBytes. Raises EInOutError also
// when the decoded text holds a NUL character: the editor and the parser would end the
// script there, and text that decodes so (UTF-16 without a byte-order mark, UTF-32) is not in
// an encoding the program reads.
QString LoadScriptText(const QString &FileName, TEncoding &Encoding);

// A script file whose bytes are its text as they are, as an editor holds it, so that it can
// go to an editor in parts, never held beside a copy of it in UTF-16: ASCII or well-formed
// UTF-8 without NUL or byte-order mark. Any other file is read by LoadScriptText.
struct TScriptFileBytes
{
    qint64 Size = -1; // -1: the file holds another byte
    qint64 Tabs = 0;  // its TAB characters
};
// The file read through once, nothing kept; none read when the encoding passed for it is
// UTF-16. Raises EInOutError as LoadScriptText does.
TScriptFileBytes ScriptFileBytes(const QString &FileName, const TEncoding &Passed = {});
// Hands the file's bytes to Part a megabyte at a time, never cutting a UTF-8 character in two;
// raises EInOutError as LoadScriptText.
void ReadScriptBytes(const QString &FileName, const std::function<void(QByteArrayView)> &Part);
// The one rule for which files load as their bytes: the encoding LoadScriptText reads a file
// of these bytes in (Passed, as there) when its text is these bytes as they are; none when it
// is not (another byte, a declared set or a passed encoding that reads them otherwise).
// Declares: whether the text declares a character set.
TEncoding ScriptBytesEncoding(QByteArrayView Bytes, const TEncoding &Passed = {},
                              bool *Declares = nullptr);

// The encoding named by a byte-order mark at the start of the file, else ANSI.
// Raises EInOutError when the file cannot be read.
TEncoding GetFileBOMEncoding(const QString &FileName);

// True when Text converts to the ANSI code page without a substitute character.
bool IsAnsiCompatible(const QString &Text);

// The file name of Path without its last extension: "archive.tar.gz" gives "archive.tar",
// ".profile" the empty text.
QString ExtractFileBaseName(const QString &Path);
// A non-empty path with a trailing "/" added when missing; the empty path stays empty.
QString AddPathDelimiter(const QString &Path);
