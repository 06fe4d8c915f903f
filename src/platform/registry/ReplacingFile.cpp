/*
 * Writes new content into a temporary file in the target's folder and puts it in place with one
 * rename, so a reader of the name finds either the old content or the new. Open makes the
 * temporary file, unnamed or named, Write appends to it, and Commit flushes it, names it if
 * needed, sets the final mode and renames it. m_fd and m_tempName carry the state between these
 * calls, and the destructor cleans up what Commit did not finish.
 */
#include "ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kTempMode = 0600;

QByteArray encodedPath(const QString &path)
{
    return QFile::encodeName(path);
}

bool writeAll(int fd, const char *p, qsizetype left)
{
    while (left > 0) {
        // A write may take only part of the data: 10 of 25 bytes taken leave 15, written from p +
        // 10 on.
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
        // pread takes its own offset, so the position that Write left at the end does not matter.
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

} // namespace

TReplacingFile::TReplacingFile(const QString &fileName, mode_t finalMode, TTempKind kind)
    : m_fileName(fileName), m_finalMode(finalMode), m_kind(kind)
{}

TReplacingFile::~TReplacingFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Empty after a successful Commit, so the file now in place stays. An unnamed file vanishes
    // with the close above.
    if (!m_tempName.isEmpty())
        ::unlink(encodedPath(m_tempName).constData());
}

QString TReplacingFile::nextTempName() const
{
    // Shared by all objects, so two temporary files of one process never wish for the same name:
    // process 812 may make "a.ini.tmp-812-3", then "a.ini.tmp-812-4".
    static std::atomic<int> counter{0};
    const QString suffix = QStringLiteral(".tmp-%1-%2").arg(::getpid()).arg(++counter);
    const QFileInfo info(m_fileName);
    // A legal name near the folder's limit must not fail for its temporary file's sake.
    const long limit = ::pathconf(encodedPath(info.absolutePath()).constData(), _PC_NAME_MAX);
    // The limit counts encoded bytes, not characters, so the encoded name is measured.
    if (QFile::encodeName(info.fileName() + suffix).size() <= (limit > 0 ? limit : 255))
        return m_fileName + suffix;
    return QDir(info.absolutePath()).filePath(QStringLiteral(".tvm") + suffix);
}

QString TReplacingFile::failure(const QString &name)
{
    // errno is read first, before another call can change it.
    m_reason = QString::fromLocal8Bit(strerror(errno));
    return QStringLiteral("Cannot write the file %1: %2").arg(name, m_reason);
}

bool TReplacingFile::Open(QString *error)
{
    if (m_kind == UnnamedWherePossible) {
        const QString folder = QFileInfo(m_fileName).absolutePath();
        // Opened for reading too, because nameUnnamed may have to copy the content back out.
        m_fd = ::open(encodedPath(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, kTempMode);
        if (m_fd >= 0) {
            ::fchmod(m_fd, kTempMode); // exactly, whatever the umask
            return true;
        }
        // Not supported by this kernel or file system: a named file does the same.
    }
    return openNamed(error);
}

bool TReplacingFile::openNamed(QString *error)
{
    const QString name = nextTempName();
    // O_EXCL makes the call fail on an existing name instead of writing into a file that is not
    // ours.
    m_fd = ::open(encodedPath(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kTempMode);
    if (m_fd < 0) {
        *error = failure(name);
        return false;
    }
    // Set only once the file exists, so the destructor never removes one that this object did not
    // create.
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

// Tries a link by descriptor, then one through /proc, then a copy. linkat cannot replace an
// existing file, so even here the content first gets a temporary name and Commit renames it.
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
    // openNamed puts its descriptor into m_fd; the old one must stay open until the copy is done.
    m_fd = -1;
    const bool opened = openNamed(error);
    // The fsync in Commit reached only the unnamed file, so the copy needs its own.
    const bool copied = opened && copyContent(unnamed, m_fd) && ::fsync(m_fd) == 0;
    if (opened && !copied)
        *error = failure(m_tempName);
    ::close(unnamed);
    return copied;
}

bool TReplacingFile::Commit(QString *error)
{
    // Flushed before the rename, so that after a crash the name does not lead to content that
    // never reached the disk.
    if (m_fd < 0 || ::fsync(m_fd) != 0) {
        *error = failure(m_fileName);
        return false;
    }
    if (m_tempName.isEmpty() && !nameUnnamed(error))
        return false;
    ::fchmod(m_fd, m_finalMode);
    if (::rename(encodedPath(m_tempName).constData(), encodedPath(m_fileName).constData()) != 0) {
        *error = failure(m_fileName);
        return false;
    }
    m_tempName.clear();
    ::close(m_fd);
    m_fd = -1;
    return true;
}

// A rename onto a link replaces the link itself; committing to the name returned here keeps the
// link.
QString TReplacingFile::FinalTarget(const QString &fileName)
{
    QFileInfo info(fileName);
    // As many links as the system itself follows before it gives up (ELOOP).
    for (int links = 0; info.isSymLink() && links < 40; ++links)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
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
                // The value is octal: "0022" after the six characters of "Umask:" gives 022.
                const uint m = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    mask = mode_t(m);
            }
    // A mask of 022 gives 0644, one of 077 gives 0600.
    return 0666 & ~mask;
}

void TReplacingFile::RemoveLeftovers(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QDir folder(info.absolutePath());
    const QString prefix = info.fileName() + QStringLiteral(".tmp-");
    const QStringList names =
        folder.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        bool ok = false;
        // From "a.ini.tmp-812-3" this takes "812".
        const qint64 pid = name.mid(prefix.size()).section(u'-', 0, 0).toLongLong(&ok);
        // kill treats 0 and negative numbers as process groups, and a number too large for pid_t
        // would be cut to another process's. Our own files may still be in use.
        if (!ok || pid <= 0 || pid == ::getpid() || pid > std::numeric_limits<pid_t>::max())
            continue;
        // Only a process that is gone for sure: one of another user still answers EPERM.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        ::unlink(encodedPath(folder.filePath(name)).constData());
    }
}
