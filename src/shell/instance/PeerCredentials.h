#pragma once

#include <sys/types.h>

#include <optional>

// Who is on the other end of a local socket. A hand-over is taken only from the same user.
namespace PeerCredentials {

// The rule applied to every connection: the peer's user id must be this process's.
bool PeerAllowed(uid_t peerUid, uid_t ownUid);

// The user id of the process at the other end of a connected local socket (SO_PEERCRED);
// empty when the system does not tell it.
std::optional<uid_t> PeerUidOf(int socketFd);

} // namespace PeerCredentials
