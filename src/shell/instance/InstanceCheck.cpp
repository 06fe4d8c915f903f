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
    // A "-x" run hands nothing over and takes nothing over: it needs neither socket nor mutex.
    if (HandOverArguments::EndsWithItsScript(arguments))
        return result;
    const bool skip =
        HandOverArguments::HasSkipSwitch(arguments) || HandOverArguments::RunsItsOwnScript(arguments);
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
    TInstanceClient::TConnectResult connected = client.Connect(path);
    if (connected == TInstanceClient::crConnected) {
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
            return result;
        case TInstanceClient::erNotTaken:
            return result;
        case TInstanceClient::erLost:
            // A copy that died leaves its socket behind, and nothing of what it opened lives
            // on: this copy takes its place. One that lives on may have acted on part of it:
            // starting too could open or run things twice.
            connected = client.Connect(path);
            client.Close();
            if (connected == TInstanceClient::crRefused || connected == TInstanceClient::crNoServer)
                break;
            result.End = true;
            result.ExitCode = 1;
            result.Problem =
                QStringLiteral("The running copy ended before it answered the hand-over.");
            return result;
        }
    }
    switch (connected) {
    case TInstanceClient::crRefused:
        // Left behind by a copy that died: nobody can answer on it.
        ::unlink(QFile::encodeName(path).constData());
        break;
    case TInstanceClient::crNoServer:
        break;
    case TInstanceClient::crConnected:
    case TInstanceClient::crFailed:
        return result;
    }
    result.ListenFd = ListenOnLocalSocket(path, &result.Problem);
    return result;
}
