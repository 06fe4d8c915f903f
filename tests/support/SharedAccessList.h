#pragma once
// An access list as the kernel stores it in "system.posix_acl_access", for tests of files
// shared with another user: user::rw- user:65534:r-- group::r-- mask::r-- other::---.
#include <QByteArray>

namespace TestSupport {

inline QByteArray SharedReadAccessList()
{
    QByteArray acl("\x02\0\0\0", 4);
    const auto entry = [&acl](quint16 tag, quint16 perm, quint32 id) {
        acl.append(reinterpret_cast<const char *>(&tag), 2);
        acl.append(reinterpret_cast<const char *>(&perm), 2);
        acl.append(reinterpret_cast<const char *>(&id), 4);
    };
    entry(0x01, 6, 0xFFFFFFFF);
    entry(0x02, 4, 65534);
    entry(0x04, 4, 0xFFFFFFFF);
    entry(0x10, 4, 0xFFFFFFFF);
    entry(0x20, 0, 0xFFFFFFFF);
    return acl;
}

} // namespace TestSupport
