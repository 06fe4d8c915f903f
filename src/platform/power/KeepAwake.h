#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QTimer>

// Keeps the computer from going to sleep for a while after each call, through the desktop's
// inhibit services over D-Bus: org.freedesktop.ScreenSaver on the session bus, else logind's
// idle inhibitor on the system bus. Where neither answers it does nothing. Main thread only.
class TKeepAwake : public QObject
{
    Q_OBJECT

public:
    static TKeepAwake &Instance();

    // Takes (or keeps) an inhibit and releases it HoldMs after the last call.
    void SystemRequired();
    // Releases a held inhibit now.
    void Release();
    bool Holding() const { return m_cookie != 0 || m_fd.isValid(); }

    // Uses the named connections (QDBusConnection::connectToBus) in place of the session and
    // system buses; empty names restore the standard buses. For tests.
    void SetBusNames(const QString &session, const QString &system);

    int HoldMs() const { return m_timer.interval(); }
    void SetHoldMs(int ms) { m_timer.setInterval(ms); }

private:
    TKeepAwake();
    ~TKeepAwake() override;
    bool InhibitScreenSaver();
    bool InhibitLogind();

    QTimer m_timer;
    QString m_sessionName, m_systemName;
    quint32 m_cookie = 0;
    QDBusUnixFileDescriptor m_fd;
};
