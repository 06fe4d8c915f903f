#include "SignalWatcher.h"

#include <QString>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <utility>

namespace {

// The set blocked; a forked child gets it back (only async-signal-safe calls there).
sigset_t gBlocked;

extern "C" void unblockInChild()
{
    ::pthread_sigmask(SIG_UNBLOCK, &gBlocked, nullptr);
}

sigset_t setOf(const QList<int> &watched)
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : watched)
        sigaddset(&set, s);
    return set;
}

} // namespace

TSignalWatcher::TSignalWatcher(TSettings settings, QObject *parent)
    : QObject(parent), FSettings(std::move(settings))
{
    static const bool forkHook = ::pthread_atfork(nullptr, nullptr, unblockInChild) == 0;
    (void)forkHook;
    const sigset_t set = setOf(FSettings.Signals);
    for (int s : FSettings.Signals)
        sigaddset(&gBlocked, s);
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TSignalWatcher::~TSignalWatcher()
{
    if (FThread.joinable()) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t n = ::write(FStopFd, &one, sizeof one);
        FThread.join();
    }
    // No handler exists that could still write to these.
    if (FSignalFd >= 0)
        ::close(FSignalFd);
    if (FStopFd >= 0)
        ::close(FStopFd);
    // The default action again, not a handler a library set meanwhile.
    struct sigaction action
    {
    };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : FSettings.Signals) {
        ::sigaction(s, &action, nullptr);
        sigdelset(&gBlocked, s);
    }
    const sigset_t set = setOf(FSettings.Signals);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

bool TSignalWatcher::Watch()
{
    if (FThread.joinable())
        return false;
    const sigset_t set = setOf(FSettings.Signals);
    FSignalFd = ::signalfd(-1, &set, SFD_CLOEXEC);
    FStopFd = ::eventfd(0, EFD_CLOEXEC);
    if (FSignalFd < 0 || FStopFd < 0)
        return false;
    FThread = std::thread([this] { Read(); });
    return true;
}

void TSignalWatcher::Read()
{
    pollfd fds[2] = {{FSignalFd, POLLIN, 0}, {FStopFd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            return;
        int signalNumber = 0;
        {
            // Read under the lock: once read, the signal is no longer pending, and
            // WaitForArrival must then find it caught (a display that the same signal ended
            // would otherwise be taken for the run's end).
            std::lock_guard lock(FMutex);
            signalfd_siginfo info{};
            if (::read(FSignalFd, &info, sizeof info) != ssize_t(sizeof info))
                continue;
            signalNumber = int(info.ssi_signo);
            if (FCaught)
                continue;
            FCaught = signalNumber;
        }
        // From here the process ends with this signal's status. A display or reader that the
        // same signal ended (a process group's SIGTERM) must not end it first with SIGPIPE:
        // such a write fails instead, and the display's loss is handled as such.
        std::signal(SIGPIPE, SIG_IGN);
        if (FSettings.Arrived)
            FSettings.Arrived(signalNumber);
        {
            std::lock_guard lock(FMutex);
            FArrived = true;
        }
        FArrivedChanged.notify_all();
        // Nothing may keep the process beyond the grace time: not a frozen server, not a
        // worker that waits on it, not a main thread still reading a script.
        const int status = FSettings.GraceStatus ? FSettings.GraceStatus(signalNumber)
                                                 : ExitStatusOf(signalNumber);
        std::thread([status, ms = FSettings.GraceMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            std::fflush(stdout);
            std::fflush(stderr);
            ::_exit(status);
        }).detach();
        std::lock_guard lock(FMutex);
        if (FAction)
            QMetaObject::invokeMethod(
                this, [this, signalNumber] { Deliver(signalNumber); }, Qt::QueuedConnection);
    }
}

void TSignalWatcher::SetAction(std::function<void(int)> action)
{
    std::lock_guard lock(FMutex);
    FAction = std::move(action);
    if (FAction && FCaught)
        QMetaObject::invokeMethod(
            this, [this, signalNumber = FCaught] { Deliver(signalNumber); },
            Qt::QueuedConnection);
}

void TSignalWatcher::Deliver(int signalNumber)
{
    std::function<void(int)> action;
    {
        std::lock_guard lock(FMutex);
        action = std::exchange(FAction, {}); // once
    }
    if (action)
        action(signalNumber);
}

int TSignalWatcher::Caught() const
{
    std::lock_guard lock(FMutex);
    return FCaught;
}

int TSignalWatcher::WaitForArrival(int timeoutMs)
{
    std::unique_lock lock(FMutex);
    if (!FCaught) {
        sigset_t pending;
        sigemptyset(&pending);
        ::sigpending(&pending);
        bool any = false;
        for (int s : FSettings.Signals)
            any = any || sigismember(&pending, s) == 1;
        if (!any)
            return 0;
    }
    FArrivedChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [this] { return FArrived; });
    return FArrived ? FCaught : 0;
}

int TSignalWatcher::ExitStatusOf(int signalNumber)
{
    return 128 + signalNumber;
}

QString TSignalWatcher::NameOf(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(signalNumber);
    }
}
