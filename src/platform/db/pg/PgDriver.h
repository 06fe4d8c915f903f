/*
 * Ties the protocol name "postgresql" to libpq and hands out sessions that run over that client
 * library.
 */
#pragma once

#include "platform/db/DbDriver.h"

// Protocol "postgresql" over libpq.
class TPgDriver : public IDbDriver
{
public:
    QString Protocol() const override { return QStringLiteral("postgresql"); }
    QString DefaultLibrary() const override { return QStringLiteral("libpq.so.5"); }
    std::unique_ptr<IDbSession> CreateSession(const QString &libraryLocation) override;
};
