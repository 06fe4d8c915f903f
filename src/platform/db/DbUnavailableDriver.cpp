/*
 * Stands in for a driver that cannot run here by throwing on each session request.
 */
#include "DbUnavailableDriver.h"

#include "DbError.h"

TDbUnavailableDriver::TDbUnavailableDriver(QString protocol, QString library)
    : m_protocol(std::move(protocol)), m_library(std::move(library))
{}

std::unique_ptr<IDbSession> TDbUnavailableDriver::CreateSession(const QString &libraryLocation)
{
    // The error names the location asked for, or the default library when none was given.
    const QString file = libraryLocation.isEmpty() ? m_library : libraryLocation;
    throw EDbDriverLoadError(
        QStringLiteral(
            "The client library \"%1\" of protocol \"%2\" is not available on this platform.")
            .arg(file, m_protocol));
}
