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

    // A new empty database; its server text (the file for SQLite).
    QString Create()
    {
        const QString name = Key("tvm_parity");
        made << name;
        switch (B().kind) {
        case Kind::Pg:
        case Kind::Mysql: {
            // MariaDB's own default may be latin1: the corpus holds text beyond it.
            const auto run = TestSupport::ClientRun(
                B().kind, base,
                QString::fromLatin1(B().kind == Kind::Mysql
                                        ? "create database %1 character set utf8mb4;\n"
                                        : "create database %1;\n")
                    .arg(name));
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

    // The server's own dump of the database: pg_dump --inserts, mariadb-dump (Plain: with its
    // comments and date, as a user keeps it), isql-fb -x, sqlite3's .dump.
    TestSupport::TClientOutput Dump(const QString &server, bool plain)
    {
        const QProcessEnvironment env = ClientEnv(server);
        const auto key = [&](const char *name) { return DbTest::PgKeyword(server, name); };
        switch (B().kind) {
        case Kind::Pg:
            return RunTool(QStringLiteral("pg_dump"),
                           {"--inserts", "-h", key("host"), "-p", key("port"), "-U", key("user"),
                            key("dbname")},
                           env);
        case Kind::Mysql: {
            QStringList args = {"--routines", "-h", key("host"), "-P", key("port"),
                                "-u",         key("user"), key("dbname")};
            if (!plain)
                args << "--skip-dump-date" << "--skip-comments";
            return RunTool(QStringLiteral("mariadb-dump"), args, env);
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
    const auto rows = TestSupport::ClientRun(B().kind, db, "select count(*) from keep;\n");
    ASSERT_TRUE(rows.Ok) << rows.Text.toStdString();
    EXPECT_EQ(rows.Text.split(u'\n', Qt::SkipEmptyParts).join(u' ').simplified().toStdString(),
              "0");
}

// isql's own settings on Firebird: the connection's dialect and AUTODDL are taken, anything
// else stops the run with a clear message before the next statement.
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
    const auto rows = TestSupport::ClientRun(B().kind, db, "select id from keep;\n");
    ASSERT_TRUE(rows.Ok) << rows.Text.toStdString();
    EXPECT_EQ(rows.Text.split(u'\n', Qt::SkipEmptyParts).join(u' ').simplified().toStdString(),
              "1");
}

const auto kParityName = [](const testing::TestParamInfo<TBackend> &info) {
    return std::string(info.param.name);
};
INSTANTIATE_TEST_SUITE_P(Servers, ProgramClientParity,
                         testing::ValuesIn(TestSupport::kTestBackends),
                         kParityName);

} // namespace ClientParity
