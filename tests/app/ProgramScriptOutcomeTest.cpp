// How a "-x" run ends, through the real program against each test server: statements in the
// server's own quoting reach it, a transaction lost with its session ends the run with a
// failing status, and a spool file that cannot be written fails the run.
#include "ProgramRun.h"

#include "../support/TestLogins.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "platform/DbTestBackends.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

using DbTest::Kind;
using TBackend = TestSupport::TTestBackend;

const QString kLost =
    QStringLiteral("The open transaction was lost: its uncommitted work was rolled back.");

QString ReadAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return utf8(f.readAll());
}

// What each server accepts and the lexical routines of other servers misread; Lost ends the
// script's session from the server's side inside a transaction (none where a session cannot
// end itself).
struct TDialect
{
    const char *Statements;
    const char *Spooled; // values the spool file holds after the statements ran, "|" apart
    const char *Lost;
};

TDialect DialectOf(Kind kind)
{
    switch (kind) {
    case Kind::Pg:
        return {"select $$it's$$ as a, E'it\\'s' as b, $t$ it's &x $t$ as c;\n"
                "do $$\n"
                "begin\n"
                "  -- don't let the apostrophe above end anything\n"
                "  insert into &tbl (id, name) values (3, 'in the block');\n"
                "end\n"
                "$$;\n",
                "it's| it's sub ", "select pg_terminate_backend(pg_backend_pid());\n"};
    case Kind::Mysql:
        return {"select 'it\\'s' as a, \"dq\\\"x\" as b, 'a\\\\' as c;\n"
                "insert into &tbl (id, name) values (3, 'it\\'s &x');\n",
                "it's|dq\"x|a\\", "KILL CONNECTION_ID();\n"};
    case Kind::Firebird:
        return {"select 'it''s' as a, 'x$$' as b from rdb$database;\n"
                "insert into &tbl (id, name) values (3, 'it''s &x');\n",
                "it's|x$$", nullptr};
    default:
        return {"select 'it''s' as a from &tbl where id = 1;\n"
                "insert into &tbl (id, name) values (3, 'it''s &x');\n",
                "it's", nullptr};
    }
}

class ProgramScriptOutcome : public testing::TestWithParam<TBackend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        key = DbTest::UniqueName("tvm_outcome_login");
        TestSupport::TTestLogin login =
            TestSupport::MakeTestLogin(key, B().protocol, B().variable, QDir(dir.path()));
        if (!login.Item)
            GTEST_SKIP() << login.Skip.toStdString();
        login.Item->SetPassword(login.Password);
        database = login.Item->Database;
        TLoginListManager store;
        store.Load();
        ASSERT_TRUE(store.Add(login.Item.release()));

        static int counter = 0;
        table =
            QStringLiteral("tvm_out_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        Connect();
        DbTest::Ddl(conn, QStringLiteral("create table %1 (id integer not null primary key, "
                                         "name varchar(40))")
                              .arg(table));
        DbTest::Ddl(conn, QStringLiteral("insert into %1 (id, name) values (1, 'Ada')").arg(table));
        conn.Disconnect();
    }
    void TearDown() override
    {
        if (table.isEmpty())
            return;
        if (!conn.Connected())
            Connect();
        DbTest::RunDrops(conn, {DbTest::DropTable(B().kind, table)},
                         [&](const QString &sql) { DbTest::Ddl(conn, sql); });
    }
    const TBackend &B() const { return GetParam(); }

    void Connect()
    {
        TDbConnectionProperties p;
        if (B().kind == Kind::OdbcSqlite) {
            p.Protocol = QStringLiteral("odbc_w");
            p.Database = database;
        } else {
            QString skip;
            p = DbTest::Properties(B().kind, dir, &skip);
        }
        conn.SetProperties(p);
        conn.Connect();
    }

    QStringList Ids()
    {
        if (!conn.Connected())
            Connect();
        return DbTest::FirstColumn(conn,
                                   QStringLiteral("select id from %1 order by id").arg(table));
    }

    // The script with this run's folder, table and a defined x above Body.
    QString WriteScript(const QString &body) const
    {
        const QString work = QDir(dir.path()).absolutePath();
        const QString path = work + QStringLiteral("/script.sql");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("DEFINE work = \"%1\";\nDEFINE tbl = %2;\nDEFINE x = sub;\n"
                               "SET FEEDBACK ON;\nSET HEADING OFF;\nSPOOL '&work/run.lst';\n")
                    .arg(work, table)
                    .toUtf8() +
                body.toUtf8() + QByteArrayLiteral("SPOOL OFF;\n"));
        return path;
    }
    QString Spooled() const
    {
        return ReadAll(QDir(dir.path()).filePath(QStringLiteral("run.lst")));
    }

    // What the server's own client (mariadb, isql-fb) prints for a query: its rows, one a
    // line, the values apart by blanks.
    QStringList ClientRows(const QString &sql) const
    {
        QMap<QString, QString> parts;
        for (const QString &pair :
             TestSupport::serverText(B().variable).split(u' ', Qt::SkipEmptyParts))
            parts.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MYSQL_PWD"), parts.value(QStringLiteral("password")));
        client.setProcessEnvironment(env);
        QByteArray input;
        if (B().kind == Kind::Mysql) {
            client.start(QStringLiteral("mariadb"),
                         {QStringLiteral("--protocol=TCP"), QStringLiteral("-h"), parts["host"],
                          QStringLiteral("-P"), parts["port"], QStringLiteral("-u"), parts["user"],
                          QStringLiteral("-D"), parts["dbname"], QStringLiteral("-N"),
                          QStringLiteral("-B"), QStringLiteral("-e"), sql});
        } else {
            client.start(QStringLiteral("isql-fb"),
                         {QStringLiteral("-q"), QStringLiteral("-user"), parts["user"],
                          QStringLiteral("-password"), parts["password"],
                          parts["host"] + u'/' + parts["port"] + u':' + parts["dbname"]});
            input = ("set heading off;\n" + sql + ";\n").toUtf8();
        }
        EXPECT_TRUE(client.waitForStarted(30000)) << client.errorString().toStdString();
        client.write(input);
        client.closeWriteChannel();
        EXPECT_TRUE(client.waitForFinished(60000));
        EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
        QStringList rows;
        for (const QString &line : QString::fromUtf8(client.readAllStandardOutput()).split(u'\n'))
            if (!line.trimmed().isEmpty())
                rows << line.simplified();
        return rows;
    }
    // The test table's rows as the server's client prints them, "|" apart.
    std::string ClientTable() const
    {
        return ClientRows(QStringLiteral("select id, name from %1 order by id").arg(table))
            .join(u'|')
            .toStdString();
    }

    QTemporaryDir dir;
    QString key;
    QString database;
    QString table;
    TDbConnection conn;
};

// Statements in the server's own quoting run (the spool shows their values, the insert is
// there) and the run ends with status 0.
TEST_P(ProgramScriptOutcome, StatementsInTheServersOwnQuotingReachIt)
{
    const TDialect d = DialectOf(B().kind);
    // Errors ignored: a statement the program refuses shows in the spool file, not in a dialog
    // that waits for a person.
    const ProgramRun::TResult run = ProgramRun::RunScript(
        key, WriteScript(QStringLiteral("WHENEVER SQLERROR CONTINUE;\n") +
                         QString::fromUtf8(d.Statements)));
    const std::string said = (run.Output + run.Errors).toStdString();
    ASSERT_TRUE(run.Ended) << said;
    EXPECT_EQ(run.ExitCode, 0) << said;
    const QString spooled = Spooled();
    EXPECT_FALSE(spooled.contains(QLatin1String("Error:"))) << spooled.toStdString();
    for (const QString &value : QString::fromUtf8(d.Spooled).split(u'|'))
        EXPECT_TRUE(spooled.contains(value)) << value.toStdString() << " in\n"
                                             << spooled.toStdString();
    EXPECT_EQ(Ids(), (QStringList{"1", "3"}));
}

// A session ended by the server inside START TRANSACTION, with statement errors ignored: the
// run ends there whatever the error mode, says so in the spool file, on stderr (naming the
// statement that failed and the server's reason, as it does for a lost session outside a
// transaction) and in its exit status, and nothing after the loss runs in a new session.
TEST_P(ProgramScriptOutcome, LostTransactionEndsTheRunWithAFailingStatus)
{
    const TDialect d = DialectOf(B().kind);
    if (!d.Lost)
        GTEST_SKIP() << "a session of this server cannot end itself";
    const ProgramRun::TResult run = ProgramRun::RunScript(
        key, WriteScript(QStringLiteral("WHENEVER SQLERROR CONTINUE;\n") +
                         QString::fromUtf8(d.Statements) +
                         QStringLiteral("START TRANSACTION;\n"
                                        "insert into &tbl (id, name) values (4, 'lost');\n") +
                         QString::fromUtf8(d.Lost) +
                         QStringLiteral("insert into &tbl (id, name) values (5, 'after');\n"
                                        "COMMIT;\n")));
    const std::string said = (run.Output + run.Errors).toStdString();
    ASSERT_TRUE(run.Ended) << said;
    EXPECT_NE(run.ExitCode, 0) << said;
    const QRegularExpression told(QStringLiteral("^tavrimoor: Statement \\d+ failed: \\S.* ") +
                                      QRegularExpression::escape(kLost) + u'$',
                                  QRegularExpression::MultilineOption);
    EXPECT_TRUE(told.match(run.Errors).hasMatch()) << said;
    const QString spooled = Spooled();
    EXPECT_TRUE(spooled.contains(kLost)) << spooled.toStdString();
    EXPECT_FALSE(spooled.contains(QLatin1String("Transaction committed"))) << spooled.toStdString();
    EXPECT_EQ(Ids(), (QStringList{"1", "3"}));
}

// Firebird's EXECUTE BLOCK: one without RETURNS runs as a command; a bind variable in its
// header is bound; one with RETURNS opens its rows; with binding on, a body's ":x" is the
// block's own variable in both.
TEST_P(ProgramScriptOutcome, FirebirdBlocksRunAsCommandsOrQueries)
{
    if (B().kind != Kind::Firebird)
        GTEST_SKIP() << "EXECUTE BLOCK is Firebird's";
    const ProgramRun::TResult run = ProgramRun::RunScript(
        key, WriteScript(QStringLiteral(
                 "SET BINDING ON;\n"
                 "VARIABLE v INTEGER;\n"
                 "VARIABLE v = 8;\n"
                 "SET TERM ^ ;\n"
                 "execute block as declare variable x integer = 5; begin\n"
                 "  insert into &tbl (id, name) values (:x, 'block');\n"
                 "end^\n"
                 "execute block (v integer = :v) as begin\n"
                 "  insert into &tbl (id, name) values (:v, 'header');\n"
                 "end^\n"
                 "execute block returns (n integer) as declare variable k integer = 70;\n"
                 "begin n = :k + 7; suspend; end^\n"
                 "SET TERM ; ^\n")));
    const std::string said = (run.Output + run.Errors).toStdString();
    ASSERT_TRUE(run.Ended) << said;
    EXPECT_EQ(run.ExitCode, 0) << said;
    const QString spooled = Spooled();
    EXPECT_FALSE(spooled.contains(QLatin1String("Error:"))) << spooled.toStdString();
    EXPECT_TRUE(spooled.split(QStringLiteral("\r\n")).contains(QStringLiteral("77 ")) ||
                spooled.split(QStringLiteral("\r\n")).contains(QStringLiteral("77")))
        << spooled.toStdString();
    EXPECT_EQ(ClientTable(), "1 Ada|5 block|8 header");
}

// A MariaDB CALL whose arguments are no bind variables runs in the script's session, so the
// session variable it sets is there for the next statement; one with a bind variable still
// fills that variable through the procedure path.
TEST_P(ProgramScriptOutcome, MariaDbCallSetsTheSessionsVariables)
{
    if (B().kind != Kind::Mysql)
        GTEST_SKIP() << "session variables (@r) are MariaDB's and MySQL's";
    const QString proc = table + QStringLiteral("_p");
    Connect();
    DbTest::Ddl(conn, QStringLiteral("create procedure %1(in a int, out r int) set r = a * 2")
                          .arg(proc));
    conn.Disconnect();
    const ProgramRun::TResult run = ProgramRun::RunScript(
        key, WriteScript(QStringLiteral("DEFINE proc = %1;\n"
                                        "call &proc(21, @r);\n"
                                        "insert into &tbl (id, name) values (10, @r);\n"
                                        "select @r as r;\n"
                                        "VARIABLE b INTEGER;\n"
                                        "call &proc(4, :b);\n"
                                        "insert into &tbl (id, name) values (11, :b);\n"
                                        "PRINT b;\n")
                             .arg(proc)));
    const std::string said = (run.Output + run.Errors).toStdString();
    Connect();
    DbTest::Ddl(conn, QStringLiteral("drop procedure %1").arg(proc));
    ASSERT_TRUE(run.Ended) << said;
    EXPECT_EQ(run.ExitCode, 0) << said;
    const QString spooled = Spooled();
    EXPECT_FALSE(spooled.contains(QLatin1String("Error:"))) << spooled.toStdString();
    EXPECT_TRUE(spooled.contains(QLatin1String("b integer = 8"))) << spooled.toStdString();
    EXPECT_EQ(ClientTable(), "1 Ada|10 42|11 8");
}

// A spool file the disk refuses (/dev/full: "No space left on device") fails the run.
TEST_P(ProgramScriptOutcome, SpoolFileOnAFullDiskFailsTheRun)
{
    if (B().kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "the spool file does not depend on the server";
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    // A spool name keeps its extension; the file it names is the full device. ANSI has no
    // byte-order mark, so the file opens and the first line is what fails.
    const QString work = QDir(dir.path()).absolutePath();
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), work + QStringLiteral("/full.lst")));
    const QString path = work + QStringLiteral("/full.sql");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("WHENEVER SQLERROR CONTINUE;\nSET FEEDBACK ON;\nSET ENCODING ANSI;\n"
                           "SPOOL '%1/full.lst';\nselect id from %2;\n"
                           "insert into %2 (id, name) values (3, 'still runs');\nSPOOL OFF;\n")
                .arg(work, table)
                .toUtf8());
    f.close();
    const ProgramRun::TResult run = ProgramRun::RunScript(key, path);
    const std::string said = (run.Output + run.Errors).toStdString();
    ASSERT_TRUE(run.Ended) << said;
    EXPECT_NE(run.ExitCode, 0) << said;
    EXPECT_TRUE(run.Errors.contains(QLatin1String("full.lst")) &&
                run.Errors.contains(QLatin1String("No space left on device")))
        << said;
    EXPECT_EQ(Ids(), (QStringList{"1", "3"})) << "the run goes on without its spool file";
}

INSTANTIATE_TEST_SUITE_P(Servers, ProgramScriptOutcome,
                         testing::ValuesIn(TestSupport::kTestBackends),
                         [](const testing::TestParamInfo<TBackend> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
