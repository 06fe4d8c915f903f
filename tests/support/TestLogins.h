#pragma once

// A saved login for one test backend: a server from the environment (TAVRIMOOR_TEST_PG,
// _MYSQL, _FB) or SQLite through ODBC in a scratch folder. Header-only, for the suites that
// link the connection layer.
#include "TestSupport.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "platform/DbTestBackends.h"

#include <QDir>
#include <QMap>
#include <QString>

#include <memory>
#include <ostream>

namespace TestSupport {

// The backends a whole-program test runs against.
struct TTestBackend
{
    const char *name;
    DbTest::Kind kind;
    const char *variable; // empty: SQLite through ODBC, no server
    const char *protocol; // display name of the protocol table
};

inline const TTestBackend kTestBackends[] = {
    {"Pg", DbTest::Kind::Pg, "TAVRIMOOR_TEST_PG", "PostgreSQL"},
    {"MariaDb", DbTest::Kind::Mysql, "TAVRIMOOR_TEST_MYSQL", "MySQL"},
    {"Firebird", DbTest::Kind::Firebird, "TAVRIMOOR_TEST_FB", "Firebird"},
    {"SqliteOdbc", DbTest::Kind::OdbcSqlite, "", "ODBC"},
};

inline void PrintTo(const TTestBackend &b, std::ostream *os)
{
    *os << b.name;
}

struct TTestLogin
{
    std::unique_ptr<TLoginItem> Item; // none: the server is not configured (Skip says why)
    QString Password;
    QString Skip;
};

// A login to the server of the connection text Server ("host=... port=... dbname=...
// user=... password=...").
inline TTestLogin MakeServerLogin(const QString &Key, const char *Protocol, const QString &Server)
{
    TTestLogin login;
    auto item = std::make_unique<TLoginItem>();
    item->SetKeyName(Key);
    item->Protocol = QString::fromLatin1(Protocol);
    QMap<QString, QString> parts;
    for (const QString &pair : Server.split(u' ', Qt::SkipEmptyParts))
        parts.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    item->Username = parts.value(QStringLiteral("user"));
    item->Database = "//" + parts.value(QStringLiteral("host")) + ":" +
                     parts.value(QStringLiteral("port")) + "/" +
                     parts.value(QStringLiteral("dbname"));
    login.Password = parts.value(QStringLiteral("password"));
    login.Item = std::move(item);
    return login;
}

// The database file of SQLite's test login in Folder.
inline QString SqliteTestFile(const QDir &Folder)
{
    return Folder.filePath(QStringLiteral("t.db"));
}

// Variable empty: SQLite through ODBC with its database file in Folder.
inline TTestLogin MakeTestLogin(const QString &Key, const char *Protocol, const char *Variable,
                                const QDir &Folder)
{
    TTestLogin login;
    auto item = std::make_unique<TLoginItem>();
    item->SetKeyName(Key);
    item->Protocol = QString::fromLatin1(Protocol);
    if (*Variable == '\0') {
        item->Username = QStringLiteral("sqlite");
        item->Database = QStringLiteral("DRIVER=SQLite3;Database=%1").arg(SqliteTestFile(Folder));
    } else {
        const QString text = serverText(Variable);
        if (text.isEmpty()) {
            login.Skip = QStringLiteral("%1 is not set: no %2 server to test against")
                             .arg(QLatin1String(Variable), QLatin1String(Protocol));
            return login;
        }
        login = MakeServerLogin(Key, Protocol, text);
        // ODBC to a server: its driver by a DSN-less connect string (PostgreSQL's).
        if (QLatin1String(Protocol) == QLatin1String("ODBC"))
            login.Item->Database = DbTest::OdbcPgConnectString(text);
        return login;
    }
    login.Item = std::move(item);
    return login;
}

// What the server's own client reaches for the login MakeTestLogin makes: the server's
// connection text, or SQLite's database file in Folder.
inline QString TestServer(const TTestBackend &Backend, const QDir &Folder)
{
    return Backend.kind == DbTest::Kind::OdbcSqlite ? SqliteTestFile(Folder)
                                                    : serverText(Backend.variable);
}

// Saves the login in the login store with its password, so that "-u" with its key alone logs
// in; false where the store refused it.
inline bool SaveTestLogin(TTestLogin &Login)
{
    Login.Item->SetPassword(Login.Password);
    TLoginListManager store;
    store.Load();
    return store.Add(Login.Item.release());
}

} // namespace TestSupport
