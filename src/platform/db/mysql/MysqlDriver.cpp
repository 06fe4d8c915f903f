/*
 * Creates sessions on the client library at the given location, or on DefaultLibrary() when it is
 * empty.
 */
#include "MysqlDriver.h"

#include "MysqlApi.h"
#include "MysqlSession.h"

std::unique_ptr<IDbSession> TMysqlDriver::CreateSession(const QString &libraryLocation)
{
    return std::make_unique<TMysqlSession>(
        TMysqlApi::Load(libraryLocation.isEmpty() ? DefaultLibrary() : libraryLocation));
}
