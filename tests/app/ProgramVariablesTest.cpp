// Substitution, bind variables and START through the real program ("-u -a -x") on each
// server, each case beside the server's own client: the rows the program leaves are the rows
// the client leaves with the same statements (with the values written out where the client
// has no variables), read back by the client as hex; a run that must stop says why on one line.
#include "ProgramRun.h"

#include "../support/KeptByteBoundaries.h"
#include "../support/ServerClient.h"
#include "../support/TestLogins.h"
#include "connections/logins/LoginItem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A namespace of its own: the suite's files are compiled as one unit.
namespace ProgramVariables {

using DbTest::Kind;
using TBackend = TestSupport::TTestBackend;

struct TCase
{
    const char *Name;
    bool PgOnly;
    const char *Child;  // child.sql in the run's folder, or nullptr
    const char *Script; // the program's script; %T the table, %W the run's folder
    const char *Client; // what the client runs instead; nullptr: the script itself
    const char *Said;   // the start of the one stderr line of a run that fails; "": it ends well
};

const TCase kCases[] = {
    // A ":" of an array slice is no bind variable.
    {"ArraySlices", true, nullptr,
     "insert into %T select 1, (a[:k])::text from (select array['a','b','c'] as a, 2 as k) s;\n"
     "insert into %T select 2, (a[:2])::text from (select array['a','b','c'] as a) s;\n"
     "insert into %T select 3, (a[1:k])::text from (select array['a','b','c'] as a, 2 as k) s;\n"
     "insert into %T select 4, (a[k:])::text from (select array['a','b','c'] as a, 2 as k) s;\n",
     nullptr, ""},
    // ... but an ARRAY[...] constructor holds values: a bind variable there is bound.
    {"BindsInArrayConstructors", true, nullptr,
     "variable v varchar2(10) = 'x';\n"
     "variable w varchar2(10) = 'y';\n"
     "insert into %T select 1, (array[:v])::text;\n"
     "insert into %T select 2, (ARRAY [ :v, :w ])::text;\n"
     "insert into %T select 3, (array[:w, 'z'])[:k]::text from (select 1 as k) s;\n",
     "insert into %T select 1, (array['x'])::text;\n"
     "insert into %T select 2, (ARRAY [ 'x', 'y' ])::text;\n"
     "insert into %T select 3, (array['y', 'z'])[:k]::text from (select 1 as k) s;\n",
     ""},
    // A mistyped name writes nothing: the statement fails and the run stops there.
    {"UndeclaredBind", false, nullptr,
     "insert into %T values (1, 'before');\n"
     "insert into %T values (2, :undeclared);\n"
     "insert into %T values (3, 'after');\n",
     "insert into %T values (1, 'before');\n",
     "Statement 2 failed: Bind var \"undeclared\" has not been declared."},
    // Declared without a value: NULL; emptied: the empty text, not the old value.
    {"UnassignedAndEmptiedBinds", false, nullptr,
     "variable s varchar2(20);\n"
     "variable w string = 'old';\n"
     "variable w = '';\n"
     "insert into %T values (1, :s);\n"
     "insert into %T values (2, :w);\n",
     "insert into %T values (1, null);\n"
     "insert into %T values (2, '');\n",
     ""},
    // Only a colon and a name reads a bind variable; every other value is taken as written.
    {"DefineValues", false, nullptr,
     "variable b string = 'from bind';\n"
     "define u = ::1;\n"
     "define e = '';\n"
     "define f = :b;\n"
     "define q = \"\";\n"
     "define r = \"\"\"x\"\"\";\n"
     "insert into %T values (1, '&u');\n"
     "insert into %T values (2, &e);\n"
     "insert into %T values (3, '&f');\n"
     "insert into %T values (4, 'q&q.q');\n"
     "insert into %T values (5, '&r');\n",
     "insert into %T values (1, '::1');\n"
     "insert into %T values (2, '');\n"
     "insert into %T values (3, 'from bind');\n"
     "insert into %T values (4, 'qq');\n"
     "insert into %T values (5, '\"x\"');\n",
     ""},
    {"QuotedStartArguments", false,
     "insert into %T values (1, '&1');\n"
     "insert into %T values (2, '&2');\n"
     "insert into %T values (3, '&3');\n"
     "insert into %T values (4, '&4');\n",
     "start %W/child.sql \"v1\" 'v 2' \"v;3\" 'v''''4';\n",
     "insert into %T values (1, 'v1');\n"
     "insert into %T values (2, 'v 2');\n"
     "insert into %T values (3, 'v;3');\n"
     "insert into %T values (4, 'v''4');\n",
     ""},
    // The statement after START on its line runs after the file, once.
    {"StatementOnStartsLine", false, "insert into %T values (1, 'child');\n",
     "start %W/child.sql; insert into %T select count(*) + 10, 'same line' from %T;\n",
     "insert into %T values (1, 'child');\n"
     "insert into %T select count(*) + 10, 'same line' from %T;\n",
     ""},
    // ... and failing, it is the script's own statement 2, not one of the file's.
    {"FailingStatementOnStartsLine", false, "insert into %T values (1, 'child');\n",
     "start %W/child.sql; insert into tvm_no_such_table values (1);\n",
     "insert into %T values (1, 'child');\n", "Statement 2 of \"%W/script.sql\" failed: "},
    // "\&" is "&" while substitution is on, and sent as written after SET DEFINE OFF.
    {"EscapedAmpersands", false, nullptr,
     "insert into %T values (1, 'a\\&b');\n"
     "set define off;\n"
     "insert into %T values (2, 'a\\&b');\n"
     "insert into %T values (3, 'C:\\&\\\\&');\n",
     "insert into %T values (1, 'a&b');\n"
     "insert into %T values (2, 'a\\&b');\n"
     "insert into %T values (3, 'C:\\&\\\\&');\n",
     ""},
};

class ProgramVariablesRun : public testing::TestWithParam<TBackend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        key = DbTest::UniqueName("tvm_vars_login");
        TestSupport::TTestLogin login =
            TestSupport::MakeTestLogin(key, B().protocol, B().variable, QDir(dir.path()));
        if (!login.Item)
            GTEST_SKIP() << login.Skip.toStdString();
        server = TestSupport::TestServer(B(), QDir(dir.path()));
        ASSERT_TRUE(TestSupport::SaveTestLogin(login));
    }
    void TearDown() override
    {
        for (const QString &table : made)
            TestSupport::ClientRun(B().kind, server, QStringLiteral("drop table %1;\n").arg(table));
    }
    const TBackend &B() const { return GetParam(); }

    // A new table (id, v) of this name.
    void Make(const QString &table)
    {
        const auto run = TestSupport::ClientRun(
            B().kind, server,
            QStringLiteral("create table %1 (id integer, v varchar(200));\n").arg(table));
        ASSERT_TRUE(run.Ok) << run.Text.toStdString();
        made << table;
    }
    // The rows of the table as the client reads them: id, whether v is null, v's bytes in hex.
    QString Rows(const QString &table) const
    {
        QString hex = QStringLiteral("hex(v)");
        if (B().kind == Kind::Pg)
            hex = QStringLiteral("encode(convert_to(v, 'UTF8'), 'hex')");
        else if (B().kind == Kind::Firebird) // isql shows octets in hex
            hex = QStringLiteral("cast(v as varchar(800) character set octets)");
        const auto run = TestSupport::ClientRun(
            B().kind, server,
            QStringLiteral("select id, case when v is null then 1 else 0 end, %1 from %2 "
                           "order by id;\n")
                .arg(hex, table));
        EXPECT_TRUE(run.Ok) << run.Text.toStdString();
        return run.Text;
    }
    QString Filled(const char *text, const QString &table) const
    {
        return QString::fromUtf8(text)
            .replace(QLatin1String("%T"), table)
            .replace(QLatin1String("%W"), dir.path());
    }
    void Write(const QString &name, const QString &text) const
    {
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    QTemporaryDir dir;
    QString key;
    QString server;
    QStringList made;
};

TEST_P(ProgramVariablesRun, ValuesReachTheServerAsTheClientsOwnRunLeavesThem)
{
    for (const TCase &c : kCases) {
        if (c.PgOnly && B().kind != Kind::Pg)
            continue;
        SCOPED_TRACE(c.Name);
        const QString base = DbTest::UniqueName("tvm_vars");
        const QString byProgram = base + QStringLiteral("_p");
        const QString byClient = base + QStringLiteral("_c");
        Make(byProgram);
        Make(byClient);
        if (c.Child)
            Write(QStringLiteral("child.sql"), Filled(c.Child, byProgram));
        Write(QStringLiteral("script.sql"), Filled(c.Script, byProgram));
        const ProgramRun::TResult run =
            ProgramRun::RunScript(key, QDir(dir.path()).filePath(QStringLiteral("script.sql")));
        const std::string said = (run.Output + run.Errors).toStdString();
        ASSERT_TRUE(run.Ended) << said;
        if (*c.Said) {
            EXPECT_EQ(run.ExitCode, 1) << said;
            // One line.
            EXPECT_EQ(run.Errors.indexOf(u'\n'), run.Errors.size() - 1) << said;
            EXPECT_TRUE(
                run.Errors.startsWith(QStringLiteral("tavrimoor: ") + Filled(c.Said, byProgram)))
                << said;
        } else {
            EXPECT_EQ(run.ExitCode, 0) << said;
            EXPECT_EQ(run.Errors, QString()) << said;
        }
        const auto client = TestSupport::ClientRun(
            B().kind, server, Filled(c.Client ? c.Client : c.Script, byClient));
        ASSERT_TRUE(client.Ok) << client.Text.toStdString();
        const QString want = Rows(byClient);
        EXPECT_FALSE(want.trimmed().isEmpty());
        EXPECT_EQ(Rows(byProgram).toStdString(), want.toStdString()) << said;
    }
}

// A bound text with a character past U+FFFF on either side of the bounds where its low half
// looks like a kept byte's unit is that text: stored and compared as the client's literal.
// A real stray byte is stored as that byte where the client stores it (SQLite; the others'
// UTF-8 columns refuse bytes that are no UTF-8).
TEST_P(ProgramVariablesRun, CharactersPastTheBmpAreBoundAsTheirText)
{
    const QString base = DbTest::UniqueName("tvm_vars");
    const QString byProgram = base + QStringLiteral("_p");
    const QString byClient = base + QStringLiteral("_c");
    Make(byProgram);
    Make(byClient);
    QString script;
    // (the MariaDB client speaks utf8mb3 unless told)
    QString client = B().kind == Kind::Mysql ? QStringLiteral("SET NAMES utf8mb4;\n") : QString();
    int n = 0;
    for (const TKeptByteBoundary &b : KeptByteBoundaries()) {
        if (b.KeptByte && B().kind != Kind::OdbcSqlite)
            continue;
        ++n;
        const QString value = u'a' + b.Text + u'b', upper = u'A' + b.Text + u'b';
        const QString rows = QStringLiteral("insert into %1 values (%2, %3);\n"
                                            "insert into %1 values (%4, case when %3 = '%5' "
                                            "then 'same' else 'other' end);\n");
        script +=
            QStringLiteral("variable v%1 varchar2(20) = '%2';\n").arg(n).arg(value) +
            rows.arg(byProgram).arg(n).arg(QStringLiteral(":v%1").arg(n)).arg(100 + n).arg(upper);
        client += rows.arg(byClient).arg(n).arg(u'\'' + value + u'\'').arg(100 + n).arg(upper);
    }
    const QString path = QDir(dir.path()).filePath(QStringLiteral("script.sql"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(KeptBytesUtf8::Encode(script));
    }
    const ProgramRun::TResult run = ProgramRun::RunScript(key, path);
    const std::string said = (run.Output + run.Errors).toStdString();
    ASSERT_TRUE(run.Ended) << said;
    EXPECT_EQ(run.ExitCode, 0) << said;
    EXPECT_EQ(run.Errors, QString()) << said;
    const auto ran = TestSupport::ClientRunBytes(B().kind, server, KeptBytesUtf8::Encode(client));
    ASSERT_TRUE(ran.Ok) << ran.Text.toStdString();
    const QString want = Rows(byClient);
    EXPECT_FALSE(want.trimmed().isEmpty());
    EXPECT_EQ(Rows(byProgram).toStdString(), want.toStdString()) << said;
}

INSTANTIATE_TEST_SUITE_P(Servers, ProgramVariablesRun,
                         testing::ValuesIn(TestSupport::kTestBackends),
                         [](const testing::TestParamInfo<TBackend> &info) {
                             return std::string(info.param.name);
                         });

} // namespace ProgramVariables
