// Script commands and statements through the real program ("-u -a -x"), compared with what
// the server's own client does: every form the command readers take runs, text a command does
// not take is refused on one line, rows the server answers with are shown and spooled, START
// files are counted and bounded as a run of the file alone is.
#include "ProgramRun.h"
#include "../support/ServerClient.h"

#include "../support/TestLogins.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace ScriptCommands {

using DbTest::Kind;

class ProgramScriptCommands : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A saved login to the test server of Kind (SQLite: a database file in the folder);
    // empty when the server is not configured.
    QString Login(Kind kind)
    {
        const QString key = DbTest::UniqueName("tvm_cmd_login");
        TestSupport::TTestLogin login;
        if (kind == Kind::OdbcSqlite) {
            login.Item = std::make_unique<TLoginItem>();
            login.Item->SetKeyName(key);
            login.Item->Protocol = QStringLiteral("ODBC");
            login.Item->Username = QStringLiteral("sqlite");
            login.Item->Database = QStringLiteral("DRIVER=SQLite3;Database=%1").arg(SqliteFile());
        } else {
            server = TestSupport::serverText(kind == Kind::Pg ? "TAVRIMOOR_TEST_PG"
                                                               : "TAVRIMOOR_TEST_MYSQL");
            if (server.isEmpty())
                return {};
            login = TestSupport::MakeServerLogin(key, kind == Kind::Pg ? "PostgreSQL" : "MySQL",
                                                 server);
        }
        login.Item->SetPassword(login.Password);
        TLoginListManager store;
        store.Load();
        EXPECT_TRUE(store.Add(login.Item.release()));
        return key;
    }
    QString SqliteFile() const { return dir.filePath(QStringLiteral("t.db")); }
    QString Path(const QString &name) const { return dir.filePath(name); }

    void Write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QString Read(const QString &name) const
    {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Runs the script file Name (in the test's folder) with the login Key.
    ProgramRun::TResult Run(const QString &key, const QString &name) const
    {
        return ProgramRun::RunScript(key, Path(name));
    }
    // The lines of a spool file, without their CR LF and the byte-order mark.
    QStringList SpoolLines(const QString &name) const
    {
        QString text = Read(name);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text.split(QStringLiteral("\r\n"));
    }

    QTemporaryDir dir;
    QString server;
};

std::string Said(const ProgramRun::TResult &run)
{
    return (run.Output + run.Errors).toStdString();
}

// Every form the script commands' readers take runs to the end of the script; nothing is
// "not taken", whatever the form's optional words.
TEST_F(ProgramScriptCommands, EveryFormTheCommandsTakeRuns)
{
    const char *forms[] = {
        "WHENEVER SQLERROR EXIT SQL.SQLCODE",
        "WHENEVER SQLERROR EXIT SQL.SQLCODE ROLLBACK",
        "WHENEVER SQLERROR EXIT",
        "WHENEVER SQLERROR EXIT 3",
        "WHENEVER SQLERROR EXIT SUCCESS COMMIT",
        "WHENEVER SQLERROR EXIT FAILURE ROLLBACK",
        "WHENEVER SQLERROR EXIT WARNING",
        "WHENEVER SQLERROR EXIT :status",
        "WHENEVER SQLERROR EXIT COMMIT",
        "WHENEVER OSERROR EXIT FAILURE",
        "WHENEVER SQLERROR CONTINUE",
        "WHENEVER SQLERROR CONTINUE COMMIT",
        "WHENEVER SQLERROR CONTINUE ROLLBACK",
        "WHENEVER SQLERROR CONTINUE NONE /* on with the rest */",
        "VARIABLE v VARCHAR2 (20)",
        "VARIABLE w VARCHAR2(20)",
        "VARIABLE n NUMBER (10, 2)",
        "VARIABLE OUT o NUMBER",
        "VARIABLE x NUMBER = 5",
        "VARIABLE s VARCHAR2 (20) = 'a b'",
        "VARIABLE t = 'two\nlines'",
        "VAR :c NUMBER",
        "PRINT",
        "PRINT v",
        "PRINT :x",
        "SET DEFINE ON",
        "SET SCAN ON",
        "SET BINDPROMPTING OFF",
        "SET ARRAYSIZE 100",
        "SET ECHO ON",
        "SET BINDING ON",
        "SET HEADING ON",
        "SET FEEDBACK ON",
        "SET EMBEDDED OFF",
        "SET RECORDLIMIT 1000",
        "SET ERRORS ON",
        "SET SERVEROUTPUT ON SIZE 1000000 FORMAT WRAPPED",
        "SET NOSEPARATORS OFF",
        "SET TRANSPOSED OFF",
        "SET ENCODING UTF-8",
        "DEFINE",
        "DEFINE a",
        "DEFINE a = 1",
        "DEFINE b=2",
        "DEFINE c = three words here -- and a comment\n",
        "DEFINE d = \"two\nlines\"",
        "UNDEFINE b",
        "SPOOL '%1/a b.lst'",
        "SPOOL '%1/a b.lst' APPEND",
        "SPOOL %1/c.lst REPLACE",
        "SPOOL OFF",
        "COLUMN r FORMAT 999 HEADING 'R'",
        "CLEAR COLUMNS",
        "ACCEPT k DEFAULT 5",
        "BEEP",
    };
    const QString key = Login(Kind::OdbcSqlite);
    QString script;
    for (const char *form : forms)
        script += QString::fromUtf8(form).replace(QLatin1String("%1"), dir.path()) +
                  QStringLiteral(";\n");
    script += QStringLiteral("create table reached (x integer);\n");
    Write("forms.sql", script.toUtf8());
    const ProgramRun::TResult run = Run(key, "forms.sql");
    ASSERT_TRUE(run.Ended) << Said(run);
    EXPECT_EQ(run.ExitCode, 0) << Said(run);
    EXPECT_EQ(run.Errors.toStdString(), "");
    const auto tables =
        TestSupport::ClientRun(Kind::OdbcSqlite, SqliteFile(), "select name from sqlite_master;\n");
    EXPECT_EQ(tables.Text.toStdString(), "reached\n");
}

// A command whose ";" is forgotten runs into the next statement: the run stops there with one
// stderr line that names the line it does not take and quotes the command as far as it goes;
// the statement is never run.
TEST_F(ProgramScriptCommands, TextACommandDoesNotTakeIsRefusedOnOneLine)
{
    const struct
    {
        const char *Command;
        const char *Quoted;
    } cases[] = {
        {"WHENEVER SQLERROR EXIT SQL.SQLCODE", "WHENEVER SQLERROR EXIT SQL.SQLCODE"},
        {"VARIABLE v VARCHAR2 (20)", "VARIABLE v VARCHAR2 (20)"},
        {"PRINT", "PRINT"},
        {"DEFINE", "DEFINE"},
        {"DEFINE d = \"two\nlines\"", "DEFINE d = \"two lines\""},
        {"SET ECHO ON", "SET ECHO ON"},
        // Commands that take free text or words of their own end with their line.
        {"ACCEPT x DEFAULT 5", "ACCEPT x DEFAULT 5"},
        {"EXPORT CSV f", "EXPORT CSV f"},
        {"TTITLE 'my title'", "TTITLE 'my title'"},
        {"COLUMN a FORMAT 999", "COLUMN a FORMAT 999"},
        {"HOST echo hi", "HOST echo hi"},
        {"$ echo hi", "$ echo hi"},
        {"PROMPT hello there", "PROMPT hello there"},
        {"PAUSE hello there", "PAUSE hello there"},
    };
    const QString key = Login(Kind::OdbcSqlite);
    ASSERT_TRUE(TestSupport::ClientRun(Kind::OdbcSqlite, SqliteFile(),
                                       "create table t (id integer, v text);\n")
                    .Ok);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Command);
        const QString command = QString::fromUtf8(c.Command);
        Write("forgot.sql", (command + QStringLiteral("\ninsert into t values (99, 'x');\n"
                                                      "insert into t values (100, 'y');\n"))
                                .toUtf8());
        const ProgramRun::TResult run = Run(key, "forgot.sql");
        ASSERT_TRUE(run.Ended) << Said(run);
        EXPECT_EQ(run.ExitCode, 1) << Said(run);
        const int line = int(command.count(u'\n')) + 2;
        EXPECT_EQ(run.Errors.toStdString(),
                  QStringLiteral("tavrimoor: The %1 command does not take the text on line %2: "
                                 "insert into t values (99, 'x') (a script command ends at its "
                                 "\";\"). \"%3\"\n")
                      .arg(command.section(u' ', 0, 0))
                      .arg(line)
                      .arg(QString::fromUtf8(c.Quoted))
                      .toStdString());
    }
    const auto rows =
        TestSupport::ClientRun(Kind::OdbcSqlite, SqliteFile(), "select count(*) from t;\n");
    EXPECT_EQ(rows.Text.toStdString(), "0\n");
}

// A failing statement is counted among its own file's statements, those of the files it
// starts left out, as the file reads, and where files were started the file is named: a
// START'ed one and the one the run was given alike.
TEST_F(ProgramScriptCommands, AFailingStatementIsCountedInItsOwnFile)
{
    const QString key = Login(Kind::OdbcSqlite);
    Write("inner.sql", "select 1;\nselect 2;\n");
    Write("f.sql",
          ("select 1;\nstart " + Path("inner.sql") + "\nselect * from nowhere;\n").toUtf8());
    Write("main.sql", ("whenever sqlerror continue;\nselect 0;\nstart " + Path("f.sql") +
                       "\nselect * from nowhere_either;\n")
                          .toUtf8());
    const ProgramRun::TResult alone = Run(key, "f.sql");
    ASSERT_TRUE(alone.Ended) << Said(alone);
    EXPECT_TRUE(alone.Errors.startsWith(
        QStringLiteral("tavrimoor: Statement 3 of \"%1\" failed: ").arg(Path("f.sql"))))
        << Said(alone);
    const ProgramRun::TResult started = Run(key, "main.sql");
    ASSERT_TRUE(started.Ended) << Said(started);
    const QStringList lines = started.Errors.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << Said(started);
    EXPECT_TRUE(lines[0].startsWith(
        QStringLiteral("tavrimoor: Statement 3 of \"%1\" failed (the run goes on): ")
            .arg(Path("f.sql"))))
        << Said(started);
    EXPECT_TRUE(lines[1].startsWith(
        QStringLiteral("tavrimoor: Statement 4 of \"%1\" failed (the run goes on): ")
            .arg(Path("main.sql"))))
        << Said(started);
}

// A program HOST starts does not inherit the program's ignored SIGXFSZ: past a file-size limit
// it ends as any program does.
TEST_F(ProgramScriptCommands, HostCommandsGetTheDefaultFileSizeSignal)
{
    const QString key = Login(Kind::OdbcSqlite);
    const QString out = Path("status.txt");
    Write("host.sql", QStringLiteral("HOST grep SigIgn /proc/self/status > %1;\n").arg(out).toUtf8());
    const ProgramRun::TResult run = Run(key, "host.sql");
    ASSERT_TRUE(run.Ended) << Said(run);
    EXPECT_EQ(run.ExitCode, 0) << Said(run);
    // HOST does not wait for its command.
    QElapsedTimer waited;
    waited.start();
    while (!Read("status.txt").endsWith(u'\n') && waited.elapsed() < 30000)
        QThread::msleep(20);
    const QString line = Read("status.txt").trimmed();
    ASSERT_TRUE(line.startsWith(QLatin1String("SigIgn:"))) << line.toStdString();
    bool ok = false;
    const qulonglong ignored = line.mid(7).trimmed().toULongLong(&ok, 16);
    ASSERT_TRUE(ok) << line.toStdString();
    EXPECT_EQ(ignored & (1ULL << (SIGXFSZ - 1)), 0U) << line.toStdString();
}

// SQLite through ODBC: a ";" (or a quote) in a comment of a DML statement is no second
// statement; the rows stored and the schema are what sqlite3 leaves for the same script.
TEST_F(ProgramScriptCommands, SqliteCommentsHoldingSemicolonsAreNoStatements)
{
    const QByteArray script =
        "create table t (id integer, v text /* a ; b */, w text -- it's; here\n);\n"
        "insert into t /* a ; b */ values (1, 'x;y -- no comment /* nor this */', 'q');\n"
        "insert into t values (2, -- c ;\n'x', 'don''t');\n"
        "update t set w = 'u;v' /* ; */ where id = 2 -- don't ;\n;\n"
        "insert into t select id + 10, v, w from t where id in (1, 2) /* ? ; */;\n";
    const QString key = Login(Kind::OdbcSqlite);
    Write("comments.sql", script);
    const ProgramRun::TResult run = Run(key, "comments.sql");
    ASSERT_TRUE(run.Ended) << Said(run);
    EXPECT_EQ(run.ExitCode, 0) << Said(run);
    const QString byClient = Path("client.db");
    ASSERT_TRUE(TestSupport::ClientRunBytes(Kind::OdbcSqlite, byClient, script).Ok);
    const QString query =
        "select id, hex(v), hex(w) from t order by id;\nselect hex(sql) from sqlite_master;\n";
    const auto want = TestSupport::ClientRun(Kind::OdbcSqlite, byClient, query);
    const auto got = TestSupport::ClientRun(Kind::OdbcSqlite, SqliteFile(), query);
    ASSERT_TRUE(want.Ok && got.Ok) << want.Text.toStdString() << got.Text.toStdString();
    EXPECT_EQ(got.Text.toStdString(), want.Text.toStdString()) << Said(run);
}

// EXECUTE of a prepared statement that answers with rows shows them where a query's rows go:
// the spool file has them, as psql and mariadb print them; so does PostgreSQL's CALL of a
// procedure with an INOUT parameter.
TEST_F(ProgramScriptCommands, ExecuteOfAPreparedSelectShowsItsRows)
{
    for (const Kind kind : {Kind::Pg, Kind::Mysql}) {
        SCOPED_TRACE(kind == Kind::Pg ? "PostgreSQL" : "MariaDB");
        const QString key = Login(kind);
        if (key.isEmpty())
            continue;
        const QByteArray statements =
            kind == Kind::Pg
                ? "prepare s(int) as select $1*2 as r;\nexecute s(21);\ndeallocate s;\n"
                  "create or replace procedure tvm_inout(inout a int) language plpgsql as "
                  "$$ begin a := a * 10; end $$;\ncall tvm_inout(4);\ndrop procedure tvm_inout;\n"
                : "prepare s from 'select ?*2 as r';\nset @a=21;\nexecute s using @a;\n"
                  "execute immediate 'select 5 as r2';\ndeallocate prepare s;\n";
        Write("execute.sql", "SPOOL '" + Path("execute.lst").toUtf8() + "';\n" + statements +
                                 "SPOOL OFF;\n");
        const ProgramRun::TResult run = Run(key, "execute.sql");
        ASSERT_TRUE(run.Ended) << Said(run);
        EXPECT_EQ(run.ExitCode, 0) << Said(run);
        const auto client = TestSupport::ClientRunBytes(kind, server, statements);
        ASSERT_TRUE(client.Ok) << client.Text.toStdString();
        // The values the client prints, one a line, and the spool's rows under each heading.
        const QStringList want = client.Text.split(u'\n', Qt::SkipEmptyParts)
                                     .filter(QRegularExpression(QStringLiteral("^\\d+$")));
        QStringList got;
        const QStringList lines = SpoolLines("execute.lst");
        for (qsizetype i = 0; i + 2 < lines.size(); ++i)
            if (lines.at(i).startsWith(u'-')) {
                // A number stands right-aligned in its column (as wide as its dashes): only the
                // blanks before it, and the separator after the column, are the report's.
                const QString cell = lines.at(i + 1).left(lines.at(i).trimmed().size());
                qsizetype pad = 0;
                while (pad < cell.size() && cell.at(pad) == u' ')
                    ++pad;
                got << cell.mid(pad);
            }
        EXPECT_EQ(got, want) << Read("execute.lst").toStdString();
        EXPECT_EQ(Read("execute.lst").count(QLatin1String("Query returned 1 records")),
                  want.size())
            << Read("execute.lst").toStdString();
    }
}

// COPY ... TO STDOUT: its lines are the rows as psql prints them; the count is the server's
// (the CSV header is no record); the lines before an error mid-COPY are shown and spooled.
TEST_F(ProgramScriptCommands, CopyToStdoutLinesAndCountAreTheServers)
{
    const QString key = Login(Kind::Pg);
    if (key.isEmpty())
        GTEST_SKIP() << "TAVRIMOOR_TEST_PG is not set";
    const QByteArray copies =
        "copy (select i, 'v' || i as v from generate_series(1, 6) i) to stdout (format csv, "
        "header);\n"
        "copy (select 10 / (3 - i) from generate_series(1, 5) i) to stdout;\n"
        // A value's own blanks: the one ending in blanks is the widest of its column.
        "copy (values ('  lead'), ('trail     ')) to stdout;\n";
    Write("copy.sql", "WHENEVER SQLERROR CONTINUE;\nSPOOL '" + Path("copy.lst").toUtf8() +
                          "';\n" + copies + "SPOOL OFF;\n");
    const ProgramRun::TResult run = Run(key, "copy.sql");
    ASSERT_TRUE(run.Ended) << Said(run);
    // psql prints every line it got, the error after them.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGPASSWORD", DbTest::PgKeyword(server, "password"));
    const auto psql = TestSupport::RunProgramBytes(
        "psql",
        {"-X", "-q", "-h", DbTest::PgKeyword(server, "host"), "-p",
         DbTest::PgKeyword(server, "port"), "-U", DbTest::PgKeyword(server, "user"), "-d",
         DbTest::PgKeyword(server, "dbname")},
        env, copies, 60000);
    const QStringList want = QString::fromUtf8(psql.Bytes).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(want.size(), 11) << psql.Text.toStdString();
    // The spool: each COPY's lines under the heading's dashes, up to the blank line, in a
    // column as wide as its widest line (or its heading, "COPY"), each followed by a blank.
    // What it should hold is laid out from psql's lines, so a value's own blanks count.
    QStringList got, laidOut;
    const QStringList lines = SpoolLines("copy.lst");
    qsizetype next = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).startsWith(QLatin1String("----")))
            continue;
        qsizetype end = i + 1;
        while (end < lines.size() && !lines.at(end).isEmpty())
            ++end;
        const QStringList block = want.mid(next, end - i - 1);
        next += block.size();
        qsizetype width = 4;
        for (const QString &line : block)
            width = std::max(width, line.size());
        laidOut << QString(width, u'-') + u' ';
        for (const QString &line : block)
            laidOut << line.leftJustified(width, u' ') + u' ';
        got << lines.mid(i, end - i);
        i = end;
    }
    EXPECT_EQ(next, want.size()) << Read("copy.lst").toStdString();
    EXPECT_EQ(got, laidOut) << Read("copy.lst").toStdString();
    EXPECT_TRUE(Read("copy.lst").contains(QLatin1String("Query returned 6 records")))
        << Read("copy.lst").toStdString();
    EXPECT_TRUE(Read("copy.lst").contains(QLatin1String("Error: ERROR:  division by zero")))
        << Read("copy.lst").toStdString();
}

// START of a file whose COPY ... FROM stdin data has no "\." line: the data ends with that
// file, as psql's \i ends it, and the caller's statements after the START run as statements.
TEST_F(ProgramScriptCommands, CopyDataOfAStartFileEndsWithTheFile)
{
    const QString key = Login(Kind::Pg);
    if (key.isEmpty())
        GTEST_SKIP() << "TAVRIMOOR_TEST_PG is not set";
    const QString data = DbTest::UniqueName("tvm_h5");
    const QString after = DbTest::UniqueName("tvm_h5_after");
    Write("h5.sql", QStringLiteral("copy %1 from stdin;\n1\n2\n").arg(data).toUtf8());
    const QString main = QStringLiteral("create table %1 (x text);\nstart %2\n"
                                        "create table %3 (x int);\ninsert into %3 values (7);\n")
                             .arg(data, Path("h5.sql"), after);
    Write("main.sql", main.toUtf8());
    const ProgramRun::TResult run = Run(key, "main.sql");
    ASSERT_TRUE(run.Ended) << Said(run);
    EXPECT_EQ(run.ExitCode, 0) << Said(run);
    // What psql leaves for the same files, read back by psql.
    const auto read = TestSupport::ClientRun(
        Kind::Pg, server,
        QStringLiteral("select string_agg(x, ',' order by x) from %1;\nselect x from %2;\n"
                       "drop table %1;\ndrop table %2;\n")
            .arg(data, after));
    EXPECT_EQ(read.Text.toStdString(), "1,2\n7\n") << Said(run);
    QString viaPsql = main;
    viaPsql.replace(QStringLiteral("start "), QStringLiteral("\\i "));
    const auto psql = TestSupport::ClientRun(Kind::Pg, server, viaPsql);
    ASSERT_TRUE(psql.Ok) << psql.Text.toStdString();
    const auto byPsql = TestSupport::ClientRun(
        Kind::Pg, server,
        QStringLiteral("select string_agg(x, ',' order by x) from %1;\nselect x from %2;\n"
                       "drop table %1;\ndrop table %2;\n")
            .arg(data, after));
    EXPECT_EQ(byPsql.Text.toStdString(), read.Text.toStdString());
}

} // namespace ScriptCommands
