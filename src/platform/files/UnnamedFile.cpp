/*
 * Hands out temporary files that are reached through a descriptor alone. OpenUnnamedFile asks
 * OpenUnnamedHandle, which tries O_TMPFILE first and then a named file that it unlinks; a failure
 * travels up as -1 with errno, which becomes the text in *Why.
 */
#include "platform/files/UnnamedFile.h"

#include "platform/files/FileErrors.h"
#include "platform/files/FileNames.h"

#include <QDir>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenTmpFileHandle(const QString &Folder)
{
    const QByteArray folder = FileNames::NativeName(QDir(Folder).absolutePath());
    const int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::fchmod(fd, 0600); // exactly, whatever the umask
    return fd;
}

int OpenUnnamedHandle(const QString &Folder)
{
    int fd = OpenTmpFileHandle(Folder);
    if (fd >= 0)
        return fd;
    // Not supported by this kernel or file system: a named file (mode 0600), unlinked at once.
    QByteArray name = FileNames::NativeName(QDir(Folder).absolutePath()) + "/.tvm-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name.constData());
    return fd;
}

bool OpenUnnamedFile(QFile &File, const QString &Folder, QIODevice::OpenMode Mode, QString *Why)
{
    const int fd = OpenUnnamedHandle(Folder);
    if (fd < 0) {
        *Why = SystemReason(errno);
        return false;
    }
    // AutoCloseHandle makes File the owner of fd once the open succeeds. After a failed open the
    // descriptor still belongs to this function and is closed here.
    if (!File.open(fd, QIODevice::ReadWrite | Mode, QFileDevice::AutoCloseHandle)) {
        *Why = File.errorString();
        ::close(fd);
        return false;
    }
    return true;
}
