#include "platform/mutex/NamedMutex.h"

#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Result of a wait made on another thread of this process.
TWaitResult waitOnOtherThread(const QString &name, int timeoutMs)
{
    TWaitResult result = wrError;
    QThread *thread = QThread::create([&] {
        TNamedMutex other(name);
        result = other.WaitFor(timeoutMs);
        if (result == wrSignaled)
            other.Release();
    });
    thread->start();
    thread->wait();
    delete thread;
    return result;
}

TEST(NamedMutex, ReentrantForTheOwnerAndExclusiveForOthers)
{
    TNamedMutex mutex("Korvane Test/Reentrant");
    ASSERT_EQ(mutex.WaitFor(0), wrSignaled);
    {
        TNamedMutex sameName("Korvane Test/Reentrant");
        TNamedMutexLocker again(sameName, 0); // the owning thread takes it again
        EXPECT_TRUE(again.Obtained());
    }
    EXPECT_EQ(waitOnOtherThread("Korvane Test/Reentrant", 30), wrTimeout);
    mutex.Release();
    EXPECT_EQ(waitOnOtherThread("Korvane Test/Reentrant", 1000), wrSignaled);

    // A different name is a different lock.
    ASSERT_EQ(mutex.WaitFor(0), wrSignaled);
    EXPECT_EQ(waitOnOtherThread("Korvane Test/Other", 0), wrSignaled);
    mutex.Release();
}

TEST(NamedMutex, TimeoutOverrideShortensLongWaits)
{
    TNamedMutex mutex("KorvaneOverride");
    ASSERT_EQ(mutex.WaitFor(TNamedMutex::INFINITE), wrSignaled);
    TNamedMutex::SetTimeoutOverride(20);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(waitOnOtherThread("KorvaneOverride", 4000), wrTimeout);
    EXPECT_LT(clock.elapsed(), 2000);
    TNamedMutex::SetTimeoutOverride(-1);
    EXPECT_EQ(TNamedMutex::EffectiveTimeout(4000), 4000);
    mutex.Release();
}

int holdMutexForever(const QStringList &args)
{
    TNamedMutex mutex(args.value(0));
    if (mutex.WaitFor(5000) != wrSignaled)
        return 3;
    std::printf("held\n");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}
TAVRIMOOR_TEST_CHILD("mutex-holder", holdMutexForever);

TEST(NamedMutex, KilledOwnerDoesNotBlockTheNextOne)
{
    QProcess holder;
    holder.start(TestSupport::executablePath(),
                 {"--tavrimoor-child=mutex-holder", "KorvaneKillTest"});
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    ASSERT_EQ(holder.readAllStandardOutput().trimmed(), "held");

    TNamedMutex mutex("KorvaneKillTest");
    EXPECT_EQ(mutex.WaitFor(20), wrTimeout);
    holder.kill(); // SIGKILL: no chance to release
    ASSERT_TRUE(holder.waitForFinished(30000));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(mutex.WaitFor(10000), wrSignaled);
    EXPECT_LT(clock.elapsed(), 5000);
    mutex.Release();
}

} // namespace
