#pragma once

#include <QString>

// Where the running copy listens: a socket in a folder of the user's runtime folder that only
// the user may enter. Usable before the application object exists.
namespace InstancePaths {

// "$XDG_RUNTIME_DIR/tavrimoor" (without that variable, "tavrimoor-<uid>" in the temporary
// folder), created with mode 0700. An existing folder must be a real folder owned by this
// user; group and other access is taken away. Empty, with the reason in *error, when no safe
// folder can be had: the program then runs without the single-instance hand-over.
QString RuntimeFolder(QString *error = nullptr);

// The socket's path in RuntimeFolder(); empty (and *error set) when there is no folder or the
// path is too long for a local socket address.
QString SocketPath(QString *error = nullptr);

} // namespace InstancePaths
