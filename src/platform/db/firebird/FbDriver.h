/*
 * Declares the driver that ties the protocol name "firebird" to its default client library and its
 * sessions.
 */
#pragma once

#include "platform/db/DbDriver.h"

// Protocol "firebird" over fbclient.
class TFbDriver : public IDbDriver
{
public:
    QString Protocol() const override { return QStringLiteral("firebird"); }
    QString DefaultLibrary() const override { return QStringLiteral("libfbclient.so.2"); }
    std::unique_ptr<IDbSession> CreateSession(const QString &libraryLocation) override;
};
