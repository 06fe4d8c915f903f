/*
 * Holds at most one inhibitor, either the screen saver service's cookie or logind's descriptor,
 * and drops it when a single-shot timer runs out. SystemRequired takes one if none is held and
 * restarts the timer, so repeated calls stretch the hold. Release stops the timer and gives back
 * what is held; the timeout, SetBusNames and the destructor all go through it.
 */
#include "KeepAwake.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace {

const QString kReason = QStringLiteral("Keeping the database connection alive");
// Limits how long one Inhibit call may block the calling thread; a call that runs out of time
// counts as refused.
constexpr int kCallTimeoutMs = 1000;

QString AppName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Tavrimoor") : name;
}

bool ServiceAnswers(QDBusConnection &bus, const QString &service)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<bool> r = bus.interface()->isServiceRegistered(service);
    return r.isValid() && r.value();
}

} // namespace

TKeepAwake &TKeepAwake::Instance()
{
    static TKeepAwake *instance = new TKeepAwake; // lives to the end of the process
    return *instance;
}

TKeepAwake::TKeepAwake()
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(5 * 60 * 1000);
    connect(&m_timer, &QTimer::timeout, this, &TKeepAwake::Release);
}

TKeepAwake::~TKeepAwake()
{
    Release();
}

void TKeepAwake::SetBusNames(const QString &session, const QString &system)
{
    // Has to come before the names change: the cookie is valid only with the service that issued
    // it, and Release picks the bus by m_sessionName.
    Release();
    m_sessionName = session;
    m_systemName = system;
}

bool TKeepAwake::InhibitScreenSaver()
{
    QDBusConnection bus =
        m_sessionName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(m_sessionName);
    const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
    if (!ServiceAnswers(bus, service))
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/ScreenSaver"),
                                       service, QStringLiteral("Inhibit"));
    call << AppName() << kReason;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    m_cookie = reply.arguments().first().toUInt();
    // Zero marks "no cookie" in Holding and Release, so a zero reply counts as failure and logind
    // is tried next.
    return m_cookie != 0;
}

bool TKeepAwake::InhibitLogind()
{
    QDBusConnection bus =
        m_systemName.isEmpty() ? QDBusConnection::systemBus() : QDBusConnection(m_systemName);
    const QString service = QStringLiteral("org.freedesktop.login1");
    if (!ServiceAnswers(bus, service))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("idle") << AppName() << kReason << QStringLiteral("block");
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    // The inhibitor lasts as long as this descriptor is open, so it is kept in a member. A reply
    // of another type converts to an invalid descriptor and yields false.
    m_fd = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().first());
    return m_fd.isValid();
}

void TKeepAwake::SystemRequired()
{
    if (!Holding() && !InhibitScreenSaver())
        InhibitLogind();
    // Starting a running timer begins its interval anew: with five minutes, calls at minute 0 and
    // minute 4 release at minute 9.
    if (Holding())
        m_timer.start();
}

void TKeepAwake::Release()
{
    m_timer.stop();
    if (m_cookie != 0) {
        QDBusConnection bus = m_sessionName.isEmpty() ? QDBusConnection::sessionBus()
                                                      : QDBusConnection(m_sessionName);
        const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/ScreenSaver"),
                                           service, QStringLiteral("UnInhibit"));
        call << m_cookie;
        // No reply is awaited, and the cookie is forgotten whatever the service answers.
        bus.call(call, QDBus::NoBlock);
        m_cookie = 0;
    }
    // Closing the descriptor ends logind's inhibitor.
    m_fd = QDBusUnixFileDescriptor();
}
