#pragma once

#include "DbSession.h"

#include <functional>
#include <memory>

// One protocol's driver: knows its client library and makes sessions over it.
class IDbDriver
{
public:
    virtual ~IDbDriver() = default;
    // The protocol name this driver answers ("postgresql").
    virtual QString Protocol() const = 0;
    // Default client library file name ("libpq.so.5").
    virtual QString DefaultLibrary() const = 0;
    // A new, unconnected session. Loading the library (libraryLocation or the default) happens
    // here or at Connect; failure throws EDbDriverLoadError naming the file and the reason.
    virtual std::unique_ptr<IDbSession> CreateSession(const QString &libraryLocation) = 0;
};

using TDbDriverFactory = std::function<std::unique_ptr<IDbDriver>()>;
