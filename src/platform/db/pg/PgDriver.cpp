/*
 * Creates PostgreSQL sessions over the libpq library the caller names or the default.
 */
#include "PgDriver.h"

#include "PgApi.h"
#include "PgSession.h"

std::unique_ptr<IDbSession> TPgDriver::CreateSession(const QString &libraryLocation)
{
    return std::make_unique<TPgSession>(
        TPgApi::Load(libraryLocation.isEmpty() ? DefaultLibrary() : libraryLocation));
}
