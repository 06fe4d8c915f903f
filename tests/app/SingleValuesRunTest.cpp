// Single-precision values through the real program on each server: the spool file and the text
// exports (read back by Python's csv, html.parser and ElementTree) hold the single's own digits
// as psql shows a PostgreSQL real (0.1, not 0.100000001490116; 3.4028235e+38, once written
// 3.4028234e+38), and the .xlsx workbook (openpyxl) the single widened to a double, for a
// query, for a procedure's rows and for a procedure's output in a bind variable. On MariaDB a query
// that fails while its rows are read says what the server said.
#include "ProgramRun.h"

#include "../output/spreadsheet/WorkbookReadBack.h"
#include "../support/ServerClient.h"
#include "../support/TestLogins.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "platform/DbTestBackends.h"
#include "platform/db/DbConnection.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>

namespace {

using DbTest::Kind;
using TBackend = TestSupport::TTestBackend;

// The rows' singles as written into the table, and the texts a reader must find: the fewest
// digits that read back as the single, laid out as psql shows a real. MariaDB and Firebird
// refuse the largest single's shortest digits, which lie past it; theirs are the digits below.
const char *const kWritten[] = {"0.1",          "19.99",     "16777217",
                                "3.4028235e38", "-1234.567", "1.1754944e-38"};
const char *const kShown[] = {"0.1",           "19.99",     "1.6777216e+07",
                              "3.4028235e+38", "-1234.567", "1.1754944e-38"};
constexpr int kSingleRows = 6;

// A workbook's number is the single widened, not the double its digits read as.
double Widened(const char *Written)
{
    return double(std::strtof(Written, nullptr));
}

QString FileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class SingleValuesRun : public testing::TestWithParam<TBackend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        key = DbTest::UniqueName("tvm_single_login");
        TestSupport::TTestLogin login =
            TestSupport::MakeTestLogin(key, B().protocol, B().variable, QDir(dir.path()));
        if (!login.Item)
            GTEST_SKIP() << login.Skip.toStdString();
        login.Item->SetPassword(login.Password);
        TLoginListManager store;
        store.Load();
        ASSERT_TRUE(store.Add(login.Item.release()));

        QString skip;
        conn.SetProperties(DbTest::Properties(B().kind, dir, &skip));
        conn.Connect();
        table = DbTest::UniqueName("tvm_sgl");
        rows = table + QStringLiteral("_rows");
        out = table + QStringLiteral("_out");
        const bool pg = B().kind == Kind::Pg;
        DbTest::Ddl(conn, QStringLiteral("create table %1 (id integer, f %2)")
                              .arg(table, pg ? "real" : "float"));
        drops << DbTest::DropTable(B().kind, table);
        for (int i = 0; i < kSingleRows; ++i)
            DbTest::Ddl(conn, QStringLiteral("insert into %1 values (%2, %3)")
                                  .arg(table)
                                  .arg(i + 1)
                                  .arg(!pg && i == 3 ? "3.4028234e38" : kWritten[i]));
        switch (B().kind) {
        case Kind::Pg:
            DbTest::Ddl(conn, QStringLiteral("create function %1() returns table (id integer, "
                                             "f real) language sql as 'select id, f from %2 "
                                             "order by id'")
                                  .arg(rows, table));
            DbTest::Ddl(conn, QStringLiteral("create function %1(a real, out r real) "
                                             "language sql as 'select a'")
                                  .arg(out));
            break;
        case Kind::Mysql:
            DbTest::Ddl(conn, QStringLiteral("create procedure %1() select id, f from %2 "
                                             "order by id")
                                  .arg(rows, table));
            DbTest::Ddl(conn, QStringLiteral("create procedure %1(in a float, out r float) "
                                             "set r = a")
                                  .arg(out));
            break;
        default:
            DbTest::Ddl(conn, QStringLiteral("create procedure %1 returns (id integer, f float) "
                                             "as begin for select id, f from %2 order by id "
                                             "into :id, :f do suspend; end")
                                  .arg(rows, table));
            DbTest::Ddl(conn, QStringLiteral("create procedure %1(a float) returns (r float) "
                                             "as begin r = a; end")
                                  .arg(out));
            break;
        }
        const QString routine = pg ? QStringLiteral("function") : QStringLiteral("procedure");
        drops << QStringLiteral("drop %1 %2").arg(routine, rows)
              << QStringLiteral("drop %1 %2").arg(routine, out);
    }
    void TearDown() override
    {
        if (!conn.Connected())
            return;
        std::reverse(drops.begin(), drops.end());
        DbTest::RunDrops(conn, drops, [&](const QString &sql) { DbTest::Ddl(conn, sql); });
    }
    const TBackend &B() const { return GetParam(); }
    QString Work(const char *name) const { return QDir(dir.path()).filePath(QLatin1String(name)); }

    // Runs the body with a spool file (run.lst) around it; what the program said on failure.
    ProgramRun::TResult RunScript(const QString &body) const
    {
        const QString path = Work("script.sql");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("DEFINE work = \"%1\";\nSET HEADING OFF;\nSPOOL '&work/run.lst';\n")
                    .arg(QDir(dir.path()).absolutePath())
                    .toUtf8() +
                body.toUtf8() + QByteArrayLiteral("SPOOL OFF;\n"));
        f.close();
        return ProgramRun::RunScript(key, path);
    }
    // The text exports of a result ("<prefix>.csv" and the rest) as Python's readers see them.
    QJsonObject ReadExports(const QString &prefix) const
    {
        QProcess reader;
        reader.start(QStringLiteral("python3"),
                     {QStringLiteral(TAVRIMOOR_SOURCE_DIR "/tests/app/read_exports.py"),
                      Work("x") + prefix + ".csv", Work("x") + prefix + ".txt",
                      Work("x") + prefix + ".html", Work("x") + prefix + ".xml"});
        EXPECT_TRUE(reader.waitForFinished(60000));
        EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    }
    static QString Exports(const QString &prefix)
    {
        QString text;
        for (const char *line : {"EXPORT CSV '&work/x%1.csv';", "EXPORT TAB '&work/x%1.txt';",
                                 "EXPORT HTML '&work/x%1.html' 'Values';",
                                 "EXPORT XML '&work/x%1.xml' v;",
                                 "EXPORT EXCELFILE NONE '&work/x%1.xlsx' Data;"})
            text += QString::fromLatin1(line).arg(prefix) + QLatin1Char('\n');
        return text;
    }

    QTemporaryDir dir;
    QString key, table, rows, out;
    QStringList drops;
    TDbConnection conn;
};

TEST_P(SingleValuesRun, SinglesKeepTheirDigitsInSpoolExportsAndWorkbooks)
{
    const ProgramRun::TResult run = RunScript(
        QStringLiteral("select id, f from %1 order by id;\n").arg(table) + Exports("q") +
        QStringLiteral("CALLR %1;\n").arg(rows) + Exports("p") +
        QStringLiteral("VARIABLE b NUMBER;\nEXECUTE %1(0.1, :b);\nPRINT b;\n").arg(out));
    const std::string said = (run.Output + run.Errors).toStdString();
    ASSERT_TRUE(run.Ended) << said;
    EXPECT_EQ(run.ExitCode, 0) << said;
    const QString spooled = FileText(Work("run.lst"));
    SCOPED_TRACE(spooled.toStdString());
    if (B().kind == Kind::Pg) // the texts are psql's own
        EXPECT_EQ(TestSupport::ClientRows(Kind::Pg,
                                          QStringLiteral("select f from %1 order by id").arg(table),
                                          QString()),
                  QStringList(std::begin(kShown), std::end(kShown)));
    for (int i = 0; i < kSingleRows; ++i) // a line of the query's rows, one of the call's
        EXPECT_EQ(spooled.count(QRegularExpression(QStringLiteral("(^|\\n) *%1 +%2 *\\r?\\n")
                                                       .arg(i + 1)
                                                       .arg(QRegularExpression::escape(
                                                           QLatin1String(kShown[i]))))),
                  2)
            << kShown[i];
    EXPECT_FALSE(spooled.contains(QLatin1String("0000"))); // no widened single's noise
    EXPECT_TRUE(spooled.contains(QLatin1String("b number = 0.1\n")) ||
                spooled.contains(QLatin1String("b number = 0.1\r\n")));

    for (const char *prefix : {"q", "p"}) {
        SCOPED_TRACE(prefix);
        const QJsonObject files = ReadExports(QLatin1String(prefix));
        for (const char *format : {"csv", "tab", "html", "xml"}) {
            const QJsonArray read = files.value(QLatin1String(format)).toArray();
            ASSERT_EQ(read.size(), kSingleRows + 1) << format; // the heading and the rows
            for (int i = 0; i < kSingleRows; ++i)
                EXPECT_EQ(read.at(i + 1).toArray().at(1).toString().toStdString(), kShown[i])
                    << format;
        }
        READ_WORKBOOK_OR_SKIP(book, Work("x") + prefix + ".xlsx");
        for (int i = 0; i < kSingleRows; ++i) {
            const WorkbookReadBack::TCell cell =
                book.Sheet("Data").Cell(QStringLiteral("B%1").arg(i + 2));
            EXPECT_EQ(cell.Kind, "n");
            EXPECT_EQ(cell.Value.toDouble(), Widened(kWritten[i])) << kShown[i];
        }
    }
}

// The server's number and words for an error it sends among the rows of a result that comes
// over the binary protocol (a FLOAT column): a subquery of more than one row, a SIGNAL in a
// function the query calls.
TEST_P(SingleValuesRun, ErrorsWhileTheRowsAreReadKeepTheServersWords)
{
    if (B().kind != Kind::Mysql)
        GTEST_SKIP() << "the binary protocol is read for MariaDB's FLOAT results only";
    const QString fn = table + QStringLiteral("_fn");
    DbTest::Ddl(conn, QStringLiteral("create function %1(a int) returns int deterministic begin "
                                     "if a = 2 then signal sqlstate '45000' set message_text = "
                                     "'tvm row two refused'; end if; return a; end")
                          .arg(fn));
    drops << QStringLiteral("drop function %1").arg(fn);
    const ProgramRun::TResult run = RunScript(
        QStringLiteral("WHENEVER SQLERROR CONTINUE;\n"
                       "select f, (select id from %1) as s from %1;\n"
                       "select f, %2(id) as s from %1 order by id;\n"
                       "WHENEVER SQLERROR EXIT 3;\n"
                       "select f, (select id from %1) as s from %1;\n")
            .arg(table, fn));
    const std::string said = (run.Output + run.Errors).toStdString();
    ASSERT_TRUE(run.Ended) << said;
    EXPECT_EQ(run.ExitCode, 3) << said;
    EXPECT_TRUE(run.Errors.contains(QLatin1String("Subquery returns more than 1 row"))) << said;
    const QString spooled = FileText(Work("run.lst"));
    EXPECT_EQ(spooled.count(QLatin1String("Subquery returns more than 1 row")), 2)
        << spooled.toStdString();
    EXPECT_TRUE(spooled.contains(QLatin1String("tvm row two refused"))) << spooled.toStdString();
    EXPECT_FALSE(spooled.contains(QLatin1String("Unknown"))) << spooled.toStdString();
}

// A negative zero and small doubles in the spool file and in PRINT as the server's own client
// shows them ("-0", "0.0001", not "0" and "1e-04").
TEST_P(SingleValuesRun, SpoolAndPrintShowDoublesAsTheClientDoes)
{
    if (B().kind == Kind::Mysql)
        GTEST_SKIP() << "MariaDB keeps no negative zero";
    const bool pg = B().kind == Kind::Pg;
    const QString select =
        pg ? QStringLiteral("select float8 '-0' as z, float8 '0.0001' as s, real '-0' as r, "
                            "float8 '1e-05' as e, float8 '100' as h")
           : QStringLiteral("select cast(-0e0 as double precision) as z, "
                            "cast(0.0001e0 as double precision) as s, cast(-0e0 as float) as r, "
                            "cast(1e-5 as double precision) as e, cast(1e2 as double precision) "
                            "as h from rdb$database");
    const ProgramRun::TResult run =
        RunScript(select + QStringLiteral(";\nVARIABLE b NUMBER;\nEXECUTE %1(%2, :b);\nPRINT b;\n")
                               .arg(out, pg ? QStringLiteral("'-0'") : QStringLiteral("-0e0")));
    const std::string said = (run.Output + run.Errors).toStdString();
    ASSERT_TRUE(run.Ended) << said;
    EXPECT_EQ(run.ExitCode, 0) << said;
    const QString spooled = FileText(Work("run.lst"));
    const QRegularExpression row(QStringLiteral("(^|\\n) *-0 +0\\.0001 +-0 +1e-05 +100 *\\r?\\n"));
    EXPECT_TRUE(row.match(spooled).hasMatch()) << spooled.toStdString();
    EXPECT_TRUE(spooled.contains(QRegularExpression(QStringLiteral("b number = -0\\r?\\n"))))
        << spooled.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, SingleValuesRun,
                         testing::Values(TestSupport::kTestBackends[0],
                                         TestSupport::kTestBackends[1],
                                         TestSupport::kTestBackends[2]),
                         [](const testing::TestParamInfo<TBackend> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
