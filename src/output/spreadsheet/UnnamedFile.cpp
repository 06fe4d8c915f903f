/*
 * Opens scratch files that leave nothing behind, by getting a descriptor without a lasting name
 * and handing it to a QFile, and words the reason when opening or writing fails.
 */
#include "output/spreadsheet/UnnamedFile.h"

#include <QDir>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString SystemReason(int Error)
{
    return QString::fromLocal8Bit(std::strerror(Error));
}

} // namespace

bool OpenUnnamedFile(QFile &File, const QString &Folder, QIODevice::OpenMode Mode, QString *Why)
{
    const QByteArray folder = QFile::encodeName(QDir(Folder).absolutePath());
    int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Not supported by this kernel or file system: a named file, unlinked at once.
        QByteArray name = folder + "/.tvm-XXXXXX";
        // mkostemp fills in the X's in place, so name then holds the real path for unlink.
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            *Why = SystemReason(errno);
            return false;
        }
        ::unlink(name.constData());
    }
    // AutoCloseHandle makes File close the descriptor when it is closed itself.
    if (!File.open(fd, QIODevice::ReadWrite | Mode, QFileDevice::AutoCloseHandle)) {
        *Why = File.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

QString WriteFailureReason(int Error, const QFileDevice &File)
{
    return Error ? SystemReason(Error) : File.errorString();
}
