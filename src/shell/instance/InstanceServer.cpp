#include "InstanceServer.h"

#include "InstanceMessage.h"
#include "PeerCredentials.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char *const kBufferProperty = "tavrimoorHandOverBytes";
const char *const kDoneProperty = "tavrimoorHandOverDone"; // answered or refused
const char *const kTakenProperty = "tavrimoorHandOverTaken"; // read, awaiting the confirmation

QString boundPath(int fd)
{
    sockaddr_un address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0 ||
        address.sun_family != AF_UNIX || address.sun_path[0] == 0)
        return {};
    return QFile::decodeName(address.sun_path);
}

// True when the peer has closed its end (or the socket failed), even before the event loop
// has noticed: a check that needs no event processing inside a dialog.
bool peerHungUp(const QLocalSocket *socket)
{
    const int fd = int(socket->socketDescriptor());
    if (fd < 0)
        return true;
    pollfd entry{fd, POLLRDHUP, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

} // namespace

TInstanceServer::TInstanceServer(QObject *parent)
    : QObject(parent), FServer(new QLocalServer(this)),
      FPeerCheck([](uid_t peer) { return PeerCredentials::PeerAllowed(peer, ::getuid()); })
{
    connect(FServer, &QLocalServer::newConnection, this, &TInstanceServer::AcceptPending);
}

TInstanceServer::~TInstanceServer()
{
    if (!FServer->isListening())
        return;
    FServer->close();
    // The socket file goes with the server, so the next copy finds no stale one. Qt does not
    // always remove a file of a descriptor it took over.
    if (!FSocketPath.isEmpty())
        QFile::remove(FSocketPath);
}

bool TInstanceServer::Adopt(int listenFd)
{
    if (listenFd < 0)
        return false;
    FSocketPath = boundPath(listenFd);
    if (!FServer->listen(qintptr(listenFd))) {
        ::close(listenFd);
        FSocketPath.clear();
        return false;
    }
    return true;
}

bool TInstanceServer::IsListening() const
{
    return FServer->isListening();
}

void TInstanceServer::SetPeerCheck(TPeerCheck check)
{
    FPeerCheck = std::move(check);
}

void TInstanceServer::AcceptPending()
{
    while (QLocalSocket *socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const std::optional<uid_t> peer =
            PeerCredentials::PeerUidOf(int(socket->socketDescriptor()));
        if (!peer || !FPeerCheck || !FPeerCheck(*peer)) {
            Refuse(socket,
                   peer ? QStringLiteral("A hand-over from user id %1 was refused.").arg(*peer)
                        : QStringLiteral("A hand-over from an unknown user was refused."));
            continue;
        }
        QTimer::singleShot(ReadTimeoutMs, socket, [this, socket] {
            Refuse(socket, QStringLiteral("A hand-over did not arrive in time."));
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadFrom(socket); });
        ReadFrom(socket);
    }
}

void TInstanceServer::ReadFrom(QLocalSocket *socket)
{
    QByteArray data = socket->property(kBufferProperty).toByteArray();
    data += socket->readAll();
    const QVariant taken = socket->property(kTakenProperty);
    if (taken.isValid()) {
        // Only the one confirmation byte may follow the request.
        if (data.isEmpty())
            return;
        if (data != QByteArray(1, InstanceMessage::Confirm)) {
            Refuse(socket, QStringLiteral("Something other than a hand-over arrived."));
            return;
        }
        socket->setProperty(kDoneProperty, true);
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        socket->setProperty(kBufferProperty, QVariant());
        // Not here, inside the socket's signal: the procedure's dialogs run event loops in
        // which the socket may be deleted.
        QTimer::singleShot(0, this,
                           [this, guard = QPointer<QLocalSocket>(socket),
                            handOver = taken.value<TInstanceHandOver>()] {
                               Answer(guard, handOver);
                           });
        return;
    }
    TInstanceHandOver handOver;
    switch (InstanceMessage::Decode(data, handOver)) {
    case InstanceMessage::dsIncomplete:
        socket->setProperty(kBufferProperty, data);
        return;
    case InstanceMessage::dsInvalid:
        Refuse(socket, QStringLiteral("Something other than a hand-over arrived."));
        return;
    case InstanceMessage::dsComplete:
        break;
    }
    socket->setProperty(kBufferProperty, QVariant());
    socket->setProperty(kTakenProperty, QVariant::fromValue(handOver));
    // A sender that leaves now, before confirming, starts on its own: drop its request.
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        if (!socket->property(kDoneProperty).toBool()) {
            socket->setProperty(kDoneProperty, true);
            emit HandOverDropped(socket->property(kTakenProperty).value<TInstanceHandOver>());
        }
    });
    if (socket->state() != QLocalSocket::ConnectedState) {
        socket->setProperty(kDoneProperty, true);
        emit HandOverDropped(handOver);
        return;
    }
    const char reply = InstanceMessage::ReplyTaken;
    socket->write(&reply, 1);
    socket->flush();
}

void TInstanceServer::Answer(QPointer<QLocalSocket> socket, const TInstanceHandOver &handOver)
{
    const auto senderPresent = [socket] {
        return socket && socket->state() == QLocalSocket::ConnectedState && !peerHungUp(socket);
    };
    if (!senderPresent()) {
        emit HandOverDropped(handOver);
        return;
    }
    const bool handled = CallInstanceTriggerProc(handOver, senderPresent);
    if (socket && socket->state() == QLocalSocket::ConnectedState) {
        const char reply =
            handled ? InstanceMessage::ReplyHandled : InstanceMessage::ReplyNotHandled;
        socket->write(&reply, 1);
        socket->flush();
        socket->disconnectFromServer();
    }
    emit HandOverAnswered(handOver, handled);
}

void TInstanceServer::Refuse(QLocalSocket *socket, const QString &reason)
{
    // The time limit also fires for a connection being answered: leave that one alone.
    if (socket->property(kDoneProperty).toBool())
        return;
    socket->setProperty(kDoneProperty, true);
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->abort();
    socket->deleteLater();
    emit ConnectionRefused(reason);
}
