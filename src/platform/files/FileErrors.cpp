/*
 * Turns an errno into text, with the file's own message when it is zero.
 */
#include "platform/files/FileErrors.h"

#include <cstring>

QString SystemReason(int Error)
{
    return QString::fromLocal8Bit(std::strerror(Error));
}

QString WriteFailureReason(int Error, const QFileDevice &File)
{
    return Error ? SystemReason(Error) : File.errorString();
}
