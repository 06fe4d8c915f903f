/*
 * Turns process signals into an ordinary call on the event loop. The signal handler writes the
 * number into a pipe, the notifier reads it there, and Arrived starts the guard thread and then
 * calls the callback. The pipe is shared by the whole process, so one object can watch at a time.
 */
#include "RunSignals.h"

#include <QSocketNotifier>
#include <QString>

#include <cerrno>
#include <chrono>
#include <utility>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

int gSignalPipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onRunSignal(int signalNumber)
{
    // Only async-signal-safe work here: one byte into the pipe.
    const int saved = errno;
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
    // write may change errno, which the interrupted code may be about to read.
    errno = saved;
}

} // namespace

TRunSignals::TRunSignals(TStopped stopped, QObject *parent)
    : QObject(parent), FStopped(std::move(stopped))
{
}

TRunSignals::~TRunSignals()
{
    // Without a notifier this object did not set up the pipe, so another object's handlers stay
    // untouched.
    if (!FNotifier)
        return;
    // Default handling returns before the pipe closes, so no later signal writes to a closed
    // descriptor.
    for (int s : kSignals)
        std::signal(s, SIG_DFL);
    delete FNotifier;
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
}

bool TRunSignals::Watch()
{
    if (FNotifier || gSignalPipe[0] >= 0)
        return false;
    if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    FNotifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        ssize_t n = 0;
        int last = 0;
        // The pipe is non-blocking, so the loop ends once it is empty. Of several waiting signals
        // the last counts: bytes 2 and 15 give Arrived(15).
        while ((n = ::read(gSignalPipe[0], bytes, sizeof bytes)) > 0)
            last = bytes[n - 1];
        if (last > 0)
            Arrived(last);
    });
    struct sigaction action
    {
    };
    action.sa_handler = onRunSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    // The call stands before "&& ok", so one failure does not keep the later signals from being
    // tried.
    for (int s : kSignals)
        ok = ::sigaction(s, &action, nullptr) == 0 && ok;
    return ok;
}

int TRunSignals::ExitStatusOf(int signalNumber)
{
    return 128 + signalNumber;
}

QString TRunSignals::NameOf(int signalNumber)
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

void TRunSignals::Arrived(int signalNumber)
{
    if (std::exchange(FArrived, true))
        return;
    const int status = ExitStatusOf(signalNumber);
    // Nothing may keep the process beyond the grace time: not a frozen server, not a worker
    // that waits on it, not the disconnect at exit.
    std::thread([status] {
        std::this_thread::sleep_for(std::chrono::milliseconds(GraceMs));
        std::fflush(stderr);
        ::_exit(status);
    }).detach();
    // Called after the guard thread has started, so a callback that blocks is also cut off after
    // GraceMs.
    if (FStopped)
        FStopped(signalNumber);
}
