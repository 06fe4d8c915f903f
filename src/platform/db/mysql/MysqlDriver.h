#pragma once

#include "platform/db/DbDriver.h"

// Protocol "mysql" over the MariaDB client library (or a MySQL one).
class TMysqlDriver : public IDbDriver
{
public:
    QString Protocol() const override { return QStringLiteral("mysql"); }
    QString DefaultLibrary() const override { return QStringLiteral("libmariadb.so.3"); }
    std::unique_ptr<IDbSession> CreateSession(const QString &libraryLocation) override;
};
