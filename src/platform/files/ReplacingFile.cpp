#include "platform/files/ReplacingFile.h"

#include "platform/files/FileErrors.h"
#include "platform/files/FileNames.h"
#include "platform/files/UnnamedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <limits>

#include <pthread.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr mode_t kTempMode = 0600;

QByteArray encodedPath(const QString &path)
{
    return FileNames::NativeName(path);
}

bool writeAll(int fd, const char *p, qsizetype left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Copies what fd holds from its start into target.
bool copyContent(int fd, int target)
{
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!writeAll(target, buffer, n))
            return false;
        offset += n;
    }
}

// The names of the extended attributes of path (its ACLs among them), NUL-separated; empty
// where the file system keeps none.
QByteArray attributeNames(const QByteArray &path)
{
    for (;;) {
        const ssize_t size = ::listxattr(path.constData(), nullptr, 0);
        if (size <= 0)
            return {};
        QByteArray names(size, Qt::Uninitialized);
        const ssize_t got = ::listxattr(path.constData(), names.data(), size_t(size));
        if (got >= 0)
            return names.left(got);
        if (errno != ERANGE) // grown meanwhile: ask again
            return {};
    }
}

// Gives the file open as fd the extended attributes of the file at path. Best effort: an
// attribute this user may not set (another's security label) or a file system without them
// leaves the replacement with what it could take.
void copyAttributes(const QByteArray &path, int fd)
{
    const QByteArray names = attributeNames(path);
    for (const QByteArray &name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t size = ::getxattr(path.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            continue;
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t got = ::getxattr(path.constData(), name.constData(), value.data(), size_t(size));
        if (got >= 0)
            ::fsetxattr(fd, name.constData(), value.constData(), size_t(got), 0);
    }
}

// The folder's own entry for a rename reaches the disk, so a crash after Commit cannot bring
// the old file back.
void syncFolder(const QString &fileName)
{
    const int folder = ::open(encodedPath(QFileInfo(fileName).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

} // namespace

TReplacingFile::TReplacingFile(const QString &fileName, mode_t finalMode, TTempKind kind)
    : m_fileName(fileName), m_finalMode(finalMode), m_kind(kind)
{}

TReplacingFile::~TReplacingFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_target >= 0)
        ::close(m_target);
    if (!m_tempName.isEmpty())
        ::unlink(encodedPath(m_tempName).constData());
}

QString TReplacingFile::nextTempName() const
{
    static std::atomic<int> counter{0};
    const QString suffix = QStringLiteral(".tmp-%1-%2").arg(::getpid()).arg(++counter);
    const QFileInfo info(m_fileName);
    // A legal name near the folder's limit must not fail for its temporary file's sake.
    const long limit = ::pathconf(encodedPath(info.absolutePath()).constData(), _PC_NAME_MAX);
    if (FileNames::NativeName(info.fileName() + suffix).size() <= (limit > 0 ? limit : 255))
        return m_fileName + suffix;
    return QDir(info.absolutePath()).filePath(QStringLiteral(".tvm") + suffix);
}

QString TReplacingFile::failure(const QString &name)
{
    m_reason = SystemReason(errno);
    return QStringLiteral("Cannot write the file %1: %2").arg(name, m_reason);
}

bool TReplacingFile::Open(QString *error)
{
    if (!openTarget(error))
        return false;
    if (m_inPlace) {
        m_fd = OpenUnnamedHandle(QDir::tempPath());
        if (m_fd < 0) {
            *error = failure(QDir::tempPath());
            return false;
        }
        return true;
    }
    if (m_kind == UnnamedWherePossible) {
        m_fd = OpenTmpFileHandle(QFileInfo(m_fileName).absolutePath());
        if (m_fd >= 0)
            return true;
        // Not supported by this kernel or file system: a named file does the same.
    }
    if (openNamed(error))
        return true;
    // A folder the user may not add to, holding a file they may write: the new content waits
    // elsewhere and goes into the old file once it is whole.
    struct stat info
    {
    };
    if (errno != EACCES || ::stat(encodedPath(m_fileName).constData(), &info) != 0 ||
        !S_ISREG(info.st_mode))
        return false;
    m_fd = OpenUnnamedHandle(QDir::tempPath());
    if (m_fd < 0) {
        *error = failure(m_fileName);
        return false;
    }
    m_overOld = true;
    return true;
}

bool TReplacingFile::openTarget(QString *error)
{
    // What killed writers left (only a process that is gone leaves its files behind).
    if (m_refuseHeld)
        RemoveLeftovers(m_fileName);
    const QByteArray target = encodedPath(m_fileName);
    struct stat info
    {
    };
    if (::stat(target.constData(), &info) != 0)
        return true; // a new file (or one the rename will name the reason for)
    if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        *error = failure(m_fileName);
        return false;
    }
    if (const int refused = S_ISREG(info.st_mode) ? WriteRefusal(m_fileName) : 0) {
        errno = refused;
        *error = failure(m_fileName);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        // A device or FIFO: opened now, so one that cannot be written fails before any work.
        m_target = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (m_target < 0) {
            *error = failure(m_fileName);
            return false;
        }
        m_inPlace = true;
        return true;
    }
    if (!m_refuseHeld)
        return true;
    // Without read access there is no lock to take; the replacement goes on as before.
    m_target = ::open(target.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (m_target >= 0 && ::flock(m_target, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(m_target);
        m_target = -1;
        if (why == EWOULDBLOCK) {
            m_reason = QStringLiteral("The file %1 is in use by another writer.").arg(m_fileName);
            *error = m_reason;
            return false;
        }
    }
    return true;
}

bool TReplacingFile::openNamed(QString *error)
{
    const QString name = nextTempName();
    m_fd = ::open(encodedPath(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kTempMode);
    if (m_fd < 0) {
        // The user knows their own file, not the name it is written under meanwhile.
        const int why = errno;
        *error = failure(m_fileName);
        errno = why; // for Open's choice
        return false;
    }
    m_tempName = name;
    ::fchmod(m_fd, kTempMode);
    return true;
}

bool TReplacingFile::Write(const QByteArray &data, QString *error)
{
    if (m_fd < 0 || !writeAll(m_fd, data.constData(), data.size())) {
        *error = failure(m_fileName);
        return false;
    }
    return true;
}

bool TReplacingFile::nameUnnamed(QString *error)
{
    const QString name = nextTempName();
    if (::linkat(m_fd, "", AT_FDCWD, encodedPath(name).constData(), AT_EMPTY_PATH) == 0) {
        m_tempName = name;
        return true;
    }
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, encodedPath(name).constData(),
                 AT_SYMLINK_FOLLOW) == 0) {
        m_tempName = name;
        return true;
    }
    // The unnamed file cannot be given a name here: copy it into a named one.
    const int unnamed = m_fd;
    m_fd = -1;
    const bool opened = openNamed(error);
    const bool copied = opened && copyContent(unnamed, m_fd) && ::fsync(m_fd) == 0;
    if (opened && !copied)
        *error = failure(m_fileName);
    ::close(unnamed);
    return copied;
}

bool TReplacingFile::commitInPlace(QString *error)
{
    // A reader that went away must fail the write (EPIPE), not end the process: SIGPIPE is
    // held back for this thread and a pending one taken away again.
    sigset_t pipe, before;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &before);
    bool written = copyContent(m_fd, m_target);
    int why = errno;
    if (::close(m_target) != 0 && written) {
        written = false;
        why = errno;
    }
    m_target = -1;
    const timespec now{0, 0};
    while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::close(m_fd);
    m_fd = -1;
    if (!written) {
        errno = why;
        *error = failure(m_fileName);
    }
    return written;
}

bool TReplacingFile::Commit(QString *error)
{
    if (m_inPlace && m_fd >= 0 && m_target >= 0)
        return commitInPlace(error);
    if (m_fd < 0 || ::fsync(m_fd) != 0) {
        *error = failure(m_fileName);
        return false;
    }
    if (m_overOld || !takeOwner())
        return commitOverOld(error);
    if (m_tempName.isEmpty() && !nameUnnamed(error))
        return false;
    ::fchmod(m_fd, m_finalMode);
    // After the mode: an access list sets the group bits as its mask, as the old file's are.
    KeepAttributes(m_fileName, m_fd);
    if (::rename(encodedPath(m_tempName).constData(), encodedPath(m_fileName).constData()) != 0) {
        *error = failure(m_fileName);
        return false;
    }
    m_tempName.clear();
    syncFolder(m_fileName);
    ::close(m_fd);
    m_fd = -1;
    if (m_target >= 0) {
        ::close(m_target); // the old file's lock, held to here
        m_target = -1;
    }
    return true;
}

bool TReplacingFile::takeOwner()
{
    struct stat old
    {
    }, mine{};
    if (::stat(encodedPath(m_fileName).constData(), &old) != 0 || !S_ISREG(old.st_mode) ||
        ::fstat(m_fd, &mine) != 0)
        return true; // a new file is the writer's own
    if (old.st_uid == mine.st_uid && old.st_gid == mine.st_gid)
        return true;
    // Before the mode is set: a change of owner takes the set-id bits away.
    return ::fchown(m_fd, old.st_uid == mine.st_uid ? uid_t(-1) : old.st_uid,
                    old.st_gid == mine.st_gid ? gid_t(-1) : old.st_gid) == 0;
}

bool TReplacingFile::commitOverOld(QString *error)
{
    struct stat content
    {
    };
    const int old = ::open(encodedPath(m_fileName).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (old < 0 || ::fstat(m_fd, &content) != 0) {
        *error = failure(m_fileName);
        if (old >= 0)
            ::close(old);
        return false;
    }
    // The room is taken before the first byte changes, so a full disk leaves the old content
    // whole; a file system that cannot reserve it is written all the same.
    bool written = content.st_size == 0 ||
                   ::fallocate(old, FALLOC_FL_KEEP_SIZE, 0, content.st_size) == 0 ||
                   errno == EOPNOTSUPP;
    written = written && copyContent(m_fd, old) && ::ftruncate(old, content.st_size) == 0 &&
              ::fsync(old) == 0;
    int why = errno;
    if (::close(old) != 0 && written) {
        written = false;
        why = errno;
    }
    ::close(m_fd);
    m_fd = -1;
    if (!m_tempName.isEmpty()) {
        ::unlink(encodedPath(m_tempName).constData());
        m_tempName.clear();
    }
    if (m_target >= 0) {
        ::close(m_target);
        m_target = -1;
    }
    if (!written) {
        errno = why;
        *error = failure(m_fileName);
    }
    return written;
}

int TReplacingFile::WriteRefusal(const QString &fileName)
{
    // The user's own right as the system judges it (modes, owner, access lists, a read-only
    // mount): the folder alone would let the rename replace a file its owner made read-only.
    const QByteArray path = encodedPath(fileName);
    struct stat info
    {
    };
    if (::stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

QString TReplacingFile::FinalTarget(const QString &fileName)
{
    // Read by the name's own bytes: Qt's reading of a name that is not UTF-8 would follow
    // the link of another file.
    QString name = FileNames::AbsoluteName(fileName);
    // As many links as the system itself follows before it gives up (ELOOP).
    for (int links = 0; links < 40; ++links) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(encodedPath(name).constData(), target, sizeof target);
        if (n <= 0 || n >= ssize_t(sizeof target))
            break;
        const QString linked = FileNames::FromNative(QByteArrayView(target, n));
        name = QDir::cleanPath(linked.startsWith(u'/')
                                   ? linked
                                   : QFileInfo(name).absolutePath() + u'/' + linked);
    }
    return name;
}

void TReplacingFile::KeepAttributes(const QString &fileName, int fd)
{
    copyAttributes(encodedPath(fileName), fd);
}

mode_t TReplacingFile::ModeFor(const QString &fileName)
{
    struct stat old
    {
    };
    if (::stat(encodedPath(fileName).constData(), &old) == 0)
        return old.st_mode & 07777;
    // The umask from /proc: asking umask() means changing it for a moment, which other
    // threads could see.
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint m = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    mask = mode_t(m);
            }
    return 0666 & ~mask;
}

void TReplacingFile::RemoveLeftovers(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QDir folder(info.absolutePath());
    // The file's own, and those named for the folder where its name was too long.
    for (const QString &prefix :
         {info.fileName() + QStringLiteral(".tmp-"), QStringLiteral(".tvm.tmp-")}) {
        const QStringList names =
            folder.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : names) {
            bool ok = false;
            const qint64 pid = name.mid(prefix.size()).section(u'-', 0, 0).toLongLong(&ok);
            if (!ok || pid <= 0 || pid == ::getpid() || pid > std::numeric_limits<pid_t>::max())
                continue;
            // Only a process that is gone for sure: one of another user still answers EPERM.
            if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
                continue;
            ::unlink(encodedPath(folder.filePath(name)).constData());
        }
    }
}
