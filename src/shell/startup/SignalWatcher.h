#pragma once

#include <QList>
#include <QObject>

#include <condition_variable>

#include <functional>
#include <mutex>
#include <thread>

// Signals that end the program (SIGTERM, SIGINT, SIGHUP), taken by a thread of its own instead
// of a handler. They are blocked in every thread, so no client library's own handler runs (one
// that shuts its library down while the program's exit does the same crashes the process), and
// are read from a signalfd. At the first one: Arrived runs at once on the watcher's thread
// (whatever the main thread is busy with), the process is bound to end within GraceMs, and the
// action runs on the main thread. Later ones change nothing.
class TSignalWatcher : public QObject
{
    Q_OBJECT

public:
    struct TSettings
    {
        QList<int> Signals;
        int GraceMs = 3000;
        // The status the process ends with when the grace time is up.
        std::function<int(int signalNumber)> GraceStatus;
        // On the watcher's thread, at once: what stderr must say.
        std::function<void(int signalNumber)> Arrived;
    };

    // Blocks the signals in the calling thread; every thread started after it inherits that, so
    // it is made before any other thread. A child process started by fork gets them unblocked.
    explicit TSignalWatcher(TSettings settings, QObject *parent = nullptr);
    // Stops watching; the signals then end the process at once again.
    ~TSignalWatcher() override;

    // Starts the watcher's thread; false when the signals cannot be read.
    bool Watch();
    // The main-thread action for the first signal; at once (queued) when it came already. An
    // empty action drops one not yet run.
    void SetAction(std::function<void(int signalNumber)> action);
    // The first signal that came; 0 when none.
    int Caught() const;
    // The first signal, once Arrived has said it: one already taken, or one sent to the
    // process and not yet read (it comes with whatever made the caller ask, a signal to the
    // whole process group), waited for up to timeoutMs; 0 when none came.
    int WaitForArrival(int timeoutMs);

    // The status of a run ended by the signal: 128 plus its number, as a shell shows.
    static int ExitStatusOf(int signalNumber);
    // "SIGTERM", "SIGINT", "SIGHUP".
    static QString NameOf(int signalNumber);

private:
    void Read();
    void Deliver(int signalNumber);

    TSettings FSettings;
    mutable std::mutex FMutex;
    std::function<void(int)> FAction;
    int FCaught = 0;
    bool FArrived = false; // Arrived has run for FCaught
    std::condition_variable FArrivedChanged;
    int FSignalFd = -1;
    int FStopFd = -1;
    std::thread FThread;
};
