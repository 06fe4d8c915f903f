#pragma once

#include <QElapsedTimer>

// A high-resolution stopwatch: runs from Start until Stop; the elapsed time of a running
// stopwatch keeps growing.
class TStopwatch
{
public:
    void Start()
    {
        FTimer.start();
        FStoppedNs = -1;
    }
    void Stop()
    {
        if (IsRunning())
            FStoppedNs = FTimer.nsecsElapsed();
    }
    bool IsRunning() const { return FTimer.isValid() && FStoppedNs < 0; }
    qint64 ElapsedNanoseconds() const
    {
        if (!FTimer.isValid())
            return 0;
        return FStoppedNs >= 0 ? FStoppedNs : FTimer.nsecsElapsed();
    }
    qint64 ElapsedMilliseconds() const { return ElapsedNanoseconds() / 1000000; }

private:
    QElapsedTimer FTimer;
    qint64 FStoppedNs = -1;
};
