#include "ProcessExitStatus.h"

#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<int> g_status{0};
QMutex g_reportedMutex;
QSet<QString> g_reported;

} // namespace

void SetProcessFailure(const QString &Reason, int Status)
{
    if (Status == 0)
        return;
    int none = 0;
    g_status.compare_exchange_strong(none, Status);
    QString text = Reason;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    {
        // A failure that two layers report (the box that shows it and the end of the run) is
        // one line for whoever reads stderr.
        QMutexLocker lock(&g_reportedMutex);
        if (g_reported.contains(text))
            return;
        g_reported.insert(text);
    }
    // Straight to stderr, whatever message handler is installed: a scheduler reads it there.
    // Every line of a reason that spans lines (a server's message) carries the prefix.
    QByteArray out;
    for (const QString &line : text.split(QLatin1Char('\n')))
        out += "tavrimoor: " + line.toLocal8Bit() + '\n';
    std::fputs(out.constData(), stderr);
    std::fflush(stderr);
}

int ProcessExitStatus()
{
    return g_status.load();
}

void WriteProcessNote(const QString &Note)
{
    std::fprintf(stderr, "tavrimoor: %s\n", Note.toLocal8Bit().constData());
    std::fflush(stderr);
}
