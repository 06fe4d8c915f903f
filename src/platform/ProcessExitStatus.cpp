#include "ProcessExitStatus.h"

#include <QMutex>
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<int> g_status{0};
std::atomic<bool> g_stopped{false};
QMutex g_reportedMutex;
QSet<QByteArray> g_reported;

// One stderr line, whatever the reason holds: a server's message of several lines (a detail, a
// hint), a file name with a line break in it.
QByteArray Line(const QString &reason)
{
    QString text = reason;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return "tavrimoor: " + text.trimmed().toLocal8Bit() + '\n';
}

void Report(const QString &Reason, int Status)
{
    int none = 0;
    g_status.compare_exchange_strong(none, Status);
    const QByteArray out = Line(Reason);
    {
        // A failure that two layers report (the box that shows it and the end of the run) is
        // one line for whoever reads stderr.
        QMutexLocker lock(&g_reportedMutex);
        if (g_reported.contains(out))
            return;
        g_reported.insert(out);
    }
    // Straight to stderr, whatever message handler is installed: a scheduler reads it there.
    std::fputs(out.constData(), stderr);
    std::fflush(stderr);
}

} // namespace

void SetProcessFailure(const QString &Reason, int Status)
{
    if (g_stopped.load())
        return;
    // A failure the script chose to end on with status 0 is still told (the status stays 0),
    // or whoever reads the run would not know that anything failed.
    Report(Reason, Status);
}

void SetProcessStopped(const QString &Reason, int Status)
{
    if (!g_stopped.exchange(true))
        Report(Reason, Status);
}

int ProcessExitStatus()
{
    return g_status.load();
}

void WriteProcessNote(const QString &Note)
{
    if (g_stopped.load())
        return;
    std::fputs(Line(Note).constData(), stderr);
    std::fflush(stderr);
}
