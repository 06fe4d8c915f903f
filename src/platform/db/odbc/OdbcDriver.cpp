/*
 * Opens sessions over a driver manager library, the default one when no location is given.
 */
#include "OdbcDriver.h"

#include "OdbcApi.h"
#include "OdbcSession.h"

std::unique_ptr<IDbSession> TOdbcDriver::CreateSession(const QString &libraryLocation)
{
    return std::make_unique<TOdbcSession>(
        TOdbcApi::Load(libraryLocation.isEmpty() ? DefaultLibrary() : libraryLocation));
}
