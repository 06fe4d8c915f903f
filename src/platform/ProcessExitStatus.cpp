#include "ProcessExitStatus.h"

#include <QString>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<int> g_status{0};

} // namespace

void SetProcessFailure(const QString &Reason, int Status)
{
    if (Status == 0)
        return;
    int none = 0;
    g_status.compare_exchange_strong(none, Status);
    // Straight to stderr, whatever message handler is installed: a scheduler reads it there.
    std::fprintf(stderr, "tavrimoor: %s\n", Reason.toLocal8Bit().constData());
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
