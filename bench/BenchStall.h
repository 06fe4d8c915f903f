#pragma once

// The longest time the main thread went without serving its events while a job ran: a 10 ms
// timer on the main thread records the widest gap between its turns (the job's start and end
// count as turns, so a job that never lets the timer in shows its whole length).
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

class TBenchStallProbe
{
public:
    TBenchStallProbe()
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Turn(); });
        FClock.start();
        FLast = 0;
        FTimer.start(10);
    }
    // Ends the measure; the longest gap in ms.
    double Stop()
    {
        Turn();
        FTimer.stop();
        return FLongest / 1e6;
    }
    double ElapsedMs() const { return FClock.nsecsElapsed() / 1e6; }
    // The longest gap since the start or the last Restart, in ms; the next one starts now.
    double Restart()
    {
        Turn();
        const double longest = FLongest / 1e6;
        FLongest = 0;
        return longest;
    }

private:
    void Turn()
    {
        const qint64 now = FClock.nsecsElapsed();
        if (now - FLast > FLongest) {
            FLongest = now - FLast;
            FLongestEnd = now;
        }
        FLast = now;
    }
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0;
    qint64 FLongest = 0;
    qint64 FLongestEnd = 0;

public:
    // When the longest gap ended, in ms from the start.
    double LongestEndMs() const { return FLongestEnd / 1e6; }
};
