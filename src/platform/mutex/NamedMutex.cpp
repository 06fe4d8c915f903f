/*
 * Locks on two levels: threads of the process first compete for the owner field of a SharedLock,
 * found in a table by lock file path, and the winner then takes the flock for the whole process.
 * WaitFor claims the owner field, lets go of the inner mutex while LockFileInTurn blocks, then
 * either records the descriptor or gives the claim back. Release takes one off the count and, at
 * zero, unlocks the file and wakes a waiting thread.
 */
#include "NamedMutex.h"

#include "FileLockTurn.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QWaitCondition>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Child processes started by tests inherit the override through TAVRIMOOR_MUTEX_TIMEOUT_MS.
int initialOverride()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TAVRIMOOR_MUTEX_TIMEOUT_MS", &ok);
    // Unset, non-numeric and negative settings all give -1, no override. Zero is a real override:
    // it turns finite waits into a single try.
    return ok && ms >= 0 ? ms : -1;
}

std::atomic<int> g_timeoutOverride{initialOverride()};

// One per lock file in the process: the flock is held once for the process, the owning thread
// may take it again, other threads wait here.
struct SharedLock
{
    QMutex mutex;
    QWaitCondition released;
    Qt::HANDLE owner = nullptr;
    int count = 0;
    int fd = -1;
};

QMutex g_tableMutex;

std::shared_ptr<SharedLock> sharedLockFor(const QString &path)
{
    static QHash<QString, std::shared_ptr<SharedLock>> table;
    QMutexLocker locker(&g_tableMutex);
    // A path seen for the first time gets a null entry here, filled below. Entries stay in the
    // table, so all objects with the same path share one SharedLock.
    auto &entry = table[path];
    if (!entry)
        entry = std::make_shared<SharedLock>();
    return entry;
}

QString lockFilePath(const QString &name)
{
    // Percent-encoding keeps distinct names distinct and the file name free of separators.
    const QByteArray encoded = QUrl::toPercentEncoding(name, QByteArray(), QByteArray("."));
    // The dot is encoded as well: "a/b.c" becomes "a%2Fb%2Ec.mutex".
    return TNamedMutex::LockDirectory() + u'/' + QString::fromLatin1(encoded) +
           QStringLiteral(".mutex");
}

bool ensureDir(const QString &path)
{
    return !path.isEmpty() && QDir().mkpath(path);
}

} // namespace

TNamedMutex::TNamedMutex(const QString &name) : m_name(name) {}

TNamedMutex::~TNamedMutex()
{
    while (m_held > 0)
        Release();
}

void TNamedMutex::SetTimeoutOverride(int ms)
{
    g_timeoutOverride = ms < 0 ? -1 : ms;
}

int TNamedMutex::EffectiveTimeout(int timeoutMs)
{
    const int override = g_timeoutOverride;
    // With an override of 200, a timeout of 5000 or 0 becomes 200, while -1 stays unlimited.
    if (timeoutMs < 0 || override < 0)
        return timeoutMs;
    return override;
}

QString TNamedMutex::LockDirectory()
{
    // The first usable folder wins. Two processes exclude each other only when this gives both the
    // same folder.
    const QString registryDir = qEnvironmentVariable("TAVRIMOOR_REGISTRY");
    if (!registryDir.isEmpty() && ensureDir(registryDir))
        return registryDir;
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeDir.isEmpty() && QDir(runtimeDir).exists())
        return runtimeDir;
    const QString qtRuntime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!qtRuntime.isEmpty() && ensureDir(qtRuntime))
        return qtRuntime;
    const QString fallback = QDir::tempPath() + QStringLiteral("/tavrimoor-%1").arg(getuid());
    if (ensureDir(fallback))
        QFile::setPermissions(fallback, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
    return fallback;
}

TWaitResult TNamedMutex::WaitFor(int timeoutMs)
{
    const int timeout = EffectiveTimeout(timeoutMs);
    QDeadlineTimer deadline(timeout < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(timeout));
    const QString path = lockFilePath(m_name);
    const std::shared_ptr<SharedLock> lock = sharedLockFor(path);
    const Qt::HANDLE self = QThread::currentThreadId();

    QMutexLocker locker(&lock->mutex);
    if (lock->owner == self) {
        ++lock->count;
        ++m_held;
        return wrSignaled;
    }
    while (lock->owner != nullptr) {
        // The owner is checked again after a timed-out wait, because the lock may have come free
        // at that very moment; it is then taken rather than reported as a timeout.
        if (!lock->released.wait(&lock->mutex, deadline) && lock->owner != nullptr)
            return wrTimeout;
    }
    // Claim the slot so other threads wait on the condition, then take the file lock. Each
    // wait opens the file anew: a wait given up may leave a helper holding its descriptor.
    lock->owner = self;
    TWaitResult result = wrError;
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // The owner field already keeps other threads out. Holding the inner mutex through the
        // file wait would block them on it, past their own deadlines.
        locker.unlock();
        const bool obtained = LockFileInTurn(fd, deadline);
        locker.relock();
        if (obtained) {
            lock->fd = fd;
            result = wrSignaled;
        } else {
            ::close(fd);
            // LockFileInTurn returns false for a timeout and an error alike, so the deadline tells
            // them apart.
            result = deadline.hasExpired() ? wrTimeout : wrError;
        }
    }
    if (result != wrSignaled) {
        lock->owner = nullptr;
        // Without this wake-up a thread waiting above would sleep on although the claim is gone.
        lock->released.wakeOne();
        return result;
    }
    lock->count = 1;
    ++m_held;
    return wrSignaled;
}

void TNamedMutex::Release()
{
    if (m_held <= 0)
        return;
    const std::shared_ptr<SharedLock> lock = sharedLockFor(lockFilePath(m_name));
    QMutexLocker locker(&lock->mutex);
    if (lock->owner != QThread::currentThreadId() || lock->count <= 0)
        return;
    --m_held;
    // After two waits by the same thread the count is 2: the first Release leaves 1 and keeps the
    // flock, the second reaches 0 and closes the file.
    if (--lock->count == 0) {
        ::flock(lock->fd, LOCK_UN);
        ::close(lock->fd);
        lock->fd = -1;
        lock->owner = nullptr;
        lock->released.wakeOne();
    }
}
