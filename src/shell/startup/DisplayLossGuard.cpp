/*
 * Installs a Qt message handler that watches for the warning about a broken X11 connection and
 * ends the process there, before Qt reaches its own exit. Other messages go on to the handler that
 * was installed before. The handler is a plain function, so the guard keeps its state in
 * file-level variables: one guard at a time, and the watcher must outlive it.
 */
#include "DisplayLossGuard.h"

#include "SignalWatcher.h"

#include "platform/ProcessExitStatus.h"
#include "platform/db/DbConnection.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <unistd.h>

namespace {

TSignalWatcher *gWatcher = nullptr;
bool gCommandLineRun = false;
QtMessageHandler gPrevious = nullptr;

// The warning Qt's X11 platform gives just before its exit(1).
bool SaysDisplayBroke(const QString &message)
{
    return message.startsWith(QLatin1String("The X11 connection broke"));
}

[[noreturn]] void EndForLostDisplay()
{
    // The signal that ended the display server too has its own line and status.
    const int signalNumber = gWatcher ? gWatcher->WaitForArrival(1000) : 0;
    int status = 1;
    if (signalNumber != 0) {
        // A command-line run reports the signal, while a window run that was told to stop ends
        // with 0. Without a signal the status stays 1 for both.
        status = gCommandLineRun ? TSignalWatcher::ExitStatusOf(signalNumber) : 0;
    } else if (gCommandLineRun && TDbConnection::CommitAwaitingAnswer()) {
        SetProcessFailure(QStringLiteral("The display went away (the X11 connection broke) while a "
                                         "statement that may commit awaited the server's answer: "
                                         "the run ends; whether it took effect is unknown."));
    } else if (gCommandLineRun) {
        SetProcessFailure(QStringLiteral("The display went away (the X11 connection broke): the "
                                         "run ends; uncommitted work is rolled back."));
    } else {
        WriteProcessNote(QStringLiteral("The display went away (the X11 connection broke)."));
    }
    // _exit runs no exit handlers and flushes no stdio buffers, so pending output must be written
    // first.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

void Handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && SaysDisplayBroke(message))
        EndForLostDisplay();
    if (gPrevious)
        gPrevious(type, context, message);
}

} // namespace

TDisplayLossGuard::TDisplayLossGuard(TSignalWatcher &signalWatcher, bool commandLineRun)
{
    gWatcher = &signalWatcher;
    gCommandLineRun = commandLineRun;
    gPrevious = qInstallMessageHandler(Handle);
}

TDisplayLossGuard::~TDisplayLossGuard()
{
    // The old handler goes back before the watcher pointer is cleared.
    qInstallMessageHandler(gPrevious);
    gWatcher = nullptr;
}
