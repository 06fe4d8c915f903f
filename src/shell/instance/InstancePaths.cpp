/*
 * Settles where the socket goes and makes sure that its folder belongs to this user alone.
 * SocketPath goes through RuntimeFolder, which creates or checks the folder anew on each call, so
 * a path is only built on a folder that passed. The socket file itself is not created here.
 */
#include "InstancePaths.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace InstancePaths {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString systemError()
{
    // errno keeps the reason only until another call changes it, so this must run straight after
    // the call that failed.
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

QString RuntimeFolder(QString *error)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = runtime.isEmpty()
                               ? QDir::tempPath() + QStringLiteral("/tavrimoor-%1").arg(::getuid())
                               : QDir(runtime).absolutePath() + QStringLiteral("/tavrimoor");
    const QByteArray path = QFile::encodeName(folder);
    // EEXIST is no failure: a folder left from an earlier run is used again, after the same checks
    // as a new one.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        setError(error, QStringLiteral("Cannot create %1: %2").arg(folder, systemError()));
        return {};
    }
    // lstat: a symbolic link planted in a shared temporary folder is not our folder.
    struct stat info
    {
    };
    if (::lstat(path.constData(), &info) != 0) {
        setError(error, QStringLiteral("Cannot examine %1: %2").arg(folder, systemError()));
        return {};
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        setError(error, QStringLiteral("%1 is not a folder of this user.").arg(folder));
        return {};
    }
    // 0755 & 0077 leaves 0055, so the mode is cut to 0700; a folder with 0700 leaves 0 and is not
    // touched.
    if ((info.st_mode & 0077) != 0 && ::chmod(path.constData(), 0700) != 0) {
        setError(error,
                 QStringLiteral("Cannot restrict %1 to this user: %2").arg(folder, systemError()));
        return {};
    }
    return folder;
}

QString SocketPath(QString *error)
{
    const QString folder = RuntimeFolder(error);
    if (folder.isEmpty())
        return {};
    const QString path = folder + QStringLiteral("/instance");
    // Counts encoded bytes, and >= keeps one for the closing zero: a sun_path of 108 bytes holds a
    // path of at most 107.
    if (QFile::encodeName(path).size() >= qsizetype(sizeof(sockaddr_un::sun_path))) {
        setError(error, QStringLiteral("The path %1 is too long for a local socket.").arg(path));
        return {};
    }
    return path;
}

} // namespace InstancePaths
