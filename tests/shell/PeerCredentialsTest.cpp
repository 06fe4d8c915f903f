// Only the same user may hand over: the rule, and the peer's user id as the kernel tells it.
#include "shell/instance/PeerCredentials.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

namespace {

TEST(PeerCredentials, OnlyThePeersOwnUserIdIsAllowed)
{
    EXPECT_TRUE(PeerCredentials::PeerAllowed(1000, 1000));
    EXPECT_FALSE(PeerCredentials::PeerAllowed(1001, 1000));
    EXPECT_FALSE(PeerCredentials::PeerAllowed(0, 1000));
    EXPECT_FALSE(PeerCredentials::PeerAllowed(1000, 0));
}

TEST(PeerCredentials, ThePeerOfALocalSocketIsThisUser)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    EXPECT_EQ(PeerCredentials::PeerUidOf(fds[0]), std::optional<uid_t>(::getuid()));
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_EQ(PeerCredentials::PeerUidOf(-1), std::nullopt);
}

} // namespace
