#pragma once

// Connects the driver layer straight to the server of TAVRIMOOR_TEST_PG ("host=... port=...
// dbname=... user=... password=..."), as the grid benchmarks load their rows.
#include "platform/db/DbConnection.h"

inline QString BenchPgKeyword(const QString &text, const QString &key)
{
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (part.startsWith(key + QLatin1Char('=')))
            return part.mid(key.size() + 1);
    return QString();
}

inline void BenchPgConnect(TDbConnection &conn, const QString &server)
{
    TDbConnectionProperties p;
    p.Protocol = QStringLiteral("postgresql");
    p.HostName = BenchPgKeyword(server, QStringLiteral("host"));
    p.Port = BenchPgKeyword(server, QStringLiteral("port")).toInt();
    p.Database = BenchPgKeyword(server, QStringLiteral("dbname"));
    p.User = BenchPgKeyword(server, QStringLiteral("user"));
    p.Password = BenchPgKeyword(server, QStringLiteral("password"));
    conn.SetProperties(p);
    conn.Connect();
}
