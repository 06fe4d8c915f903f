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
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>
#include <cstring>
#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace ProgramRunEnd {

using DbTest::Kind;
using TBackend = TestSupport::TTestBackend;

// A whole program run, start included, on a loaded machine.
constexpr int kBoundMs = ProgramRun::kRunBoundMs;
// From a signal to the end of the process: the program's own bound is 3 s; what it stops
// would go on for a minute or more.
constexpr int kSignalEndMs = 30000;
// A script whose reading and cutting takes the program far longer than kReadStopMs, and a
// bound far beyond the signal's own 3 s.
constexpr qint64 kBigScriptBytes = qint64(100) * 1000 * 1000;
constexpr int kReadStopMs = 15000;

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

// A saved login to the PostgreSQL server through its ODBC driver, as a DSN-less connect string.
TLogin AddOdbcPgLogin()
{
    TLogin login;
    const QString pg = ServerText(Kind::Pg);
    if (pg.isEmpty())
        return login;
    TLoginListManager store;
    store.Load();
    TestSupport::TTestLogin made =
        TestSupport::MakeServerLogin(DbTest::UniqueName("tvm_runend_odbc"), "ODBC", pg);
    made.Item->Database = DbTest::OdbcPgConnectString(pg);
    made.Item->SetPassword(made.Password);
    login.Key = made.Item->KeyName();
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

// Where a background run shows its windows: offscreen, or on an X display no person sees (as
// schedulers start programs under xvfb-run).
enum class TDisplay
{
    Offscreen,
    Xvfb
};

QString XvfbRun()
{
    return QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
}

// The first display number xvfb-run tries ("-a" goes on from there), one of this test process's
// own: two test processes that start xvfb-run at once would otherwise race for the same display.
QString XvfbServerNumber()
{
    static int started = 0;
    return QString::number(200 + int(QCoreApplication::applicationPid() % 3000) * 10 +
                           started++ % 10);
}

// A program run started in the background, killed at the end of the scope if still running.
struct TBackgroundRun
{
    ProgramRun::THome Home;
    QProcess Program;
    qint64 Pid = 0; // the program's own process (under xvfb-run a child of it)

    // "-u -a -x"; commandLineRun false leaves out "-x" (the desktop running a script).
    bool Start(const TLogin &login, const QString &script, TDisplay display = TDisplay::Offscreen,
               bool commandLineRun = true)
    {
        QStringList arguments{QStringLiteral("-u:") + login.Key, QStringLiteral("-a:") + script};
        if (commandLineRun)
            arguments << QStringLiteral("-x");
        QProcessEnvironment env = Home.Env;
        Program.setWorkingDirectory(Home.Path());
        if (display == TDisplay::Offscreen) {
            Program.setProcessEnvironment(env);
            Program.start(ProgramRun::ProgramPath(), arguments);
            if (!Program.waitForStarted(30000))
                return false;
            Pid = Program.processId();
            return true;
        }
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        Program.setProcessEnvironment(env);
        const QString pidFile = Home.Dir.filePath(QStringLiteral("program.pid"));
        Program.start(XvfbRun(), QStringList{QStringLiteral("-a"), QStringLiteral("-n"),
                                             XvfbServerNumber(), QStringLiteral("sh"),
                                             QStringLiteral("-c"),
                                             QStringLiteral("echo $$ > \"$0\"; exec \"$@\""),
                                             pidFile, ProgramRun::ProgramPath()} +
                                     arguments);
        if (!Program.waitForStarted(30000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kBoundMs && Program.state() == QProcess::Running) {
            QFile f(pidFile);
            if (f.open(QIODevice::ReadOnly) && (Pid = f.readAll().trimmed().toLongLong()) > 0)
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    // Signals the program only while it is still there: the number of a process that has ended
    // soon belongs to another (another test's display server, say). Offscreen it is our own
    // child, not yet reaped while QProcess says it runs; under xvfb-run, a child of xvfb-run.
    void Signal(int signalNumber)
    {
        if (Pid <= 0 || Program.state() == QProcess::NotRunning)
            return;
        if (Pid != Program.processId()) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(Pid));
            if (!stat.open(QIODevice::ReadOnly))
                return;
            const QByteArray text = stat.readAll();
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() < 2 || fields[1].toLongLong() != Program.processId())
                return;
        }
        ::kill(pid_t(Pid), signalNumber);
    }
    ~TBackgroundRun()
    {
        if (Program.state() != QProcess::NotRunning) {
            Signal(SIGKILL);
            Program.kill();
            Program.waitForFinished(30000);
        }
    }
};

// A run under xvfb-run in a process group of its own, as a terminal starts a command: a signal
// to the group (Ctrl-C, "kill -TERM -PGID") reaches xvfb-run, Xvfb and the program alike. A
// shell between xvfb-run and the program only notes the signal, and keeps the program's own
// status and stderr in files.
struct TGroupRun
{
    ProgramRun::THome Home;
    QProcess XvfbRun;
    QString StatusFile = Home.Dir.filePath(QStringLiteral("status"));
    QString ErrorFile = Home.Dir.filePath(QStringLiteral("stderr"));

    bool Start(const TLogin &login, const QString &script)
    {
        QProcessEnvironment env = Home.Env;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        XvfbRun.setProcessEnvironment(env);
        XvfbRun.setWorkingDirectory(Home.Path());
        XvfbRun.setChildProcessModifier([] { ::setpgid(0, 0); });
        XvfbRun.start(ProgramRunEnd::XvfbRun(),
                      {QStringLiteral("-a"), QStringLiteral("-n"), XvfbServerNumber(),
                       QStringLiteral("sh"), QStringLiteral("-c"),
                       QStringLiteral("e=$0; s=$1; shift; trap : TERM INT HUP; "
                                      "\"$@\" 2>\"$e\"; echo $? > \"$s\""),
                       ErrorFile, StatusFile, ProgramRun::ProgramPath(),
                       QStringLiteral("-u:") + login.Key, QStringLiteral("-a:") + script,
                       QStringLiteral("-x")});
        return XvfbRun.waitForStarted(30000);
    }
    void SignalTheGroup(int signalNumber) const
    {
        ::kill(-pid_t(XvfbRun.processId()), signalNumber);
    }
    // The program's status once it ended (-1: not within the signal's bound), and its stderr.
    int Status(QString *errors) const
    {
        QElapsedTimer waited;
        waited.start();
        QFile status(StatusFile);
        while (!(status.open(QIODevice::ReadOnly) && status.size() > 0) &&
               waited.elapsed() < kSignalEndMs) {
            status.close();
            QThread::msleep(50);
        }
        QFile stderrFile(ErrorFile);
        if (stderrFile.open(QIODevice::ReadOnly))
            *errors = QString::fromUtf8(stderrFile.readAll());
        bool ok = false;
        const int n = status.readAll().trimmed().toInt(&ok);
        return ok ? n : -1;
    }
    ~TGroupRun()
    {
        if (XvfbRun.state() != QProcess::NotRunning) {
            SignalTheGroup(SIGKILL);
            XvfbRun.waitForFinished(30000);
        }
    }
};

// The server process (PostgreSQL: the session's own backend) running a statement that holds
// marker, once it runs; 0 when it did not start within a program run's bound.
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
    while (waited.elapsed() < kBoundMs) {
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

// The run ended by itself after the signal, with the shell's status 128 + n and one stderr
// line naming the signal; errors (when given) gets what stderr said.
testing::AssertionResult EndedBySignal(QProcess &program, int signalNumber,
                                       QString *errors = nullptr)
{
    if (!program.waitForFinished(kSignalEndMs))
        return testing::AssertionFailure() << "still running after the signal";
    const QString said = QString::fromUtf8(program.readAllStandardError());
    if (errors)
        *errors = said;
    const QString name = signalNumber == SIGTERM  ? QStringLiteral("SIGTERM")
                         : signalNumber == SIGINT ? QStringLiteral("SIGINT")
                                                  : QStringLiteral("SIGHUP");
    // xvfb-run may fail to remove its own temporary folder after the program has ended (status
    // 5, its own line): then the program's status is not known, and its line must show the end.
    const bool wrapperCleanUp =
        program.exitCode() == 5 &&
        said.contains(QStringLiteral("xvfb-run: error: problem while cleaning up temporary"));
    if (program.exitStatus() != QProcess::NormalExit ||
        (program.exitCode() != 128 + signalNumber && !wrapperCleanUp) ||
        LinesWith(said, QStringLiteral("The run was stopped by %1").arg(name)) != 1)
        return testing::AssertionFailure()
               << (program.exitStatus() == QProcess::NormalExit ? "status " : "crashed, status ")
               << program.exitCode() << ": " << said.toStdString();
    return testing::AssertionSuccess();
}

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
    // A relay of the test's own in front of the server: it freezes or cuts only this test's
    // connections.
    std::unique_ptr<TFreezableRelay> MakeRelay() const
    {
        const QString text = ServerText(K());
        return std::make_unique<TFreezableRelay>(
            DbTest::PgKeyword(text, QStringLiteral("host")),
            DbTest::PgKeyword(text, QStringLiteral("port")).toInt());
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

class ProgramRunEndFirebird : public TRunEndFixture
{
protected:
    Kind Which() const override { return Kind::Firebird; }
};

class ProgramRunEndMysql : public TRunEndFixture
{
protected:
    Kind Which() const override { return Kind::Mysql; }
};

// ---------------------------------------------------------------- scripts read whole or not at all

// A NUL byte, UTF-16 without a byte-order mark and UTF-32 read as UTF-16 would each cut the
// script where the NUL is; half of a character alone in UTF-16 has no UTF-8 and would be sent
// as something else: the file is refused before anything runs, named with -a or START.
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
    // Written unit by unit: an encoder would not write half a character. None may become a
    // "?" (SQLite's parameter) or any other character.
    const auto utf16le = [&body](const QString &line3) {
        QByteArray out = "\xFF\xFE";
        for (const QChar c : body + line3)
            out += char(c.unicode() & 0xFF), out += char(c.unicode() >> 8);
        return out;
    };
    const QByteArray high = utf16le(QStringLiteral("select 'a") + QChar(0xD83D) + u'\'');
    const QByteArray low = utf16le(QStringLiteral("select 1; -- ") + QChar(0xDC4D));
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        QString Said;
    } cases[] = {
        {"NulByte", nul, QStringLiteral("holds a NUL character")},
        {"Utf16BeWithoutMark", utf16be, QStringLiteral("holds a NUL character")},
        {"Utf32LeWithMark", utf32le, QStringLiteral("holds a NUL character")},
        {"LoneHighHalfInUtf16", high,
         QStringLiteral("Line 3 holds U+D83D, half of a character without its other half: the "
                        "file is not UTF-16 text the program can read.")},
        {"LoneLowHalfInUtf16", low, QStringLiteral("Line 3 holds U+DC4D, half of a character")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString bad = Path(c.Name) + QStringLiteral(".sql");
        WriteBytes(bad, c.Bytes);
        const ProgramRun::TResult direct = RunScript(login, bad);
        ASSERT_TRUE(direct.Ended) << direct.Errors.toStdString();
        EXPECT_EQ(direct.ExitCode, 1) << direct.Errors.toStdString();
        EXPECT_EQ(LinesWith(direct.Errors, c.Said), 1) << direct.Errors.toStdString();
        EXPECT_EQ(Ids(), QStringList()) << "nothing of it ran";

        const QString main = Path("main.sql");
        WriteBytes(main, QStringLiteral("insert into %1 (id) values (7);\n@\"%2\"\n"
                                        "insert into %1 (id) values (8);\n")
                             .arg(t, bad)
                             .toUtf8());
        const ProgramRun::TResult started = RunScript(login, main);
        ASSERT_TRUE(started.Ended) << started.Errors.toStdString();
        EXPECT_EQ(started.ExitCode, 1) << started.Errors.toStdString();
        EXPECT_EQ(LinesWith(started.Errors, c.Said), 1) << started.Errors.toStdString();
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
        const ProgramRun::TResult run = RunScript(login, script);
        ASSERT_TRUE(run.Ended) << run.Errors.toStdString();
        EXPECT_EQ(run.ExitCode, 1) << run.Errors.toStdString();
        EXPECT_EQ(LinesWith(run.Errors, message), 1) << run.Errors.toStdString();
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

// SIGTERM, SIGINT and SIGHUP end a "-x" run at once, offscreen or on a display: the statement
// stops, the open transaction's rows are gone, stderr names the signal, the status is the
// shell's 128 + n.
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
    for (const TDisplay display : {TDisplay::Offscreen, TDisplay::Xvfb}) {
        if (display == TDisplay::Xvfb && XvfbRun().isEmpty()) {
            ADD_FAILURE() << "xvfb-run is not installed";
            continue;
        }
        for (const auto &s : signals_) {
            SCOPED_TRACE(std::string(s.Name) +
                         (display == TDisplay::Xvfb ? " under xvfb-run" : " offscreen"));
            const QString marker = DbTest::UniqueName("tvm_signal_marker");
            const QString script = Path("signal.sql");
            WriteBytes(script,
                       (QStringLiteral("START TRANSACTION;\ninsert into %1 (id) values (1);\n")
                            .arg(t) +
                        Sleep(K(), 60, marker) +
                        QStringLiteral("insert into %1 (id) values (2);\nCOMMIT;\n").arg(t))
                           .toUtf8());
            TBackgroundRun run;
            ASSERT_TRUE(run.Start(login, script, display));
            ASSERT_GT(ServerProcessRunning(K(), marker), 0) << "the sleep never started";
            run.Signal(s.Signal);
            EXPECT_TRUE(EndedBySignal(run.Program, s.Signal));
            EXPECT_EQ(Ids(), QStringList()) << "the transaction was rolled back";
        }
    }
}

// Under xvfb-run a signal to the whole process group ends the display server as well: the run
// still ends as a stopped run does (one line, 128 + n, its transaction rolled back), never with
// the display's own exit or a crash of a client library's shutdown. TAVRIMOOR_XVFB_GROUP_RUNS
// repeats it (each run has a race of its own).
TEST_P(ProgramRunEndOnServer, ASignalToTheProcessGroupUnderXvfbRunEndsTheRunCleanly)
{
    if (XvfbRun().isEmpty())
        FAIL() << "xvfb-run is not installed";
    const QString t = MakeTable();
    const QString wait =
        K() == Kind::Pg      ? QStringLiteral("select pg_sleep(60);")
        : K() == Kind::Mysql ? QStringLiteral("select sleep(60);")
        : K() == Kind::Firebird
            ? QStringLiteral("select count(*) from rdb$relation_fields a, rdb$relation_fields b, "
                             "rdb$relation_fields c;")
            : QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c "
                             "where x < 2000000000) select count(*) from c;");
    const QString script = Path("group.sql");
    WriteBytes(script, QStringLiteral("insert into %1 (id) values (1);\nSTART TRANSACTION;\n"
                                      "insert into %1 (id) values (2);\n%2\nCOMMIT;\n")
                           .arg(t, wait)
                           .toUtf8());
    const int runs = qEnvironmentVariableIsSet("TAVRIMOOR_XVFB_GROUP_RUNS")
                         ? qMax(1, qEnvironmentVariableIntValue("TAVRIMOOR_XVFB_GROUP_RUNS"))
                         : 2;
    for (int round = 0; round < runs; ++round) {
        SCOPED_TRACE(round);
        TGroupRun run;
        ASSERT_TRUE(run.Start(login, script));
        QElapsedTimer waited;
        waited.start();
        while (!Ids().contains(QLatin1String("1")) && waited.elapsed() < kBoundMs &&
               run.XvfbRun.state() == QProcess::Running)
            QThread::msleep(50);
        ASSERT_TRUE(Ids().contains(QLatin1String("1")))
            << run.XvfbRun.readAllStandardError().toStdString();
        QThread::msleep(300); // into the long statement
        run.SignalTheGroup(SIGTERM);
        QString errors;
        EXPECT_EQ(run.Status(&errors), 128 + SIGTERM) << errors.toStdString();
        EXPECT_EQ(LinesWith(errors, QStringLiteral("The run was stopped by SIGTERM")), 1)
            << errors.toStdString();
        EXPECT_FALSE(errors.contains(QLatin1String("X11"))) << errors.toStdString();
        EXPECT_EQ(Ids(), QStringList{"1"}) << "the transaction was rolled back";
        Client(K(), QStringLiteral("delete from %1").arg(t), login.SqliteFile);
    }
}

// The desktop's SIGTERM while a script runs (no "-x") stops the script and rolls its
// transaction back before the program saves its state and quits: no question waits.
TEST_P(ProgramRunEndOnServer, DesktopSigtermStopsTheScriptAndRollsBack)
{
    if (K() != Kind::Pg && K() != Kind::Mysql)
        GTEST_SKIP() << "a statement that waits on the server is PostgreSQL's and MariaDB's";
    const QString t = MakeTable();
    const QString marker = DbTest::UniqueName("tvm_desktop_marker");
    const QString script = Path("desktop.sql");
    WriteBytes(script,
               (QStringLiteral("START TRANSACTION;\ninsert into %1 (id) values (1);\n").arg(t) +
                Sleep(K(), 60, marker) + QStringLiteral("COMMIT;\n"))
                   .toUtf8());
    TBackgroundRun run;
    ASSERT_TRUE(run.Start(login, script, TDisplay::Offscreen, false));
    ASSERT_GT(ServerProcessRunning(K(), marker), 0) << "the sleep never started";
    run.Signal(SIGTERM);
    ASSERT_TRUE(run.Program.waitForFinished(kSignalEndMs)) << "a question waits";
    EXPECT_EQ(run.Program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Ids(), QStringList()) << "the transaction was rolled back";
}

// A server frozen in the middle of a statement holds nothing: SIGTERM ends the run within a
// few seconds all the same. The freeze is a relay's of the test's own, so the server the
// other tests use runs on.
TEST_P(ProgramRunEndOnServer, SigtermEndsARunOnAFrozenServer)
{
    if (K() != Kind::Pg && K() != Kind::Mysql)
        GTEST_SKIP() << "PostgreSQL and MariaDB show the statement running";
    const std::unique_ptr<TFreezableRelay> relayOwned = MakeRelay();
    TFreezableRelay &relay = *relayOwned;
    ASSERT_GT(relay.Port(), 0);
    const TLogin viaRelay = AddLogin(K(), QDir(dir.path()), relay.Port());
    ASSERT_FALSE(viaRelay.Key.isEmpty());
    const QString marker = DbTest::UniqueName("tvm_frozen_marker");
    const QString script = Path("frozen.sql");
    WriteBytes(script, Sleep(K(), 30, marker).toUtf8());
    TBackgroundRun run;
    ASSERT_TRUE(run.Start(viaRelay, script));
    ASSERT_GT(ServerProcessRunning(K(), marker), 0) << "the statement never started";
    relay.Freeze(true);
    QThread::msleep(300);
    run.Signal(SIGTERM);
    EXPECT_TRUE(EndedBySignal(run.Program, SIGTERM)) << "on a frozen server";
}

// A COMMIT sent to a server that froze before answering may still take effect there: SIGTERM
// then says that its outcome is unknown, not that the work is rolled back, however the COMMIT
// is spelled (the connection's own, or the script's SQL).
TEST_P(ProgramRunEndOnServer, SigtermDuringAnUnansweredCommitSaysItsOutcomeIsUnknown)
{
    if (K() != Kind::Pg && K() != Kind::Mysql)
        GTEST_SKIP() << "a relay can tell a COMMIT in PostgreSQL's and MariaDB's protocols";
    const QString t = MakeTable();
    const struct
    {
        const char *Spelling;
        bool Pg, Mysql;
    } cases[] = {
        {"COMMIT", true, true},
        {"end", true, false},
        {"END WORK", true, false},
        {"commit and no chain", true, true},
        {"COMMIT WORK AND NO CHAIN", true, true},
    };
    for (const auto &c : cases) {
        if (!(K() == Kind::Pg ? c.Pg : c.Mysql))
            continue;
        SCOPED_TRACE(c.Spelling);
        const std::unique_ptr<TFreezableRelay> relayOwned = MakeRelay();
        TFreezableRelay &relay = *relayOwned;
        ASSERT_GT(relay.Port(), 0);
        // The statement itself, not "READ COMMITTED": PostgreSQL ends a query's text with a
        // NUL, MariaDB begins it with its command byte.
        const QByteArray spelling(c.Spelling);
        relay.FreezeAtClientText(K() == Kind::Pg ? spelling + QByteArray(1, '\0')
                                                 : QByteArray("\x03") + spelling);
        const TLogin viaRelay = AddLogin(K(), QDir(dir.path()), relay.Port());
        ASSERT_FALSE(viaRelay.Key.isEmpty());
        const QString script = Path("commit.sql");
        WriteBytes(script, QStringLiteral("START TRANSACTION;\ninsert into %1 (id) values (1);\n"
                                          "%2;\n")
                               .arg(t, QString::fromLatin1(c.Spelling))
                               .toUtf8());
        TBackgroundRun run;
        ASSERT_TRUE(run.Start(viaRelay, script));
        QElapsedTimer waited;
        waited.start();
        while (relay.FrozenAtText() == 0 && waited.elapsed() < kBoundMs &&
               run.Program.state() == QProcess::Running)
            QThread::msleep(50);
        ASSERT_GT(relay.FrozenAtText(), 0) << run.Program.readAllStandardError().toStdString();
        QThread::msleep(300);
        run.Signal(SIGTERM);
        QString errors;
        EXPECT_TRUE(EndedBySignal(run.Program, SIGTERM, &errors));
        EXPECT_EQ(LinesWith(errors, QStringLiteral("whether it took effect is unknown")), 1)
            << errors.toStdString();
        EXPECT_FALSE(errors.contains(QLatin1String("rolled back"))) << errors.toStdString();
    }
}

// SIGTERM while SQLite's COMMIT waits for another process's lock (a reader's) is one stderr
// line: the COMMIT it broke off is the stop's consequence, not a failure of its own.
TEST_P(ProgramRunEndOnServer, SigtermWhileACommitWaitsForALockIsOneLine)
{
    if (K() != Kind::OdbcSqlite)
        GTEST_SKIP() << "SQLite's file locks";
    const QString t = MakeTable();
    QProcess reader;
    reader.start(QStringLiteral("sqlite3"), {login.SqliteFile});
    ASSERT_TRUE(reader.waitForStarted(30000));
    reader.write(QStringLiteral("begin;\nselect count(*) from %1;\n").arg(t).toUtf8());
    QElapsedTimer waited;
    waited.start();
    while (!reader.readAllStandardOutput().contains('0') && waited.elapsed() < kBoundMs)
        reader.waitForReadyRead(100);
    const QString script = Path("locked.sql");
    WriteBytes(script, QStringLiteral("START TRANSACTION;\ninsert into %1 (id) values (1);\n"
                                      "COMMIT;\n")
                           .arg(t)
                           .toUtf8());
    TBackgroundRun run;
    ASSERT_TRUE(run.Start(login, script));
    while (!QFile::exists(login.SqliteFile + QStringLiteral("-journal")) &&
           waited.elapsed() < kBoundMs && run.Program.state() == QProcess::Running)
        QThread::msleep(20);
    QThread::msleep(500); // the COMMIT waits for the reader
    ASSERT_EQ(run.Program.state(), QProcess::Running)
        << run.Program.readAllStandardError().toStdString();
    run.Signal(SIGTERM);
    QString errors;
    EXPECT_TRUE(EndedBySignal(run.Program, SIGTERM, &errors));
    EXPECT_EQ(errors.split(u'\n', Qt::SkipEmptyParts).size(), 1) << errors.toStdString();
    reader.closeWriteChannel();
    reader.waitForFinished(30000);
    EXPECT_EQ(Ids(), QStringList()) << "nothing was committed";
}

// SIGTERM while the program still reads and cuts a large script ends it within the signal's
// bound, not when the reading is done.
TEST_P(ProgramRunEndOnServer, SigtermWhileAScriptIsReadEndsTheRun)
{
    if (K() != Kind::OdbcSqlite)
        GTEST_SKIP() << "the file is read before any server is reached";
    const QString big = Path("big.sql");
    {
        // One long comment: the slowest text to cut, byte for byte.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("/* ");
        const QByteArray block(1000000, 'x');
        for (qint64 written = 0; written < kBigScriptBytes; written += block.size())
            ASSERT_EQ(f.write(block), block.size());
        f.write(" */\nselect 1;\n");
    }
    TBackgroundRun run;
    ASSERT_TRUE(run.Start(login, big));
    QThread::msleep(1500);
    ASSERT_EQ(run.Program.state(), QProcess::Running) << "the reading was over already";
    QElapsedTimer took;
    took.start();
    run.Signal(SIGTERM);
    EXPECT_TRUE(EndedBySignal(run.Program, SIGTERM));
    // The reading alone takes far longer than this; the signal's bound is 3 s.
    EXPECT_LT(took.elapsed(), kReadStopMs);
}

// Firebird's client library has a signal handler and a shutdown of its own; a run it serves
// ends at SIGINT as cleanly as the others' every time (it crashed in about one run in ten, or
// ended without a word). Repeated to catch what happens by chance.
TEST_F(ProgramRunEndFirebird, SigintEndsAFirebirdRunCleanlyEveryTime)
{
    const QString t = MakeTable();
    constexpr int kRounds = 10;
    constexpr int kRunsAtOnce = 3;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // Each run stores its number, then waits in a long query until the signal.
        std::array<TBackgroundRun, kRunsAtOnce> runs;
        QStringList numbers;
        for (int k = 0; k < kRunsAtOnce; ++k) {
            const QString number = QString::number(round * kRunsAtOnce + k + 1);
            numbers << number;
            const QString script = Path("sigint") + number + QStringLiteral(".sql");
            WriteBytes(script, QStringLiteral("insert into %1 (id) values (%2);\ncommit;\n"
                                              "select count(*) from rdb$relation_fields a, "
                                              "rdb$relation_fields b, rdb$relation_fields c;\n")
                                   .arg(t, number)
                                   .toUtf8());
            ASSERT_TRUE(runs[k].Start(login, script));
        }
        const auto allStored = [&] {
            const QStringList ids = Ids();
            return std::all_of(numbers.begin(), numbers.end(),
                               [&](const QString &n) { return ids.contains(n); });
        };
        QElapsedTimer waited;
        waited.start();
        while (!allStored() && waited.elapsed() < kBoundMs)
            QThread::msleep(50);
        ASSERT_TRUE(allStored()) << runs[0].Program.readAllStandardError().toStdString();
        for (TBackgroundRun &run : runs)
            run.Signal(SIGINT);
        for (TBackgroundRun &run : runs)
            ASSERT_TRUE(EndedBySignal(run.Program, SIGINT));
    }
}

// ---------------------------------------------------------------- a server gone for good

// With statement errors ignored, a connection lost for good still ends the run, status 1, at
// the loss: nothing after it is tried statement by statement.
TEST_P(ProgramRunEndOnServer, AConnectionGoneForGoodEndsTheRunWhateverTheErrorMode)
{
    if (K() != Kind::Pg && K() != Kind::Mysql)
        GTEST_SKIP() << "a server in front of which a relay stands";
    const QString t = MakeTable();
    const std::unique_ptr<TFreezableRelay> relayOwned = MakeRelay();
    TFreezableRelay &relay = *relayOwned;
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
    ASSERT_TRUE(run.Start(viaRelay, script));
    ASSERT_GT(ServerProcessRunning(K(), marker), 0) << "the sleep never started";
    relay.Down(true); // the link is cut and every new connection is closed at once
    ASSERT_TRUE(run.Program.waitForFinished(kBoundMs))
        << run.Program.readAllStandardError().toStdString();
    const QString errors = QString::fromUtf8(run.Program.readAllStandardError());
    EXPECT_EQ(run.Program.exitCode(), 1) << errors.toStdString();
    EXPECT_EQ(LinesWith(errors, QStringLiteral("the run ends here")), 1) << errors.toStdString();
    EXPECT_EQ(Ids(), QStringList{"1"});
}

// A server that restarts under a run takes the run's session with it, and everything the
// script set there (database, schema path, character set): the run ends at the loss with a
// failing status, whatever WHENEVER says, and nothing after it runs in the new session. The
// same when the loss comes during a stored procedure's EXEC.
TEST_P(ProgramRunEndOnServer, ARunWhoseSessionIsLostEndsThere)
{
    if (K() != Kind::Pg && K() != Kind::Mysql)
        GTEST_SKIP() << "a server in front of which a relay stands";
    const QString n = DbTest::UniqueName("tvm_lost");
    const QString columns = K() == Kind::Pg
                                ? QStringLiteral("(id integer, v varchar(8))")
                                : QStringLiteral("(id integer, v varchar(8) character set latin1)");
    const struct
    {
        const char *Name;
        Kind Server;
        QString Setup, Change, Value, Read, Cleanup;
        QStringList Stored; // the client's reading of Read
        QString Routine;    // a procedure %2 in the script's database or schema %1 that sleeps
    } cases[] = {
        {"Use",
         Kind::Mysql,
         QStringLiteral("create database %1; create table %1.%1 %2; create table %1 %2"),
         QStringLiteral("USE %1"),
         QStringLiteral("'a'"),
         QStringLiteral("select 'login', id from %1 union all select 'other', id from %1.%1"),
         QStringLiteral("drop database %1; drop table %1"),
         {"other\t1"},
         QStringLiteral("create procedure %1.%2() do sleep(30), '%2'")},
        {"SearchPath",
         Kind::Pg,
         QStringLiteral("create schema %1; create table %1.%1 %2; create table public.%1 %2"),
         QStringLiteral("SET search_path = %1"),
         QStringLiteral("'a'"),
         QStringLiteral("select 'login', id from public.%1 union all select 'other', id from "
                        "%1.%1"),
         QStringLiteral("drop schema %1 cascade; drop table public.%1"),
         {"other|1"},
         QStringLiteral("create procedure %1.%2() language sql as $$ select pg_sleep(30) $$")},
        // The file's UTF-8 bytes of "Ã©", each read as a Latin-1 character.
        {"SetNames",
         Kind::Mysql,
         QStringLiteral("create table %1 %2"),
         QStringLiteral("SET NAMES latin1"),
         QStringLiteral("'\u00c3\u00a9'"),
         QStringLiteral("select id, hex(v) from %1"),
         QStringLiteral("drop table %1"),
         {"1\tC383C2A9"},
         {}},
    };
    for (const auto &c : cases) {
        for (const bool byCall : {false, true}) {
            if (c.Server != K() || (byCall && c.Routine.isEmpty()))
                continue;
            SCOPED_TRACE(c.Name);
            SCOPED_TRACE(byCall ? "lost during EXEC" : "lost during a statement");
            Client(K(), c.Setup.arg(n, columns));
            const auto cleanup = qScopeGuard([&] { Client(K(), c.Cleanup.arg(n)); });
            const std::unique_ptr<TFreezableRelay> relayOwned = MakeRelay();
            TFreezableRelay &relay = *relayOwned;
            ASSERT_GT(relay.Port(), 0);
            const TLogin viaRelay = AddLogin(K(), QDir(dir.path()), relay.Port());
            ASSERT_FALSE(viaRelay.Key.isEmpty());
            const QString marker = DbTest::UniqueName("tvm_lost_marker");
            if (byCall)
                Client(K(), c.Routine.arg(n, marker));
            const QString insert = QStringLiteral("insert into %1 (id, v) values (%2, %3);\n");
            const QString script = Path("lost.sql");
            WriteBytes(
                script,
                (QStringLiteral("WHENEVER SQLERROR CONTINUE;\n") +
                 QString(c.Change).replace(QLatin1String("%1"), n) + QStringLiteral(";\n") +
                 insert.arg(n, QStringLiteral("1"), c.Value) +
                 (byCall ? QStringLiteral("EXEC %1;\n").arg(marker) : Sleep(K(), 30, marker)) +
                 insert.arg(n, QStringLiteral("3"), c.Value))
                    .toUtf8());
            TBackgroundRun run;
            ASSERT_TRUE(run.Start(viaRelay, script));
            ASSERT_GT(ServerProcessRunning(K(), marker), 0) << "the sleep never started";
            // The server restarts: the run's link is cut, a new connection is served.
            relay.Down(true);
            relay.Down(false);
            ASSERT_TRUE(run.Program.waitForFinished(kBoundMs))
                << run.Program.readAllStandardError().toStdString();
            const QString errors = QString::fromUtf8(run.Program.readAllStandardError());
            EXPECT_EQ(run.Program.exitCode(), 1) << errors.toStdString();
            EXPECT_EQ(LinesWith(errors, QStringLiteral("the run ends here")), 1)
                << errors.toStdString();
            EXPECT_EQ(LinesWith(errors, QStringLiteral("the run goes on")), 0)
                << errors.toStdString();
            // The server's reason is a sentence of its own, ended before the outcome's.
            EXPECT_TRUE(errors.contains(QRegularExpression(
                QStringLiteral("\\S[.!?] The session was lost with the connection"))))
                << errors.toStdString();
            EXPECT_EQ(Client(K(), c.Read.arg(n)), c.Stored) << errors.toStdString();
        }
    }
}

// Bytes garbled part-way into a long result break the protocol's stream: the session is lost
// with it, and the run ends within seconds with a failing status (nothing waits on the broken
// link for an answer that never comes), as the mariadb client ends at a malformed packet. Where
// a garbled length asks for more than the server sends (MariaDB at 2,500,003, PostgreSQL at
// 9,081,260: the last rows' lengths) no error comes: the server, asked aside, is idle while the
// program waits, and the link is cut (psql and the mariadb client wait there for ever). Where
// libpq reads past a row it could not read (9,081,245), the session is lost all the same
// (psql goes on).
TEST_P(ProgramRunEndOnServer, AGarbledResultStreamEndsTheRun)
{
    struct TCase
    {
        qint64 Offset;
        int Length;
    };
    const std::vector<TCase> everywhere = {{200000, 64}, {1000001, 64}, {2500003, 64}};
    std::vector<TCase> cases = everywhere;
    QString rows;
    switch (K()) {
    case Kind::Mysql:
        rows = QStringLiteral("select seq, concat('row ', seq) from seq_1_to_300000");
        break;
    case Kind::Pg:
        rows = QStringLiteral("select g, 'row ' || g from generate_series(1, 300000) g");
        cases.insert(cases.end(), {{9081245, 1}, {9081260, 1}});
        break;
    case Kind::Firebird:
        rows = QStringLiteral("select first 300000 a.rdb$type, 'row ' || b.rdb$type "
                              "from rdb$types a, rdb$types b, rdb$types c");
        break;
    default:
        GTEST_SKIP() << "a server in front of which a relay stands";
    }
    const QString t = MakeTable();
    for (const char *id : {"1", "2", "3"})
        Client(K(), QStringLiteral("insert into %1 (id) values (%2)").arg(t, QLatin1String(id)));
    // Far below a program run's bound, far above the seconds the run takes (the watch's quiet
    // time and two questions included).
    constexpr int kEndMs = 60000;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Offset);
        const std::unique_ptr<TFreezableRelay> relayOwned = MakeRelay();
        TFreezableRelay &relay = *relayOwned;
        ASSERT_GT(relay.Port(), 0);
        relay.CorruptFromServer(c.Offset, c.Length);
        const TLogin viaRelay = AddLogin(K(), QDir(dir.path()), relay.Port());
        ASSERT_FALSE(viaRelay.Key.isEmpty());
        const QString script = Path("garbled.sql");
        WriteBytes(script, QStringLiteral("WHENEVER SQLERROR CONTINUE;\n%1;\n"
                                          "insert into %2 (id) values (4);\n")
                               .arg(rows, t)
                               .toUtf8());
        TBackgroundRun run;
        ASSERT_TRUE(run.Start(viaRelay, script));
        const bool ended = run.Program.waitForFinished(kEndMs);
        const QString errors = QString::fromUtf8(run.Program.readAllStandardError());
        ASSERT_TRUE(ended) << errors.toStdString();
        EXPECT_EQ(run.Program.exitCode(), 1) << errors.toStdString();
        EXPECT_EQ(LinesWith(errors, QStringLiteral("the run ends here")), 1) << errors.toStdString();
        EXPECT_EQ(LinesWith(errors, QStringLiteral("session was lost with the connection")), 1)
            << errors.toStdString();
        EXPECT_EQ(Ids(), (QStringList{"1", "2", "3"})) << errors.toStdString();
    }
}

// A statement the server works on for longer than the link watch's quiet time, and rows that
// come far apart, are never cut: the server, asked aside, is working on them.
TEST_P(ProgramRunEndOnServer, ALongQueryAndASlowRowStreamAreNotCut)
{
    if (K() != Kind::Mysql && K() != Kind::Pg)
        GTEST_SKIP() << "the servers whose links are watched";
    const QString t = MakeTable();
    // Each pause is longer than the watch's quiet time; the rows are larger than the server's
    // send buffer, so each goes out as it is made.
    const bool pg = K() == Kind::Pg;
    const struct
    {
        const char *Name;
        const char *Query;
    } cases[] = {
        {"a long query", pg ? "select pg_sleep(9)" : "select sleep(9)"},
        {"a slow row stream",
         pg ? "select g, repeat('x', 40000), pg_sleep(7) from generate_series(1, 2) g"
            : "select seq, repeat('x', 40000), sleep(7) from seq_1_to_2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString script = Path("slow.sql");
        WriteBytes(script, QStringLiteral("WHENEVER SQLERROR EXIT 3;\n%1;\n"
                                          "insert into %2 (id) values (1);\n")
                               .arg(QString::fromLatin1(c.Query), t)
                               .toUtf8());
        const ProgramRun::TResult run = RunScript(login, script);
        ASSERT_TRUE(run.Ended) << run.Errors.toStdString();
        EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
        EXPECT_EQ(Ids(), QStringList{"1"}) << run.Errors.toStdString();
        Client(K(), QStringLiteral("delete from %1").arg(t));
    }
}

// ---------------------------------------------------------------- ending a transaction

// Every way a server takes of ending a transaction, after a statement in it failed, ends it as
// the server answered: PostgreSQL turns it into a ROLLBACK (a failed statement, under CONTINUE
// and EXIT alike), the others keep the work; a chained COMMIT leaves the new transaction open
// to the end of the run, which rolls it back and says so on one line.
TEST_P(ProgramRunEndOnServer, EveryWayOfEndingATransactionAfterAnErrorEndsItAsTheServerDid)
{
    const QString t = MakeTable();
    const bool pg = K() == Kind::Pg;
    const struct
    {
        const char *Spelling;
        QList<Kind> Servers;
        bool Chain; // a new transaction begins at once
    } cases[] = {
        {"commit", {Kind::Pg, Kind::Mysql, Kind::Firebird, Kind::OdbcSqlite}, false},
        {"COMMIT WORK", {Kind::Pg, Kind::Mysql, Kind::Firebird}, false},
        {"commit transaction", {Kind::Pg, Kind::OdbcSqlite}, false},
        {"commit and no chain", {Kind::Pg, Kind::Mysql}, false},
        {"COMMIT WORK AND NO CHAIN", {Kind::Pg, Kind::Mysql}, false},
        {"commit and chain", {Kind::Pg, Kind::Mysql}, true},
        {"end", {Kind::Pg, Kind::OdbcSqlite}, false},
        {"END", {Kind::Pg, Kind::OdbcSqlite}, false},
        {"end work", {Kind::Pg}, false},
        {"end transaction", {Kind::Pg, Kind::OdbcSqlite}, false},
    };
    for (const auto &c : cases) {
        if (!c.Servers.contains(K()))
            continue;
        for (const bool exitOnError : {false, true}) {
            SCOPED_TRACE(std::string(c.Spelling) + (exitOnError ? " under EXIT" : " under CONTINUE"));
            const QString script = Path("end.sql");
            WriteBytes(script, QStringLiteral("WHENEVER SQLERROR CONTINUE;\nSTART TRANSACTION;\n"
                                              "insert into %1 (id) values (1);\n"
                                              "insert into tvm_no_such_table (id) values (2);\n"
                                              "%2"
                                              "%3;\n"
                                              "insert into %1 (id) values (3);\n")
                                   .arg(t,
                                        exitOnError ? QStringLiteral("WHENEVER SQLERROR EXIT 7;\n")
                                                    : QString(),
                                        QString::fromLatin1(c.Spelling))
                                   .toUtf8());
            const ProgramRun::TResult run = RunScript(login, script);
            ASSERT_TRUE(run.Ended) << run.Errors.toStdString();
            // The server's own answer: PostgreSQL lost the work, the others kept the first row.
            QStringList ids = pg ? QStringList() : QStringList{"1"};
            int status = 0;
            if (pg && exitOnError)
                status = 7;
            else if (c.Chain)
                status = 1; // the chained transaction was open at the end
            else
                ids << "3";
            EXPECT_EQ(run.ExitCode, status) << run.Errors.toStdString();
            EXPECT_EQ(Ids(), ids) << run.Errors.toStdString();
            EXPECT_EQ(LinesWith(run.Errors, QStringLiteral("ended in ROLLBACK")), pg ? 1 : 0)
                << run.Errors.toStdString();
            EXPECT_EQ(LinesWith(run.Errors, QStringLiteral("rolled back")),
                      c.Chain ? 1 : 0)
                << run.Errors.toStdString();
            Client(K(), QStringLiteral("delete from %1").arg(t), login.SqliteFile);
        }
    }
}

// COMMIT RETAIN and ROLLBACK RETAIN end the work so far and keep the transaction going, as
// Firebird keeps it: a later ROLLBACK undoes what came after, as it does under isql-fb (whose
// transaction is open from the first statement); a script that ends inside it meets the
// question about the open transaction (the desktop's Disconnect asks it too), and the run rolls
// it back and says so.
TEST_F(ProgramRunEndFirebird, RetainKeepsTheTransactionGoingAsTheServerKeepsIt)
{
    const QString t = MakeTable();
    const struct
    {
        const char *Retain;
        bool RollbackInScript;
        QStringList Kept;
    } cases[] = {
        {"COMMIT RETAIN", true, {"1"}},
        {"rollback retain", true, {}},
        {"COMMIT WORK RETAIN", false, {"1"}},
        {"ROLLBACK RETAIN", false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Retain) + (c.RollbackInScript ? ", ROLLBACK" : ", the end"));
        const QString body = QStringLiteral("insert into %1 (id) values (1);\n%2;\n"
                                            "insert into %1 (id) values (2);\n")
                                 .arg(t, QString::fromLatin1(c.Retain));
        const QString script = Path("retain.sql");
        WriteBytes(script, (QStringLiteral("START TRANSACTION;\n") + body +
                            (c.RollbackInScript ? QStringLiteral("ROLLBACK;\n") : QString()))
                               .toUtf8());
        const ProgramRun::TResult run = RunScript(login, script);
        const QStringList afterRun = Ids();
        Client(K(), QStringLiteral("delete from %1").arg(t));
        // isql-fb with the same statements, its transaction rolled back where the run's is.
        Client(K(), body + QStringLiteral("ROLLBACK"));
        const QStringList afterIsql = Ids();
        Client(K(), QStringLiteral("delete from %1").arg(t));
        ASSERT_TRUE(run.Ended) << run.Errors.toStdString();
        EXPECT_EQ(afterRun, c.Kept) << run.Errors.toStdString();
        EXPECT_EQ(afterRun, afterIsql);
        EXPECT_EQ(run.ExitCode, c.RollbackInScript ? 0 : 1) << run.Errors.toStdString();
        const QString question = QStringLiteral(
            "tavrimoor: There is an existing transaction.  What would you like to do with it? "
            "(answered Cancel: no one is there to answer): the open transaction is rolled back.");
        EXPECT_EQ(run.Errors, c.RollbackInScript ? QString() : question + u'\n');
    }
}

// A branch XA PREPARE left is the server's to keep, as the mariadb client leaves it: the run
// neither asks about it nor claims to roll it back, and a later XA COMMIT commits it.
TEST_F(ProgramRunEndMysql, AnXaBranchLeftPreparedIsNoOpenTransactionOfTheRun)
{
    const QString t = MakeTable();
    const QString xid = DbTest::UniqueName("tvm_xid");
    const auto endBranch =
        qScopeGuard([&] { Client(K(), QStringLiteral("XA ROLLBACK '%1'").arg(xid)); });
    const QString script = Path("xa.sql");
    WriteBytes(script, QStringLiteral("XA START '%2';\ninsert into %1 (id) values (1);\n"
                                      "XA END '%2';\nXA PREPARE '%2';\n")
                           .arg(t, xid)
                           .toUtf8());
    const ProgramRun::TResult run = RunScript(login, script);
    ASSERT_TRUE(run.Ended) << run.Errors.toStdString();
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    EXPECT_EQ(run.Errors, QString());
    EXPECT_EQ(Ids(), QStringList());
    QStringList prepared;
    for (const QString &row : Client(K(), QStringLiteral("XA RECOVER")))
        prepared << row.section(u'\t', 3);
    EXPECT_TRUE(prepared.contains(xid)) << prepared.join(u' ').toStdString();
    Client(K(), QStringLiteral("XA COMMIT '%1'").arg(xid));
    EXPECT_EQ(Ids(), QStringList{"1"});
}

// A request to keep the work of a transaction an error aborted, answered with ROLLBACK, is
// named as it was asked, once.
TEST_F(ProgramRunEndPg, AnEndAnsweredWithRollbackIsNamedAsItWasAsked)
{
    const QString t = MakeTable();
    const QString xid = DbTest::UniqueName("tvm_xid");
    const struct
    {
        QString Statement;
        const char *Said;
    } cases[] = {
        {QStringLiteral("COMMIT"), "COMMIT ended in ROLLBACK: "},
        {QStringLiteral("PREPARE TRANSACTION '%1'").arg(xid),
         "PREPARE TRANSACTION ended in ROLLBACK: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Statement.toStdString());
        const QString script = Path("aborted.sql");
        WriteBytes(script, QStringLiteral("WHENEVER SQLERROR CONTINUE;\nSTART TRANSACTION;\n"
                                          "insert into %1 (id) values (1);\nselect 1/0;\n"
                                          "WHENEVER SQLERROR EXIT 7;\n%2;\n")
                               .arg(t, c.Statement)
                               .toUtf8());
        const ProgramRun::TResult run = RunScript(login, script);
        ASSERT_TRUE(run.Ended) << run.Errors.toStdString();
        EXPECT_EQ(run.ExitCode, 7) << run.Errors.toStdString();
        EXPECT_EQ(LinesWith(run.Errors, QString::fromLatin1(c.Said)), 1)
            << run.Errors.toStdString();
        EXPECT_EQ(LinesWith(run.Errors, QStringLiteral("ended in ROLLBACK")), 1)
            << run.Errors.toStdString();
        EXPECT_FALSE(run.Errors.contains(QLatin1String("COMMIT failed")))
            << run.Errors.toStdString();
        EXPECT_EQ(
            Client(
                K(),
                QStringLiteral("select count(*) from pg_prepared_xacts where gid = '%1'").arg(xid)),
            QStringList{"0"});
        EXPECT_EQ(Ids(), QStringList());
    }
}

// A transaction the script's own SQL left open is found through ODBC as through the native
// login: the run ends with 1 and one line saying it is rolled back; a committed one, nothing.
TEST_F(ProgramRunEndPg, ATransactionLeftOpenIsFoundThroughOdbcAsNatively)
{
    const QString t = MakeTable();
    const TLogin odbc = AddOdbcPgLogin();
    ASSERT_FALSE(odbc.Key.isEmpty());
    const QString insert = QStringLiteral("insert into %1 (id) values (1);\n").arg(t);
    const struct
    {
        const char *Name;
        QString Script;
        bool Open;
    } cases[] = {
        {"LeftOpen", QStringLiteral("BEGIN;\n") + insert, true},
        {"AbortedByAnError",
         QStringLiteral("WHENEVER SQLERROR CONTINUE;\nBEGIN;\n") + insert + "select 1/0;\n", true},
        {"Committed", QStringLiteral("BEGIN;\n") + insert + "COMMIT;\n", false},
    };
    for (const auto &c : cases) {
        for (const TLogin *via : {static_cast<const TLogin *>(&login), &odbc}) {
            SCOPED_TRACE(std::string(c.Name) + (via == &odbc ? " through ODBC" : " natively"));
            const QString script = Path("open.sql");
            WriteBytes(script, c.Script.toUtf8());
            const ProgramRun::TResult run = RunScript(*via, script);
            ASSERT_TRUE(run.Ended) << run.Errors.toStdString();
            EXPECT_EQ(run.ExitCode, c.Open ? 1 : 0) << run.Errors.toStdString();
            EXPECT_EQ(LinesWith(run.Errors, QStringLiteral("the open transaction is rolled back")),
                      c.Open ? 1 : 0)
                << run.Errors.toStdString();
            EXPECT_EQ(Ids(), c.Open ? QStringList() : QStringList{"1"});
            Client(K(), QStringLiteral("delete from %1").arg(t));
        }
    }
}

// Times with fractions and 24:00:00, booleans and uuids come out of an ODBC login's export as
// out of the native login's, byte for byte, the times as psql writes them.
TEST_F(ProgramRunEndPg, OdbcExportsTimesBooleansAndUuidsAsTheNativeLogin)
{
    const TLogin odbc = AddOdbcPgLogin();
    ASSERT_FALSE(odbc.Key.isEmpty());
    const QString select = QStringLiteral(
        "select t, b, u from (values ('23:59:59.999999'::time, true, "
        "'A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11'::uuid), ('24:00:00', false, null), "
        "('12:00:00.5', null, '00000000-0000-0000-0000-00000000000f')) v(t, b, u) order by t");
    QByteArray exported[2];
    for (const TLogin *via : {static_cast<const TLogin *>(&login), &odbc}) {
        SCOPED_TRACE(via == &odbc ? "through ODBC" : "natively");
        const QString csv = Path(via == &odbc ? "odbc.csv" : "native.csv");
        const QString script = Path("values.sql");
        WriteBytes(script, (select + QStringLiteral(";\nEXPORT CSV '%1';\n").arg(csv)).toUtf8());
        const ProgramRun::TResult run = RunScript(*via, script);
        ASSERT_TRUE(run.Ended) << run.Errors.toStdString();
        ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        exported[via == &odbc] = f.readAll();
    }
    EXPECT_EQ(exported[1].toHex(' ').toStdString(), exported[0].toHex(' ').toStdString());
    for (const QString &time : Client(K(), QStringLiteral("select t from (%1) s").arg(select)))
        EXPECT_TRUE(exported[1].contains(time.toUtf8())) << time.toStdString();
}

// A ROLLBACK with no transaction to end (auto-commit kept each statement's work at once) says
// so on stderr, as psql warns, and the run goes on: Firebird's undoes nothing there, where
// isql-fb's would. A COMMIT with nothing to commit (isql scripts are full of them) is quiet.
TEST_P(ProgramRunEndOnServer, ARollbackWithNoTransactionInProgressSaysSo)
{
    const QString t = MakeTable();
    const QString script = Path("none.sql");
    WriteBytes(script, QStringLiteral("insert into %1 (id) values (1);\nCOMMIT;\n"
                                      "insert into %1 (id) values (2);\nROLLBACK;\n"
                                      "START TRANSACTION;\ninsert into %1 (id) values (3);\n"
                                      "ROLLBACK;\n")
                           .arg(t)
                           .toUtf8());
    const ProgramRun::TResult run = RunScript(login, script);
    ASSERT_TRUE(run.Ended) << run.Errors.toStdString();
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    EXPECT_EQ(run.Errors,
              QStringLiteral("tavrimoor: ROLLBACK: there is no transaction in progress.\n"));
    EXPECT_EQ(Ids(), (QStringList{"1", "2"}));
}

// The X server of a run under xvfb-run (a child of xvfb-run's own process); 0 when none runs.
pid_t XvfbOf(qint64 xvfbRunPid)
{
    const QString children = QStringLiteral("/proc/%1/task/%1/children").arg(xvfbRunPid);
    QFile f(children);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &child : f.readAll().split(' ')) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(child.trimmed())));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "Xvfb")
            return pid_t(child.trimmed().toLongLong());
    }
    return 0;
}

// A statement that may commit by the server's rules, run by the server while its answer is held
// back: a run stopped then by SIGTERM, or by its display going away, says that the outcome is
// unknown, never that the work is rolled back, and the rows are as the server kept them.
TEST_P(ProgramRunEndOnServer, AnEndWhileTheAnswerToACommittingStatementIsHeldSaysItIsUnknown)
{
    if (K() != Kind::Pg && K() != Kind::Mysql)
        GTEST_SKIP() << "a relay can tell a statement in PostgreSQL's and MariaDB's protocols";
    const QString t = MakeTable();
    const QString other = DbTest::UniqueName("tvm_runend_made");
    const QString xid = DbTest::UniqueName("tvm_xid");
    const QString rows = QStringLiteral("insert into %1 (id) values (1), (2), (3);\n").arg(t);
    const QStringList all{"1", "2", "3"};
    const struct
    {
        const char *Name;
        QList<Kind> Servers;
        QString Before; // what runs before the statement held
        QString Held;   // the statement held, last, as it goes out
    } cases[] = {
        {"Commit", {Kind::Pg, Kind::Mysql}, "START TRANSACTION;\n" + rows, "COMMIT"},
        {"PrepareTransaction",
         {Kind::Pg},
         "START TRANSACTION;\n" + rows,
         QStringLiteral("PREPARE TRANSACTION '%1'").arg(xid)},
        {"CommitPrepared",
         {Kind::Pg},
         QStringLiteral("START TRANSACTION;\n%1PREPARE TRANSACTION '%2';\n").arg(rows, xid),
         QStringLiteral("COMMIT PREPARED '%1'").arg(xid)},
        {"CreateTableInATransaction",
         {Kind::Mysql},
         "START TRANSACTION;\n" + rows,
         QStringLiteral("create table %1 (id integer)").arg(other)},
        {"XaCommitOnePhase",
         {Kind::Mysql},
         QStringLiteral("XA START '%2';\n%1XA END '%2';\n").arg(rows, xid),
         QStringLiteral("XA COMMIT '%1' ONE PHASE").arg(xid)},
        {"AutocommitOn", {Kind::Mysql}, "SET autocommit = 0;\n" + rows, "SET autocommit = 1"},
        // Outside a transaction the server commits each statement's work as it ends.
        {"AutocommittedInsert", {Kind::Pg, Kind::Mysql}, {}, rows.chopped(2)},
    };
    enum class TEnd
    {
        Sigterm,
        DisplayLost
    };
    for (const auto &c : cases) {
        if (!c.Servers.contains(K()))
            continue;
        for (const TEnd end : {TEnd::Sigterm, TEnd::DisplayLost}) {
            if (end == TEnd::DisplayLost && XvfbRun().isEmpty()) {
                ADD_FAILURE() << "xvfb-run is not installed";
                continue;
            }
            SCOPED_TRACE(std::string(c.Name) + (end == TEnd::Sigterm ? " SIGTERM" : " display"));
            // A transaction left prepared keeps no row in sight; the test ends it, whatever
            // fails on the way, or it would hold the table.
            const bool prepared = c.Held.startsWith(QLatin1String("PREPARE TRANSACTION"));
            const QStringList keptIds = prepared ? QStringList{} : all;
            const auto endPrepared = qScopeGuard([&] {
                if (prepared || c.Before.contains(QLatin1String("PREPARE TRANSACTION")))
                    Client(K(), QStringLiteral("ROLLBACK PREPARED '%1'").arg(xid));
            });
            const std::unique_ptr<TFreezableRelay> relayOwned = MakeRelay();
            TFreezableRelay &relay = *relayOwned;
            ASSERT_GT(relay.Port(), 0);
            const QByteArray statement = c.Held.toUtf8();
            relay.HoldAnswerToClientText(K() == Kind::Pg ? statement + QByteArray(1, '\0')
                                                         : QByteArray("\x03") + statement);
            const TLogin viaRelay = AddLogin(K(), QDir(dir.path()), relay.Port());
            ASSERT_FALSE(viaRelay.Key.isEmpty());
            const QString script = Path("held.sql");
            WriteBytes(script, (c.Before + c.Held + ";\n").toUtf8());
            TBackgroundRun run;
            ASSERT_TRUE(run.Start(viaRelay, script,
                                  end == TEnd::Sigterm ? TDisplay::Offscreen : TDisplay::Xvfb));
            QElapsedTimer waited;
            waited.start();
            while (relay.FrozenAtText() == 0 && waited.elapsed() < kBoundMs &&
                   run.Program.state() == QProcess::Running)
                QThread::msleep(50);
            ASSERT_GT(relay.FrozenAtText(), 0) << run.Program.readAllStandardError().toStdString();
            // The server has run it: what it kept shows to another session.
            const auto kept = [&] {
                return !prepared
                           ? Ids() == keptIds
                           : Client(K(), QStringLiteral("select gid from pg_prepared_xacts"))
                                 .contains(xid);
            };
            while (!kept() && waited.elapsed() < kBoundMs)
                QThread::msleep(50);
            QString errors;
            if (end == TEnd::Sigterm) {
                run.Signal(SIGTERM);
                EXPECT_TRUE(EndedBySignal(run.Program, SIGTERM, &errors));
            } else {
                const pid_t xvfb = XvfbOf(run.Program.processId());
                ASSERT_GT(xvfb, 0);
                ::kill(xvfb, SIGTERM);
                ASSERT_TRUE(run.Program.waitForFinished(kSignalEndMs));
                errors = QString::fromUtf8(run.Program.readAllStandardError());
                EXPECT_EQ(run.Program.exitCode(), 1) << errors.toStdString();
                EXPECT_EQ(LinesWith(errors, QStringLiteral("The display went away")), 1)
                    << errors.toStdString();
            }
            EXPECT_EQ(LinesWith(errors, QStringLiteral("whether it took effect is unknown")), 1)
                << errors.toStdString();
            EXPECT_FALSE(errors.contains(QLatin1String("rolled back"))) << errors.toStdString();
            EXPECT_EQ(Ids(), keptIds);
            if (prepared)
                EXPECT_TRUE(kept()) << "left prepared";
            Client(K(), QStringLiteral("delete from %1").arg(t));
            Client(K(), QStringLiteral("drop table if exists %1").arg(other));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, ProgramRunEndOnServer,
                         testing::ValuesIn(TestSupport::kTestBackends),
                         [](const testing::TestParamInfo<TBackend> &info) {
                             return std::string(info.param.name);
                         });

// A COMMIT the server refuses (a deferred key) ended the transaction START TRANSACTION began:
// under CONTINUE the run goes on outside it, as psql does; what follows is committed, nothing
// is said to be rolled back at the end, and the status is 0.
TEST_F(ProgramRunEndPg, ARefusedCommitEndsTheTransactionUnderContinue)
{
    const QString t = MakeTable();
    const QString parent = DbTest::UniqueName("tvm_runend_parent");
    const QString child = DbTest::UniqueName("tvm_runend_child");
    Client(K(), QStringLiteral("create table %1 (id integer primary key); create table %2 (pid "
                               "integer references %1 deferrable initially deferred)")
                    .arg(parent, child));
    const QString body = QStringLiteral("START TRANSACTION;\ninsert into %2 (pid) values (99);\n"
                                        "COMMIT;\ninsert into %1 (id) values (5);\n")
                             .arg(t, child);
    const QString script = Path("refused.sql");
    WriteBytes(script, (QStringLiteral("WHENEVER SQLERROR CONTINUE;\n") + body).toUtf8());
    const ProgramRun::TResult run = RunScript(login, script);
    const QStringList afterRun = Ids();
    // psql, the oracle, on the same statements, going on after errors as the run does.
    Client(K(), QStringLiteral("delete from %1").arg(t));
    Client(K(), QStringLiteral("\\set ON_ERROR_STOP off\n") + body);
    const QStringList afterPsql = Ids();
    Client(K(), QStringLiteral("drop table %1; drop table %2").arg(child, parent));
    ASSERT_TRUE(run.Ended) << run.Errors.toStdString();
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    EXPECT_EQ(afterRun, QStringList{"5"});
    EXPECT_EQ(afterRun, afterPsql);
    EXPECT_EQ(LinesWith(run.Errors, QStringLiteral("COMMIT failed")), 1) << run.Errors.toStdString();
    EXPECT_FALSE(run.Errors.contains(QLatin1String("rolled back"))) << run.Errors.toStdString();
    EXPECT_FALSE(run.Errors.contains(QLatin1String("existing transaction")))
        << run.Errors.toStdString();
}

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
        // The prompt no one answered is the reason; the cancelled command is no second one.
        {"AcceptCancelled", QStringLiteral("ACCEPT v PROMPT 'Value?';\n"),
         "Accept prompt variable value: 'Value?' (cancelled", "User canceled Accept command"},
        {"ServerMessageOfSeveralLines",
         QStringLiteral("do $$ begin raise exception E'first line\\nsecond line'; end $$;\n"),
         "first line second line", nullptr},
        {"ServerMessageWithADetail",
         QStringLiteral("do $$ begin raise exception 'main text' using detail = 'detail text'; "
                        "end $$;\n"),
         "main text DETAIL:  detail text", nullptr},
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

// What went wrong at the start of a run, or became of its transaction at the end, is one plain
// line each: no window's labels, no second reason for the same fault.
TEST_F(ProgramRunEndPg, EachProblemOfARunIsOnePlainLine)
{
    const QString t = MakeTable();
    const QString select = Path("select.sql");
    WriteBytes(select, QByteArray("select 1 as n;\n"));
    const QString undefined = Path("undefined.sql");
    WriteBytes(undefined, QByteArray("select '&1' as n;\n"));
    const QString doubled = Path("doubled.sql");
    WriteBytes(doubled, QByteArray("select '&&b' as n;\n"));
    const QString open = Path("open.sql");
    WriteBytes(open, QStringLiteral("START TRANSACTION;\ninsert into %1 (id) values (1);\n")
                         .arg(t)
                         .toUtf8());
    const QString missing = Path("missing.sql");
    const QString brokenName = Path("line\nbreak.sql");
    // What stands at a name and is no script: each said as what it is.
    const QString fifo = Path("fifo.sql");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString socketPath = Path("socket.sql");
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    ASSERT_LT(size_t(socketName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    const QString loop = Path("loop.sql");
    ASSERT_TRUE(QFile::link(Path("loop2.sql"), loop) && QFile::link(loop, Path("loop2.sql")));
    const struct
    {
        const char *Name;
        QString Login;
        QString Script;
        QStringList Said; // each on one line of its own, and nothing else
    } cases[] = {
        {"UnknownLogin", QStringLiteral("tvm_no_such_login"), select,
         {QStringLiteral("There is no saved login named \"tvm_no_such_login\".")}},
        {"UndefinedSubstitution", login.Key, undefined,
         {QStringLiteral("No value was given for &1 (cancelled: no one is there to answer)")}},
        {"UndefinedDoubledSubstitution", login.Key, doubled,
         {QStringLiteral("No value was given for &&b (cancelled: no one is there to answer)")}},
        {"MissingScript", login.Key, missing,
         {QStringLiteral("Commandline Start file: %1 could not be found.").arg(missing)}},
        {"ScriptIsAFolder", login.Key, dir.path(),
         {QStringLiteral("Commandline Start file: %1 is a folder, not a script file.")
              .arg(dir.path())}},
        {"OpenTransaction", login.Key, open,
         {QStringLiteral("There is an existing transaction.  What would you like to do with it? "
                         "(answered Cancel: no one is there to answer): the open transaction is "
                         "rolled back.")}},
        {"ScriptNameWithALineBreak", login.Key, brokenName,
         {QStringLiteral("Commandline Start file: %1 could not be found.")
              .arg(QString(brokenName).replace(u'\n', u' '))}},
        {"ScriptIsAFifo", login.Key, fifo,
         {QStringLiteral("Commandline Start file: %1 is a FIFO, not a script file.").arg(fifo)}},
        {"ScriptIsDevZero", login.Key, QStringLiteral("/dev/zero"),
         {QStringLiteral("Commandline Start file: /dev/zero is a character device, not a script "
                         "file.")}},
        {"ScriptIsDevNull", login.Key, QStringLiteral("/dev/null"),
         {QStringLiteral("Commandline Start file: /dev/null is a character device, not a script "
                         "file.")}},
        {"ScriptIsASocket", login.Key, socketPath,
         {QStringLiteral("Commandline Start file: %1 is a socket, not a script file.")
              .arg(socketPath)}},
        {"ScriptIsASymbolicLinkLoop", login.Key, loop,
         {QStringLiteral("Commandline Start file: %1 could not be opened: Too many levels of "
                         "symbolic links.")
              .arg(loop)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const ProgramRun::TResult run = RunScript(TLogin{c.Login, {}, {}}, c.Script);
        ASSERT_TRUE(run.Ended) << run.Errors.toStdString();
        EXPECT_EQ(run.ExitCode, 1) << run.Errors.toStdString();
        QStringList expected;
        for (const QString &line : c.Said)
            expected << QStringLiteral("tavrimoor: ") + line;
        EXPECT_EQ(run.Errors.split(u'\n', Qt::SkipEmptyParts), expected)
            << run.Errors.toStdString();
    }
    ::close(socketFd);
    EXPECT_EQ(Ids(), QStringList()) << "the open transaction was rolled back";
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
