#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP for a run no one watches: each reaches the event loop through a
// pipe (the handler itself only writes the signal's number), where Stopped gets it once. A
// guard thread then ends the process with the signal's status after GraceMs, whatever still
// waits (a server that does not answer holds the query worker and every wait on it).
class TRunSignals : public QObject
{
    Q_OBJECT

public:
    using TStopped = std::function<void(int signalNumber)>;

    explicit TRunSignals(TStopped stopped, QObject *parent = nullptr);
    ~TRunSignals() override; // the signals end the process at once again

    // False when the signals could not be watched.
    bool Watch();

    // The status a run stopped by the signal ends with: 128 plus its number, as a shell shows.
    static int ExitStatusOf(int signalNumber);
    // "SIGTERM", "SIGINT", "SIGHUP".
    static QString NameOf(int signalNumber);

    static constexpr int GraceMs = 3000;

private:
    void Arrived(int signalNumber);

    TStopped FStopped;
    QSocketNotifier *FNotifier = nullptr;
    bool FArrived = false;
};
