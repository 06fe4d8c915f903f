#pragma once

#include <QFile>
#include <QString>

// Opens File on a new temporary file in Folder that nothing outlives, however the process ends:
// it has no name from the start where the file system allows it (O_TMPFILE), else it loses
// its name as soon as it is open. Mode is added to ReadWrite. False with the system's reason
// in *Why.
bool OpenUnnamedFile(QFile &File, const QString &Folder, QIODevice::OpenMode Mode, QString *Why);

// Why a write to File failed: the failed call's errno in the system's words and the user's
// language (Qt's own text for a full disk is English only, and a write the disk cut short
// part-way leaves Qt no reason at all); Qt's text when the call set none. For unbuffered files,
// where errno is the write's own.
QString WriteFailureReason(int Error, const QFileDevice &File);
