// Bind variables passed into a query that runs on a real server (each one given by the test
// environment): NUMBER values reach the server with every digit, whatever the locale.
#include "querytab/runner/DbBindParams.h"
#include "querytab/variables/VarManager.h"

#include "platform/DbTestBackends.h"
#include "platform/db/DbStoredProc.h"

#include <gtest/gtest.h>

namespace {

// Each test runs once for each server name listed at the end, with a connection of its own. The
// German locale writes a decimal comma, so a conversion that followed it would show up as a wrong
// or refused number.
class BindVarServer : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        kind = DbTest::KindOf(GetParam());
        QString skip;
        const TDbConnectionProperties props = DbTest::Properties(kind, dir, &skip);
        // A server that the environment does not provide fills skip with the reason. Skipping in
        // SetUp also keeps the test body from running, so it never sees an unconnected conn.
        if (!skip.isEmpty())
            GTEST_SKIP() << skip.toStdString();
        conn.SetProperties(props);
        conn.Connect();
    }

    DbTest::Kind kind = DbTest::Kind::Pg;
    QTemporaryDir dir;
    TestSupport::ScopedCLocale locale{"de_DE.UTF-8"}; // numbers never follow it
    // Declared last and so destroyed first, while the folder given to its properties still exists.
    TDbConnection conn;
};

TEST_P(BindVarServer, NumberValuesReachTheServerWithEveryDigit)
{
    const QString t = DbTest::UniqueName("tvm_bindnum");
    // Firebird's exact numbers stop at 18 digits.
    DbTest::Ddl(conn, QStringLiteral("CREATE TABLE %1 (id integer primary key, n numeric(%2,2))")
                          .arg(t)
                          .arg(kind == DbTest::Kind::Firebird ? 18 : 30));
    // Drops the table when the test ends, also when an ASSERT returns early. It is declared ahead
    // of the queries, so they are destroyed before the drop runs.
    struct Drop
    {
        TDbConnection &c;
        QString sql;
        ~Drop()
        {
            DbTest::RunDrops(c, {sql}, [&](const QString &s) { DbTest::Ddl(c, s); });
        }
    } drop{conn, DbTest::DropTable(kind, t)};

    TVarManager vars;
    vars.AddBindVar(QStringLiteral("n"), QStringLiteral("NUMBER"), ptInput);
    TDbQuery insert(&conn);
    insert.SetSQL(QStringLiteral("INSERT INTO %1 (id, n) VALUES (:id, :n)").arg(t));
    // The first value has 18 digits, more than a double can hold: near it doubles lie 0.25 apart,
    // so .78 would come back as .75.
    const char *values[] = {"1234567890123456.78", "-0.05", "0.1"};
    for (int i = 0; i < int(std::size(values)); ++i) {
        vars.SetBindVarValue(QStringLiteral("n"), QLatin1String(values[i]), ptInput);
        TDbBindParams params(insert.Params());
        // Copies the variable into the parameter :n for this round, so it must follow
        // SetBindVarValue and come before ExecSQL. No variable is called id, so that parameter is
        // set by hand.
        vars.ProcessParamsPreRun(params, QStringLiteral("[null]"));
        ASSERT_EQ(insert.Params().ParamByName(QStringLiteral("n")).DataType(), ftFloat);
        insert.Params().ParamByName(QStringLiteral("id")).SetValue(i + 1);
        insert.ExecSQL();
    }
    // A value that is no number in the C notation is refused before anything is sent.
    vars.SetBindVarValue(QStringLiteral("n"), QStringLiteral("1,5"), ptInput);
    TDbBindParams params(insert.Params());
    vars.ProcessParamsPreRun(params, QStringLiteral("[null]"));
    insert.Params().ParamByName(QStringLiteral("id")).SetValue(99);
    // The bad text passes through the pre-run step and is refused only on execution. The count of
    // 3 below confirms that row 99 was not added.
    EXPECT_THROW(insert.ExecSQL(), EConvertError);

    TDbQuery read(&conn);
    read.SetSQL(QStringLiteral("SELECT n FROM %1 ORDER BY id").arg(t));
    read.Open();
    ASSERT_EQ(read.RecordCount(), 3);
    EXPECT_EQ(read.Fields(0)->AsString(), QStringLiteral("1234567890123456.78"));
    read.Next();
    EXPECT_EQ(read.Fields(0)->AsString(), QStringLiteral("-0.05"));
    read.Next();
    // The column has two decimals, so 0.1 is read back as 0.10.
    EXPECT_EQ(read.Fields(0)->AsString(), QStringLiteral("0.10"));
}

TEST_P(BindVarServer, NumberValuesReachAProcedureWithEveryDigit)
{
    const QString fn = DbTest::UniqueName("tvm_echo");
    // The function returns its argument unchanged, so a lost digit must come from the way in or
    // out. Each server needs its own syntax, and Firebird again gets 18 digits.
    const QString create =
        kind == DbTest::Kind::Mysql
            ? QStringLiteral("CREATE FUNCTION %1(x decimal(30,2)) RETURNS decimal(30,2) "
                             "DETERMINISTIC RETURN x")
        : kind == DbTest::Kind::Firebird
            ? QStringLiteral("CREATE FUNCTION %1(x numeric(18,2)) RETURNS numeric(18,2) AS "
                             "BEGIN RETURN x; END")
            : QStringLiteral("CREATE FUNCTION %1(x numeric(30,2)) RETURNS numeric(30,2) AS "
                             "'SELECT x' LANGUAGE sql");
    DbTest::Ddl(conn, create.arg(fn));
    struct Drop
    {
        TDbConnection &c;
        QString sql;
        ~Drop()
        {
            DbTest::RunDrops(c, {sql}, [&](const QString &s) { DbTest::Ddl(c, s); });
        }
    } drop{conn, DbTest::DropFunction(kind, fn)};

    TVarManager vars;
    vars.AddBindVar(QStringLiteral("x"), QStringLiteral("NUMBER"), ptInput);
    vars.SetBindVarValue(QStringLiteral("x"), QStringLiteral("1234567890123456.78"), ptInput);
    TDbStoredProc call(&conn);
    // The name comes before the binding: the test adds no parameters itself, yet finds x in the
    // list by then.
    call.SetStoredProcName(fn);
    TDbBindParams params(call.Params());
    vars.ProcessParamsPreRun(params, QStringLiteral("[null]"));
    ASSERT_EQ(call.Params().ParamByName(QStringLiteral("x")).DataType(), ftFloat);
    call.ExecProc();
    // The result stands at index 0, ahead of the argument x.
    ASSERT_EQ(call.Params()[0].ParamType(), ptResult);
    EXPECT_EQ(call.Params()[0].AsString(), QStringLiteral("1234567890123456.78"));
}

INSTANTIATE_TEST_SUITE_P(Servers, BindVarServer, ::testing::Values("pg", "mysql", "firebird"),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             // The server name becomes part of the test name, so it may hold only
                             // letters, digits and underscores.
                             return info.param;
                         });

} // namespace
