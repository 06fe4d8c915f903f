#pragma once

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"

#include "support/TestSupport.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

// The backends the conformance suite runs against. "pg" and "odbc_pg" need the server named by
// TAVRIMOOR_TEST_PG (a libpq keyword text); "odbc_sqlite" uses a file in a temporary folder.
namespace DbTest {

enum class Kind
{
    Pg,
    OdbcSqlite,
    OdbcPg,
    Mysql,   // TAVRIMOOR_TEST_MYSQL
    Firebird // TAVRIMOOR_TEST_FB
};

inline Kind KindOf(const std::string &name)
{
    if (name == "pg")
        return Kind::Pg;
    if (name == "odbc_pg")
        return Kind::OdbcPg;
    if (name == "mysql")
        return Kind::Mysql;
    if (name == "firebird")
        return Kind::Firebird;
    return Kind::OdbcSqlite;
}

inline bool UsesPostgres(Kind k)
{
    return k == Kind::Pg || k == Kind::OdbcPg;
}

// Keyword value from "host=... port=..."; empty when absent.
inline QString PgKeyword(const QString &text, const QString &key)
{
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq) == key)
            return part.mid(eq + 1);
    }
    return QString();
}

// A name no other test (or parallel run) uses.
inline QString UniqueName(const char *prefix)
{
    static QAtomicInt counter;
    return QStringLiteral("%1_%2_%3")
        .arg(QLatin1String(prefix))
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1));
}

// Properties for a backend; sets skip to the reason when it cannot run here.
inline TDbConnectionProperties Properties(Kind kind, QTemporaryDir &dir, QString *skip)
{
    TDbConnectionProperties p;
    const QString pg = TestSupport::serverText("TAVRIMOOR_TEST_PG");
    if (UsesPostgres(kind) && pg.isEmpty()) {
        *skip = QStringLiteral("TAVRIMOOR_TEST_PG is not set: no PostgreSQL server given");
        return p;
    }
    switch (kind) {
    case Kind::Pg:
        p.Protocol = QStringLiteral("postgresql");
        p.HostName = PgKeyword(pg, QStringLiteral("host"));
        p.Port = PgKeyword(pg, QStringLiteral("port")).toInt();
        p.Database = PgKeyword(pg, QStringLiteral("dbname"));
        p.User = PgKeyword(pg, QStringLiteral("user"));
        p.Password = PgKeyword(pg, QStringLiteral("password"));
        break;
    case Kind::OdbcPg:
        p.Protocol = QStringLiteral("odbc_w");
        p.Database =
            QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;DATABASE=%3")
                .arg(PgKeyword(pg, QStringLiteral("host")), PgKeyword(pg, QStringLiteral("port")),
                     PgKeyword(pg, QStringLiteral("dbname")));
        p.User = PgKeyword(pg, QStringLiteral("user"));
        p.Password = PgKeyword(pg, QStringLiteral("password"));
        break;
    case Kind::Mysql:
    case Kind::Firebird: {
        const char *variable = kind == Kind::Mysql ? "TAVRIMOOR_TEST_MYSQL" : "TAVRIMOOR_TEST_FB";
        const QString text = TestSupport::serverText(variable);
        if (text.isEmpty()) {
            *skip = QStringLiteral("%1 is not set: no server given").arg(QLatin1String(variable));
            return p;
        }
        p.Protocol = kind == Kind::Mysql ? QStringLiteral("mysql") : QStringLiteral("firebird");
        p.HostName = PgKeyword(text, QStringLiteral("host"));
        p.Port = PgKeyword(text, QStringLiteral("port")).toInt();
        p.Database = PgKeyword(text, QStringLiteral("dbname"));
        p.User = PgKeyword(text, QStringLiteral("user"));
        p.Password = PgKeyword(text, QStringLiteral("password"));
        break;
    }
    case Kind::OdbcSqlite:
        p.Protocol = QStringLiteral("odbc_w");
        p.Database = QStringLiteral("DRIVER=SQLite3;Database=%1")
                         .arg(dir.filePath(QStringLiteral("test.db")));
        break;
    }
    return p;
}

} // namespace DbTest
