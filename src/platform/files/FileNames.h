#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>

// A file name in memory is the text of its bytes as the system holds them: UTF-8 where the
// bytes are UTF-8, and a byte that is not (a name made under another code page) kept as its
// own unit (KeptBytesUtf8). Qt's own name conversion turns such a byte into U+FFFD, so a name
// "bad<FF>" and a name "bad<EF BF BD>" would reach the same file: every system call that takes
// a name the user gave goes through NativeName instead.
namespace FileNames {

QByteArray NativeName(const QString &fileName);
QString FromNative(QByteArrayView nativeName);

// True when the name holds a byte that is not UTF-8; Qt's file classes cannot reach such a
// file by its name, so the callers that open through them open by descriptor.
bool HoldsStrayBytes(const QString &fileName);

// open(2) by the name's own bytes, close-on-exec; -1 with errno set when it fails.
int OpenDescriptor(const QString &fileName, int flags, unsigned mode = 0666);
// Opens file for reading by the name's own bytes; false with errno set when it fails.
bool OpenForReading(QFile &file, const QString &fileName);
// stat(2) by the name's own bytes: whether it names anything, and whether a regular file.
bool Exists(const QString &fileName);
bool IsRegularFile(const QString &fileName);
// The names of the regular files in folder (hidden ones too), each keeping its bytes.
QStringList RegularFileNames(const QString &folder);

// The process's current folder by its own bytes (QDir::currentPath turns a stray byte into
// U+FFFD, so a relative name would resolve into the folder's UTF-8 twin), and chdir(2) by the
// name's bytes.
QString CurrentFolder();
bool SetCurrentFolder(const QString &folder);
// The name made absolute against CurrentFolder(), cleaned as QDir::cleanPath cleans it.
QString AbsoluteName(const QString &fileName);
// access(2) W_OK by the name's bytes, links followed: whether the user may write the file.
bool IsWritable(const QString &fileName);

} // namespace FileNames
