// Keeping the computer awake during keep-alive: an inhibit taken from the desktop's
// screen-saver service over D-Bus, renewed by each ping and released after the hold time.
#include "platform/power/KeepAwake.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's org.freedesktop.ScreenSaver.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QStringList Calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

public slots:
    uint Inhibit(const QString &app, const QString &reason)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << "Inhibit " + app + ": " + reason;
        return 42;
    }
    void UnInhibit(uint cookie)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << "UnInhibit " + QString::number(cookie);
    }

private:
    mutable QMutex m_mutex;
    QStringList m_calls; // written on the service's thread
};

bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return done();
}

} // namespace

TEST(ConnManagerKeepAwake, InhibitsThroughTheScreenSaverService)
{
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    QProcess daemon;
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    ASSERT_TRUE(daemon.waitForStarted());
    ASSERT_TRUE(daemon.waitForReadyRead(30000));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();

    QDBusConnection service = QDBusConnection::connectToBus(address, "c1-service");
    QDBusConnection client = QDBusConnection::connectToBus(address, "c1-client");
    ASSERT_TRUE(service.isConnected() && client.isConnected());

    TKeepAwake &awake = TKeepAwake::Instance();
    // Nobody offers the service yet, and there is no system bus of ours: nothing happens.
    awake.SetBusNames("c1-client", "c1-no-such-bus");
    awake.SystemRequired();
    EXPECT_FALSE(awake.Holding());

    // The service answers from a thread of its own while the caller waits for the reply.
    QThread serviceThread;
    serviceThread.start();
    auto *owned = new FakeScreenSaver;
    FakeScreenSaver &saver = *owned;
    saver.moveToThread(&serviceThread);
    ASSERT_TRUE(service.registerObject("/org/freedesktop/ScreenSaver", &saver,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.ScreenSaver"));
    awake.SetHoldMs(100);
    awake.SystemRequired();
    EXPECT_TRUE(awake.Holding());
    awake.SystemRequired(); // renewed, not taken twice
    EXPECT_TRUE(waitFor([&] { return saver.Calls().size() == 2; }));
    ASSERT_EQ(saver.Calls().size(), 2);
    EXPECT_TRUE(saver.Calls().at(0).startsWith("Inhibit "));
    EXPECT_EQ(saver.Calls().at(1), "UnInhibit 42");
    EXPECT_FALSE(awake.Holding());

    serviceThread.quit();
    serviceThread.wait();
    delete owned; // its thread has ended
    awake.SetBusNames(QString(), QString());
    QDBusConnection::disconnectFromBus("c1-client");
    QDBusConnection::disconnectFromBus("c1-service");
    daemon.kill();
    daemon.waitForFinished();
}

#include "ConnManagerKeepAwakeTest.moc"
