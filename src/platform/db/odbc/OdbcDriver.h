#pragma once

#include "platform/db/DbDriver.h"

// Protocol "odbc_w" over the unixODBC driver manager, wide-character calls.
class TOdbcDriver : public IDbDriver
{
public:
    QString Protocol() const override { return QStringLiteral("odbc_w"); }
    QString DefaultLibrary() const override { return QStringLiteral("libodbc.so.2"); }
    std::unique_ptr<IDbSession> CreateSession(const QString &libraryLocation) override;
};
