#include "ResourceShortage.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>
#include <system_error>

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace ResourceShortage {

namespace {

constexpr int kPoolStartWaitMs = 10000;
// The pool's parts draw spans with small buffers; the default stack (the process's stack
// limit, often 8 MB) would spend address space a limit (ulimit -v) may not have.
constexpr uint kPoolStackBytes = 512 * 1024;

// A thread's stack under an address-space limit: room for the workers' deepest calls.
constexpr size_t kLimitedStackBytes = 2 * 1024 * 1024;

std::terminate_handler g_previous = nullptr;

[[noreturn]] void endUncaught()
{
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::bad_alloc &) {
            End(QStringLiteral("there was not enough memory to go on."));
        } catch (const std::system_error &e) {
            if (e.code() == std::errc::resource_unavailable_try_again)
                End(QStringLiteral("a thread could not be started (%1).")
                        .arg(QString::fromLocal8Bit(e.what())));
        } catch (...) {
        }
    }
    if (g_previous)
        g_previous();
    std::abort();
}

} // namespace

void FitAddressSpaceLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return;
    ::mallopt(M_ARENA_MAX, 2);
    pthread_attr_t attr;
    if (::pthread_attr_init(&attr) != 0)
        return;
    if (::pthread_attr_setstacksize(&attr, kLimitedStackBytes) == 0)
        ::pthread_setattr_default_np(&attr);
    ::pthread_attr_destroy(&attr);
}

void EndOnUncaughtShortage()
{
    std::terminate_handler previous = std::set_terminate(endUncaught);
    if (previous != endUncaught)
        g_previous = previous;
}

void End(const QString &what)
{
    // Only what needs no memory of its own: the text was made by the caller.
    const QByteArray line = QByteArrayLiteral("tavrimoor: ") + what.toLocal8Bit() + '\n';
    std::fflush(stdout);
    std::fflush(stderr);
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.constData(), size_t(line.size()));
    ::_exit(1);
}

void StartOrEnd(QThread &thread)
{
    thread.start();
    // A thread that could not be created is neither running nor finished.
    if (!thread.isRunning() && !thread.isFinished())
        End(QStringLiteral("a thread (%1) could not be started: the system has no memory or "
                           "threads left for it.")
                .arg(thread.objectName().isEmpty() ? QStringLiteral("worker") : thread.objectName()));
}

void KeepDrawingThreads()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setStackSize(kPoolStackBytes);
    pool->setExpiryTimeout(-1);
    // Every task waits until all have started, so each one has a thread of its own.
    const int count = pool->maxThreadCount();
    QSemaphore running;
    QSemaphore release;
    QSemaphore finished;
    for (int i = 0; i < count; ++i)
        pool->start([&running, &release, &finished] {
            running.release();
            release.acquire();
            finished.release();
        });
    const bool started = running.tryAcquire(count, kPoolStartWaitMs);
    release.release(count);
    if (!started)
        // The pool counts a thread it could not create as busy for ever: no later drawing
        // could rely on it.
        End(QStringLiteral("the threads that draw the windows could not be started: the "
                           "system has no memory or threads left for them."));
    finished.acquire(count); // the threads stay, idle: their expiry is off
}

} // namespace ResourceShortage
