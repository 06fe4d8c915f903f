/*
 * Creates Firebird sessions, using the default library when no location is given.
 */
#include "FbDriver.h"

#include "FbApi.h"
#include "FbSession.h"

std::unique_ptr<IDbSession> TFbDriver::CreateSession(const QString &libraryLocation)
{
    return std::make_unique<TFbSession>(
        TFbApi::Load(libraryLocation.isEmpty() ? DefaultLibrary() : libraryLocation));
}
