#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class TDbConnection;

// The words a server will not take as a plain name, upper-cased (ASCII letters): names that
// are among them are quoted in generated SQL. Read once per login.
using TKeywordSet = std::shared_ptr<const QSet<QString>>;

// The server's own keyword list for a driver protocol ("postgresql", "mysql", "firebird"):
// PostgreSQL's pg_get_keywords() (all but the unreserved ones), MariaDB's
// information_schema.KEYWORDS, Firebird's RDB$KEYWORDS (4.0 on, reserved ones); older MariaDB
// and Firebird servers get a built-in list of their reserved words, SQLite (through ODBC) the
// built-in list of its keywords. None (null) for other databases or when the query fails: then
// the general reserved-word list applies.
TKeywordSet ReadServerKeywords(TDbConnection *Conn, const QString &Protocol);

// The built-in lists of reserved words for servers that cannot list their own.
const QStringList &BuiltInMariaDbReservedWords();
const QStringList &BuiltInFirebirdReservedWords();
const QStringList &BuiltInSqliteKeywords();

// Upper-cases ASCII letters only (keywords are ASCII; no locale involved).
QString KeywordKey(const QString &Word);
