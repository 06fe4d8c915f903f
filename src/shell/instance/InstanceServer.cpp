#include "InstanceServer.h"

#include "InstanceMessage.h"
#include "PeerCredentials.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char *const kBufferProperty = "tavrimoorHandOverBytes";
const char *const kDoneProperty = "tavrimoorHandOverDone"; // answered or refused

QString boundPath(int fd)
{
    sockaddr_un address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0 ||
        address.sun_family != AF_UNIX || address.sun_path[0] == 0)
        return {};
    return QFile::decodeName(address.sun_path);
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
    // Answer once: no more reads and no time limit while the procedure runs (it may ask
    // questions; the sender's own timeout decides how long it waits).
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->setProperty(kBufferProperty, QVariant());
    const QPointer<QLocalSocket> guard(socket);
    guard->setProperty(kDoneProperty, true);
    const bool handled = CallInstanceTriggerProc(handOver);
    if (guard) {
        const char reply =
            handled ? InstanceMessage::ReplyHandled : InstanceMessage::ReplyNotHandled;
        guard->write(&reply, 1);
        guard->flush();
        guard->disconnectFromServer();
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
