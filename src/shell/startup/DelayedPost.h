#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Runs a function on the receiver's thread once a delay has passed. The delay counts in steps
// of 100 ms, so 20 ms runs after about 100 ms and 0 runs on the next turn of the event loop.
// The main window's post-start-up step arrives this way once the window is shown and the
// event loop runs.
//
// The object belongs to the receiver: when the receiver goes, nothing runs; Terminate stops it
// before the delay has passed. No thread is involved, so nothing is left to join at exit.
class TDelayedPost : public QObject
{
    Q_OBJECT

public:
    TDelayedPost(QObject *receiver, int delayMs, std::function<void()> fn);

    // The delay rounded up to the next multiple of 100 ms.
    static int RoundedDelay(int delayMs);

    void Terminate();
    bool Pending() const { return FTimer.isActive(); }

private:
    QTimer FTimer;
    std::function<void()> FFn;
};
