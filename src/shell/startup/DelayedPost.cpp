/*
 * A single-shot timer holds back a stored function, which is dropped once it has run or been
 * terminated.
 */
#include "DelayedPost.h"

TDelayedPost::TDelayedPost(QObject *receiver, int delayMs, std::function<void()> fn)
    : QObject(receiver), FFn(std::move(fn))
{
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        // Moved out first, so the function may call Terminate without destroying itself while it
        // runs.
        const std::function<void()> fn = std::move(FFn);
        FFn = nullptr;
        if (fn)
            fn();
    });
    FTimer.start(RoundedDelay(delayMs));
}

int TDelayedPost::RoundedDelay(int delayMs)
{
    if (delayMs <= 0)
        return 0;
    // 20 gives 119 / 100 * 100 = 100, and 100 stays 100.
    return (delayMs + 99) / 100 * 100;
}

void TDelayedPost::Terminate()
{
    FTimer.stop();
    FFn = nullptr;
}
