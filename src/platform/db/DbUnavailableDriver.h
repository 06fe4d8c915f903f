#pragma once

#include "DbDriver.h"

// A protocol whose client library does not exist on this platform (or has no driver yet):
// every session request fails with EDbDriverLoadError saying so.
class TDbUnavailableDriver : public IDbDriver
{
public:
    TDbUnavailableDriver(QString protocol, QString library);
    QString Protocol() const override { return m_protocol; }
    QString DefaultLibrary() const override { return m_library; }
    std::unique_ptr<IDbSession> CreateSession(const QString &libraryLocation) override;

private:
    QString m_protocol;
    QString m_library;
};
