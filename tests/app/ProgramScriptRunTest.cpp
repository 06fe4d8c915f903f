// The real program end to end against each test server (TAVRIMOOR_TEST_PG, _MYSQL, _FB) and
// SQLite through ODBC: a saved login with its password in this test's private settings, one
// script (tests/app/scripts) run with "-u -a -x", offscreen, and the program ending by itself.
// What it spooled and exported is compared with the files under tests/app/expected, a
// backend's own folder there holding the files where its output differs; the rows it inserted
// are read back through a connection of the test's own.
//
// TAVRIMOOR_UPDATE_EXPECTED=1 writes what a run produced into the backend's folder instead.
#include "ProgramRun.h"

#include "../output/spreadsheet/WorkbookReadBack.h"
#include "../support/TestLogins.h"
#include "../support/TestSupport.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "platform/DbTestBackends.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using DbTest::Kind;
using TBackend = TestSupport::TTestBackend;

const QString kSourceDir = QStringLiteral(TAVRIMOOR_SOURCE_DIR "/tests/app");
// The text of a file with its byte-order mark, if any, kept.
QString ReadAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return utf8(f.readAll());
}

bool WriteAll(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(text.toUtf8()) == text.toUtf8().size();
}

// A workbook as lines "Sheet!A1 kind value", row by row, for a comparison with a text file.
QString WorkbookText(const WorkbookReadBack::TBook &book)
{
    static const QRegularExpression cellName(QStringLiteral("^([A-Z]+)([0-9]+)$"));
    QStringList lines;
    for (const QString &name : book.Sheets) {
        const WorkbookReadBack::TSheet &sheet = book.Sheet(name);
        QStringList cells = sheet.Cells.keys();
        auto key = [&](const QString &c) {
            const QRegularExpressionMatch m = cellName.match(c);
            return std::make_pair(m.captured(2).toInt(),
                                  m.captured(1).rightJustified(3, QLatin1Char(' ')));
        };
        std::sort(cells.begin(), cells.end(),
                  [&](const QString &a, const QString &b) { return key(a) < key(b); });
        for (const QString &c : cells) {
            const WorkbookReadBack::TCell cell = sheet.Cell(c);
            lines << QStringLiteral("%1!%2 %3 %4")
                         .arg(name, c, cell.Kind,
                              cell.Value.isNull() ? QStringLiteral("(null)")
                                                  : cell.Value.toString());
        }
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// "diff -u" of an expected file against the text a run produced.
QString UnifiedDiff(const QString &expectedPath, const QString &actual, const QDir &scratch)
{
    const QString actualPath = scratch.filePath(QStringLiteral("actual.diff-input"));
    WriteAll(actualPath, actual);
    QProcess diff;
    diff.start(QStringLiteral("diff"),
               {QStringLiteral("-u"), QStringLiteral("--label"), QStringLiteral("expected"),
                QStringLiteral("--label"), QStringLiteral("actual"), expectedPath, actualPath});
    diff.waitForFinished(30000);
    return QString::fromUtf8(diff.readAllStandardOutput());
}

class ProgramScriptRun : public testing::TestWithParam<TBackend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        key = DbTest::UniqueName("tvm_app_login");
        TestSupport::TTestLogin login =
            TestSupport::MakeTestLogin(key, B().protocol, B().variable, QDir(dir.path()));
        if (!login.Item)
            GTEST_SKIP() << login.Skip.toStdString();
        // The password is saved with the login: "-u" alone logs in.
        login.Item->SetPassword(login.Password);
        database = login.Item->Database;
        TLoginListManager store;
        store.Load();
        ASSERT_TRUE(store.Add(login.Item.release()));

        // Of one length in every run: a server's error message may point at a column of the
        // statement.
        static int counter = 0;
        table = QStringLiteral("tvm_app_%1_%2")
                    .arg(QCoreApplication::applicationPid(), 8, 10, QLatin1Char('0'))
                    .arg(++counter);
        Connect();
        DbTest::Ddl(conn, QStringLiteral("create table %1 (id integer not null, "
                                         "name varchar(40), amount numeric(10, 2), "
                                         "constraint %1_pk primary key (id))")
                              .arg(table));
        DbTest::Ddl(conn, QStringLiteral("insert into %1 (id, name, amount) values "
                                         "(1, 'Ada', 4.5)")
                              .arg(table));
        DbTest::Ddl(conn, QStringLiteral("insert into %1 (id, name, amount) values "
                                         "(2, 'Bram', 38)")
                              .arg(table));
        conn.Disconnect();
    }
    void TearDown() override
    {
        if (table.isEmpty())
            return;
        DbTest::RunDrops(conn, {DbTest::DropTable(B().kind, table)},
                         [&](const QString &sql) { DbTest::Ddl(conn, sql); });
    }
    const TBackend &B() const { return GetParam(); }

    // The test's own connection, beside the program's.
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

    // Each row of a query as its values joined by ":".
    QStringList Rows(const QString &sql)
    {
        TDbQuery q(&conn);
        q.SetSQL(sql);
        q.Open();
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList values;
            for (int i = 0; i < q.FieldCount(); ++i)
                values << q.Fields(i)->AsString();
            rows << values.join(QLatin1Char(':'));
        }
        q.Close();
        return rows;
    }

    // The script of tests/app/scripts with this run's folder and table defined above it.
    QString WriteScripts() const
    {
        const QString work = QDir(dir.path()).absolutePath();
        const QString main = work + QStringLiteral("/main.sql");
        WriteAll(main,
                 QStringLiteral("DEFINE work = \"%1\";\nDEFINE tbl = %2;\n").arg(work, table) +
                     ReadAll(kSourceDir + QStringLiteral("/scripts/main.sql")));
        QFile::copy(kSourceDir + QStringLiteral("/scripts/second.sql"),
                    work + QStringLiteral("/second.sql"));
        return main;
    }

    // Only what changes from run to run: the folder, the table, the spool's start time.
    QString Normalised(QString text) const
    {
        text.replace(QDir(dir.path()).absolutePath(), QStringLiteral("<work>"));
        text.replace(table, QStringLiteral("<table>"), Qt::CaseInsensitive);
        static const QRegularExpression spoolStart(
            QStringLiteral("^(\uFEFF?).* (Tavrimoor Spool File\r?\n)"));
        text.replace(spoolStart, QStringLiteral("\\1<date> \\2"));
        return text;
    }

    // Compares one produced text with its expected file; a difference fails with its diff.
    void Compare(const QString &name, const QString &actual)
    {
        const QString own = kSourceDir + QStringLiteral("/expected/%1/%2").arg(B().name, name);
        const QString shared = kSourceDir + QStringLiteral("/expected/") + name;
        if (qEnvironmentVariableIntValue("TAVRIMOOR_UPDATE_EXPECTED") == 1) {
            if (QFile::exists(own) || ReadAll(shared) != actual)
                ASSERT_TRUE(QDir().mkpath(QFileInfo(own).absolutePath()) && WriteAll(own, actual));
            return;
        }
        const QString expected = QFile::exists(own) ? own : shared;
        ASSERT_TRUE(QFile::exists(expected)) << "no expected file " << name.toStdString();
        if (ReadAll(expected) != actual)
            ADD_FAILURE() << name.toStdString() << " differs from " << expected.toStdString()
                          << ":\n"
                          << UnifiedDiff(expected, actual, QDir(dir.path())).toStdString();
    }

    QTemporaryDir dir;
    QString key;
    QString database;
    QString table;
    TDbConnection conn;
};

TEST_P(ProgramScriptRun, ScriptSpoolsExportsAndCommitsThenTheProgramEnds)
{
    const QString script = WriteScripts();
    const ProgramRun::TResult run = ProgramRun::RunScript(key, script);
    const std::string output = (run.Output + run.Errors).toStdString();
    ASSERT_TRUE(run.Started) << output;
    ASSERT_TRUE(run.Ended) << "the program did not end by itself (a window waiting for a person?)\n"
                           << output;
    EXPECT_EQ(run.Status, QProcess::NormalExit) << output;
    EXPECT_EQ(run.ExitCode, 0) << output;

    const QDir work(dir.path());
    for (const char *file : {"run.lst", "rows.csv", "rows.txt", "rows.html", "rows.xml"}) {
        SCOPED_TRACE(file);
        const QString path = work.filePath(QLatin1String(file));
        ASSERT_TRUE(QFile::exists(path)) << "not written; the program said:\n" << output;
        Compare(QLatin1String(file), Normalised(ReadAll(path)));
    }

    // Both scripts' inserts were committed; the ignored failures changed nothing.
    Connect();
    EXPECT_EQ(Rows(QStringLiteral("select id, name from %1 order by id").arg(table)),
              (QStringList{"1:Ada", "2:Bram", "3:Chiara", "4:Dmitri"}));

    // The workbook last: it is skipped where python3 cannot read it.
    READ_WORKBOOK_OR_SKIP(book, work.filePath(QStringLiteral("rows.xlsx")));
    Compare(QStringLiteral("rows.xlsx.txt"), WorkbookText(book));
}

// Statements on long lines (a dump's INSERTs) all run. Their pace (the caret once moved line
// by line over such lines, about half a second a statement) is measured in bench/runner.
TEST_P(ProgramScriptRun, StatementsOnLongLinesAllRun)
{
    const int statements = 100;
    const QString padding = QStringLiteral("/* %1 */").arg(QString(80000, QLatin1Char('x')));
    QString text;
    for (int i = 0; i < statements; ++i)
        text += QStringLiteral("insert into %1 (id, name) values (%2, %3'n');\n")
                    .arg(table)
                    .arg(100 + i)
                    .arg(padding);
    const QString script = QDir(dir.path()).filePath(QStringLiteral("long-lines.sql"));
    ASSERT_TRUE(WriteAll(script, text));

    const ProgramRun::TResult run = ProgramRun::RunScript(key, script);
    const std::string output = (run.Output + run.Errors).toStdString();
    ASSERT_TRUE(run.Ended) << output;
    EXPECT_EQ(run.ExitCode, 0) << output;
    Connect();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from %1 where id >= 100").arg(table)),
              QStringList{QString::number(statements)});
}

// A long script is held once while it runs: by the editor (its text and styles), with no
// copy for the parser or the run. Measured while the last statement sleeps; the figures of a
// 200 MB dump are in bench/runner.
TEST_P(ProgramScriptRun, ALongScriptIsHeldOnceWhileItRuns)
{
    if (B().kind != Kind::Pg)
        GTEST_SKIP() << "pg_sleep keeps the run going";
    // AddressSanitizer's redzones and freed-memory quarantine make resident memory no measure
    // of the copies the program holds.
    if (TestSupport::addressSanitizer)
        GTEST_SKIP() << "not under AddressSanitizer";
    // 60 MB of comment lines, then a statement that sleeps.
    const QByteArray line = "-- " + QByteArray(96, 'c') + "\n";
    const qint64 lines = 600000;
    const QString script = QDir(dir.path()).filePath(QStringLiteral("long.sql"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray block = line.repeated(1000);
        for (qint64 i = 0; i < lines / 1000; ++i)
            ASSERT_EQ(f.write(block), block.size());
        f.write("select pg_sleep(4);\n");
    }
    const double fileMb = double(lines * line.size()) / (1024 * 1024);

    ProgramRun::THome home;
    QProcess program;
    program.setProcessEnvironment(home.Env);
    program.setWorkingDirectory(home.Path());
    program.start(ProgramRun::ProgramPath(),
                  {"-u:" + key, "-a:" + script, QStringLiteral("-x")});
    ASSERT_TRUE(program.waitForStarted(30000));
    const QString status = QStringLiteral("/proc/%1/status").arg(program.processId());
    QElapsedTimer clock;
    clock.start();
    std::vector<std::pair<qint64, double>> samples; // ms, resident MB
    while (!program.waitForFinished(100) && clock.elapsed() < ProgramRun::kRunBoundMs) {
        QFile f(status);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &l : f.readAll().split('\n'))
            if (l.startsWith("VmRSS:"))
                samples.emplace_back(clock.elapsed(),
                                     l.mid(6).trimmed().split(' ').first().toDouble() / 1024);
    }
    const qint64 end = clock.elapsed();
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // The samples of the sleep: between 3 s and 1.2 s before the end (the logout after it).
    double during = 0;
    int taken = 0;
    for (const auto &[at, mb] : samples)
        if (at >= end - 3000 && at <= end - 1200) {
            during = std::max(during, mb);
            ++taken;
        }
    ASSERT_GT(taken, 5) << "the run took " << end << " ms";
    // The program alone is about 60 MB; the editor holds the text and a style byte a
    // character. A copy in UTF-16 for the parser would add twice the file.
    EXPECT_LT(during, 100 + 2.5 * fileMb) << "file " << fileMb << " MB";
}

INSTANTIATE_TEST_SUITE_P(Servers, ProgramScriptRun, testing::ValuesIn(TestSupport::kTestBackends),
                         [](const testing::TestParamInfo<TBackend> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
