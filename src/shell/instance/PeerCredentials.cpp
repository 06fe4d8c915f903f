/*
 * Asks the kernel for the user id at the other end of a local socket and holds the rule that id
 * must meet.
 */
#include "PeerCredentials.h"

#include <sys/socket.h>

namespace PeerCredentials {

bool PeerAllowed(uid_t peerUid, uid_t ownUid)
{
    return peerUid == ownUid;
}

std::optional<uid_t> PeerUidOf(int socketFd)
{
    struct ucred credentials
    {
    };
    socklen_t size = sizeof credentials;
    // Without these checks the zeroed structure would pass for user id 0.
    if (socketFd < 0 || ::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

} // namespace PeerCredentials
