#pragma once

#include "InstanceHandOver.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

// The running copy's side of the hand-over: takes over the listening socket that
// TInstanceCheck made, checks the peer's user id on every connection, reads one hand-over,
// says it has taken it and, once the sender confirms, answers it with the process-wide
// trigger procedure (InstanceHandOver.h): 1 when it opened something, 0 otherwise (also while
// no procedure is set, i.e. before the main window is ready). The procedure runs on a later
// turn of the event loop, never inside the socket's signal: its dialogs may run for as long
// as the user likes, and the socket may go meanwhile. A sender that leaves before confirming
// gave up and acts itself: its hand-over is dropped. A connection of another user is closed
// unanswered; so is one that sends something else or stays incomplete too long.
class TInstanceServer : public QObject
{
    Q_OBJECT

public:
    explicit TInstanceServer(QObject *parent = nullptr);
    ~TInstanceServer() override; // stops listening and removes the socket file

    // Takes over a listening socket (TInstanceCheck::TResult::ListenFd); false for -1.
    bool Adopt(int listenFd);
    bool IsListening() const;

    // The rule for the peer's user id; by default it must be this process's. Tests replace it
    // to see a peer of another user refused.
    using TPeerCheck = std::function<bool(uid_t peerUid)>;
    void SetPeerCheck(TPeerCheck check);

    // How long a connection may take to deliver its hand-over.
    int ReadTimeoutMs = 10000;

signals:
    // A hand-over was answered (after the trigger procedure ran).
    void HandOverAnswered(const TInstanceHandOver &handOver, bool handled);
    // A connection was refused before its hand-over was read (another user, damaged data).
    void ConnectionRefused(const QString &reason);
    // A hand-over was read but not acted on: its sender left before the procedure ran.
    void HandOverDropped(const TInstanceHandOver &handOver);

private:
    void AcceptPending();
    void ReadFrom(QLocalSocket *socket);
    void Answer(QPointer<QLocalSocket> socket, const TInstanceHandOver &handOver);
    void Refuse(QLocalSocket *socket, const QString &reason);

    QLocalServer *FServer = nullptr;
    TPeerCheck FPeerCheck;
    QString FSocketPath;
};
