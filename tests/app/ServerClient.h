#pragma once

// The server's own command-line client (psql, mariadb, sqlite3) run on a script, to set up
// tables and to read back what the program wrote without going through the program's layers.
#include "platform/DbTestBackends.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace ServerClient {

struct TOutput
{
    bool Ok = false;
    QString Text; // stdout, or what went wrong
};

// Runs Sql with the client of Kind. Server is the connection text of the server
// ("host=... port=... dbname=... user=... password=..."), or the database file for SQLite.
// Rows come back one a line, without headings; a row of one column is its value as written.
// The connection values hold no blanks (the test servers' texts never do).
inline TOutput Run(DbTest::Kind kind, const QString &server, const QString &sql)
{
    const auto key = [&](const char *name) {
        return DbTest::PgKeyword(server, QString::fromLatin1(name));
    };
    QString program;
    QStringList args;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    switch (kind) {
    case DbTest::Kind::Pg:
        program = QStringLiteral("psql");
        args = QStringLiteral("-X -q -A -t -v ON_ERROR_STOP=1 -h %1 -p %2 -U %3 -d %4")
                   .arg(key("host"), key("port"), key("user"), key("dbname"))
                   .split(u' ');
        env.insert(QStringLiteral("PGPASSWORD"), key("password"));
        break;
    case DbTest::Kind::Mysql:
        program = QStringLiteral("mariadb");
        // Batch output, raw: a backslash in a value comes back as it is stored.
        args = QStringLiteral("-N -B -r -h %1 -P %2 -u %3 -D %4")
                   .arg(key("host"), key("port"), key("user"), key("dbname"))
                   .split(u' ');
        env.insert(QStringLiteral("MYSQL_PWD"), key("password"));
        break;
    case DbTest::Kind::OdbcSqlite:
        program = QStringLiteral("sqlite3");
        args = {"-bail", server};
        break;
    default:
        return {false, QStringLiteral("no client for this server")};
    }
    QProcess client;
    client.setProcessEnvironment(env);
    client.start(program, args);
    if (!client.waitForStarted(30000))
        return {false, program + QStringLiteral(": ") + client.errorString()};
    client.write(sql.toUtf8());
    client.closeWriteChannel();
    if (!client.waitForFinished(60000)) {
        client.kill();
        client.waitForFinished();
        return {false, program + QStringLiteral(" did not end")};
    }
    const QString out = QString::fromUtf8(client.readAllStandardOutput());
    const QString err = QString::fromUtf8(client.readAllStandardError());
    if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
        return {false, program + QStringLiteral(" failed: ") + err + out};
    return {true, out};
}

} // namespace ServerClient
