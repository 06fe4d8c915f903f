// Files a "-x" run was to write and did not, through the real program against each test server:
// the run fails whatever the error mode, with the system's reason on stderr, and the statements
// after the failed one still run when errors are ignored.
#include "ProgramRun.h"

#include "../support/FullDisk.h"
#include "../support/TestLogins.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "platform/DbTestBackends.h"
#include "platform/db/DbConnection.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

// Named: the suites of this folder are built together, where anonymous namespaces meet.
namespace ProgramScriptFiles {

using DbTest::Kind;
using TBackend = TestSupport::TTestBackend;

class ProgramScriptFiles : public testing::TestWithParam<TBackend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        key = DbTest::UniqueName("tvm_files_login");
        TestSupport::TTestLogin login =
            TestSupport::MakeTestLogin(key, B().protocol, B().variable, QDir(dir.path()));
        if (!login.Item)
            GTEST_SKIP() << login.Skip.toStdString();
        login.Item->SetPassword(login.Password);
        TDbConnectionProperties p;
        if (B().kind == Kind::OdbcSqlite) {
            p.Protocol = QStringLiteral("odbc_w");
            p.Database = login.Item->Database;
        } else {
            QString skip;
            p = DbTest::Properties(B().kind, dir, &skip);
        }
        TLoginListManager store;
        store.Load();
        ASSERT_TRUE(store.Add(login.Item.release()));
        conn.SetProperties(p);
        conn.Connect();
        table = DbTest::UniqueName("tvm_files");
        DbTest::Ddl(conn, QStringLiteral("create table %1 (id integer not null)").arg(table));
    }
    void TearDown() override
    {
        if (!table.isEmpty())
            DbTest::RunDrops(conn, {DbTest::DropTable(B().kind, table)},
                             [&](const QString &sql) { DbTest::Ddl(conn, sql); });
    }
    const TBackend &B() const { return GetParam(); }

    qlonglong Rows()
    {
        return DbTest::FirstColumn(conn, QStringLiteral("select count(*) from %1").arg(table))
            .value(0)
            .toLongLong();
    }
    // Runs Body with errors ignored, after a result of Rows rows; an insert follows it.
    ProgramRun::TResult RunIgnoringErrors(const QString &body, int rows)
    {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("files.sql"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((QStringLiteral("WHENEVER SQLERROR CONTINUE;\n%1;\n%2\n"
                                "insert into %3 (id) values (1);\n")
                     .arg(DbTest::ScriptCounter(B().kind, rows), body, table))
                    .toUtf8());
        f.close();
        return ProgramRun::RunScript(key, path);
    }

    QTemporaryDir dir;
    QString key;
    QString table;
    TDbConnection conn;
};

// An export to a file that cannot be made (its folder is a file) fails the run, as a spool file
// that cannot be written does, though the statements after it run.
TEST_P(ProgramScriptFiles, FailedExportFailsTheRunWhateverTheErrorMode)
{
    const QString notAFolder = QDir(dir.path()).filePath(QStringLiteral("plain"));
    {
        QFile plain(notAFolder);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    const ProgramRun::TResult run =
        RunIgnoringErrors(QStringLiteral("EXPORT CSV '%1/out.csv';").arg(notAFolder), 3);
    const std::string said = (run.Output + run.Errors).toStdString();
    ASSERT_TRUE(run.Ended) << said;
    EXPECT_NE(run.ExitCode, 0) << said;
    EXPECT_TRUE(run.Errors.contains(notAFolder + QStringLiteral("/out.csv")) &&
                run.Errors.contains(QLatin1String("Not a directory")))
        << said;
    EXPECT_EQ(Rows(), 1) << "the run goes on after the file";
}

// Files that fill a small disk part-way: each says what the system says, never "Unknown error".
TEST_P(ProgramScriptFiles, FilesThatFillTheDiskSayWhy)
{
    TFullDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.WhyNot().toStdString();
    // Some 20000 rows: more than the disk's 64 KB in every format; the spool file gets them
    // from a query of its own.
    const QString rows = DbTest::ScriptCounter(B().kind, 20000);
    const QString commands[] = {"EXPORT CSV '%1';", "EXPORT XML '%1';", "EXPORT HTML '%1';",
                                "SPOOL '%1';\n" + rows + ";\nSPOOL OFF;"};
    int runs = 0;
    for (const QString &command : commands) {
        SCOPED_TRACE(command.toStdString());
        const QString file = disk.FilePath(QStringLiteral("big%1.out").arg(runs));
        const QString body = QString(command).replace(QLatin1String("%1"), file);
        const ProgramRun::TResult run = RunIgnoringErrors(body, 20000);
        ++runs;
        const std::string said = (run.Output + run.Errors).toStdString();
        ASSERT_TRUE(run.Ended) << said;
        EXPECT_NE(run.ExitCode, 0) << said;
        EXPECT_TRUE(run.Errors.contains(file) &&
                    run.Errors.contains(QLatin1String("No space left on device")))
            << said;
        EXPECT_FALSE(run.Errors.contains(QLatin1String("Unknown error"))) << said;
        QFile::remove(file);
    }
    EXPECT_EQ(Rows(), runs) << "every run goes on after the file";
}

INSTANTIATE_TEST_SUITE_P(Servers, ProgramScriptFiles,
                         testing::ValuesIn(TestSupport::kTestBackends),
                         [](const testing::TestParamInfo<TBackend> &info) {
                             return std::string(info.param.name);
                         });

} // namespace ProgramScriptFiles
