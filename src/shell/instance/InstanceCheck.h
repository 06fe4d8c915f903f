#pragma once

#include <QString>
#include <QStringList>

// The single-instance check: the first thing the program does, before the application object
// exists. Under the named mutex "KorvaneTavrimoorApp" it connects to the running copy's socket
// and hands over its arguments and folder; a socket nobody listens on any more is removed. A
// copy that does not hand over and finds no running copy becomes the one that listens.
//
// Exactly one copy acts on the arguments. A copy that cannot reach the running copy, whose
// request is not taken within the hand-over timeout, or that gets the answer "not handled"
// starts on its own. Once the running copy has taken the request, this copy waits for its
// answer as long as the running copy lives; when that copy dies meanwhile, this one takes its
// place. A copy that cannot get the mutex in time (another later copy is still handing over)
// ends without handing over. An argument beginning with "-s" (either case), and a script
// with a login ("-u" and "-a"), mean: never hand over and never end here. A "-x" copy runs
// its own script and ends with it: it neither hands over nor listens.
class TInstanceCheck
{
public:
    static constexpr int HandOverTimeoutMs = 5000;
    static constexpr int MutexWaitMs = 5000;

    struct TResult
    {
        bool HandedOver = false; // the running copy took the arguments and handled them
        bool End = false;        // end now with ExitCode (also when handed over)
        int ExitCode = 0;
        int ListenFd = -1; // a listening socket for TInstanceServer, or -1
        QString Problem;   // why there is no hand-over (no safe folder...) or why it ends
    };

    // arguments: the process's arguments without the program.
    static TResult Run(const QStringList &arguments, const QString &workingFolder);

    // The hand-over timeout; the environment variable TAVRIMOOR_HANDOVER_TIMEOUT_MS replaces
    // it (tests).
    static int EffectiveHandOverTimeout();
};
