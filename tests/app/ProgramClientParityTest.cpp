// The program and the server's own client run the same script, each into an empty database of
// its own, and the two databases are compared as the server's own dump tool shows them: the
// program must leave what psql, mariadb, isql-fb and sqlite3 leave. The scripts are the files
// of tests/app/client-parity ("all-" for every server, else the server's name first), and
// dumps made at test time by pg_dump --inserts, mariadb-dump, isql-fb -x and sqlite3's .dump,
// which the program restores into an empty database.
#include "ProgramRun.h"
#include "../support/ServerClient.h"

#include "../support/TestLogins.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

// A namespace of its own: the suite's files are compiled as one unit.
namespace ClientParity {

using DbTest::Kind;
using TBackend = TestSupport::TTestBackend;

const QString kCorpus = QStringLiteral(TAVRIMOOR_SOURCE_DIR "/tests/app/client-parity");

// A program's output, or what went wrong.
TestSupport::TClientOutput RunTool(const QString &program, const QStringList &args,
                                   const QProcessEnvironment &env, const QString &input = {})
{
    return TestSupport::RunProgram(program, args, env, input, 120000);
}

// The connection text with another database.
QString WithDatabase(const QString &server, const QString &database)
{
    QStringList parts = server.split(u' ', Qt::SkipEmptyParts);
    for (QString &part : parts)
        if (part.startsWith(QLatin1String("dbname=")))
            part = QStringLiteral("dbname=") + database;
    return parts.join(u' ');
}

class ProgramClientParity : public testing::TestWithParam<TBackend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (B().kind != Kind::OdbcSqlite) {
            base = TestSupport::serverText(B().variable);
            if (base.isEmpty())
                GTEST_SKIP() << B().variable << " is not set: no server to test against";
        }
    }
    void TearDown() override
    {
        for (const QString &name : made)
            Drop(name);
    }
    const TBackend &B() const { return GetParam(); }
    QString Key(const char *what) const { return DbTest::UniqueName(what); }
    QString Tag() const
    {
        switch (B().kind) {
        case Kind::Pg:
            return QStringLiteral("pg");
        case Kind::Mysql:
            return QStringLiteral("mariadb");
        case Kind::Firebird:
            return QStringLiteral("firebird");
        default:
            return QStringLiteral("sqlite");
        }
    }
    QString FbPath(const QString &name) const
    {
        const QString file = DbTest::PgKeyword(base, QStringLiteral("dbname"));
        return QFileInfo(file).absolutePath() + u'/' + name + QStringLiteral(".fdb");
    }
    QProcessEnvironment ClientEnv(const QString &server) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), DbTest::PgKeyword(server, "password"));
        env.insert(QStringLiteral("MYSQL_PWD"), DbTest::PgKeyword(server, "password"));
        return env;
    }

    // A new empty database; its server text (the file for SQLite). PgOptions follow
    // PostgreSQL's CREATE DATABASE (an encoding of its own).
    QString Create(const QString &PgOptions = {})
    {
        const QString name = Key("tvm_parity");
        made << name;
        switch (B().kind) {
        case Kind::Pg:
        case Kind::Mysql: {
            // MariaDB's own default may be latin1: the corpus holds text beyond it.
            const auto run = TestSupport::ClientRun(
                B().kind, base,
                B().kind == Kind::Mysql
                    ? QStringLiteral("create database %1 character set utf8mb4;\n").arg(name)
                    : QStringLiteral("create database %1 %2;\n").arg(name, PgOptions));
            EXPECT_TRUE(run.Ok) << run.Text.toStdString();
            return WithDatabase(base, name);
        }
        case Kind::Firebird: {
            const auto run = RunTool(
                QStringLiteral("isql-fb"), {QStringLiteral("-q")}, ClientEnv(base),
                QStringLiteral("create database '%1/%2:%3' user '%4' password '%5' default "
                               "character set utf8;\n")
                    .arg(DbTest::PgKeyword(base, "host"), DbTest::PgKeyword(base, "port"),
                         FbPath(name), DbTest::PgKeyword(base, "user"),
                         DbTest::PgKeyword(base, "password")));
            EXPECT_TRUE(run.Ok) << run.Text.toStdString();
            return WithDatabase(base, FbPath(name));
        }
        default:
            return QDir(dir.path()).filePath(name + QStringLiteral(".db"));
        }
    }
    void Drop(const QString &name)
    {
        if (B().kind == Kind::Pg || B().kind == Kind::Mysql)
            TestSupport::ClientRun(B().kind, base,
                                   QString::fromLatin1(B().kind == Kind::Pg
                                                           ? "drop database %1 with (force);\n"
                                                           : "drop database %1;\n")
                                       .arg(name));
        else if (B().kind == Kind::Firebird)
            TestSupport::ClientRun(B().kind, WithDatabase(base, FbPath(name)),
                                   QStringLiteral("drop database;\n"));
    }

    // Runs Script with the program ("-u -a -x") on the database Server.
    ProgramRun::TResult Run(const QString &server, const QString &script)
    {
        return RunBytes(server, script.toUtf8());
    }
    // The same for a script file of these bytes.
    ProgramRun::TResult RunBytes(const QString &server, const QByteArray &script)
    {
        const QString key = Key("tvm_parity_login");
        TestSupport::TTestLogin login;
        if (B().kind == Kind::OdbcSqlite) {
            login.Item = std::make_unique<TLoginItem>();
            login.Item->SetKeyName(key);
            login.Item->Protocol = QString::fromLatin1(B().protocol);
            login.Item->Username = QStringLiteral("sqlite");
            login.Item->Database = QStringLiteral("DRIVER=SQLite3;Database=%1").arg(server);
        } else {
            login = TestSupport::MakeServerLogin(key, B().protocol, server);
        }
        login.Item->SetPassword(login.Password);
        TLoginListManager store;
        store.Load();
        EXPECT_TRUE(store.Add(login.Item.release()));

        const QString path = QDir(dir.path()).filePath(key + QStringLiteral(".sql"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(script);
        f.close();
        return ProgramRun::RunScript(key, path);
    }
    // The same, for a run that must end well; what it printed, for messages.
    std::string RunWell(const QString &server, const QByteArray &script)
    {
        const ProgramRun::TResult run = RunBytes(server, script);
        const std::string said = (run.Output + run.Errors).toStdString();
        EXPECT_TRUE(run.Ended) << said;
        EXPECT_EQ(run.ExitCode, 0) << said;
        EXPECT_FALSE(run.Errors.contains(QLatin1String("tavrimoor:"))) << said;
        return said;
    }

    // The ids "select id from From" leaves, as the server's own client prints them, byte for
    // byte against a table of the same column it filled with Want: isql lays a value out by
    // its column's type, which the two share.
    void ExpectIds(const QString &server, const QString &from, const QStringList &want)
    {
        const QString wanted = DbTest::UniqueName("tvm_want");
        QString fill = QStringLiteral("create table %1 (id integer);\n").arg(wanted);
        for (const QString &id : want)
            fill += QStringLiteral("insert into %1 values (%2);\n").arg(wanted, id);
        const auto made = TestSupport::ClientRun(B().kind, server, fill);
        ASSERT_TRUE(made.Ok) << made.Text.toStdString();
        const QString select = QStringLiteral("select id from %1 order by id;\n");
        const auto got = TestSupport::ClientRun(B().kind, server, select.arg(from));
        const auto expected = TestSupport::ClientRun(B().kind, server, select.arg(wanted));
        ASSERT_TRUE(got.Ok && expected.Ok) << got.Text.toStdString() << expected.Text.toStdString();
        EXPECT_EQ(got.Bytes.toHex().toStdString(), expected.Bytes.toHex().toStdString())
            << got.Text.toStdString();
    }

    // The server's own dump of the database: pg_dump --inserts, mariadb-dump (Plain: with its
    // comments and date, as a user keeps it), isql-fb -x, sqlite3's .dump.
    TestSupport::TClientOutput Dump(const QString &server, bool plain)
    {
        const QProcessEnvironment env = ClientEnv(server);
        const auto key = [&](const char *name) { return DbTest::PgKeyword(server, name); };
        switch (B().kind) {
        case Kind::Pg:
            return DumpWith(server, {"--inserts"});
        case Kind::Mysql: {
            QStringList args = {"--routines"};
            if (!plain)
                args << "--skip-dump-date" << "--skip-comments";
            return DumpWith(server, args);
        }
        case Kind::Firebird:
            return RunTool(QStringLiteral("isql-fb"),
                           {"-x", "-user", key("user"), "-password", key("password"),
                            key("host") + "/" + key("port") + ":" + key("dbname")},
                           env);
        default:
            return RunTool(QStringLiteral("sqlite3"), {server, ".dump"}, env);
        }
    }

    // pg_dump or mariadb-dump of the database with these options.
    TestSupport::TClientOutput DumpWith(const QString &server, QStringList args)
    {
        const auto key = [&](const char *name) { return DbTest::PgKeyword(server, name); };
        const bool pg = B().kind == Kind::Pg;
        args << "-h" << key("host") << (pg ? "-p" : "-P") << key("port") << (pg ? "-U" : "-u")
             << key("user") << key("dbname");
        return RunTool(pg ? QStringLiteral("pg_dump") : QStringLiteral("mariadb-dump"), args,
                       ClientEnv(server));
    }

    // What the server's own dump tool shows of the database, byte for byte, its lines sorted
    // (the order of rows and objects is no matter); Firebird's extract holds no rows, so they
    // are read apart when rows are asked for.
    QByteArrayList Snapshot(const QString &server, bool rows = true)
    {
        TestSupport::TClientOutput out = Dump(server, false);
        if (B().kind == Kind::Firebird && out.Ok && rows)
            out.Bytes += FirebirdRows(server);
        EXPECT_TRUE(out.Ok) << out.Text.toStdString();
        QByteArrayList lines;
        for (const QByteArray &line : out.Bytes.split('\n')) {
            // The random key of pg_dump's guard lines, the file name in Firebird's extract.
            if (line.startsWith("\\restrict") || line.startsWith("\\unrestrict") ||
                line.contains("CREATE DATABASE"))
                continue;
            lines << line;
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // Every row of every table, and the length in bytes of each text value: isql pads a value
    // to its column's width, which hides its own trailing blanks.
    QByteArray FirebirdRows(const QString &server)
    {
        const auto tables = TestSupport::ClientRun(
            B().kind, server,
            QStringLiteral("select trim(rdb$relation_name) from rdb$relations where "
                           "rdb$system_flag = 0 and rdb$view_blr is null;\n"));
        EXPECT_TRUE(tables.Ok) << tables.Text.toStdString();
        QString selects;
        for (const QString &table : tables.Text.split(u'\n', Qt::SkipEmptyParts))
            if (!table.trimmed().isEmpty())
                selects += QStringLiteral("select '%1', t.* from %1 t;\n").arg(table.trimmed());
        const auto columns = TestSupport::ClientRun(
            B().kind, server,
            QStringLiteral(
                "select trim(rf.rdb$relation_name) || '.' || trim(rf.rdb$field_name) from "
                "rdb$relation_fields rf join rdb$relations r on r.rdb$relation_name = "
                "rf.rdb$relation_name join rdb$fields f on f.rdb$field_name = "
                "rf.rdb$field_source where r.rdb$system_flag = 0 and r.rdb$view_blr is null "
                "and f.rdb$field_type in (14, 37, 261);\n"));
        EXPECT_TRUE(columns.Ok) << columns.Text.toStdString();
        for (const QString &column : columns.Text.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList names = column.trimmed().split(u'.');
            if (names.size() == 2)
                selects += QStringLiteral("select '%1.%2', octet_length(\"%2\") from \"%1\";\n")
                               .arg(names[0], names[1]);
        }
        const auto data = TestSupport::ClientRun(B().kind, server, selects);
        EXPECT_TRUE(data.Ok) << data.Text.toStdString();
        return data.Bytes;
    }

    QStringList CorpusFiles() const
    {
        const QStringList files = QDir(kCorpus).entryList(
            {QStringLiteral("all-*.sql"), Tag() + QStringLiteral("-*.sql")}, QDir::Files,
            QDir::Name);
        return files;
    }

    QTemporaryDir dir;
    QString base;
    QStringList made;
};

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

std::string Joined(const QByteArrayList &lines)
{
    return lines.join('\n').toStdString();
}

// Each script of the corpus leaves the same database with the program as with the client.
// The program goes on after an error, so that a statement cut wrong shows in the tables.
TEST_P(ProgramClientParity, ScriptsLeaveWhatTheClientLeaves)
{
    const QStringList files = CorpusFiles();
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray script = ReadFile(QDir(kCorpus).filePath(file));
        const QString byClient = Create();
        const QString byProgram = Create();
        // The client's session speaks utf8mb4 as the program's does (the dump shows it).
        const QByteArray session = B().kind == Kind::Mysql ? "SET NAMES utf8mb4;\n" : "";
        const auto client = TestSupport::ClientRunBytes(B().kind, byClient, session + script);
        ASSERT_TRUE(client.Ok) << client.Text.toStdString();
        const std::string said = RunWell(byProgram, "WHENEVER SQLERROR CONTINUE;\n" + script);
        const QByteArrayList expected = Snapshot(byClient);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(Joined(Snapshot(byProgram)), Joined(expected)) << said;
    }
}

// The scripts whose text must reach the server byte for byte, named by START from the script
// the program runs: a started file keeps its bytes and line breaks as the -a file does.
TEST_P(ProgramClientParity, StartedScriptsReachTheServerAsWritten)
{
    for (const QString &file : CorpusFiles()) {
        if (!file.contains(QLatin1String("multiline")) && !file.contains(QLatin1String("trailing")) &&
            !file.contains(QLatin1String("stray")))
            continue;
        SCOPED_TRACE(file.toStdString());
        const QByteArray script = ReadFile(QDir(kCorpus).filePath(file));
        const QString started = QDir(dir.path()).filePath(QStringLiteral("started.sql"));
        QFile::remove(started);
        ASSERT_TRUE(QFile::copy(QDir(kCorpus).filePath(file), started));
        const QString byClient = Create();
        const QString byProgram = Create();
        const QByteArray session = B().kind == Kind::Mysql ? "SET NAMES utf8mb4;\n" : "";
        const auto client = TestSupport::ClientRunBytes(B().kind, byClient, session + script);
        ASSERT_TRUE(client.Ok) << client.Text.toStdString();
        const std::string said =
            RunWell(byProgram, "WHENEVER SQLERROR CONTINUE;\nstart " + started.toUtf8() + ";\n");
        EXPECT_EQ(Joined(Snapshot(byProgram)), Joined(Snapshot(byClient))) << said;
    }
}

// A dump of a schema with functions, procedures, triggers, views and comments, made by the
// server's own tool, restores whole with the program.
TEST_P(ProgramClientParity, DumpsRestoreWhole)
{
    const QString original = Create();
    const auto made = TestSupport::ClientRunBytes(
        B().kind, original,
        ReadFile(QDir(kCorpus).filePath(QStringLiteral("dump-schema/") + Tag() + ".sql")));
    ASSERT_TRUE(made.Ok) << made.Text.toStdString();

    const TestSupport::TClientOutput dump = Dump(original, true);
    ASSERT_TRUE(dump.Ok) << dump.Text.toStdString();

    const QString restored = Create();
    const std::string said = RunWell(restored, dump.Bytes);
    // Firebird's extract holds the metadata only.
    const bool rows = B().kind != Kind::Firebird;
    EXPECT_EQ(Joined(Snapshot(restored, rows)), Joined(Snapshot(original, rows)))
        << said << "\n--- the dump:\n"
        << dump.Text.toStdString();
}

// A transaction the script's own SQL began and left open is rolled back at the end of an
// unattended run, and the run says so: never status 0 with the rows gone.
TEST_P(ProgramClientParity, AnOpenTransactionTheScriptBeganEndsRolledBackAndSaidSo)
{
    if (B().kind == Kind::Firebird)
        GTEST_SKIP() << "Firebird's SQL has no statement that begins a transaction";
    const QString db = Create();
    const ProgramRun::TResult run =
        Run(db, QStringLiteral("create table keep (id integer not null primary key);\n"
                               "begin;\n"
                               "insert into keep values (1);\n"));
    const std::string said = (run.Output + run.Errors).toStdString();
    ASSERT_TRUE(run.Ended) << said;
    EXPECT_EQ(run.ExitCode, 1) << said;
    EXPECT_TRUE(run.Errors.contains(QLatin1String(
        "There is an existing transaction.  What would you like to do with it? (answered "
        "Cancel")))
        << said;
    ExpectIds(db, QStringLiteral("keep"), {});
}

// isql's own settings on Firebird: the connection's dialect, AUTODDL and SET NAMES (which
// names the character set of isql's next connection, never the script's session) are taken,
// anything else stops the run with a clear message before the next statement.
TEST_P(ProgramClientParity, IsqlSettingsAreTakenOrRefusedClearly)
{
    if (B().kind != Kind::Firebird)
        GTEST_SKIP() << "isql's settings belong to Firebird";
    struct TCase
    {
        const char *Setting;
        const char *Said; // on stderr; empty: the run ends well
    };
    const TCase cases[] = {
        {"SET SQL DIALECT 3;", ""},
        {"set autoddl off;", ""},
        {"SET AUTODDL ON;", ""},
        {"SET NAMES UTF8;", ""},
        {"set names win1252;", ""},
        {"SET SQL DIALECT 1;", "SQL dialect 1 is not available: the connection uses SQL dialect 3."},
        {"SET SQL DIALECT;", "Unhandled SET statement:"},
        {"SET AUTODDL MAYBE;", "Unhandled SET statement:"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Setting);
        const QString db = Create();
        const ProgramRun::TResult run =
            Run(db, QString::fromLatin1(c.Setting) +
                        QStringLiteral("\ncreate table keep (id integer not null primary key);\n"
                                       "insert into keep values (1);\n"));
        const std::string said = (run.Output + run.Errors).toStdString();
        ASSERT_TRUE(run.Ended) << said;
        const bool refused = *c.Said != 0;
        EXPECT_EQ(run.ExitCode, refused ? 1 : 0) << said;
        if (refused)
            EXPECT_TRUE(run.Errors.contains(QLatin1String(c.Said))) << said;
        else
            EXPECT_FALSE(run.Errors.contains(QLatin1String("tavrimoor:"))) << said;
        const auto rows = TestSupport::ClientRun(
            B().kind, db,
            "select count(*) from rdb$relations where rdb$relation_name = 'KEEP';\n");
        ASSERT_TRUE(rows.Ok) << rows.Text.toStdString();
        EXPECT_TRUE(rows.Text.contains(refused ? u'0' : u'1')) << rows.Text.toStdString();
    }
}

// The empty statement between two delimiters still ends the run; an unattended run says where.
TEST_P(ProgramClientParity, TheEmptyStatementEndsTheRunAndSaysWhere)
{
    const QString db = Create();
    const QString script = QStringLiteral(
        "create table keep (id integer not null primary key);\n"
        "insert into keep values (1);\n"
        "/* insert into keep values (2); */;\n"
        "\n"
        ";\n"
        "insert into keep values (3);\n");
    const ProgramRun::TResult run = Run(db, script);
    const std::string said = (run.Output + run.Errors).toStdString();
    ASSERT_TRUE(run.Ended) << said;
    EXPECT_EQ(run.ExitCode, 0) << said;
    EXPECT_TRUE(run.Errors.contains(
        QLatin1String("tavrimoor: The run ended at the empty statement on line 5.\n")))
        << said;
    ExpectIds(db, QStringLiteral("keep"), {"1"});
}

// ---------------------------------------------------------------- statements taken as the
// server means them, failures said

// The parity fixture with the comparisons of single statements' effects.
class ProgramStatementParity : public ProgramClientParity
{
protected:
    // The program and the client each run Script into a database of their own (the program
    // with ProgramFirst before it); the rows Query reads back (text as hex) are the same byte
    // for byte.
    void ExpectSameAsClient(const QString &Script, const QString &Query,
                            const QString &ProgramFirst = {})
    {
        const QString byClient = Create();
        const QString byProgram = Create();
        const auto client = TestSupport::ClientRun(B().kind, byClient, Script);
        ASSERT_TRUE(client.Ok) << client.Text.toStdString();
        const std::string said = RunWell(byProgram, (ProgramFirst + Script).toUtf8());
        const auto want = TestSupport::ClientRun(B().kind, byClient, Query);
        const auto got = TestSupport::ClientRun(B().kind, byProgram, Query);
        ASSERT_TRUE(want.Ok && got.Ok) << want.Text.toStdString() << got.Text.toStdString();
        EXPECT_FALSE(want.Text.isEmpty());
        EXPECT_EQ(got.Text.toStdString(), want.Text.toStdString()) << said;
    }
};

// EXECUTE of a prepared statement is the server's: PostgreSQL's "execute p(1, 'x')" and
// "execute q", MariaDB's "execute stmt", "execute st using @id" and "execute immediate".
TEST_P(ProgramStatementParity, ExecuteOfAPreparedStatementGoesToTheServer)
{
    QString script;
    if (B().kind == Kind::Pg)
        script = QStringLiteral(
            "create table t (id integer, name text);\n"
            "prepare p(integer, text) as insert into t values ($1, $2);\n"
            "execute p(1, 'x');\n"
            "EXECUTE p (2, 'it''s');\n"
            "prepare q as insert into t values (3, 'q');\n"
            "execute q;\n"
            "deallocate p;\n");
    else if (B().kind == Kind::Mysql)
        script = QStringLiteral(
            "create table t (id integer, name varchar(10));\n"
            "prepare stmt from 'insert into t values (1, ''x'')';\n"
            "execute stmt;\n"
            "set @id = 2;\n"
            "prepare st2 from 'insert into t values (?, ''y'')';\n"
            "execute st2 using @id;\n"
            "EXECUTE st2 USING @id;\n"
            "execute immediate 'insert into t values (3, ''z'')';\n"
            "deallocate prepare stmt;\n");
    else
        GTEST_SKIP() << "no EXECUTE of a prepared statement in this server's SQL";
    ExpectSameAsClient(script,
                          QStringLiteral("select id, hex(name) from t order by id, name;\n")
                              .replace(QLatin1String("hex(name)"),
                                       B().kind == Kind::Pg
                                           ? QLatin1String("encode(convert_to(name, 'UTF8'), 'hex')")
                                           : QLatin1String("hex(name)")));
}

// A script command that runs on into the next line without its ";" takes no statement with
// it unseen: it says which line it does not take and the run fails; nothing after it runs.
TEST_P(ProgramStatementParity, AScriptCommandWithoutItsSemicolonSwallowsNothing)
{
    const struct
    {
        const char *Name;
        const char *Command;
    } cases[] = {
        {"WheneverExit", "WHENEVER SQLERROR EXIT 3"},
        {"Define", "DEFINE x = 1"},
        {"Spool", "SPOOL '%1/out.lst'"},
        {"SetEcho", "SET ECHO ON"},
        {"Undefine", "UNDEFINE x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString db = Create();
        const auto made = TestSupport::ClientRun(
            B().kind, db, "create table t (id integer, name varchar(10));\n");
        ASSERT_TRUE(made.Ok) << made.Text.toStdString();
        const ProgramRun::TResult run =
            Run(db, QString::fromLatin1(c.Command).arg(dir.path()) +
                        QStringLiteral("\ninsert into t values (99, 'x');\n"
                                       "insert into t values (100, 'y');\n"));
        const std::string said = (run.Output + run.Errors).toStdString();
        ASSERT_TRUE(run.Ended) << said;
        EXPECT_EQ(run.ExitCode, 1) << said;
        EXPECT_TRUE(run.Errors.contains(QLatin1String("on line 2"))) << said;
        EXPECT_TRUE(run.Errors.contains(QLatin1String("insert into t values (99, 'x')"))) << said;
        ExpectIds(db, QStringLiteral("t"), {});
    }
    // The same command with its ";" (or alone on its line where it takes no more) runs on.
    const QString db = Create();
    const auto made =
        TestSupport::ClientRun(B().kind, db, "create table t (id integer, name varchar(10));\n");
    ASSERT_TRUE(made.Ok) << made.Text.toStdString();
    RunWell(db, QByteArray("WHENEVER SQLERROR EXIT 3;\nDEFINE x = 1;\nSET ECHO ON;\n"
                           "DEFINE y = \"two\nlines\";\nUNDEFINE x;\n"
                           "insert into t values (99, 'x');\n"));
    ExpectIds(db, QStringLiteral("t"), {"99"});
}

// A COMMIT the server refuses, or answers with ROLLBACK, is a failed statement like any
// other: on stderr and in the spool file under WHENEVER SQLERROR CONTINUE, and it ends the run
// under WHENEVER SQLERROR EXIT.
TEST_P(ProgramStatementParity, ACommitTheServerRefusesIsAFailedStatement)
{
    struct TCase
    {
        const char *Name;
        QString Setup;
        QString Transaction; // ends in the COMMIT that fails
    };
    std::vector<TCase> cases;
    if (B().kind == Kind::Pg) {
        cases.push_back({"DeferredUnique",
                         "create table u (id integer unique deferrable initially deferred);\n"
                         "insert into u values (1);\n",
                         "begin;\ninsert into u values (1);\ninsert into u values (2);\ncommit;\n"});
        cases.push_back({"AfterAnError", "create table u (id integer);\n",
                         "begin;\ninsert into u values (2);\nselect * from nowhere;\ncommit;\n"});
    } else if (B().kind == Kind::OdbcSqlite) {
        cases.push_back({"DeferredForeignKey",
                         "create table p (id integer primary key);\n"
                         "create table u (id integer references p (id) deferrable initially "
                         "deferred);\n",
                         "PRAGMA foreign_keys = ON;\nbegin;\ninsert into u values (2);\n"
                         "commit;\n"});
    } else {
        GTEST_SKIP() << "no COMMIT this server refuses in a test";
    }
    for (const TCase &c : cases) {
        for (const bool exitMode : {false, true}) {
            // Under EXIT the earlier error itself ends the run.
            if (exitMode && QLatin1String(c.Name) == QLatin1String("AfterAnError"))
                continue;
            SCOPED_TRACE(std::string(c.Name) + (exitMode ? " EXIT" : " CONTINUE"));
            const QString db = Create();
            const auto made = TestSupport::ClientRun(B().kind, db, c.Setup);
            ASSERT_TRUE(made.Ok) << made.Text.toStdString();
            const QString spool = QDir(dir.path()).filePath(QStringLiteral("commit.lst"));
            QFile::remove(spool);
            const ProgramRun::TResult run =
                Run(db, QStringLiteral("WHENEVER SQLERROR %1;\nSET ECHO ON;\nSPOOL '%2';\n%3"
                                       "insert into u values (7);\nSPOOL OFF;\n")
                            .arg(exitMode ? QStringLiteral("EXIT 4") : QStringLiteral("CONTINUE"),
                                 spool, c.Transaction));
            const std::string said = (run.Output + run.Errors).toStdString();
            ASSERT_TRUE(run.Ended) << said;
            // Under CONTINUE the run goes on, as after any failed statement; SQLite keeps the
            // transaction of a refused COMMIT open (as sqlite3 does), and the end of the run
            // rolls it back and says so.
            const bool leftOpen = B().kind == Kind::OdbcSqlite;
            EXPECT_EQ(run.ExitCode, exitMode ? 4 : (leftOpen ? 1 : 0)) << said;
            EXPECT_TRUE(run.Errors.contains(QLatin1String("COMMIT"))) << said;
            QFile f(spool);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << said;
            const QString spooled = QString::fromUtf8(f.readAll());
            EXPECT_TRUE(spooled.contains(QLatin1String("SQL> commit"))) << spooled.toStdString();
            EXPECT_TRUE(spooled.contains(QLatin1String("Error: "))) << spooled.toStdString();
            // Under CONTINUE the statement after the COMMIT ran (and stays where no
            // transaction was left open); under EXIT it did not.
            ExpectIds(db, QStringLiteral("u where id = 7"),
                      exitMode || leftOpen ? QStringList{} : QStringList{"7"});
        }
    }
}

// The data lines after COPY ... FROM stdin belong to it up to their "\." line, whatever the
// error mode and whatever they look like: they are stored as psql stores them, never run.
TEST_P(ProgramStatementParity, CopyDataLinesAreDataNeverStatements)
{
    if (B().kind != Kind::Pg)
        GTEST_SKIP() << "COPY FROM STDIN is PostgreSQL's";
    const QString script = QStringLiteral(
        "create table victim (id integer);\n"
        "create table t (id integer, v text);\n"
        "copy t (id, v) from stdin;\n"
        "1\tdrop table victim;\n"
        "2\ta\\tb\\\\c \\\\.\n"
        "3\tline1\\nline2\\r\n"
        "4\t\\N\n"
        "5\tit's &x -- not a comment /* nor this\n"
        "\\.\n"
        "insert into t values (7, 'after');\n"
        "copy t (id, v) from stdin;\n"
        "\\.\n");
    ExpectSameAsClient(script,
                       QStringLiteral("select id, coalesce(encode(convert_to(v, 'UTF8'), 'hex'), "
                                      "'null') from t order by id;\n"
                                      "select count(*) from victim;\n"),
                       QStringLiteral("WHENEVER SQLERROR CONTINUE;\n"));
}

// WHENEVER SQLERROR EXIT n COMMIT or ROLLBACK ends the open transaction at that exit as
// written, with status n, and says which statement failed (also with status 0); CONTINUE COMMIT or ROLLBACK at each error it goes on after. A
// transaction the server aborted at the error (PostgreSQL) cannot be committed: its rows are
// gone and the run says so on stderr. A word that is not COMMIT or ROLLBACK is refused on one
// line, never taken as a status.
TEST_P(ProgramStatementParity, WheneverEndsTheTransactionAsWritten)
{
    const struct
    {
        const char *Action;
        bool Exit, Commit;
        int Status = 4;
    } cases[] = {
        {"EXIT 4 COMMIT", true, true},
        {"EXIT 4 ROLLBACK", true, false},
        // A failure the run ends on with status 0 is still told on stderr.
        {"EXIT SUCCESS COMMIT", true, true, 0},
        {"EXIT 0 ROLLBACK", true, false, 0},
        {"CONTINUE COMMIT", false, true},
        {"CONTINUE ROLLBACK", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Action);
        const QString db = Create();
        const auto made =
            TestSupport::ClientRun(B().kind, db, "create table t (id integer not null);\n");
        ASSERT_TRUE(made.Ok) << made.Text.toStdString();
        const ProgramRun::TResult run =
            Run(db, QStringLiteral("WHENEVER SQLERROR %1;\nSTART TRANSACTION;\n"
                                   "insert into t values (1);\ninsert into t values (2);\n"
                                   "insert into nowhere values (3);\ninsert into t values (9);\n"
                                   "commit;\n")
                        .arg(QLatin1String(c.Action)));
        const std::string said = (run.Output + run.Errors).toStdString();
        ASSERT_TRUE(run.Ended) << said;
        EXPECT_FALSE(run.Errors.contains(QLatin1String("There is an existing transaction"))) << said;
        const bool aborted = c.Commit && B().kind == Kind::Pg;
        if (c.Exit) {
            EXPECT_EQ(run.ExitCode, c.Status) << said;
            EXPECT_TRUE(run.Errors.contains(QLatin1String(" failed: "))) << said;
        }
        EXPECT_EQ(run.Errors.contains(
                      QStringLiteral("WHENEVER SQLERROR %1 COMMIT did not end the open "
                                     "transaction as written: COMMIT ended in ROLLBACK")
                          .arg(c.Exit ? QStringLiteral("EXIT") : QStringLiteral("CONTINUE"))),
                  aborted)
            << said;
        QStringList ids = c.Commit && !aborted ? QStringList{"1", "2"} : QStringList{};
        if (!c.Exit)
            ids << QStringLiteral("9");
        ExpectIds(db, QStringLiteral("t"), ids);
    }
    const QString db = Create();
    const ProgramRun::TResult run = Run(db, QStringLiteral("WHENEVER SQLERROR EXIT COMIT;\n"));
    const std::string said = (run.Output + run.Errors).toStdString();
    ASSERT_TRUE(run.Ended) << said;
    EXPECT_NE(run.ExitCode, 0) << said;
    EXPECT_EQ(run.Errors.count(QLatin1String("\"COMIT\" is not one of its words")), 1) << said;
}

// A plain pg_dump (COPY ... FROM stdin with its data lines) restores whole with the program,
// as with psql.
TEST_P(ProgramStatementParity, APlainPgDumpRestoresWhole)
{
    if (B().kind != Kind::Pg)
        GTEST_SKIP() << "pg_dump is PostgreSQL's";
    const QString original = Create();
    const auto made = TestSupport::ClientRun(
        B().kind, original,
        QStringLiteral(
            "create table victim (id integer primary key);\n"
            "insert into victim values (1);\n"
            "create table t (id integer primary key, v text, b bytea, n numeric);\n"
            "insert into t values\n"
            " (1, 'drop table victim;', '\\x00ff5c', 1.5),\n"
            " (2, E'tab\\there, back\\\\slash, \\\\. alone', null, null),\n"
            " (3, E'two\\nlines\\r\\nand CR LF', '', -0.0),\n"
            " (4, E'\\\\.', '\\x5c2e', 0),\n"
            " (5, 'it''s &x', null, 3);\n"
            "create function f(i integer) returns text language sql as $$ select 'f;' || i $$;\n"
            "create view w as select id, f(id) from t;\n"
            "comment on table t is 'multi\nline comment';\n"));
    ASSERT_TRUE(made.Ok) << made.Text.toStdString();
    const TestSupport::TClientOutput dump = DumpWith(original, {"--no-owner"});
    ASSERT_TRUE(dump.Ok) << dump.Text.toStdString();
    ASSERT_TRUE(dump.Text.contains(QLatin1String("FROM stdin;"))) << dump.Text.toStdString();

    const QString byClient = Create();
    const auto client = TestSupport::ClientRunBytes(B().kind, byClient, dump.Bytes);
    ASSERT_TRUE(client.Ok) << client.Text.toStdString();
    const QString byProgram = Create();
    const std::string said = RunWell(byProgram, dump.Bytes);
    EXPECT_EQ(Joined(Snapshot(byProgram)), Joined(Snapshot(byClient))) << said;
    const QString query = QStringLiteral(
        "select id, encode(convert_to(v, 'UTF8'), 'hex'), encode(b, 'hex'), n::text from t "
        "order by id;\nselect count(*) from victim;\n");
    const auto want = TestSupport::ClientRun(B().kind, byClient, query);
    const auto got = TestSupport::ClientRun(B().kind, byProgram, query);
    ASSERT_TRUE(want.Ok && got.Ok) << want.Text.toStdString() << got.Text.toStdString();
    EXPECT_EQ(got.Text.toStdString(), want.Text.toStdString()) << said;
}

// A dump that declares its character set restores as the client restores it: its text is
// read in that character set and reaches the server in the one the session then speaks, its
// binary values unchanged. pg_dump -E LATIN1 (COPY and INSERT), -E SQL_ASCII of a SQL_ASCII
// database, mariadb-dump --default-character-set=latin1, and a default mariadb-dump whose
// binary values hold no UTF-8 sequence (nothing else in it beyond ASCII).
TEST_P(ProgramStatementParity, DumpsRestoreInTheCharacterSetTheyDeclare)
{
    struct TCase
    {
        const char *Name;
        QString PgOptions; // of the databases
        QString Setup;
        QStringList DumpArgs;
        QByteArray ClientFirst = {}; // what the client's session runs before the dump
    };
    std::vector<TCase> cases;
    QString query;
    if (B().kind == Kind::Pg) {
        const QString latin1 = QStringLiteral(
            "create table t (id integer primary key, v text);\n"
            "insert into t values (1, 'café'), (2, 'Déjà vu'), (3, E'\\\\ tab\\tÿ');\n"
            "comment on table t is 'Déjà vu';\n");
        const QString sqlAscii = QStringLiteral("encoding 'SQL_ASCII' lc_collate 'C' lc_ctype 'C' "
                                                "template template0");
        const QString stray = QStringLiteral(
            "create table t (id integer primary key, v text);\n"
            "insert into t values (1, E'caf\\xe9 \\xff\\x80'), (2, E'\\x81\\x9d');\n"
            "comment on table t is E'D\\xe9j\\xe0 vu';\n");
        cases = {{"Latin1Copy", {}, latin1, {"-E", "LATIN1"}},
                 {"Latin1Inserts", {}, latin1, {"-E", "LATIN1", "--inserts"}},
                 {"SqlAsciiCopy", sqlAscii, stray, {"-E", "SQL_ASCII"}},
                 {"SqlAsciiInserts", sqlAscii, stray, {"-E", "SQL_ASCII", "--inserts"}}};
        query = QStringLiteral("select id, encode(textsend(v), 'hex') from t order by id;\n"
                               "select encode(textsend(obj_description('t'::regclass, "
                               "'pg_class')), 'hex');\n");
    } else if (B().kind == Kind::Mysql) {
        const QString table = QStringLiteral(
            "create table t (id integer primary key, v varchar(20), ip varbinary(16), "
            "b binary(4), bl blob) comment '%1';\n"
            "insert into t values (1, '%2', inet6_aton('192.168.1.1'), 0xfeff0102, "
            "0xe9ff8000819d), (2, 'x', inet6_aton('10.0.0.1'), 0x80818283, 0xc0c1f5ff);\n");
        // The table's comment comes in UTF-8 whatever the dump's character set: the second
        // file holds UTF-8 beside Latin-1, which still reaches the server as its bytes.
        cases = {{"Latin1", {}, table.arg(QStringLiteral("plain"), QStringLiteral("café")),
                  {"--default-character-set=latin1"}},
                 {"Latin1BesideUtf8", {}, table.arg(QStringLiteral("Déjà vu"), QStringLiteral("café")),
                  {"--default-character-set=latin1"}},
                 {"Default", {}, table.arg(QStringLiteral("plain"), QStringLiteral("cafe")), {}},
                 // Binary values as plain literals, which the client restores in latin1.
                 {"SkipSetCharset", {}, table.arg(QStringLiteral("plain"), QStringLiteral("cafe")),
                  {"--skip-set-charset"}, "SET NAMES latin1;\n"}};
        query = QStringLiteral(
            "select id, hex(v), hex(ip), inet6_ntoa(ip), hex(b), hex(bl) from t order by id;\n"
            "select hex(table_comment) from information_schema.tables where table_schema = "
            "database() and table_name = 't';\n");
    } else {
        GTEST_SKIP() << "pg_dump and mariadb-dump are PostgreSQL's and MariaDB's";
    }
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString original = Create(c.PgOptions);
        const auto made = TestSupport::ClientRun(B().kind, original, c.Setup);
        ASSERT_TRUE(made.Ok) << made.Text.toStdString();
        const TestSupport::TClientOutput dump = DumpWith(original, c.DumpArgs);
        ASSERT_TRUE(dump.Ok) << dump.Text.toStdString();

        const QString byClient = Create(c.PgOptions);
        const auto client =
            TestSupport::ClientRunBytes(B().kind, byClient, c.ClientFirst + dump.Bytes);
        ASSERT_TRUE(client.Ok) << client.Text.toStdString();
        const QString byProgram = Create(c.PgOptions);
        const std::string said = RunWell(byProgram, dump.Bytes);
        const auto want = TestSupport::ClientRun(B().kind, byClient, query);
        const auto got = TestSupport::ClientRun(B().kind, byProgram, query);
        ASSERT_TRUE(want.Ok && got.Ok) << want.Text.toStdString() << got.Text.toStdString();
        EXPECT_EQ(got.Text.toStdString(), want.Text.toStdString()) << said;
    }
}

// A START'ed file goes to the server as that file holds it, not as the file that started it
// does: dumps declaring LATIN1, LATIN2 and WIN1251 (PostgreSQL) or latin1 with binary values
// (MariaDB) started from a UTF-8 script, and a UTF-8 file started from a script that set
// LATIN1, store what the client stores with \i or source of the same files.
TEST_P(ProgramStatementParity, StartedFilesGoInTheirOwnCharacterSet)
{
    struct TCase
    {
        const char *Name;
        QString Setup; // of the database dumped into the started file
        QStringList DumpArgs;
        QByteArray Child;  // the started file, where nothing is dumped
        QByteArray Caller; // before the START
    };
    const QByteArray utf8Caller = "-- caf\xc3\xa9 started from UTF-8\n";
    std::vector<TCase> cases;
    QString query;
    if (B().kind == Kind::Pg) {
        const QString text = QStringLiteral(
            "create table t (id integer primary key, v text);\n"
            "insert into t values (1, '%1'), (2, '%2');\n");
        cases = {{"Latin1Copy", text.arg(QStringLiteral("café"), QStringLiteral("Déjà vu")),
                  {"-E", "LATIN1"}, {}, utf8Caller},
                 {"Latin2Copy", text.arg(QStringLiteral("Łódź"), QStringLiteral("žluťoučký")),
                  {"-E", "LATIN2"}, {}, utf8Caller},
                 {"Win1251Inserts", text.arg(QStringLiteral("Привет"), QStringLiteral("Ёж")),
                  {"-E", "WIN1251", "--inserts"}, {}, utf8Caller},
                 {"Utf8FromLatin1", {}, {},
                  "create table t (id integer primary key, v text);\n"
                  "insert into t values (1, 'caf\xc3\xa9');\n",
                  "SET client_encoding = 'LATIN1';\n-- D\xe9j\xe0 vu\n"}};
        query = QStringLiteral("select id, encode(textsend(v), 'hex') from t order by id;\n");
    } else if (B().kind == Kind::Mysql) {
        const QString table = QStringLiteral(
            "create table t (id integer primary key, v varchar(20), b binary(4), bl blob);\n"
            "insert into t values (1, '%1', 0xe9ff8081, 0xe9ff8000819d), "
            "(2, 'x', 0x80818283, 0xc0c1f5ff);\n");
        cases = {{"Latin1", table.arg(QStringLiteral("café")), {"--default-character-set=latin1"},
                  {}, utf8Caller},
                 {"Default", table.arg(QStringLiteral("cafe")), {}, {}, utf8Caller},
                 {"SkipSetCharset", table.arg(QStringLiteral("cafe")), {"--skip-set-charset"},
                  {}, utf8Caller}};
        query = QStringLiteral("select id, hex(v), hex(b), hex(bl) from t order by id;\n");
    } else {
        GTEST_SKIP() << "a script sets no character set of the session on this server";
    }
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray child = c.Child;
        if (child.isEmpty()) {
            const QString original = Create();
            const auto made = TestSupport::ClientRun(B().kind, original, c.Setup);
            ASSERT_TRUE(made.Ok) << made.Text.toStdString();
            const TestSupport::TClientOutput dump = DumpWith(original, c.DumpArgs);
            ASSERT_TRUE(dump.Ok) << dump.Text.toStdString();
            child = dump.Bytes;
        }
        const QString started = QDir(dir.path()).filePath(QStringLiteral("started.sql"));
        QFile f(started);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(child);
        f.close();

        const QByteArray include = B().kind == Kind::Pg ? "\\i " : "source ";
        const QString byClient = Create();
        const auto client = TestSupport::ClientRunBytes(
            B().kind, byClient, c.Caller + include + started.toUtf8() + "\n");
        ASSERT_TRUE(client.Ok) << client.Text.toStdString();
        const QString byProgram = Create();
        const std::string said =
            RunWell(byProgram, c.Caller + "start " + started.toUtf8() + ";\n");
        const auto want = TestSupport::ClientRun(B().kind, byClient, query);
        const auto got = TestSupport::ClientRun(B().kind, byProgram, query);
        ASSERT_TRUE(want.Ok && got.Ok) << want.Text.toStdString() << got.Text.toStdString();
        EXPECT_FALSE(want.Text.isEmpty());
        EXPECT_EQ(got.Text.toStdString(), want.Text.toStdString()) << said;
    }
}

// Results arrive in the character set the script set for the session, and read as the same
// text: a Latin-1 script that sets it spools "café" read from the server. The same script
// without the SET is read as ANSI and its text goes out in the session's UTF-8.
TEST_P(ProgramStatementParity, ResultsAreReadInTheSessionsCharacterSet)
{
    QByteArray set, select;
    if (B().kind == Kind::Pg) {
        set = "SET client_encoding = 'LATIN1';\n";
        select = "select convert_from('\\x636166c3a9'::bytea, 'UTF8') as v, 'D\xe9j\xe0' as w;\n";
    } else if (B().kind == Kind::Mysql) {
        set = "SET NAMES latin1;\n";
        select = "select convert(x'636166c3a9' using utf8mb4) as v, 'D\xe9j\xe0' as w;\n";
    } else {
        GTEST_SKIP() << "the script sets no character set of the session on this server";
    }
    for (const QByteArray &first : {set, QByteArray()}) {
        SCOPED_TRACE(first.isEmpty() ? "undeclared" : "declared");
        const QString spool = QDir(dir.path()).filePath(QStringLiteral("charset.lst"));
        QFile::remove(spool);
        const std::string said = RunWell(
            Create(), first + "SPOOL '" + spool.toUtf8() + "';\n" + select + "SPOOL OFF;\n");
        const QString spooled = QString::fromUtf8(ReadFile(spool));
        EXPECT_TRUE(spooled.contains(QString::fromUtf8("café"))) << spooled.toStdString() << said;
        EXPECT_TRUE(spooled.contains(QString::fromUtf8("Déjà"))) << spooled.toStdString() << said;
    }
}

// One of the server's own shipped SQL files, read from the installed server at test time, run
// into an empty database by the program and by the server's client, leaves the same database.
// PostgreSQL: information_schema.sql (its schema renamed, as every database has one already);
// MariaDB: mysql_system_tables.sql (at a fixed time, since it stamps rows with it); Firebird:
// the UDF declarations fbudf.sql. SQLite ships no SQL file.
TEST_P(ProgramStatementParity, TheServersOwnSqlFilesLeaveWhatTheClientLeaves)
{
    QString file;
    switch (B().kind) {
    case Kind::Pg: {
        const QStringList found =
            QDir(QStringLiteral("/usr/share/postgresql"))
                .entryList({QStringLiteral("[0-9]*")}, QDir::Dirs, QDir::Name | QDir::Reversed);
        if (!found.isEmpty())
            file = QStringLiteral("/usr/share/postgresql/%1/information_schema.sql")
                       .arg(found.first());
        break;
    }
    case Kind::Mysql:
        file = QStringLiteral("/usr/share/mysql/mysql_system_tables.sql");
        break;
    case Kind::Firebird:
        file = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/UDF/fbudf.sql");
        break;
    default:
        GTEST_SKIP() << "SQLite ships no SQL file of its own";
    }
    if (!QFileInfo::exists(file))
        GTEST_SKIP() << file.toStdString() << " is not installed";
    QString script = ReadFile(file);
    if (B().kind == Kind::Pg)
        script.replace(QRegularExpression(QStringLiteral("\\binformation_schema\\b")),
                       QStringLiteral("tvm_information_schema"));
    if (B().kind == Kind::Mysql)
        script.prepend(QStringLiteral("SET timestamp = 1700000000;\n"));
    const QString byClient = Create();
    const QString byProgram = Create();
    // The client's session speaks utf8mb4 as the program's does (views keep it).
    const QString session =
        B().kind == Kind::Mysql ? QStringLiteral("SET NAMES utf8mb4;\n") : QString();
    const auto client = TestSupport::ClientRun(B().kind, byClient, session + script);
    ASSERT_TRUE(client.Ok) << client.Text.toStdString();
    const std::string said = RunWell(byProgram, script.toUtf8());
    // A view names its own database (MariaDB's user view).
    const auto snapshot = [&](const QString &db) {
        QByteArrayList lines = Snapshot(db);
        const QByteArray name = DbTest::PgKeyword(db, QStringLiteral("dbname")).toUtf8();
        for (QByteArray &line : lines)
            line.replace(name, "<database>");
        return lines;
    };
    const QByteArrayList expected = snapshot(byClient);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(Joined(snapshot(byProgram)), Joined(expected)) << said;
}

const auto kParityName = [](const testing::TestParamInfo<TBackend> &info) {
    return std::string(info.param.name);
};
INSTANTIATE_TEST_SUITE_P(Servers, ProgramClientParity,
                         testing::ValuesIn(TestSupport::kTestBackends),
                         kParityName);
INSTANTIATE_TEST_SUITE_P(Servers, ProgramStatementParity,
                         testing::ValuesIn(TestSupport::kTestBackends), kParityName);

} // namespace ClientParity
