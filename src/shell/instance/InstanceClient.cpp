/*
 * Holds the sending side of a hand-over on a Unix domain stream socket, and opens the listening
 * socket for a copy that is to receive them. After Connect, HandOver sends the request, waits for
 * the byte that says it was taken, confirms with one byte and waits for the one-byte answer. A
 * failure up to the confirmation is reported as erNotTaken, a connection lost after it as erLost.
 * HandOver leaves no descriptor open, so each exchange needs a new Connect.
 */
#include "InstanceClient.h"

#include "InstanceMessage.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool fillAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray name = QFile::encodeName(path);
    // A name that fills sun_path is refused, since one byte must stay for the ending zero, which
    // the memset supplies.
    if (name.isEmpty() || name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

// Waits for the descriptor to become ready for `events`; false on timeout or error.
bool waitReady(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        // A wait is cut into slices of at most 60000 ms, so the value fits an int: 150000 ms is
        // waited as 60000, 60000 and 30000. A deadline that is Forever gives -1, which poll takes
        // as no limit.
        const int result = ::poll(&entry, 1, int(qMin<qint64>(deadline.remainingTime(), 60000)));
        // A hang-up counts as ready, so that the caller's next recv or send finds out what
        // happened.
        if (result > 0)
            return (entry.revents & (events | POLLHUP)) != 0;
        if (result == 0) {
            if (deadline.hasExpired())
                return false;
            continue;
        }
        if (errno != EINTR)
            return false;
    }
}

} // namespace

TInstanceClient::~TInstanceClient()
{
    Close();
}

void TInstanceClient::Close()
{
    if (FFd >= 0)
        ::close(FFd);
    FFd = -1;
}

TInstanceClient::TConnectResult TInstanceClient::Connect(const QString &path)
{
    Close();
    sockaddr_un address{};
    if (!fillAddress(path, address))
        return crFailed;
    // The socket does not block, so send and recv return at once and the deadlines in waitReady
    // govern the waiting.
    FFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (FFd < 0)
        return crFailed;
    if (::connect(FFd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return crConnected;
    // The error is saved first because closing the descriptor may change errno.
    const int error = errno;
    Close();
    // No socket file and a file nobody listens on are told apart, because the caller removes the
    // file only in the second case.
    if (error == ENOENT)
        return crNoServer;
    if (error == ECONNREFUSED)
        return crRefused;
    return crFailed;
}

bool TInstanceClient::SendAll(const QByteArray &bytes, const QDeadlineTimer &deadline)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error; without it SIGPIPE could end the
        // process. A send may take only part of the bytes, and the loop goes on from there.
        const ssize_t n =
            ::send(FFd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (!waitReady(FFd, POLLOUT, deadline))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

std::optional<char> TInstanceClient::ReceiveByte(const QDeadlineTimer &deadline)
{
    for (;;) {
        char byte = 0;
        // Reading is tried before waiting, so a byte already there is taken even when the deadline
        // has passed.
        const ssize_t n = ::recv(FFd, &byte, 1, 0);
        if (n == 1)
            return byte;
        if (n == 0)
            return std::nullopt; // closed
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return std::nullopt;
        if (!waitReady(FFd, POLLIN, deadline))
            return std::nullopt;
    }
}

TInstanceClient::TExchangeResult TInstanceClient::HandOver(const QByteArray &request,
                                                           int takenTimeoutMs, char &reply)
{
    if (FFd < 0)
        return erNotTaken;
    // One deadline covers both sending and the taken byte: of 5000 ms, a send that needs 2000
    // leaves 3000 for the reply. The confirmation below gets a fresh one.
    const QDeadlineTimer deadline(takenTimeoutMs);
    if (!SendAll(request, deadline) ||
        ReceiveByte(deadline) != std::optional<char>(InstanceMessage::ReplyTaken)) {
        // Closing without Confirm tells the running copy to drop the request.
        Close();
        return erNotTaken;
    }
    const char confirm = InstanceMessage::Confirm;
    if (!SendAll(QByteArray(&confirm, 1), QDeadlineTimer(takenTimeoutMs))) {
        // The running copy went before it could read the confirmation: it acts on nothing.
        Close();
        return erNotTaken;
    }
    // Committed: the running copy acts now, dialogs and all; wait for as long as it lives.
    const std::optional<char> answer = ReceiveByte(QDeadlineTimer(QDeadlineTimer::Forever));
    Close();
    if (!answer)
        return erLost;
    // The caller's reply is written only on this path; with the other results it keeps its value.
    reply = *answer;
    return erAnswered;
}

int ListenOnLocalSocket(const QString &path, QString *error)
{
    sockaddr_un address{};
    if (!fillAddress(path, address)) {
        if (error)
            *error = QStringLiteral("Invalid local socket path %1.").arg(path);
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    // Whether bind worked is remembered because bind creates the socket file. If it failed, a file
    // at that path belongs to someone else and must not be removed below.
    const bool bound =
        ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    // The mode is narrowed to the owner before listen, so no connection is accepted under a wider
    // one.
    if (!bound || ::chmod(address.sun_path, 0600) != 0 || ::listen(fd, 16) != 0) {
        // The message is made before the clean-up, as unlink and close may change errno.
        if (error)
            *error = QStringLiteral("Cannot listen on %1: %2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        if (bound)
            ::unlink(address.sun_path);
        ::close(fd);
        return -1;
    }
    return fd;
}
