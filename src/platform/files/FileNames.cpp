/*
 * Wraps POSIX file calls behind QString names, which NativeName turns into bytes on the way out
 * and FromNative turns back on the way in. The stat checks follow links and answer false for any
 * failure, a folder without search permission included. Relative names depend on the current
 * folder, which SetCurrentFolder changes for every thread.
 */
#include "FileNames.h"

#include "platform/KeptBytesUtf8.h"

#include <QDir>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

namespace FileNames {

QByteArray NativeName(const QString &fileName)
{
    return KeptBytesUtf8::Encode(fileName);
}

QString FromNative(QByteArrayView nativeName)
{
    return KeptBytesUtf8::Decode(nativeName);
}

bool HoldsStrayBytes(const QString &fileName)
{
    return KeptBytesUtf8::HoldsKeptBytes(fileName);
}

int OpenDescriptor(const QString &fileName, int flags, unsigned mode)
{
    return ::open(NativeName(fileName).constData(), flags | O_CLOEXEC, mode_t(mode));
}

bool OpenForReading(QFile &file, const QString &fileName)
{
    const int fd = OpenDescriptor(fileName, O_RDONLY);
    if (fd < 0)
        return false;
    // The file owns fd only once this succeeds; until then it must be closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        // Set after close, which may change errno itself, so the caller finds a definite reason.
        errno = EIO;
        return false;
    }
    return true;
}

bool Exists(const QString &fileName)
{
    struct stat info
    {
    };
    return ::stat(NativeName(fileName).constData(), &info) == 0;
}

bool IsRegularFile(const QString &fileName)
{
    struct stat info
    {
    };
    return ::stat(NativeName(fileName).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

QStringList RegularFileNames(const QString &folder)
{
    QStringList names;
    // opendir fails on an empty path, so an empty folder is read as the current one.
    const QByteArray path = NativeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    DIR *d = ::opendir(path.constData());
    if (!d)
        return names;
    while (const dirent *e = ::readdir(d)) {
        struct stat info
        {
        };
        const QByteArray full = path + '/' + e->d_name;
        if (::stat(full.constData(), &info) == 0 && S_ISREG(info.st_mode))
            names << FromNative(e->d_name);
    }
    ::closedir(d);
    names.sort();
    return names;
}

QString CurrentFolder()
{
    QByteArray buffer(4096, '\0');
    // ERANGE means the path did not fit: 4096 bytes become 8192, and so on.
    while (::getcwd(buffer.data(), size_t(buffer.size())) == nullptr) {
        if (errno != ERANGE)
            return QDir::currentPath();
        buffer.resize(buffer.size() * 2);
    }
    return FromNative(buffer.constData());
}

bool SetCurrentFolder(const QString &folder)
{
    return !folder.isEmpty() && ::chdir(NativeName(folder).constData()) == 0;
}

QString AbsoluteName(const QString &fileName)
{
    if (fileName.isEmpty() || fileName.startsWith(u'/'))
        return QDir::cleanPath(fileName);
    // With the current folder /a/b, "../c" gives /a/c; ".." is resolved textually, without
    // following links.
    return QDir::cleanPath(CurrentFolder() + u'/' + fileName);
}

bool IsWritable(const QString &fileName)
{
    return ::access(NativeName(fileName).constData(), W_OK) == 0;
}

} // namespace FileNames
