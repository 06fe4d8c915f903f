// The real program started from a command line, as a scheduler or a shell user starts it:
// a "-x" run on a display no one sees never waits for a dialog; a "-x" start runs its script
// in a copy of its own on the login it names, beside a copy already open on another server;
// the password leaves the process's arguments; a relative script name is the starting folder's.
#include "ProgramRun.h"

#include "../support/TestLogins.h"
#include "connections/logins/LoginListManager.h"
#include "platform/DbTestBackends.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

namespace {

using DbTest::Kind;
using TBackend = TestSupport::TTestBackend;

// Each run ends by itself or fails the test: never a hang.
constexpr int kUnattendedBoundMs = 90000;

const TBackend &Backend(Kind kind)
{
    for (const TBackend &b : TestSupport::kTestBackends)
        if (b.kind == kind)
            return b;
    return TestSupport::kTestBackends[0];
}

void WriteFile(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text.toUtf8());
}

QString ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A saved login for the backend in the test's registry; empty with *skip set when its server
// is not given. withPassword false: the password must come from the command line.
QString AddLogin(const TBackend &b, const QDir &folder, QString *skip, bool withPassword = true,
                 QString *password = nullptr)
{
    const QString key = DbTest::UniqueName("tvm_unattended_login");
    TestSupport::TTestLogin login = TestSupport::MakeTestLogin(key, b.protocol, b.variable, folder);
    if (!login.Item) {
        *skip = login.Skip;
        return {};
    }
    if (password)
        *password = login.Password;
    if (withPassword)
        login.Item->SetPassword(login.Password);
    TLoginListManager store;
    store.Load();
    if (!store.Add(login.Item.release()))
        return {};
    return key;
}

// The server's own client: psql or mariadb, rows as tab-separated lines.
QString ClientQuery(Kind kind, const QString &sql)
{
    const QString text = TestSupport::serverText(Backend(kind).variable);
    QProcess client;
    if (kind == Kind::Pg) {
        client.start(QStringLiteral("psql"),
                     {text, QStringLiteral("-X"), QStringLiteral("-At"), QStringLiteral("-F"),
                      QStringLiteral("\t"), QStringLiteral("-c"), sql});
    } else {
        QMap<QString, QString> parts;
        for (const QString &pair : text.split(u' ', Qt::SkipEmptyParts))
            parts.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        client.start(QStringLiteral("mariadb"),
                     {QStringLiteral("-h") + parts.value(QStringLiteral("host")),
                      QStringLiteral("-P") + parts.value(QStringLiteral("port")),
                      QStringLiteral("-u") + parts.value(QStringLiteral("user")),
                      QStringLiteral("-p") + parts.value(QStringLiteral("password")),
                      QStringLiteral("-N"), QStringLiteral("-B"), QStringLiteral("-e"), sql,
                      parts.value(QStringLiteral("dbname"))});
    }
    if (!client.waitForFinished(60000)) {
        client.kill();
        client.waitForFinished();
    }
    return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
}

// ---------------------------------------------------------------- dialogs no one can answer

struct TUnattendedCase
{
    const char *Name;
    const char *Script; // %WORK% the run's folder, %FROM% a one-row FROM; nullptr: no such file
    int Status;
    const char *Said;    // on stderr (letter case ignored: servers spell names their way)
    const char *Spooled; // in %WORK%/out.lst, or nullptr
};

const TUnattendedCase kUnattendedCases[] = {
    {"SqlError", "select * from tvm_no_such_table;\nselect 1 as n %FROM%;\n", 1,
     "tvm_no_such_table", nullptr},
    {"ParseError", "select 'unterminated %FROM%;\n", 1, "Unterminated single-quoted string",
     nullptr},
    {"MissingScript", nullptr, 1, "Could not be found.", nullptr},
    {"SpoolToAnImpossiblePath", "SPOOL '/proc/tvm_none/out.lst';\nselect 1 as n %FROM%;\n", 1,
     "Could not create spool file", nullptr},
    {"FailedExport", "select 1 as n %FROM%;\nEXPORT CSV '/proc/tvm_none/rows.csv';\n", 1,
     "/proc/tvm_none/rows.csv", nullptr},
    {"AcceptWithoutDefault", "ACCEPT v PROMPT 'Value?';\nselect &v as n %FROM%;\n", 1,
     "'Value?' (cancelled", nullptr},
    {"HiddenAcceptWithoutDefault", "ACCEPT v PROMPT 'Secret?' HIDE;\n", 1, "'Secret?' (cancelled",
     nullptr},
    {"AcceptTakesItsDefault",
     "ACCEPT v PROMPT 'Value?' DEFAULT 7;\nSPOOL '%WORK%/out.lst';\n"
     "select &v + 35 as n %FROM%;\nSPOOL OFF;\n",
     0, "", "42"},
    {"HiddenAcceptTakesItsDefault",
     "ACCEPT v PROMPT 'Secret?' DEFAULT 8 HIDE;\nSPOOL '%WORK%/out.lst';\n"
     "select &v + 35 as n %FROM%;\nSPOOL OFF;\n",
     0, "", "43"},
    {"Prompt", "PROMPT Loading the rows;\nselect 1 as n %FROM%;\n", 1,
     "Loading the rows (answered Cancel", nullptr},
    {"Pause", "PAUSE Check the rows;\nselect 1 as n %FROM%;\n", 1, "Check the rows (answered Cancel",
     nullptr},
    {"UndefinedArgument", "select &1 as n %FROM%;\n", 1, "No value was given for &1", nullptr},
    // The error mode's own status, not the generic one, and nothing after the error runs.
    {"WheneverSqlErrorExit",
     "WHENEVER SQLERROR EXIT 3;\nselect * from tvm_no_such_table;\nSPOOL '%WORK%/out.lst';\n"
     "select 1 as n %FROM%;\nSPOOL OFF;\n",
     3, "tvm_no_such_table", nullptr},
    {"OpenTransactionAtTheEnd", "START TRANSACTION;\nselect 1 as n %FROM%;\n", 1,
     "existing transaction.  What would you like to do with it? (answered Cancel", nullptr},
};

class ProgramUnattended : public testing::TestWithParam<TBackend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString skip;
        key = AddLogin(GetParam(), QDir(dir.path()), &skip);
        if (key.isEmpty())
            GTEST_SKIP() << skip.toStdString();
    }

    QTemporaryDir dir;
    QString key;
};

// Every window that would wait for a person ends the run at once: status 1, its text on
// stderr; a question gets the answer that changes nothing; ACCEPT takes its DEFAULT.
TEST_P(ProgramUnattended, NoDialogWaitsForAnAnswer)
{
    const QString from =
        GetParam().kind == Kind::Firebird ? QStringLiteral("from rdb$database") : QString();
    for (const TUnattendedCase &c : kUnattendedCases) {
        SCOPED_TRACE(c.Name);
        const QString work = QDir(dir.path()).filePath(QString::fromLatin1(c.Name));
        ASSERT_TRUE(QDir().mkpath(work));
        const QString script = work + QStringLiteral("/script.sql");
        if (c.Script)
            WriteFile(script, QString::fromUtf8(c.Script)
                                  .replace(QLatin1String("%WORK%"), work)
                                  .replace(QLatin1String("%FROM%"), from));
        ProgramRun::THome home;
        QElapsedTimer took;
        took.start();
        const ProgramRun::TResult run =
            ProgramRun::Run(home.Env, home.Path(),
                            {QStringLiteral("-u:") + key, QStringLiteral("-a:") + script,
                             QStringLiteral("-x")},
                            kUnattendedBoundMs);
        const std::string said = (run.Output + run.Errors).toStdString();
        ASSERT_TRUE(run.Ended) << "still waiting after " << took.elapsed() << " ms: " << said;
        EXPECT_EQ(run.Status, QProcess::NormalExit) << said;
        EXPECT_EQ(run.ExitCode, c.Status) << said;
        if (*c.Said)
            EXPECT_TRUE(run.Errors.contains(QString::fromUtf8(c.Said), Qt::CaseInsensitive))
                << said;
        else
            EXPECT_FALSE(run.Errors.contains(QLatin1String("tavrimoor:"))) << said;
        if (c.Spooled)
            EXPECT_TRUE(ReadFile(work + QStringLiteral("/out.lst"))
                            .contains(QString::fromLatin1(c.Spooled)))
                << ReadFile(work + QStringLiteral("/out.lst")).toStdString();
        else // nothing after the end ran
            EXPECT_FALSE(QFile::exists(work + QStringLiteral("/out.lst")));
    }
}

// A wrong "-p" password: the server's refusal on stderr and status 1, not a login window.
TEST_P(ProgramUnattended, AWrongPasswordEndsTheRun)
{
    if (GetParam().kind == Kind::OdbcSqlite)
        GTEST_SKIP() << "SQLite through ODBC takes no password";
    const QString script = dir.filePath(QStringLiteral("script.sql"));
    WriteFile(script, QStringLiteral("select 1 as n from tvm_none;\n"));
    ProgramRun::THome home;
    const ProgramRun::TResult run = ProgramRun::Run(
        home.Env, home.Path(),
        {QStringLiteral("-u:") + key, QStringLiteral("-p:tvm-wrong-password"),
         QStringLiteral("-a:") + script, QStringLiteral("-x")},
        kUnattendedBoundMs);
    const std::string said = (run.Output + run.Errors).toStdString();
    ASSERT_TRUE(run.Ended) << said;
    EXPECT_EQ(run.ExitCode, 1) << said;
    EXPECT_TRUE(run.Errors.contains(QLatin1String("tavrimoor:"))) << said;
    EXPECT_FALSE(run.Errors.contains(QLatin1String("tvm_none"))) << "the script never ran: "
                                                                  << said;
}

INSTANTIATE_TEST_SUITE_P(Servers, ProgramUnattended,
                         testing::ValuesIn(TestSupport::kTestBackends),
                         [](const testing::TestParamInfo<TBackend> &info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- a second start

// A copy is open on PostgreSQL; a "-x" start naming a MariaDB login runs its script on MariaDB
// in a copy of its own and returns that script's status. Nothing reaches PostgreSQL.
TEST(ProgramSecondStart, AMinusXStartRunsItsScriptOnItsOwnLoginInACopyOfItsOwn)
{
    QTemporaryDir dir;
    QString skip;
    const QString pgKey = AddLogin(Backend(Kind::Pg), QDir(dir.path()), &skip);
    if (pgKey.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    const QString mariaKey = AddLogin(Backend(Kind::Mysql), QDir(dir.path()), &skip);
    if (mariaKey.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    const QString table =
        QStringLiteral("tvm_second_start_%1").arg(QCoreApplication::applicationPid());
    const QString create =
        QStringLiteral("create table %1 (id integer not null primary key, name varchar(40))")
            .arg(table);
    ClientQuery(Kind::Pg, create);
    ClientQuery(Kind::Mysql, create);
    struct TDrop
    {
        QString Sql;
        ~TDrop()
        {
            ClientQuery(Kind::Pg, Sql);
            ClientQuery(Kind::Mysql, Sql);
        }
    } drop{QStringLiteral("drop table %1").arg(table)};

    ProgramRun::THome home;
    QProcess first;
    struct TEnd
    {
        QProcess &P;
        ~TEnd()
        {
            P.kill();
            P.waitForFinished(30000);
        }
    } endFirst{first};
    ASSERT_TRUE(ProgramRun::StartUntilPainted(first, home.Env, home.Path(),
                                              {QStringLiteral("-u:") + pgKey}))
        << first.readAllStandardError().data();

    const QString script = dir.filePath(QStringLiteral("insert.sql"));
    auto runSecond = [&](const QString &sql) {
        WriteFile(script, sql);
        return ProgramRun::Run(home.Env, home.Path(),
                               {QStringLiteral("-u:") + mariaKey, QStringLiteral("-a:") + script,
                                QStringLiteral("-x")},
                               kUnattendedBoundMs);
    };
    const ProgramRun::TResult ran =
        runSecond(QStringLiteral("insert into %1 (id, name) values (1, 'own copy');\n").arg(table));
    ASSERT_TRUE(ran.Ended) << ran.Errors.toStdString();
    EXPECT_EQ(ran.ExitCode, 0) << ran.Errors.toStdString();
    const ProgramRun::TResult failed =
        runSecond(QStringLiteral("insert into %1 (id, name) values (1, 'again');\n").arg(table));
    ASSERT_TRUE(failed.Ended) << failed.Errors.toStdString();
    EXPECT_EQ(failed.ExitCode, 1) << failed.Errors.toStdString();
    EXPECT_TRUE(failed.Errors.contains(QLatin1String("Duplicate"))) << failed.Errors.toStdString();

    const QString select = QStringLiteral("select id, name from %1 order by id").arg(table);
    EXPECT_EQ(ClientQuery(Kind::Mysql, select), QStringLiteral("1\town copy"));
    EXPECT_EQ(ClientQuery(Kind::Pg, select), QString());
    EXPECT_EQ(first.state(), QProcess::Running) << "the open copy goes on";
}

// ---------------------------------------------------------------- the command line itself

// The "-p" password is read, then gone from the arguments every local user can read.
TEST(ProgramCommandLine, ThePasswordLeavesTheProcessArguments)
{
    QTemporaryDir dir;
    QString skip;
    QString password;
    const QString key =
        AddLogin(Backend(Kind::Pg), QDir(dir.path()), &skip, /*withPassword=*/false, &password);
    if (key.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    const QString script = dir.filePath(QStringLiteral("script.sql"));
    WriteFile(script, QStringLiteral("select pg_sleep(3);\n"));
    ProgramRun::THome home;
    QProcess program;
    ASSERT_TRUE(ProgramRun::StartUntilPainted(
        program, home.Env, home.Path(),
        {QStringLiteral("-u:") + key, QStringLiteral("-p:") + password,
         QStringLiteral("-a:") + script, QStringLiteral("-x")}))
        << program.readAllStandardError().data();
    // What /proc shows to anyone while the script runs.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(program.processId()));
    const QString arguments =
        cmdline.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(cmdline.readAll()) : QString();
    const bool ended = program.waitForFinished(kUnattendedBoundMs);
    if (!ended)
        program.kill();
    program.waitForFinished(30000);
    const std::string said = program.readAllStandardError().toStdString();
    ASSERT_TRUE(ended) << said;
    EXPECT_EQ(program.exitCode(), 0) << "the password was read: " << said;
    EXPECT_TRUE(arguments.contains(QStringLiteral("-u:") + key)) << arguments.toStdString();
    EXPECT_TRUE(arguments.contains(QLatin1String("-p:"))) << arguments.toStdString();
    EXPECT_FALSE(arguments.contains(password)) << arguments.toStdString();
}

// A relative "-a" name is the starting folder's, whatever folder an earlier run changed to
// with HOST CD (it is kept as the next start's current folder).
TEST(ProgramCommandLine, ARelativeScriptNameIsTheStartingFolders)
{
    QTemporaryDir dir;
    QString skip;
    const QString key = AddLogin(Backend(Kind::OdbcSqlite), QDir(dir.path()), &skip);
    ASSERT_FALSE(key.isEmpty()) << skip.toStdString();
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("start")) && root.mkpath(QStringLiteral("other")));
    const QString which = root.filePath(QStringLiteral("which.lst"));
    for (const char *folder : {"start", "other"})
        WriteFile(root.filePath(QStringLiteral("%1/run.sql").arg(QLatin1String(folder))),
                  QStringLiteral("SET HEADING OFF;\nSPOOL '%2';\nselect '%1' as w;\nSPOOL OFF;\n")
                      .arg(QLatin1String(folder), which));
    const QString cd = root.filePath(QStringLiteral("cd.sql"));
    WriteFile(cd, QStringLiteral("HOST CD %1;\n").arg(root.filePath(QStringLiteral("other"))));

    ProgramRun::THome home;
    const ProgramRun::TResult changed = ProgramRun::Run(
        home.Env, home.Path(), {QStringLiteral("-u:") + key, QStringLiteral("-a:") + cd,
                                QStringLiteral("-x")},
        kUnattendedBoundMs);
    ASSERT_TRUE(changed.Ended && changed.ExitCode == 0) << changed.Errors.toStdString();
    const ProgramRun::TResult run = ProgramRun::Run(
        home.Env, root.filePath(QStringLiteral("start")),
        {QStringLiteral("-u:") + key, QStringLiteral("-a:run.sql"), QStringLiteral("-x")},
        kUnattendedBoundMs);
    ASSERT_TRUE(run.Ended) << run.Errors.toStdString();
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    const QString spooled = ReadFile(which);
    EXPECT_TRUE(spooled.contains(QLatin1String("start")) && !spooled.contains(QLatin1String("other")))
        << spooled.toStdString();
}

} // namespace
