#pragma once

#include <QFile>
#include <QString>

// Temporary files that nothing outlives, however the process ends.

// A new file without a name in Folder (O_TMPFILE), mode 0600 whatever the umask; -1 with errno
// set where the kernel or the file system cannot make one.
int OpenTmpFileHandle(const QString &Folder);

// A new temporary file in Folder, read and write, mode 0600: without a name from the start where
// the file system allows it, else losing its name as soon as it is open. -1 with errno set.
int OpenUnnamedHandle(const QString &Folder);

// Opens File on OpenUnnamedHandle's file. Mode is added to ReadWrite. False with the system's
// reason in *Why.
bool OpenUnnamedFile(QFile &File, const QString &Folder, QIODevice::OpenMode Mode, QString *Why);
