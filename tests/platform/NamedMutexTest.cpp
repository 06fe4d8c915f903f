/*
 * Tests a named lock between threads of one process and between processes. The thread tests hold
 * the lock on the main thread and try the same name from a second thread, because the owning
 * thread would simply be let in again. The process tests start this test program again with a
 * --tavrimoor-child argument naming a function registered here. Those children report back through
 * standard output, their exit code or a log file they share.
 */
#include "platform/mutex/NamedMutex.h"

#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// Result of a wait made on another thread of this process.
TWaitResult waitOnOtherThread(const QString &name, int timeoutMs)
{
    TWaitResult result = wrError;
    // The lambda writes to this function's locals by reference, so the thread has to be waited for
    // before returning.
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
    // The inner locker gave back only its own hold, so the first one still keeps other threads out
    // until the Release below.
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
    // The override is static and so outlives this test: it is set after this thread has the lock,
    // and taken off again with -1, which leaves a timeout of 4000 at 4000.
    TNamedMutex::SetTimeoutOverride(20);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(waitOnOtherThread("KorvaneOverride", 60000), wrTimeout);
    EXPECT_LT(clock.elapsed(), 20000);
    TNamedMutex::SetTimeoutOverride(-1);
    EXPECT_EQ(TNamedMutex::EffectiveTimeout(4000), 4000);
    mutex.Release();
}

int holdMutexForever(const QStringList &args)
{
    TNamedMutex mutex(args.value(0));
    if (mutex.WaitFor(5000) != wrSignaled)
        return 3;
    // Printed only once the lock is held, and flushed because output to a pipe is buffered: the
    // parent waits for this line before it tries the lock.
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
    // Well under the 10000 ms allowed, so the lock must pass on because its owner died, not near
    // the end of the wait.
    EXPECT_LT(clock.elapsed(), 5000);
    mutex.Release();
}

int takeMutexInCrowd(const QStringList &args)
{
    const QByteArray id = args.value(0).toUtf8();
    const int rounds = args.value(1).toInt();
    // Append mode puts each write at the end of the shared file, so the children do not overwrite
    // one another's lines.
    QFile log(args.value(2));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return 2;
    TNamedMutex mutex("KorvaneCrowd");
    for (int i = 0; i < rounds; ++i) {
        if (mutex.WaitFor(4000) != wrSignaled) {
            std::fprintf(stderr, "%s: round %d was not served\n", id.constData(), i);
            return 1;
        }
        // Some work inside, so that a waiter passed over would wait for long.
        log.write(id + " in\n");
        log.flush();
        ::fsync(log.handle());
        log.write(id + " out\n");
        // The line must reach the file before Release, or the next owner's "in" could land ahead
        // of it.
        log.flush();
        mutex.Release();
    }
    return 0;
}
TAVRIMOOR_TEST_CHILD("mutex-crowd", takeMutexInCrowd);

// Sixteen copies taking the mutex over and over all get it well within their wait (shortened
// here), and never two at once.
TEST(NamedMutex, SixteenProcessesAreServedInTurn)
{
    constexpr int kProcesses = 16;
    constexpr int kRounds = 40;
    QTemporaryDir dir;
    const QString logName = dir.filePath("log");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TAVRIMOOR_MUTEX_TIMEOUT_MS", "3000");
    std::vector<std::unique_ptr<QProcess>> children;
    for (int p = 0; p < kProcesses; ++p) {
        children.push_back(std::make_unique<QProcess>());
        children.back()->setProcessEnvironment(env);
        children.back()->start(TestSupport::executablePath(),
                               {"--tavrimoor-child=mutex-crowd", "P" + QString::number(p),
                                QString::number(kRounds), logName});
    }
    // All the children are already running before the first is waited for, so they compete for the
    // lock. Exit code 1 means a round timed out, 2 that the log did not open.
    for (auto &child : children) {
        ASSERT_TRUE(child->waitForFinished(300000));
        EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardError().constData();
    }
    QFile log(logName);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    // 2 * 16 * 40 = 1280 lines, plus the empty piece split leaves after the last newline, makes
    // 1281.
    ASSERT_EQ(lines.size(), 2 * kProcesses * kRounds + 1);
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const QByteArray id = lines.at(i).split(' ').value(0);
        ASSERT_EQ(lines.at(i), id + " in") << "line " << i;
        ASSERT_EQ(lines.at(i + 1), id + " out") << "line " << i + 1;
    }
}

} // namespace
