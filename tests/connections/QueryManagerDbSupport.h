#pragma once

#include "connections/querymanager/DbQueryTaskOps.h"
#include "connections/querymanager/QueryManager.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QUuid>

#include <optional>

// Connection settings of the PostgreSQL test server (TAVRIMOOR_TEST_PG holds libpq's
// "key=value" words); none when the server was not given.
inline std::optional<TDbConnectionProperties> PgTestProperties()
{
    const QString text = TestSupport::serverText("TAVRIMOOR_TEST_PG");
    if (text.isEmpty())
        return std::nullopt;
    TDbConnectionProperties props;
    props.Protocol = QStringLiteral("postgresql");
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = word.section(QLatin1Char('='), 0, 0);
        const QString value = word.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            props.HostName = value;
        else if (key == QLatin1String("port"))
            props.Port = value.toInt();
        else if (key == QLatin1String("dbname"))
            props.Database = value;
        else if (key == QLatin1String("user"))
            props.User = value;
        else if (key == QLatin1String("password"))
            props.Password = value;
    }
    return props;
}

// An SQLite database file reached through the SQLite3 ODBC driver.
inline TDbConnectionProperties SqliteTestProperties(const QString &file)
{
    TDbConnectionProperties props;
    props.Protocol = QStringLiteral("odbc_w");
    props.Database = QStringLiteral("DRIVER={SQLite3};Database=%1").arg(file);
    return props;
}

// A short name no parallel test uses.
inline QString UniqueTestName(const char *prefix)
{
    return QString::fromLatin1(prefix) +
           QUuid::createUuid().toString(QUuid::Id128).left(10).toLower();
}

// A query manager with the program's own database work, connected with the given settings.
// Sets Error when the connection could not be opened.
struct TDbWorkerFixture
{
    explicit TDbWorkerFixture(const TDbConnectionProperties &props)
        : Manager(std::make_unique<TDbQueryTaskOps>())
    {
        Connection().SetProperties(props);
        try {
            Connection().Connect();
        } catch (const EDbError &e) {
            Error = e.Message();
            DriverMissing = dynamic_cast<const EDbDriverLoadError *>(&e) != nullptr;
        }
    }
    TDbConnection &Connection() { return *Manager.ZConn(); }

    TQueryManager Manager;
    QString Error;
    bool DriverMissing = false;
};
