// How a "-x" run ends when it cannot go on, through the real program: a script that cannot be
// read whole, an empty one, COPY through the client's standard input or output, a signal
// (also while the server is frozen), a server gone for good; and what it says on stderr.
#include "ProgramRun.h"

#include "../platform/FreezableRelay.h"
#include "../support/ServerClient.h"
#include "../support/TestLogins.h"
#include "connections/logins/LoginListManager.h"
#include "platform/DbTestBackends.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace ProgramRunEnd {

using DbTest::Kind;
using TBackend = TestSupport::TTestBackend;

// No run here may take longer: each ends by itself well before.
constexpr int kBoundMs = 30000;

const TBackend &Backend(Kind kind)
{
    for (const TBackend &b : TestSupport::kTestBackends)
        if (b.kind == kind)
            return b;
    return TestSupport::kTestBackends[0];
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QString ServerText(Kind kind)
{
    return TestSupport::serverText(Backend(kind).variable);
}

// Statements through the server's own client; SqliteFile for SQLite.
QStringList Client(Kind kind, const QString &sql, const QString &sqliteFile = {})
{
    return TestSupport::ClientRows(kind, sql, sqliteFile);
}

struct TLogin
{
    QString Key;
    QString Skip;
    QString SqliteFile; // SQLite: the database file
};

// A saved login for the backend; relayPort (not 0) puts a relay in the server's place.
TLogin AddLogin(Kind kind, const QDir &folder, int relayPort = 0)
{
    TLogin login;
    login.Key = DbTest::UniqueName("tvm_runend_login");
    const TBackend &b = Backend(kind);
    TestSupport::TTestLogin made =
        TestSupport::MakeTestLogin(login.Key, b.protocol, b.variable, folder);
    if (!made.Item) {
        login.Skip = made.Skip;
        login.Key.clear();
        return login;
    }
    made.Item->SetPassword(made.Password);
    if (relayPort)
        made.Item->Database.replace(QRegularExpression(QStringLiteral(":\\d+/")),
                                    QStringLiteral(":%1/").arg(relayPort));
    login.SqliteFile = folder.filePath(QStringLiteral("t.db"));
    TLoginListManager store;
    store.Load();
    if (!store.Add(made.Item.release()))
        login.Key.clear();
    return login;
}

ProgramRun::TResult RunScript(const TLogin &login, const QString &script)
{
    ProgramRun::THome home;
    return ProgramRun::Run(home.Env, home.Path(),
                           {QStringLiteral("-u:") + login.Key, QStringLiteral("-a:") + script,
                            QStringLiteral("-x")},
                           kBoundMs);
}

// How many stderr lines hold the text.
int LinesWith(const QString &errors, const QString &text)
{
    int n = 0;
    for (const QString &line : errors.split(u'\n'))
        n += line.contains(text) ? 1 : 0;
    return n;
}

// A program run started in the background, killed at the end of the scope if still running.
struct TBackgroundRun
{
    ProgramRun::THome Home;
    QProcess Program;

    void Start(const TLogin &login, const QString &script)
    {
        Program.setProcessEnvironment(Home.Env);
        Program.setWorkingDirectory(Home.Path());
        Program.start(ProgramRun::ProgramPath(), {QStringLiteral("-u:") + login.Key,
                                                  QStringLiteral("-a:") + script,
                                                  QStringLiteral("-x")});
        Program.waitForStarted(30000);
    }
    ~TBackgroundRun()
    {
        if (Program.state() != QProcess::NotRunning) {
            Program.kill();
            Program.waitForFinished(30000);
        }
    }
};

// The server process (PostgreSQL: the session's own backend) running a statement that holds
// marker, once it runs; 0 when it did not start within 20 s.
qint64 ServerProcessRunning(Kind kind, const QString &marker)
{
    const QString sql =
        kind == Kind::Pg
            ? QStringLiteral("select pid from pg_stat_activity where state = 'active' and query "
                             "like '%%1%' and pid <> pg_backend_pid()")
                  .arg(marker)
            : QStringLiteral("select id from information_schema.processlist where info like "
                             "'%%1%' and id <> connection_id()")
                  .arg(marker);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000) {
        const QStringList rows = Client(kind, sql);
        bool ok = false;
        const qint64 id = rows.value(0).toLongLong(&ok);
        if (ok && id > 0) {
            if (kind == Kind::Pg)
                return id;
            // MariaDB serves every session in one process: the server's own.
            QFile pidFile(Client(kind, QStringLiteral("select @@pid_file")).value(0));
            return pidFile.open(QIODevice::ReadOnly) ? pidFile.readAll().trimmed().toLongLong()
                                                     : 0;
        }
        QThread::msleep(200);
    }
    return 0;
}

// A server process stopped for the scope: SIGCONT whatever happens. Its parent is continued
// too: a server started through runuser stops runuser with it, which would then never reap
// the server when it ends.
struct TFrozen
{
    qint64 Pid;
    qint64 Parent = 0;
    explicit TFrozen(qint64 pid) : Pid(pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            // "pid (name) state ppid ...": the name may hold blanks, so count after its ')'.
            const QByteArray text = stat.readAll();
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            Parent = fields.size() > 1 ? fields.at(1).toLongLong() : 0;
        }
        ::kill(pid_t(Pid), SIGSTOP);
    }
    ~TFrozen()
    {
        ::kill(pid_t(Pid), SIGCONT);
        if (Parent > 1 && Parent != QCoreApplication::applicationPid())
            ::kill(pid_t(Parent), SIGCONT);
    }
};

QString Sleep(Kind kind, int seconds, const QString &marker)
{
    return kind == Kind::Pg
               ? QStringLiteral("select pg_sleep(%1) as %2;\n").arg(seconds).arg(marker)
               : QStringLiteral("select sleep(%1) as %2;\n").arg(seconds).arg(marker);
}

// A login and a table of the test's own on one backend.
class TRunEndFixture : public testing::Test
{
protected:
    virtual Kind Which() const = 0;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        login = AddLogin(Which(), QDir(dir.path()));
        if (login.Key.isEmpty())
            GTEST_SKIP() << login.Skip.toStdString();
    }
    Kind K() const { return Which(); }
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    // A table of its own for the test, dropped at the end.
    QString MakeTable()
    {
        table = DbTest::UniqueName("tvm_runend");
        Client(K(), QStringLiteral("create table %1 (id integer)").arg(table), login.SqliteFile);
        return table;
    }
    QStringList Ids()
    {
        return Client(K(), QStringLiteral("select id from %1 order by id").arg(table),
                      login.SqliteFile);
    }
    void TearDown() override
    {
        if (!table.isEmpty())
            Client(K(), QStringLiteral("drop table %1").arg(table), login.SqliteFile);
    }

    QTemporaryDir dir;
    TLogin login;
    QString table;
};

class ProgramRunEndOnServer : public TRunEndFixture, public testing::WithParamInterface<TBackend>
{
protected:
    Kind Which() const override { return GetParam().kind; }
};

class ProgramRunEndPg : public TRunEndFixture
{
protected:
    Kind Which() const override { return Kind::Pg; }
};

// ---------------------------------------------------------------- scripts read whole or not at all

// A NUL byte, UTF-16 without a byte-order mark and UTF-32 read as UTF-16 would each cut the
// script where the NUL is: the file is refused before anything runs, named with -a or START.
TEST_P(ProgramRunEndOnServer, AScriptThatCannotBeReadWholeIsRefused)
{
    if (K() != Kind::OdbcSqlite && K() != Kind::Pg)
        GTEST_SKIP() << "the file is read before any server is reached";
    const QString t = MakeTable();
    const QString body =
        QStringLiteral("insert into %1 (id) values (1);\ninsert into %1 (id) values (2);\n").arg(t);
    QByteArray nul = body.toUtf8();
    nul.insert(nul.indexOf('\n') + 1, QByteArray("-- \0 --\n", 8));
    QByteArray utf16be = QStringEncoder(QStringEncoder::Utf16BE)(body);
    QByteArray utf32le = QByteArray("\xFF\xFE\x00\x00", 4) +
                         QByteArray(QStringEncoder(QStringEncoder::Utf32LE)(body));
    const struct
    {
        const char *Name;
        QByteArray Bytes;
    } cases[] = {{"NulByte", nul}, {"Utf16BeWithoutMark", utf16be}, {"Utf32LeWithMark", utf32le}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString bad = Path(c.Name) + QStringLiteral(".sql");
        WriteBytes(bad, c.Bytes);
        const ProgramRun::TResult direct = RunScript(login, bad);
        ASSERT_TRUE(direct.Ended) << direct.Errors.toStdString();
        EXPECT_EQ(direct.ExitCode, 1) << direct.Errors.toStdString();
        EXPECT_EQ(LinesWith(direct.Errors, QStringLiteral("holds a NUL character")), 1)
            << direct.Errors.toStdString();
        EXPECT_EQ(Ids(), QStringList()) << "nothing of it ran";

        const QString main = Path("main.sql");
        WriteBytes(main, QStringLiteral("insert into %1 (id) values (7);\n@\"%2\"\n"
                                        "insert into %1 (id) values (8);\n")
                             .arg(t, bad)
                             .toUtf8());
        const ProgramRun::TResult started = RunScript(login, main);
        ASSERT_TRUE(started.Ended) << started.Errors.toStdString();
        EXPECT_EQ(started.ExitCode, 1) << started.Errors.toStdString();
        EXPECT_EQ(LinesWith(started.Errors, QStringLiteral("holds a NUL character")), 1)
            << started.Errors.toStdString();
        EXPECT_EQ(Ids(), QStringList{"7"}) << "the run ended at START";
        Client(K(), QStringLiteral("delete from %1").arg(t), login.SqliteFile);
    }
}

// START has the limit and the message of -a: a file past 256 MB is refused unread.
TEST_P(ProgramRunEndOnServer, StartOfAHugeFileIsRefusedAsMinusAIs)
{
    if (K() != Kind::OdbcSqlite)
        GTEST_SKIP() << "the file is read before any server is reached";
    const QString huge = Path("huge.sql");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(qint64(257) * 1024 * 1024));
    }
    const QString main = Path("main.sql");
    WriteBytes(main, QStringLiteral("@\"%1\"\n").arg(huge).toUtf8());
    const QString message = QStringLiteral("The file is larger than 256 MB, too large to open.");
    for (const QString &script : {huge, main}) {
        QElapsedTimer took;
        took.start();
        const ProgramRun::TResult run = RunScript(login, script);
        ASSERT_TRUE(run.Ended) << run.Errors.toStdString();
        EXPECT_EQ(run.ExitCode, 1) << run.Errors.toStdString();
        EXPECT_EQ(LinesWith(run.Errors, message), 1) << run.Errors.toStdString();
        EXPECT_LT(took.elapsed(), 20000) << "refused unread";
    }
}

// ---------------------------------------------------------------- nothing to run

// An empty script has run to its end at once (status 0, nothing said); "-a:" without a name,
// or no "-a" at all, says so and fails.
TEST_P(ProgramRunEndOnServer, AnEmptyScriptOrNoScriptNameEndsTheRun)
{
    if (K() != Kind::OdbcSqlite && K() != Kind::Pg)
        GTEST_SKIP() << "PostgreSQL and SQLite stand for the servers here";
    const QString empty = Path("empty.sql");
    WriteBytes(empty, QByteArray());
    const ProgramRun::TResult run = RunScript(login, empty);
    ASSERT_TRUE(run.Ended) << run.Errors.toStdString();
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    EXPECT_FALSE(run.Errors.contains(QLatin1String("tavrimoor:"))) << run.Errors.toStdString();

    ProgramRun::THome home;
    const ProgramRun::TResult noName = ProgramRun::Run(
        home.Env, home.Path(),
        {QStringLiteral("-u:") + login.Key, QStringLiteral("-a:"), QStringLiteral("-x")}, kBoundMs);
    ASSERT_TRUE(noName.Ended) << noName.Errors.toStdString();
    EXPECT_EQ(noName.ExitCode, 1) << noName.Errors.toStdString();
    EXPECT_TRUE(noName.Errors.contains(QLatin1String("no file name follows -a")))
        << noName.Errors.toStdString();

    // No "-a" at all: nothing would ever run, so nothing would end the program.
    const ProgramRun::TResult noScript = ProgramRun::Run(
        home.Env, home.Path(), {QStringLiteral("-u:") + login.Key, QStringLiteral("-x")}, kBoundMs);
    ASSERT_TRUE(noScript.Ended) << noScript.Errors.toStdString();
    EXPECT_EQ(noScript.ExitCode, 1) << noScript.Errors.toStdString();
    EXPECT_EQ(LinesWith(noScript.Errors, QStringLiteral("no script was named")), 1)
        << noScript.Errors.toStdString();
}

// ---------------------------------------------------------------- signals

// SIGTERM, SIGINT and SIGHUP end a run at once: the statement stops, the open transaction's
// rows are gone, stderr names the signal, the status is the shell's 128 + n.
TEST_P(ProgramRunEndOnServer, ASignalEndsTheRunAndRollsBack)
{
    if (K() != Kind::Pg && K() != Kind::Mysql)
        GTEST_SKIP() << "a statement that waits on the server is PostgreSQL's and MariaDB's";
    const QString t = MakeTable();
    const struct
    {
        int Signal;
        const char *Name;
    } signals_[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    for (const auto &s : signals_) {
        SCOPED_TRACE(s.Name);
        const QString marker = DbTest::UniqueName("tvm_signal_marker");
        const QString script = Path("signal.sql");
        WriteBytes(script, (QStringLiteral("START TRANSACTION;\ninsert into %1 (id) values (1);\n")
                                .arg(t) +
                            Sleep(K(), 60, marker))
                               .toUtf8());
        TBackgroundRun run;
        run.Start(login, script);
        ASSERT_GT(ServerProcessRunning(K(), marker), 0) << "the sleep never started";
        QElapsedTimer took;
        took.start();
        ::kill(pid_t(run.Program.processId()), s.Signal);
        ASSERT_TRUE(run.Program.waitForFinished(15000));
        EXPECT_LT(took.elapsed(), 10000);
        const QString errors = QString::fromUtf8(run.Program.readAllStandardError());
        EXPECT_EQ(run.Program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(run.Program.exitCode(), 128 + s.Signal) << errors.toStdString();
        EXPECT_EQ(LinesWith(errors, QStringLiteral("The run was stopped by %1").arg(s.Name)), 1)
            << errors.toStdString();
        EXPECT_EQ(Ids(), QStringList()) << "the transaction was rolled back";
    }
}

// A server frozen in the middle of a statement (its process stopped) holds nothing: SIGTERM
// ends the run within a few seconds all the same.
TEST_P(ProgramRunEndOnServer, SigtermEndsARunOnAFrozenServer)
{
    if (K() != Kind::Pg && K() != Kind::Mysql)
        GTEST_SKIP() << "PostgreSQL and MariaDB show the process that runs a statement";
    const QString marker = DbTest::UniqueName("tvm_frozen_marker");
    const QString script = Path("frozen.sql");
    WriteBytes(script, Sleep(K(), 30, marker).toUtf8());
    TBackgroundRun run;
    run.Start(login, script);
    const qint64 server = ServerProcessRunning(K(), marker);
    ASSERT_GT(server, 0) << "the statement never started";
    QElapsedTimer took;
    bool ended = false;
    {
        TFrozen frozen(server);
        QThread::msleep(300);
        took.start();
        ::kill(pid_t(run.Program.processId()), SIGTERM);
        ended = run.Program.waitForFinished(15000);
    }
    ASSERT_TRUE(ended) << "still running while the server is frozen";
    EXPECT_LT(took.elapsed(), 10000);
    const QString errors = QString::fromUtf8(run.Program.readAllStandardError());
    EXPECT_EQ(run.Program.exitCode(), 128 + SIGTERM) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QLatin1String("The run was stopped by SIGTERM")))
        << errors.toStdString();
}

// ---------------------------------------------------------------- a server gone for good

// With statement errors ignored, a connection lost for good still ends the run, status 1,
// once no new connection can be made: nothing after it is tried statement by statement.
TEST_P(ProgramRunEndOnServer, AConnectionGoneForGoodEndsTheRunWhateverTheErrorMode)
{
    if (K() != Kind::Pg && K() != Kind::Mysql)
        GTEST_SKIP() << "a server in front of which a relay stands";
    const QString t = MakeTable();
    const QString text = ServerText(K());
    TFreezableRelay relay(DbTest::PgKeyword(text, QStringLiteral("host")),
                          DbTest::PgKeyword(text, QStringLiteral("port")).toInt());
    ASSERT_GT(relay.Port(), 0);
    const TLogin viaRelay = AddLogin(K(), QDir(dir.path()), relay.Port());
    ASSERT_FALSE(viaRelay.Key.isEmpty());
    const QString marker = DbTest::UniqueName("tvm_gone_marker");
    const QString script = Path("gone.sql");
    WriteBytes(script, (QStringLiteral("WHENEVER SQLERROR CONTINUE;\n"
                                       "insert into %1 (id) values (1);\n")
                            .arg(t) +
                        Sleep(K(), 20, marker) +
                        QStringLiteral("insert into %1 (id) values (2);\n"
                                       "insert into %1 (id) values (3);\n")
                            .arg(t))
                           .toUtf8());
    TBackgroundRun run;
    run.Start(viaRelay, script);
    ASSERT_GT(ServerProcessRunning(K(), marker), 0) << "the sleep never started";
    relay.Down(true); // the link is cut and every new connection is closed at once
    ASSERT_TRUE(run.Program.waitForFinished(kBoundMs))
        << run.Program.readAllStandardError().toStdString();
    const QString errors = QString::fromUtf8(run.Program.readAllStandardError());
    EXPECT_EQ(run.Program.exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QLatin1String("lost and could not be made again")))
        << errors.toStdString();
    EXPECT_EQ(Ids(), QStringList{"1"});
}

INSTANTIATE_TEST_SUITE_P(Servers, ProgramRunEndOnServer,
                         testing::ValuesIn(TestSupport::kTestBackends),
                         [](const testing::TestParamInfo<TBackend> &info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- COPY through the client

// COPY ... FROM STDIN reads the data lines after it; COPY ... TO STDOUT is reported as the
// server ran it, its lines shown where a query's rows go (the spool file), and what it did
// stays: "copy (delete ... returning id) to stdout" never reads as a failure.
TEST_F(ProgramRunEndPg, CopyThroughTheClientRunsAsTheServerRanIt)
{
    const QString t = MakeTable();
    const QString spool = Path("copy.lst");
    const QString script = Path("copy.sql");
    WriteBytes(script, QStringLiteral("copy %1 from stdin;\n5\n6\n7\n\\.\n"
                                      "SET FEEDBACK ON;\nSPOOL '%2';\n"
                                      "copy (delete from %1 where id < 7 returning id) to stdout;\n"
                                      "SPOOL OFF;\n")
                           .arg(t, spool)
                           .toUtf8());
    const ProgramRun::TResult run = RunScript(login, script);
    ASSERT_TRUE(run.Ended) << run.Errors.toStdString();
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    EXPECT_TRUE(run.Errors.isEmpty()) << run.Errors.toStdString();
    EXPECT_EQ(Ids(), QStringList{"7"});
    QFile f(spool);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray spooled = f.readAll();
    EXPECT_TRUE(spooled.contains("COPY \r\n---- \r\n5    \r\n6    \r\n\r\nQuery returned 2 records\r\n"))
        << spooled.toStdString();
}

// ---------------------------------------------------------------- what stderr says

// Each failure once, every line after "tavrimoor: " (a server's message of several lines
// too), no Qt noise, an export failure said as one, an unknown login named.
TEST_F(ProgramRunEndPg, StderrSaysEachFailureOnceOnLinesOfItsOwn)
{
    const QString nest = Path("nest.sql");
    WriteBytes(nest, QStringLiteral("@\"%1\"\n").arg(nest).toUtf8());
    const struct
    {
        const char *Name;
        QString Script;
        const char *Once; // the stderr line that says it, exactly once
        const char *Never;
    } cases[] = {
        {"SpoolPath", QStringLiteral("SPOOL '/proc/tvm_none/out.lst';\n"),
         "Could not create spool file", nullptr},
        {"SetDefine", QStringLiteral("SET DEFINE ^;\n"), "Unhandled SET statement", nullptr},
        {"StartNesting", QStringLiteral("@\"%1\"\n").arg(nest), "nested more than", nullptr},
        {"AcceptCancelled", QStringLiteral("ACCEPT v PROMPT 'Value?';\n"),
         "User canceled Accept command", nullptr},
        {"ServerMessageOfSeveralLines",
         QStringLiteral("do $$ begin raise exception E'first line\\nsecond line'; end $$;\n"),
         "second line", nullptr},
        {"FailedExport", QStringLiteral("select 1 as n;\nEXPORT CSV '/proc/tvm_none/rows.csv';\n"),
         "EXPORT failed", "SQL Error"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString script = Path("said.sql");
        WriteBytes(script, c.Script.toUtf8());
        const ProgramRun::TResult run = RunScript(login, script);
        ASSERT_TRUE(run.Ended) << run.Errors.toStdString();
        EXPECT_EQ(run.ExitCode, 1) << run.Errors.toStdString();
        EXPECT_EQ(LinesWith(run.Errors, QString::fromUtf8(c.Once)), 1) << run.Errors.toStdString();
        if (c.Never)
            EXPECT_FALSE(run.Errors.contains(QLatin1String(c.Never))) << run.Errors.toStdString();
        for (const QString &line : run.Errors.split(u'\n', Qt::SkipEmptyParts))
            EXPECT_TRUE(line.startsWith(QLatin1String("tavrimoor: "))) << run.Errors.toStdString();
    }

    const QString select = Path("select.sql");
    WriteBytes(select, QByteArray("select 1 as n;\n"));
    const TLogin unknown{QStringLiteral("tvm_no_such_login"), {}, {}};
    const ProgramRun::TResult run = RunScript(unknown, select);
    ASSERT_TRUE(run.Ended) << run.Errors.toStdString();
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Errors.contains(QLatin1String("\"tvm_no_such_login\"")))
        << run.Errors.toStdString();
    EXPECT_FALSE(run.Errors.contains(QLatin1String("driver for  in"))) << run.Errors.toStdString();
}

// "-x" where there is no display at all runs offscreen, quietly: status 0, nothing on stderr.
TEST_F(ProgramRunEndPg, MinusXWithoutADisplayRunsUnattended)
{
    const QString script = Path("select.sql");
    WriteBytes(script, QByteArray("select 1 as n;\n"));
    ProgramRun::THome home;
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        home.Env.remove(QString::fromLatin1(name));
    const ProgramRun::TResult run = ProgramRun::Run(
        home.Env, home.Path(),
        {QStringLiteral("-u:") + login.Key, QStringLiteral("-a:") + script, QStringLiteral("-x")},
        kBoundMs);
    ASSERT_TRUE(run.Ended) << run.Errors.toStdString();
    EXPECT_EQ(run.Status, QProcess::NormalExit) << run.Errors.toStdString();
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    EXPECT_EQ(run.Errors, QString()) << "no Qt noise either";
}

} // namespace ProgramRunEnd
