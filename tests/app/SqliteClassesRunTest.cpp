// SQLite values of several storage classes in one column through the real program's exports:
// integers past 2^53 beside texts and reals (also where a REAL column stands before them), the
// largest double and reals of 17 digits. Every cell of CSV, TAB, HTML, XML, .xlsx and .xls, read
// back by read_values.py, is the value sqlite3 holds: an integer's and a text's very text, a
// real's exact double (quote() has every digit of it), an infinity in SQLite's word for it.
#include "ProgramRun.h"

#include "../output/spreadsheet/WorkbookReadBack.h"
#include "../support/TestLogins.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Row by row the values of r (REAL), n (NUMERIC) and x (no type).
const char *const kClassRows[][3] = {
    {"0.1", "9007199254740993", "9007199254740993"},
    {"1.0", "'abc'", "'abc'"},
    {"0.5", "12345678901234567", "0.30000000000000004"},
    {"1.7976931348623157e308", "-9223372036854775808", "1.7976931348623157e308"},
    {"0.30000000000000004", "123456789012345.67", "-9007199254740993"},
    {"5e-324", "null", "2.5"},
    {"1e999", "-1e999", "1e999"},
};
constexpr int kClassRowCount = int(sizeof kClassRows / sizeof kClassRows[0]);

double ReadReal(const QString &text)
{
    return std::strtod(text.toLatin1().constData(), nullptr);
}

bool SameReal(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(SqliteClassesRun, EveryExportHoldsTheValueSqliteHolds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir work(dir.path());
    const QString key = DbTest::UniqueName("tvm_classes_login");
    TestSupport::TTestLogin login = TestSupport::MakeTestLogin(key, "ODBC", "", work);
    if (!login.Item)
        GTEST_SKIP() << login.Skip.toStdString();
    login.Item->SetPassword(login.Password);
    TLoginListManager store;
    store.Load();
    ASSERT_TRUE(store.Add(login.Item.release()));

    const QString db = work.filePath(QStringLiteral("t.db"));
    const auto sqlite3 = [&](const QString &sql) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), db});
        p.write(sql.toUtf8());
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    QString fill = QStringLiteral("create table m(id integer primary key, r real, n numeric, x);\n");
    for (int i = 0; i < kClassRowCount; ++i)
        fill += QStringLiteral("insert into m values (%1, %2, %3, %4);\n")
                    .arg(i + 1)
                    .arg(QLatin1String(kClassRows[i][0]), QLatin1String(kClassRows[i][1]),
                         QLatin1String(kClassRows[i][2]));
    sqlite3(fill);
    // Each cell's class, every digit of it, and a text's own text, one line a cell.
    QStringList held;
    for (const char *col : {"r", "n", "x"})
        held << sqlite3(QStringLiteral(".mode list\n.separator |\nselect typeof(%1), quote(%1), "
                                       "%1 from m order by id;\n")
                            .arg(QLatin1String(col)))
                    .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(held.size(), 3 * kClassRowCount);

    const QString prefix = work.filePath(QStringLiteral("x"));
    const QString script = work.filePath(QStringLiteral("export.sql"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QString text = QStringLiteral("select r, n, x from m order by id;\n");
        for (const char *line : {"EXPORT CSV '%1.csv';", "EXPORT TAB '%1.txt';",
                                 "EXPORT HTML '%1.html' 'Values';", "EXPORT XML '%1.xml' v;",
                                 "EXPORT EXCELFILE NONE '%1.xlsx' Data;",
                                 "EXPORT EXCELFILE NONE '%1.xls' Data;"})
            text += QString::fromLatin1(line).arg(prefix) + u'\n';
        f.write(text.toUtf8());
    }
    const ProgramRun::TResult run = ProgramRun::RunScript(key, script);
    const std::string said = (run.Output + run.Errors).toStdString();
    ASSERT_TRUE(run.Ended) << said;
    ASSERT_EQ(run.ExitCode, 0) << said;

    QProcess reader;
    reader.start(WorkbookReadBack::Python(),
                 {QStringLiteral(TAVRIMOOR_SOURCE_DIR "/tests/app/read_values.py"), prefix});
    ASSERT_TRUE(reader.waitForFinished(120000));
    if (reader.exitCode() == 3)
        GTEST_SKIP() << reader.readAllStandardError().toStdString();
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonObject files = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    SCOPED_TRACE(QJsonDocument(files).toJson(QJsonDocument::Compact).toStdString());

    for (const char *format : {"csv", "tab", "html", "xml", "xlsx", "xls"}) {
        SCOPED_TRACE(format);
        const bool book = std::strncmp(format, "xls", 3) == 0;
        const QJsonArray rows = files.value(QLatin1String(format)).toArray();
        ASSERT_EQ(rows.size(), kClassRowCount + 1);
        for (int c = 0; c < 3; ++c) {
            for (int r = 0; r < kClassRowCount; ++r) {
                SCOPED_TRACE("column " + std::to_string(c + 1) + " row " + std::to_string(r + 1));
                const QStringList cls = held[c * kClassRowCount + r].split(u'|');
                ASSERT_EQ(cls.size(), 3);
                const QJsonValue value = rows.at(r + 1).toArray().at(c);
                QString cell = value.toString();
                if (cls[0] == u"null") {
                    EXPECT_TRUE(value.isNull() || cell.isEmpty() || cell == QChar(0xA0));
                    continue;
                }
                // A workbook's cell says what the reader got: f: a float's bits, i: an
                // integer, s: a text.
                if (book && cls[0] == u"real" && cell.startsWith(u"f:")) {
                    EXPECT_TRUE(SameReal(std::strtod(cell.mid(2).toLatin1(), nullptr),
                                         ReadReal(cls[1])))
                        << cell.toStdString() << " holds " << cls[1].toStdString();
                    continue;
                }
                if (book)
                    cell = cell.mid(2);
                if (cls[0] == u"real" && cls[2].endsWith(u"Inf"))
                    EXPECT_EQ(cell.toStdString(), cls[2].toStdString());
                else if (cls[0] == u"real")
                    EXPECT_TRUE(SameReal(ReadReal(cell), ReadReal(cls[1])))
                        << cell.toStdString() << " holds " << cls[1].toStdString();
                else // an integer's digits, a text as it is
                    EXPECT_EQ(cell.toStdString(), cls[2].toStdString());
            }
        }
    }
}

} // namespace
