#pragma once

// A value read back by the server's own client program (psql, mariadb, isql-fb, sqlite3), not
// by the program's driver layer: what a written row really holds.
#include "TestSupport.h"
#include "platform/DbTestBackends.h"

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace TestSupport {

// The first column of each row of Sql as the client prints it, without padding; an error text
// of the client when it failed. SqliteFile names the database for SQLite.
inline QStringList ClientRows(DbTest::Kind Kind, const QString &Sql, const QString &SqliteFile)
{
    auto parts = [](const char *variable) {
        QMap<QString, QString> p;
        for (const QString &pair : serverText(variable).split(u' ', Qt::SkipEmptyParts))
            p.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        return p;
    };
    QProcess client;
    QStringList args;
    QString program, input;
    switch (Kind) {
    case DbTest::Kind::Pg: {
        const auto p = parts("TAVRIMOOR_TEST_PG");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), p.value("password"));
        client.setProcessEnvironment(env);
        program = QStringLiteral("psql");
        args = {"-X", "-A", "-t", "-h", p.value("host"), "-p", p.value("port"), "-U",
                p.value("user"), "-d", p.value("dbname"), "-c", Sql};
        break;
    }
    case DbTest::Kind::Mysql: {
        const auto p = parts("TAVRIMOOR_TEST_MYSQL");
        program = QStringLiteral("mariadb");
        args = {"-N", "-B", "-r", "-h", p.value("host"), "-P", p.value("port"), "-u",
                p.value("user"), "-p" + p.value("password"), p.value("dbname"), "-e", Sql};
        break;
    }
    case DbTest::Kind::Firebird: {
        const auto p = parts("TAVRIMOOR_TEST_FB");
        program = QStringLiteral("isql-fb");
        args = {"-q", "-user", p.value("user"), "-password", p.value("password"),
                p.value("host") + "/" + p.value("port") + ":" + p.value("dbname")};
        input = QStringLiteral("set heading off;\n") + Sql + QStringLiteral(";\n");
        break;
    }
    default:
        program = QStringLiteral("sqlite3");
        args = {SqliteFile, Sql};
        break;
    }
    client.start(program, args);
    if (!input.isEmpty())
        client.write(input.toUtf8());
    client.closeWriteChannel();
    if (!client.waitForFinished(60000))
        return {QStringLiteral("%1 did not finish").arg(program)};
    if (client.exitCode() != 0)
        return {QString::fromUtf8(client.readAllStandardError())};
    QStringList rows;
    for (const QString &line : QString::fromUtf8(client.readAllStandardOutput()).split(u'\n')) {
        const QString row = line.trimmed();
        if (!row.isEmpty() || Kind != DbTest::Kind::Firebird)
            rows << row;
    }
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

} // namespace TestSupport
