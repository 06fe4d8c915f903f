#include "InstanceCheck.h"

#include "HandOverArguments.h"
#include "InstanceClient.h"
#include "InstanceMessage.h"
#include "InstancePaths.h"

#include "platform/mutex/NamedMutex.h"

#include <QFile>

#include <unistd.h>

int TInstanceCheck::EffectiveHandOverTimeout()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("TAVRIMOOR_HANDOVER_TIMEOUT_MS", &ok);
    return ok && value >= 0 ? value : HandOverTimeoutMs;
}

TInstanceCheck::TResult TInstanceCheck::Run(const QStringList &arguments,
                                            const QString &workingFolder)
{
    TResult result;
    const bool skip = HandOverArguments::HasSkipSwitch(arguments);
    const QString path = InstancePaths::SocketPath(&result.Problem);
    if (path.isEmpty())
        return result;

    TNamedMutex mutex(QStringLiteral("KorvaneTavrimoorApp"));
    TNamedMutexLocker lock(mutex, MutexWaitMs);
    if (!lock.Obtained()) {
        result.Problem = QStringLiteral("Another copy is still handing over.");
        result.End = !skip;
        return result;
    }

    TInstanceClient client;
    switch (client.Connect(path)) {
    case TInstanceClient::crConnected: {
        if (skip)
            return result;
        const TInstanceHandOver handOver{workingFolder,
                                         HandOverArguments::MakeAbsolute(arguments, workingFolder)};
        char reply = InstanceMessage::ReplyNotHandled;
        switch (client.HandOver(InstanceMessage::Encode(handOver), EffectiveHandOverTimeout(),
                                reply)) {
        case TInstanceClient::erAnswered:
            result.HandedOver = reply > 0;
            result.End = result.HandedOver;
            break;
        case TInstanceClient::erNotTaken:
            break;
        case TInstanceClient::erLost:
            // It may have acted on part of it: starting too could open or run things twice.
            result.End = true;
            result.ExitCode = 1;
            result.Problem =
                QStringLiteral("The running copy ended before it answered the hand-over.");
            break;
        }
        return result;
    }
    case TInstanceClient::crRefused:
        // Left behind by a copy that died: nobody can answer on it.
        ::unlink(QFile::encodeName(path).constData());
        break;
    case TInstanceClient::crNoServer:
        break;
    case TInstanceClient::crFailed:
        return result;
    }
    result.ListenFd = ListenOnLocalSocket(path, &result.Problem);
    return result;
}
