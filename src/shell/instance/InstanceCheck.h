#pragma once

#include <QString>
#include <QStringList>

// The single-instance check: the first thing the program does, before the application object
// exists. Under the named mutex "KorvaneTavrimoorApp" it connects to the running copy's socket
// and hands over its arguments and folder; a socket nobody listens on any more is removed. A
// copy that does not hand over and finds no running copy becomes the one that listens.
//
// Nothing is ever dropped: a copy that cannot get the mutex, cannot reach the running copy,
// gets no answer within the hand-over timeout or the answer "not handled" starts on its own.
// An argument beginning with "-s" (either case) means: never hand over.
class TInstanceCheck
{
public:
    static constexpr int HandOverTimeoutMs = 5000;
    static constexpr int MutexWaitMs = 5000;

    struct TResult
    {
        bool HandedOver = false; // the running copy took the arguments: end with exit code 0
        int ListenFd = -1;       // a listening socket for TInstanceServer, or -1
        QString Problem;         // why there is no hand-over at all (no safe folder...)
    };

    // arguments: the process's arguments without the program.
    static TResult Run(const QStringList &arguments, const QString &workingFolder);

    // The hand-over timeout; the environment variable TAVRIMOOR_HANDOVER_TIMEOUT_MS replaces
    // it (tests).
    static int EffectiveHandOverTimeout();
};
