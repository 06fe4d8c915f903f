#pragma once

#include <QFileDevice>
#include <QString>

// The system's words for Error in the user's language ("No space left on device").
QString SystemReason(int Error);

// Why a write to File failed: the failed call's errno in the system's words and the user's
// language (Qt's own text for a full disk is English only, and a write the disk cut short
// part-way leaves Qt no reason at all); Qt's text when the call set none. For unbuffered files,
// where errno is the write's own.
QString WriteFailureReason(int Error, const QFileDevice &File);
