#include "platform/sync/OffThreadCall.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

// Sleeps on the calling thread until the main thread has seen a timer fire a few times, or gives
// up after a generous bound; tells which it was.
bool WaitForTicks(const std::atomic<int> &ticks, int wanted)
{
    for (int i = 0; i < 2000 && ticks.load() < wanted; ++i)
        QThread::msleep(5);
    return ticks.load() >= wanted;
}

} // namespace

TEST(OffThreadCall, MainThreadKeepsServingTimersWhileTheCallWaits)
{
    std::atomic<int> ticks{0};
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    bool sawTicks = false;
    bool activeInside = false;
    Qt::HANDLE callThread = nullptr;
    CallOffMainThread([&] {
        callThread = QThread::currentThreadId();
        activeInside = OffMainThreadCallActive();
        sawTicks = WaitForTicks(ticks, 5);
    });
    EXPECT_TRUE(sawTicks) << "the main thread stood still while the call waited";
    EXPECT_NE(callThread, QThread::currentThreadId());
    EXPECT_TRUE(activeInside);
    EXPECT_FALSE(OffMainThreadCallActive());
}

TEST(OffThreadCall, TheCallsExceptionIsThrownAgainOnTheCaller)
{
    EXPECT_THROW(CallOffMainThread([] { throw std::range_error("lost"); }), std::range_error);
    EXPECT_FALSE(OffMainThreadCallActive());
    // The next call is not disturbed by the last one's failure.
    int ran = 0;
    CallOffMainThread([&] { ++ran; });
    EXPECT_EQ(ran, 1);
}

TEST(OffThreadCall, QueuedCallsOfTheCallRunBeforeItReturns)
{
    // A connection's signals, emitted on the calling thread, reach main-thread objects queued;
    // their handlers must have run when the call returns, as they would for a call in place.
    QObject receiver;
    bool delivered = false;
    CallOffMainThread([&] {
        QMetaObject::invokeMethod(
            &receiver, [&] { delivered = true; }, Qt::QueuedConnection);
    });
    EXPECT_TRUE(delivered);
}

TEST(OffThreadCall, OffTheMainThreadTheCallRunsInPlace)
{
    Qt::HANDLE outer = nullptr, inner = nullptr;
    std::thread t([&] {
        outer = QThread::currentThreadId();
        CallOffMainThread([&] { inner = QThread::currentThreadId(); });
    });
    t.join();
    EXPECT_EQ(outer, inner);
}
