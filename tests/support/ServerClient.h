#pragma once

// A value read back by the server's own client program (psql, mariadb, isql-fb, sqlite3), not
// by the program's driver layer: what a written row really holds.
#include "TestSupport.h"
#include "platform/DbTestBackends.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace TestSupport {

struct TClientOutput
{
    bool Ok = false;
    QString Text;     // stdout, or what went wrong
    QByteArray Bytes; // stdout as the program wrote it
};

// Runs Program with Args and the bytes Input on its standard input, at most BoundMs; its
// output, or what went wrong (with its stderr) when it could not start, did not end or failed.
inline TClientOutput RunProgramBytes(const QString &Program, const QStringList &Args,
                                     const QProcessEnvironment &Env, const QByteArray &Input,
                                     int BoundMs)
{
    QProcess tool;
    tool.setProcessEnvironment(Env);
    tool.start(Program, Args);
    if (!tool.waitForStarted(30000))
        return {false, Program + QStringLiteral(": ") + tool.errorString(), {}};
    tool.write(Input);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(BoundMs)) {
        tool.kill();
        tool.waitForFinished();
        return {false, Program + QStringLiteral(" did not end"), {}};
    }
    const QByteArray out = tool.readAllStandardOutput();
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {false,
                Program + QStringLiteral(" failed: ") +
                    QString::fromUtf8(tool.readAllStandardError()) + QString::fromUtf8(out),
                out};
    return {true, QString::fromUtf8(out), out};
}

inline TClientOutput RunProgram(const QString &Program, const QStringList &Args,
                                const QProcessEnvironment &Env, const QString &Input,
                                int BoundMs)
{
    return RunProgramBytes(Program, Args, Env, Input.toUtf8(), BoundMs);
}

// Runs the script Sql with the client of Kind. Server is the connection text of the server
// ("host=... port=... dbname=... user=... password=..."), or the database file for SQLite.
// Rows come back one a line, without headings. The connection values hold no blanks (the test
// servers' texts never do).
inline TClientOutput ClientRunBytes(DbTest::Kind Kind, const QString &Server,
                                    const QByteArray &Sql)
{
    const auto key = [&](const char *name) {
        return DbTest::PgKeyword(Server, QString::fromLatin1(name));
    };
    QString program;
    QStringList args;
    QByteArray input = Sql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    switch (Kind) {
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
    case DbTest::Kind::Firebird:
        program = QStringLiteral("isql-fb");
        args = {"-q", "-bail", "-user", key("user"), "-password", key("password"),
                key("host") + "/" + key("port") + ":" + key("dbname")};
        input = "set heading off;\n" + Sql;
        break;
    case DbTest::Kind::OdbcSqlite:
        program = QStringLiteral("sqlite3");
        args = {"-bail", Server};
        break;
    default:
        return {false, QStringLiteral("no client for this server"), {}};
    }
    return RunProgramBytes(program, args, env, input, 60000);
}

inline TClientOutput ClientRun(DbTest::Kind Kind, const QString &Server, const QString &Sql)
{
    return ClientRunBytes(Kind, Server, Sql.toUtf8());
}

// The first column of each row of the statement Sql as the client prints it, without padding;
// an error text of the client when it failed. SqliteFile names the database for SQLite.
inline QStringList ClientRows(DbTest::Kind Kind, const QString &Sql, const QString &SqliteFile)
{
    QString server = SqliteFile;
    if (Kind == DbTest::Kind::Pg)
        server = serverText("TAVRIMOOR_TEST_PG");
    else if (Kind == DbTest::Kind::Mysql)
        server = serverText("TAVRIMOOR_TEST_MYSQL");
    else if (Kind == DbTest::Kind::Firebird)
        server = serverText("TAVRIMOOR_TEST_FB");
    const TClientOutput run = ClientRun(Kind, server, Sql + QStringLiteral(";\n"));
    if (!run.Ok)
        return {run.Text};
    QStringList rows;
    for (const QString &line : run.Text.split(u'\n')) {
        const QString row = line.trimmed();
        if (!row.isEmpty() || Kind != DbTest::Kind::Firebird)
            rows << row;
    }
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

} // namespace TestSupport
