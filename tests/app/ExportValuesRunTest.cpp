// Dates, times and numbers through the real program's EXPORT commands under two locales, the
// files read back by Python's csv, html.parser and ElementTree (read_exports.py): every value
// keeps its four-digit year and its stored fraction of a second, no zone is added to values
// without one, and one decimal separator serves every number of a file.
#include "../support/TestLogins.h"
#include "connections/logins/LoginListManager.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kSourceDir = QStringLiteral(TAVRIMOOR_SOURCE_DIR "/tests/app");
// Four minutes, after which RunExports kills the program and the test fails rather than hangs.
constexpr int kRunBoundMs = 240000;

// One locale and time zone for the program, with the cells expected under them. They are set in
// the program's environment alone, so the test process keeps its own. The rows must match kQuery
// in number and width, and an empty pattern stands for a null value.
struct TLocaleCase
{
    // Also the suffix of the test's name, and what the test of doubles goes by to choose the
    // decimal separator.
    const char *name;
    const char *lcAll;
    const char *tz;
    // One row per line of the query, the cells as regular expressions of the whole text.
    std::vector<std::vector<const char *>> rows;
};

// The query's rows: date, timestamp, timestamptz, time, numeric(10,4), float8.
const char *const kQuery =
    "select d, ts, tstz, t, n, f from (values "
    "(1, date '0001-01-01', timestamp '0001-01-01 00:00:00', "
    "timestamptz '2024-06-01 08:30:00+02', time '00:00:00.5', 1234.5678::numeric(10,4), "
    "1234.5::float8), "
    "(2, date '1850-03-01', timestamp '1850-03-01 13:02:03.000001', "
    "timestamptz '2024-06-01 08:30:00.25+02', time '13:02:03.123456', 0.1::numeric(10,4), "
    "0.1::float8), "
    "(3, date '1950-03-01', timestamp '1950-03-01 00:00:00.5', null, "
    "time '23:59:59.999999', null, null), "
    "(4, date '2050-03-01', timestamp '2050-03-01 13:02:03.123456', null, null, null, null), "
    "(5, date '2100-12-31', timestamp '2100-12-31 23:59:59.999999', null, null, null, null)) "
    "as v(id, d, ts, tstz, t, n, f) order by id";

// \s: the locale may put a narrow no-break space before its am/pm marker.
const TLocaleCase kCases[] = {
    {"en_US",
     "en_US.UTF-8",
     "UTC",
     {{"1/1/0001", "1/1/0001 12:00:00\\sAM", "2024-06-01 06:30:00\\+00", "12:00:00\\.5\\sAM",
       "1234\\.5678", "1234\\.5"},
      {"3/1/1850", "3/1/1850 1:02:03\\.000001\\sPM", "2024-06-01 06:30:00\\.25\\+00",
       "1:02:03\\.123456\\sPM", "0\\.1000", "0\\.1"},
      {"3/1/1950", "3/1/1950 12:00:00\\.5\\sAM", "", "11:59:59\\.999999\\sPM", "", ""},
      {"3/1/2050", "3/1/2050 1:02:03\\.123456\\sPM", "", "", "", ""},
      {"12/31/2100", "12/31/2100 11:59:59\\.999999\\sPM", "", "", "", ""}}},
    {"de_DE",
     "de_DE.UTF-8",
     "Europe/Berlin",
     {{"01\\.01\\.0001", "01\\.01\\.0001 00:00:00", "2024-06-01 08:30:00\\+02", "00:00:00\\.5",
       "1234,5678", "1234,5"},
      {"01\\.03\\.1850", "01\\.03\\.1850 13:02:03\\.000001", "2024-06-01 08:30:00\\.25\\+02",
       "13:02:03\\.123456", "0,1000", "0,1"},
      {"01\\.03\\.1950", "01\\.03\\.1950 00:00:00\\.5", "", "23:59:59\\.999999", "", ""},
      {"01\\.03\\.2050", "01\\.03\\.2050 13:02:03\\.123456", "", "", "", ""},
      {"31\\.12\\.2100", "31\\.12\\.2100 23:59:59\\.999999", "", "", "", ""}}},
};

// googletest finds this by its name and argument type and uses it in messages, which would
// otherwise show the bytes of the struct.
void PrintTo(const TLocaleCase &c, std::ostream *os)
{
    *os << c.name;
}

// The length is counted in UTF-8 bytes, not characters: "Ærø" is 3 characters but 5 bytes. The
// file is closed on return, so the program can read it at once.
bool WriteAll(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(text.toUtf8()) == text.toUtf8().size();
}

// Runs Query and its four text exports through the program under the case's locale and
// answers the files as read_exports.py reads them back; Skip set when there is no server.
QJsonObject RunExports(const TLocaleCase &lc, const QString &query, QString *skip)
{
    // Failures are recorded with EXPECT because the ASSERT macros cannot be used in a function
    // that returns a value. The function therefore runs on after one, and callers have to ask
    // HasFailure() before they trust the result.
    QTemporaryDir dir, home;
    EXPECT_TRUE(dir.isValid() && home.isValid());
    const QString key = DbTest::UniqueName("tvm_exp_login");
    TestSupport::TTestLogin login =
        TestSupport::MakeTestLogin(key, "PostgreSQL", "TAVRIMOOR_TEST_PG", QDir(dir.path()));
    // Callers tell a skip by the text in skip, not by the empty object, which a failed read gives
    // too.
    if (!login.Item) {
        *skip = login.Skip;
        return {};
    }
    login.Item->SetPassword(login.Password);
    TLoginListManager store;
    store.Load();
    // The program is told just the key, so the login must be in the list before it starts.
    // release() gives the item away.
    EXPECT_TRUE(store.Add(login.Item.release()));

    const QDir work(dir.path());
    const QString script = work.filePath(QStringLiteral("export.sql"));
    QString text = query + QStringLiteral(";\n");
    // The paths are absolute because the program works in another directory, home.
    for (const char *line : {"EXPORT CSV '%1/v.csv';", "EXPORT TAB '%1/v.txt';",
                             "EXPORT HTML '%1/v.html' 'Values';", "EXPORT XML '%1/v.xml' v;"})
        text += QString::fromLatin1(line).arg(work.absolutePath()) + QLatin1Char('\n');
    EXPECT_TRUE(WriteAll(script, text));

    // XDG_RUNTIME_DIR is meant to be accessible to its owner alone, and Qt checks this, so the
    // permissions are narrowed before the program starts.
    QDir().mkpath(home.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the program run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.remove(QStringLiteral("TAVRIMOOR_SAMPLE_LOGIN"));
    // LANGUAGE goes before LC_ALL in the choice of the message language, so an inherited value
    // could mix another language into the case.
    env.remove(QStringLiteral("LANGUAGE"));
    // LC_ALL overrides LANG and the single LC_ variables, so whatever the machine has set for
    // those does not matter.
    env.insert(QStringLiteral("LC_ALL"), QLatin1String(lc.lcAll));
    env.insert(QStringLiteral("TZ"), QLatin1String(lc.tz));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(home.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(
        QStringLiteral(TAVRIMOOR_BINARY_DIR "/app/tavrimoor"),
        {QStringLiteral("-u:") + key, QStringLiteral("-a:") + script, QStringLiteral("-x")});
    EXPECT_TRUE(program.waitForStarted(30000)) << program.errorString().toStdString();
    const bool ended = program.waitForFinished(kRunBoundMs);
    // After the kill the process is waited for, so that it is gone before its temporary home is
    // removed and what it wrote can still be read for the message.
    if (!ended) {
        program.kill();
        program.waitForFinished(30000);
    }
    const std::string output = program.readAll().toStdString();
    EXPECT_TRUE(ended) << output;
    EXPECT_EQ(program.exitCode(), 0) << output;

    QProcess reader;
    reader.start(QStringLiteral("python3"),
                 {kSourceDir + QStringLiteral("/read_exports.py"),
                  work.filePath(QStringLiteral("v.csv")), work.filePath(QStringLiteral("v.txt")),
                  work.filePath(QStringLiteral("v.html")), work.filePath(QStringLiteral("v.xml"))});
    EXPECT_TRUE(reader.waitForFinished(60000));
    const QByteArray json = reader.readAllStandardOutput();
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString() << output;
    // Output that is no JSON gives an empty object, and the callers' checks of the row count then
    // fail.
    return QJsonDocument::fromJson(json).object();
}

// Carries just the locale case; RunExports does the setting up for each query.
class ExportValuesRun : public testing::TestWithParam<TLocaleCase>
{
};

TEST_P(ExportValuesRun, TextExportsKeepYearsFractionsAndOneDecimalSeparator)
{
    const TLocaleCase &lc = GetParam();
    QString skip;
    const QJsonObject files = RunExports(lc, QString::fromLatin1(kQuery), &skip);
    if (!skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    // Stops here when the run itself failed, so that its message is not buried under one for every
    // missing cell.
    ASSERT_FALSE(HasFailure());
    const QByteArray json = QJsonDocument(files).toJson(QJsonDocument::Compact);

    for (const char *format : {"csv", "tab", "html", "xml"}) {
        SCOPED_TRACE(format);
        const QJsonArray rows = files.value(QLatin1String(format)).toArray();
        ASSERT_EQ(rows.size(), qsizetype(lc.rows.size() + 1)) << json.toStdString(); // + header
        for (size_t r = 0; r < lc.rows.size(); ++r) {
            const QJsonArray cells = rows.at(qsizetype(r + 1)).toArray();
            ASSERT_EQ(cells.size(), qsizetype(lc.rows[r].size()));
            for (size_t c = 0; c < lc.rows[r].size(); ++c) {
                const QString cell = cells.at(qsizetype(c)).toString();
                // An empty cell: HTML writes a no-break space.
                const QString pattern = *lc.rows[r][c] ? QString::fromUtf8(lc.rows[r][c])
                                                       : QStringLiteral("[\\s\\x{00A0}]?");
                // Anchored at both ends, so an added zone or a lost digit fails. The instant
                // 2024-06-01 08:30:00+02 must read 06:30:00+00 in the UTC case and 08:30:00+02 in
                // Berlin. The numeric(10,4) value 0.1 keeps its scale as 0.1000, while the float8
                // beside it is 0.1.
                const QRegularExpression want(QLatin1Char('^') + pattern + QLatin1Char('$'));
                EXPECT_TRUE(want.match(cell).hasMatch())
                    << "row " << r + 1 << " column " << c + 1 << ": \"" << cell.toStdString()
                    << "\", expected " << lc.rows[r][c];
            }
        }
    }
}

// Doubles are written in the fewest digits that read back exactly, the largest and the
// smallest ones too; what has no digits in psql's words.
TEST_P(ExportValuesRun, TextExportsWriteDoublesThatReadBack)
{
    const TLocaleCase &lc = GetParam();
    QString skip;
    // The largest doubles of both signs, the smallest subnormal, a value that needs 17 digits, and
    // the three that have no digits.
    const QJsonObject files = RunExports(
        lc,
        QStringLiteral("select float8 '1.7976931348623157e308' as hi, "
                       "float8 '-1.7976931348623157e308' as lo, float8 '4.9e-324' as tiny, "
                       "float8 '0.30000000000000004' as third, float8 'NaN' as nan, "
                       "float8 'Infinity' as inf, float8 '-Infinity' as ninf"),
        &skip);
    if (!skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    ASSERT_FALSE(HasFailure());
    const QString point = QString::fromLatin1(lc.name) == "de_DE" ? "," : ".";
    // 4.9e-324 is expected as 5e-324: one digit is enough to read back the smallest subnormal.
    const QStringList expected = {"1.7976931348623157e+308", "-1.7976931348623157e+308",
                                  "5e-324", "0.30000000000000004", "NaN", "Infinity",
                                  "-Infinity"};
    for (const char *format : {"csv", "tab", "html", "xml"}) {
        SCOPED_TRACE(format);
        const QJsonArray rows = files.value(QLatin1String(format)).toArray();
        ASSERT_EQ(rows.size(), 2);
        const QJsonArray cells = rows.at(1).toArray();
        ASSERT_EQ(cells.size(), expected.size());
        for (qsizetype c = 0; c < expected.size(); ++c) {
            QString want = expected.at(c);
            // Turns the expected text into the locale's form, such as 1,7976931348623157e+308 for
            // de_DE. Texts without a point, such as NaN and 5e-324, stay as they are.
            want.replace(u'.', point);
            EXPECT_EQ(cells.at(c).toString().toStdString(), want.toStdString()) << "column " << c + 1;
        }
    }
}

// Text beyond ASCII reads back the same from every file (the CSV in the code page, the HTML page
// in UTF-8), the HTML page read in the character set it declares (a browser takes a page that
// declares none for windows-1252).
TEST(ExportValuesText, EveryFileReadsBackInItsOwnEncoding)
{
    // Run under the en_US case alone. The euro sign is in windows-1252 but not in ISO 8859-1, so a
    // mix-up of these two shows as well as one with UTF-8.
    QString skip;
    const QJsonObject files = RunExports(
        kCases[0], QStringLiteral("select 'Ærø' as w, 'naïve €' as x"), &skip);
    if (!skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    ASSERT_FALSE(HasFailure());
    for (const char *format : {"csv", "tab", "html", "xml"}) {
        SCOPED_TRACE(format);
        const QJsonArray rows = files.value(QLatin1String(format)).toArray();
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows.at(1).toArray().at(0).toString(), QStringLiteral("Ærø"));
        EXPECT_EQ(rows.at(1).toArray().at(1).toString(), QStringLiteral("naïve €"));
    }
}

// The case's name becomes the last part of the test's name, so a single locale can be picked with
// a filter.
INSTANTIATE_TEST_SUITE_P(Locales, ExportValuesRun, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TLocaleCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
