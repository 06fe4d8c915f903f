// Values that other programs read back through the real program's exports, on each server, under
// TZ=Europe/Berlin: doubles in every digit, integers past 2^53, texts with CR LF and time stamps
// on both edges of summer time. CSV, TAB, HTML and XML (read by Python's csv, html.parser and
// ElementTree), .xlsx (openpyxl) and .xls (xlrd) are compared exactly with what the server's own
// client shows: psql --csv, mariadb -B and sqlite3; Firebird's isql shows 16 digits of a double,
// so there the server compares each exported text with the stored value; sqlite3 shows 15
// digits of a real, so there its quote() (every digit) gives the double.
#include "ProgramRun.h"

#include "../output/spreadsheet/WorkbookReadBack.h"
#include "../support/TestLogins.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "platform/DbTestBackends.h"
#include "platform/registry/Registry.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using DbTest::Kind;
using TBackend = TestSupport::TTestBackend;

// Row r of the table takes entry r of every array below and gets id r + 1. An array given fewer
// values than kRows would still compile and end in null pointers, so a new row needs an entry in
// each of them. The tests also single out rows by index (1 for Firebird's smallest double, 3 for
// -0, 4 for 0.0001), so new entries belong at the end.
constexpr int kRows = 9;
// The rows' values as SQL literals. Doubles: 0.1 + 0.2, a subnormal (Firebird refuses those
// and the smallest normals: 1e-300 there), the largest, -0, 0.0001, 1e22, a 17-digit one.
const char *const kDoubles[kRows] = {"0.30000000000000004e0", "1e-310", "1.7976931348623157e308",
                                     "-0e0", "0.0001e0", "1e22", "123456789012345680e0",
                                     "0.1e0", "-1234.5e0"};
// CreateAndFill puts this in the place of kDoubles[1]. The comparison needs no such exception,
// since it asks the server about the value it holds.
const char *const kFbSmallest = "1e-300";
// These lie around 2^53 = 9007199254740992, where doubles stop holding every integer:
// 9007199254740993 sent through a double comes back as 9007199254740992. None has more than 18
// digits, which is what Firebird's numeric(18,0) column takes, and they all fit a qlonglong, which
// the workbook checks rely on.
const char *const kNumerics[kRows] = {"9007199254740993",   "18262276632971910",
                                      "-18262276632971910", "9007199254740992",
                                      "-9007199254740993",  "1",
                                      "0",                  "123456789012345678",
                                      "99999999999999999"};
// Both ends of the 64-bit range are here. The largest, 9223372036854775807, would round up to
// 9223372036854775808 in a double. The last one is 2^62, which a double holds exactly, yet it is
// past 2^53 and so is expected as text in a workbook.
const char *const kBigints[kRows] = {"9007199254740993",    "-9007199254740993",
                                     "9223372036854775807", "18262276632971910",
                                     "-9223372036854775808", "9007199254740992",
                                     "0",                   "1",
                                     "4611686018427387904"};
// Inside the spring gap, at its edges, and the autumn's repeated hour.
const char *const kStamps[kRows] = {"2024-03-31 02:30:00", "2024-03-31 02:00:00",
                                    "2024-03-31 03:00:00", "2024-03-31 01:59:59",
                                    "2024-10-27 02:30:00", "2024-10-27 02:00:00",
                                    "2024-10-27 03:00:00", "2024-10-27 01:59:59",
                                    "2024-06-01 12:00:00"};
// PostgreSQL timestamptz: instants an hour apart that read the same wall-clock time in Berlin.
const char *const kZoned[kRows] = {"2024-10-27 00:30:00+00", "2024-10-27 01:30:00+00",
                                   "2024-03-31 00:30:00+00", "2024-03-31 01:30:00+00",
                                   "2024-10-27 00:00:00+00", "2024-10-27 01:00:00+00",
                                   "2024-10-27 02:00:00+00", "2024-03-31 01:00:00+00",
                                   "2024-06-01 10:00:00+00"};
// CR LF together, a lone CR, a lone LF and a CR LF at the very end of the text; the remaining rows
// are plain.
const char *const kTexts[kRows] = {"a\r\nb", "c\rd", "e\nf", "g\r\n", "h", "i", "j", "k", "l"};

// Positions of the cells in an exported row, in the order of ScriptText's select list. The rows of
// ClientRows agree with it up to cStamp; they have no text column, so the zoned time is at index 5
// there and not at cZoned = 6.
enum Column { cId, cDouble, cNumeric, cBigint, cStamp, cText, cZoned };

// Turns a text such as "host=a port=5" into a map from name to value. A value is everything after
// the first "=", so it may hold further "=" signs but no space. A name that is not given reads as
// an empty string.
QMap<QString, QString> ServerParts(const char *variable)
{
    QMap<QString, QString> parts;
    for (const QString &pair : TestSupport::serverText(variable).split(u' ', Qt::SkipEmptyParts))
        parts.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    return parts;
}

// A text literal of each server, CR and LF spelt out.
QString TextLiteral(Kind kind, const QString &text)
{
    // For PostgreSQL "a\r\nb" becomes 'a' || chr(13) || chr(10) || 'b', for MariaDB
    // concat('a',char(13),char(10),'b'). Quotes are not doubled, so the text must hold none, and
    // it must not be empty, since no piece would be left to form a literal.
    QStringList parts;
    QString plain;
    // Ends the current run of ordinary characters as one quoted piece. An empty run adds nothing,
    // so CR followed by LF gets no '' in between and "g\r\n" gets none at its end.
    const auto flush = [&] {
        if (!plain.isEmpty())
            parts << u'\'' + plain + u'\'';
        plain.clear();
    };
    for (const QChar c : text) {
        if (c != u'\r' && c != u'\n') {
            plain += c;
            continue;
        }
        flush();
        const int code = c == u'\r' ? 13 : 10;
        parts << (kind == Kind::Firebird     ? QStringLiteral("ascii_char(%1)").arg(code)
                  : kind == Kind::Pg         ? QStringLiteral("chr(%1)").arg(code)
                  : kind == Kind::OdbcSqlite ? QStringLiteral("char(%1)").arg(code)
                                             : QStringLiteral("char(%1)").arg(code));
    }
    flush();
    // By default MariaDB reads || as a logical OR, so the pieces are joined by a function there.
    if (kind == Kind::Mysql)
        return QStringLiteral("concat(%1)").arg(parts.join(u','));
    return parts.join(QStringLiteral(" || "));
}

// Keeps the sign of "-0" and reads subnormals such as 1e-310. Text that is no number gives 0.
double ReadDouble(const QString &text)
{
    return std::strtod(text.toLatin1().constData(), nullptr);
}

// The operator == would take -0 for 0; comparing the bytes tells them apart and also catches a
// difference in the last binary digit.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Gives each test its own directory, login and table name. The program reaches the server through
// the login stored under key, while Client goes to the same server with the database's own tool,
// so what the program exports is judged by an independent reading.
class ExactValuesRun : public testing::TestWithParam<TBackend>
{
protected:
    void SetUp() override
    {
        // The directory has to exist first, as the login is made with its path and the scripts,
        // client files and exports are written into it.
        ASSERT_TRUE(dir.isValid());
        key = DbTest::UniqueName("tvm_exact_login");
        TestSupport::TTestLogin login =
            TestSupport::MakeTestLogin(key, B().protocol, B().variable, QDir(dir.path()));
        // Without an item there is no server to test against; the test is then skipped with the
        // reason the helper gives, before anything is stored or created.
        if (!login.Item)
            GTEST_SKIP() << login.Skip.toStdString();
        login.Item->SetPassword(login.Password);
        // The program is a separate process that is told just the login's key, so the login has to
        // be in the list before it starts.
        TLoginListManager store;
        store.Load();
        // release() hands the item over, so login.Item must not be used after this line.
        ASSERT_TRUE(store.Add(login.Item.release()));
        table = DbTest::UniqueName("tvm_exact");
    }
    // Runs after a skipped SetUp as well, where created is still false and no client is started.
    // The result of the drop is ignored, so a table that is already gone does not fail the test.
    void TearDown() override
    {
        if (created)
            Client(QStringLiteral("drop table %1;\n").arg(table));
    }
    const TBackend &B() const { return GetParam(); }
    Kind K() const { return B().kind; }
    QString Work(const QString &name) const { return QDir(dir.path()).filePath(name); }

    // Runs Sql with the server's own client; its output, with Error saying why it failed.
    QString Client(const QString &sql, QString *Error = nullptr) const
    {
        // Error is written on failure and otherwise left as it was, so a caller must pass an empty
        // string for "still empty" to mean success. The connection details come from the same
        // variable the login was made from; SQLite has none and works on t.db in the test's
        // directory.
        const QMap<QString, QString> server = ServerParts(B().variable);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The same zone as the program gets, so that both turn an instant into the same wall-clock
        // time.
        env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
        QString tool;
        QStringList args;
        QByteArray input = sql.toUtf8();
        switch (K()) {
        case Kind::Pg:
            tool = QStringLiteral("psql");
            // -X keeps a user's psqlrc from changing the output and -t leaves out the header, so
            // each line is a row. ON_ERROR_STOP makes a failed statement end the script with an
            // exit code other than 0; without it psql would go on and report success.
            args = {"-X", "-q", "--csv", "-t", "-v", "ON_ERROR_STOP=1",
                    QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                        .arg(server["host"], server["port"], server["dbname"], server["user"])};
            env.insert(QStringLiteral("PGPASSWORD"), server["password"]);
            // libpq hands PGTZ to the server as the session's time zone, and it is the server that
            // writes a timestamptz as text.
            env.insert(QStringLiteral("PGTZ"), QStringLiteral("Europe/Berlin"));
            break;
        case Kind::Mysql:
            tool = QStringLiteral("mariadb");
            // -B separates the columns by tabs, as ClientRows expects, and -N leaves out the
            // column names, which would otherwise count as a row.
            args = {"-B", "-N", "--default-character-set=utf8mb4", "-h" + server["host"],
                    "-P" + server["port"], "-u" + server["user"], server["dbname"]};
            env.insert(QStringLiteral("MYSQL_PWD"), server["password"]);
            break;
        case Kind::Firebird: {
            tool = QStringLiteral("isql-fb");
            QFile file(Work(QStringLiteral("client.sql")));
            // isql reads its statements from a file here, so the script gets a closing commit that
            // makes the rows visible to the program's own connection.
            input += "\ncommit;\n";
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                file.write(input) != input.size()) {
                if (Error)
                    *Error = QStringLiteral("cannot write ") + file.fileName();
                return {};
            }
            // The script goes in through -i, so nothing is left to write to standard input.
            input.clear();
            args = {"-q", "-b", "-ch", "UTF8", "-user", server["user"], "-password",
                    server["password"],
                    server["host"] + u'/' + server["port"] + u':' + server["dbname"], "-i",
                    file.fileName()};
            break;
        }
        default:
            tool = QStringLiteral("sqlite3");
            // -bail stops at the first failing statement, and the separator is the one ClientRows
            // splits by.
            args = {"-bail", "-separator", "|", Work(QStringLiteral("t.db"))};
            break;
        }
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(tool, args);
        p.write(input);
        // The end of input is what makes a client that reads its statements from standard input
        // finish; without it the wait below would run into its two minutes.
        p.closeWriteChannel();
        const bool ended = p.waitForFinished(120000);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // A client that could not be started counts as failed too, since waitForFinished is false
        // then. The error text is searched as well as the exit code, so a reported error counts
        // even when the client ends with 0.
        if (Error && (!ended || p.exitCode() != 0 || err.contains(QLatin1String("failed")) ||
                      err.contains(QLatin1String("ERROR"))))
            *Error = tool + QStringLiteral(": ") + err + out;
        return out;
    }

    // Answers the client's error text, empty when the table was made and filled. The columns have
    // to stay in the order of Column, because the inserts name no columns.
    QString CreateAndFill()
    {
        const bool pg = K() == Kind::Pg;
        QString sql;
        switch (K()) {
        case Kind::Pg:
            sql = "create table %1 (id integer primary key, d float8, i numeric(30,0), "
                  "b bigint, ts timestamp, s text, tz timestamptz);\n";
            break;
        case Kind::Mysql:
            sql = "create table %1 (id integer primary key, d double, i decimal(30,0), "
                  "b bigint, ts datetime, s text);\n";
            break;
        // Firebird can use a new table in inserts once its creation is committed, hence the commit
        // in the middle of the script.
        case Kind::Firebird:
            sql = "create table %1 (id integer primary key, d double precision, "
                  "i numeric(18,0), b bigint, ts timestamp, s varchar(20));\ncommit;\n";
            break;
        // SQLite's numeric affinity keeps a whole number as a 64-bit integer, so the values past
        // 2^53 stay exact in column i.
        default:
            sql = "create table %1 (id integer primary key, d real, i numeric, b integer, "
                  "ts timestamp, s text);\n";
            break;
        }
        sql = sql.arg(table);
        for (int r = 0; r < kRows; ++r) {
            const char *d = K() == Kind::Firebird && r == 1 ? kFbSmallest : kDoubles[r];
            // Row 1 on PostgreSQL ends up as (1, 0.30000000000000004e0, 9007199254740993,
            // 9007199254740993, '2024-03-31 02:30:00', 'a' || chr(13) || chr(10) || 'b',
            // '2024-10-27 00:30:00+00'). %8 brings its own comma, so it can be empty on servers
            // without the zoned column. The last arg fills %3 to %8 in one pass, so a value is not
            // searched for markers itself.
            sql += QStringLiteral("insert into %1 values (%2, %3, %4, %5, '%6', %7%8);\n")
                       .arg(table)
                       .arg(r + 1)
                       .arg(QLatin1String(d), QLatin1String(kNumerics[r]),
                            QLatin1String(kBigints[r]), QLatin1String(kStamps[r]),
                            TextLiteral(K(), QString::fromLatin1(kTexts[r])),
                            pg ? QStringLiteral(", '%1'").arg(QLatin1String(kZoned[r]))
                               : QString());
        }
        QString error;
        Client(sql, &error);
        // Set even when the script failed: the table may have been created before an insert went
        // wrong, and TearDown must drop it then.
        created = true;
        return error;
    }

    // The client's texts of id, d, i, b, ts (and tz) by row; Firebird's are checked otherwise.
    QList<QStringList> ClientRows(QString *error) const
    {
        // The text column is left out because its line breaks would spoil the split into lines
        // below; the tests compare the texts with kTexts instead.
        const QString columns = K() == Kind::Pg           ? QStringLiteral("id, d, i, b, ts, tz")
                                : K() == Kind::OdbcSqlite ? QStringLiteral("id, quote(d), i, b, ts")
                                                          : QStringLiteral("id, d, i, b, ts");
        const QString out =
            Client(QStringLiteral("select %1 from %2 order by id;\n").arg(columns, table), error);
        // A plain split is enough even for CSV, as none of the selected numbers and time stamps
        // holds a comma or needs quotes.
        const QChar separator = K() == Kind::Pg ? u',' : K() == Kind::Mysql ? u'\t' : u'|';
        QList<QStringList> rows;
        for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
            rows << line.split(separator);
        return rows;
    }

    // One query followed by an export to each of six formats. The files share the base name x and
    // differ in their extension, which is why the reader is handed just that base path.
    QString ScriptText() const
    {
        QString text = QStringLiteral("select id, d, i, b, ts, s%1 from %2 order by id;\n")
                           .arg(K() == Kind::Pg ? QStringLiteral(", tz") : QString(), table);
        for (const char *line : {"EXPORT CSV '%1.csv';", "EXPORT TAB '%1.txt';",
                                 "EXPORT HTML '%1.html' 'Values';", "EXPORT XML '%1.xml' v;",
                                 "EXPORT EXCELFILE NONE '%1.xlsx' Data;",
                                 "EXPORT EXCELFILE NONE '%1.xls' Data;"})
            text += QString::fromLatin1(line).arg(Work(QStringLiteral("x"))) + u'\n';
        return text;
    }

    // Removed with the fixture, after TearDown, which still needs it for the client's files.
    QTemporaryDir dir;
    QString key, table;
    bool created = false;
};

TEST_P(ExactValuesRun, ExportsKeepEveryDigitIntegerLineBreakAndZoneTheClientShows)
{
    // The whole path is covered: fill the table, run the program on a script of exports, let
    // Python read the files back into JSON, then compare cell by cell with what the server's
    // client shows.
    const QString made = CreateAndFill();
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();

    // Dates in the ISO order the clients show, so that texts compare as they are.
    {
        // The block ends the registry object's life before the program is started. In the time
        // format the minutes are nn, since mm stands for the month in the date format.
        TRegistry r;
        ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\Korvane\\Tavrimoor\\Options"), true));
        r.WriteString(QStringLiteral("DefaultDataDateFormat"), QStringLiteral("yyyy-mm-dd"));
        r.WriteString(QStringLiteral("DefaultDataTimeFormat"), QStringLiteral("hh:nn:ss"));
    }
    const QString script = Work(QStringLiteral("export.sql"));
    {
        // The file has to be closed, and so written out, before the program opens it; the end of
        // the block does that.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ScriptText().toUtf8());
    }
    ProgramRun::THome home;
    // Must match the zone Client uses, or the timestamptz texts would differ by the offset.
    home.Env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
    const ProgramRun::TResult run =
        ProgramRun::Run(home.Env, home.Path(),
                        {QStringLiteral("-u:") + key, QStringLiteral("-a:") + script,
                         QStringLiteral("-x")});
    const std::string said = (run.Output + run.Errors).toStdString();
    // An exit code says something just when the program ended by itself, so this comes first.
    ASSERT_TRUE(run.Ended) << said;
    ASSERT_EQ(run.ExitCode, 0) << said;

    QProcess reader;
    reader.start(WorkbookReadBack::Python(),
                 {QStringLiteral(TAVRIMOOR_SOURCE_DIR "/tests/app/read_values.py"),
                  Work(QStringLiteral("x"))});
    ASSERT_TRUE(reader.waitForFinished(120000));
    // Exit code 3 is the reader's way of saying that it cannot do its work here; its message
    // becomes the reason for the skip. This has to be asked before the check for 0, which would
    // make it a failure.
    if (reader.exitCode() == 3)
        GTEST_SKIP() << reader.readAllStandardError().toStdString();
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonObject files = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();

    // What the client shows, the CSV's texts where the server compares them itself.
    const QJsonArray csv = files.value(QLatin1String("csv")).toArray();
    // The first row holds the column names, so data row r is at index r + 1 in every format.
    ASSERT_EQ(csv.size(), kRows + 1);
    QList<QStringList> want;
    // The comparison runs the other way round here: the CSV's texts become literals in a query,
    // and a count of 1 shows that the row with that id equals all four. The CSV so confirmed then
    // serves as the expected value for the other formats.
    if (K() == Kind::Firebird) {
        QString checks;
        for (int r = 0; r < kRows; ++r) {
            const QJsonArray cells = csv.at(r + 1).toArray();
            QStringList row;
            // Stops at the time stamp, which gives the rows the same layout as those of
            // ClientRows.
            for (int c = cId; c <= cStamp; ++c)
                row << cells.at(c).toString();
            want << row;
            // For row 1 the condition is d = 0.30000000000000004e0 and so on, and the answer "row
            // 1: 1". Equality takes -0 for 0, so the sign of row 4 needs the check of its own
            // further down.
            checks += QStringLiteral("select 'row %1: ' || count(*) from %2 where id = %1 and "
                                     "d = %3 and i = %4 and b = %5 and ts = '%6';\n")
                          .arg(r + 1)
                          .arg(table,
                               // (a literal with an exponent is a double: read exactly)
                               row[cDouble].contains(u'e') ? row[cDouble] : row[cDouble] + "e0",
                               row[cNumeric], row[cBigint], row[cStamp]);
        }
        QString error;
        const QString out = Client(checks, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        for (int r = 0; r < kRows; ++r)
            EXPECT_TRUE(out.contains(QStringLiteral("row %1: 1").arg(r + 1)))
                << "row " << r + 1 << " is not what the server holds: "
                << want[r].join(u' ').toStdString() << "\n"
                << out.toStdString();
        // The server's -0 (isql shows its sign) stays -0.
        EXPECT_EQ(want[3][cDouble].toStdString(), "-0");
    } else {
        QString error;
        want = ClientRows(&error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    ASSERT_EQ(want.size(), kRows);
    SCOPED_TRACE(QJsonDocument(files).toJson(QJsonDocument::Compact).toStdString());

    // The number of extra columns: the zoned time exists on PostgreSQL alone.
    const int zoned = K() == Kind::Pg ? 1 : 0;
    for (const char *format : {"csv", "tab", "html", "xml"}) {
        SCOPED_TRACE(format);
        const QJsonArray rows = files.value(QLatin1String(format)).toArray();
        ASSERT_EQ(rows.size(), kRows + 1);
        for (int r = 0; r < kRows; ++r) {
            SCOPED_TRACE("row " + std::to_string(r + 1));
            const QJsonArray cells = rows.at(r + 1).toArray();
            ASSERT_EQ(cells.size(), 6 + zoned);
            const auto cell = [&](int c) { return cells.at(c).toString(); };
            // Comparing bits lets 1e22 and 1e+22 pass as the same number, yet a wrong last digit
            // or a sign that the client shows and the file lacks is caught.
            EXPECT_TRUE(SameBits(ReadDouble(cell(cDouble)), ReadDouble(want[r][cDouble])))
                << cell(cDouble).toStdString() << " against the client's "
                << want[r][cDouble].toStdString();
            // psql lays doubles out as we do; the others differ only in the exponent's "+" and
            // where it starts (quote() in its number of digits).
            if (K() == Kind::Pg || ((r == 3 || r == 4) && K() != Kind::OdbcSqlite))
                EXPECT_EQ(cell(cDouble), want[r][cDouble]);
            // Integers are compared as text, since as doubles 9007199254740993 and
            // 9007199254740992 would be equal.
            EXPECT_EQ(cell(cNumeric), want[r][cNumeric]);
            EXPECT_EQ(cell(cBigint), want[r][cBigint]);
            // 02:30 on 2024-03-31 does not exist in Berlin. A value sent through local time on its
            // way to the file would come out an hour off, so the text has to be the stored one.
            EXPECT_EQ(cell(cStamp), want[r][cStamp]);
            // Index 5, not cZoned: the client's rows have no text column before it.
            if (zoned)
                EXPECT_EQ(cell(cZoned), want[r][5]);
            // HTML and XML are left out: an XML parser, for one, turns CR LF and a lone CR into LF
            // while reading, so the original line break cannot be seen there.
            if (QLatin1String(format) == "csv" || QLatin1String(format) == "tab")
                EXPECT_EQ(cell(cText), QString::fromLatin1(kTexts[r]));
        }
    }

    // In the workbooks the type of a cell matters as well as its value. The reader puts it in
    // front of the text: "f:" and "i:" for numbers, "s:" for text, "d:" for a date.
    for (const char *format : {"xlsx", "xls"}) {
        SCOPED_TRACE(format);
        const QJsonArray rows = files.value(QLatin1String(format)).toArray();
        ASSERT_EQ(rows.size(), kRows + 1);
        for (int r = 0; r < kRows; ++r) {
            SCOPED_TRACE("row " + std::to_string(r + 1));
            const QJsonArray cells = rows.at(r + 1).toArray();
            ASSERT_GE(cells.size(), 6 + zoned);
            const auto cell = [&](int c) { return cells.at(c).toString(); };
            // A number as the reader got it: a float's exact bits or an integer's digits.
            const auto number = [&](int c) {
                // Any other kind of cell gives NaN, which equals nothing, so a number stored as
                // text fails the comparison instead of passing by its digits.
                const QString v = cell(c);
                return v.startsWith(QLatin1String("f:")) || v.startsWith(QLatin1String("i:"))
                           ? ReadDouble(v.mid(2))
                           : std::nan("");
            };
            // openpyxl reads a whole number's text ("-0" too) as an integer.
            const double d = ReadDouble(want[r][cDouble]);
            // An integer cannot carry the sign of -0, so cells read as integers are compared by
            // value; a float has to match in every bit.
            EXPECT_TRUE(cell(cDouble).startsWith(QLatin1String("i:"))
                            ? number(cDouble) == d
                            : SameBits(number(cDouble), d))
                << cell(cDouble).toStdString() << " against the client's "
                << want[r][cDouble].toStdString();
            // Whole numbers past 2^53 as their text, all others as numbers.
            for (int c : {int(cNumeric), int(cBigint)}) {
                const QString digits = want[r][c];
                // toLongLong gives 0 for digits outside the 64-bit range, which would choose the
                // wrong branch below, so the test values must stay inside it.
                const qlonglong whole = digits.toLongLong();
                // The bound itself is still a number: 9007199254740992 is expected as a numeric
                // cell, 9007199254740993 as "s:9007199254740993". A workbook stores numbers as
                // doubles, so past the bound text alone keeps the digits.
                if (whole > (1LL << 53) || whole < -(1LL << 53))
                    EXPECT_EQ(cell(c), QStringLiteral("s:") + digits);
                else
                    EXPECT_EQ(number(c), ReadDouble(digits)) << cell(c).toStdString();
            }
            // The prefix demands a real date cell; a text that looks the same would fail.
            EXPECT_EQ(cell(cStamp), QStringLiteral("d:") + want[r][cStamp]);
            EXPECT_EQ(cell(cText), QStringLiteral("s:") + QString::fromLatin1(kTexts[r]));
            // A workbook's date has no time zone, so the value with its offset is expected as
            // text.
            if (zoned)
                EXPECT_EQ(cell(cZoned), QStringLiteral("s:") + want[r][5]);
        }
    }
}

// MariaDB's YEAR 0000 (which "0" would read back as 2000) as the client shows it, in every text
// export.
// MariaDB's texts with digits a number's shortest form drops: YEAR 0000, FLOAT(M,D) and
// DOUBLE(M,D) with their D decimals, ZEROFILL's leading zeros. Every text export writes what
// mariadb -B shows.
TEST_P(ExactValuesRun, MariadbTextsKeepTheDigitsTheClientShows)
{
    if (K() != Kind::Mysql)
        GTEST_SKIP() << "MariaDB's column types";
    QString error;
    // With a width of 10 and 3 decimals, 1.5 in the ZEROFILL column is shown as 000001.500, and 42
    // in int(6) as 000042. The year is inserted as the number 0, which MariaDB keeps as 0000,
    // whereas the string '0' would mean 2000.
    Client(QStringLiteral("create table %1 (id integer primary key, y year, f float(6,2), "
                          "d double(10,3), z double(10,3) zerofill, n int(6) zerofill);\n"
                          "insert into %1 values (1, 0, 1.5, 1.5, 1.5, 42), "
                          "(2, 1999, -2.25, 0.1, 2.25, 7), (3, 2155, 3.14159, 12, 0, 123456);\n")
               .arg(table),
           &error);
    // Set before the check, so that a table whose insert failed is dropped too.
    created = true;
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Shared by the client's query and the script, so cell c means the same column on both sides.
    const QString columns = QStringLiteral("y, f, d, z, n");
    const QString shown =
        Client(QStringLiteral("select %1 from %2 order by id;\n").arg(columns, table), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QList<QStringList> want;
    for (const QString &line : shown.split(u'\n', Qt::SkipEmptyParts))
        want << line.split(u'\t');
    ASSERT_EQ(want.size(), 3);
    // Pins down what the client itself shows. Without this, a client that dropped the zeros would
    // agree with exports that drop them, and the test would prove nothing.
    ASSERT_EQ(want[0], (QStringList{"0000", "1.50", "1.500", "000001.500", "000042"}));

    const QString script = Work(QStringLiteral("texts.sql"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QString text = QStringLiteral("select %1 from %2 order by id;\n").arg(columns, table);
        for (const char *line : {"EXPORT CSV '%1.csv';", "EXPORT TAB '%1.txt';",
                                 "EXPORT HTML '%1.html' 'Values';", "EXPORT XML '%1.xml' v;"})
            text += QString::fromLatin1(line).arg(Work(QStringLiteral("y"))) + u'\n';
        f.write(text.toUtf8());
    }
    const ProgramRun::TResult run = ProgramRun::RunScript(key, script);
    const std::string said = (run.Output + run.Errors).toStdString();
    ASSERT_TRUE(run.Ended) << said;
    ASSERT_EQ(run.ExitCode, 0) << said;
    QProcess reader;
    QStringList args{QStringLiteral(TAVRIMOOR_SOURCE_DIR "/tests/app/read_exports.py")};
    for (const char *ext : {".csv", ".txt", ".html", ".xml"})
        args << Work(QStringLiteral("y")) + QLatin1String(ext);
    reader.start(QStringLiteral("python3"), args);
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonObject files = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    for (const char *format : {"csv", "tab", "html", "xml"}) {
        SCOPED_TRACE(format);
        const QJsonArray rows = files.value(QLatin1String(format)).toArray();
        // The header and the three rows.
        ASSERT_EQ(rows.size(), 4);
        for (int r = 0; r < 3; ++r) {
            QStringList got;
            for (const QJsonValue &cell : rows.at(r + 1).toArray())
                got << cell.toString();
            EXPECT_EQ(got, want[r]);
        }
    }
}

// Bytes that are no UTF-8 in Firebird NONE columns (VARCHAR, CHAR, BLOB text) reach the spool
// and the UTF-8 exports as the bytes the server holds, never as "?" or U+FFFD.
TEST_P(ExactValuesRun, FirebirdNoneBytesReachTheSpoolAndExportsAsHeld)
{
    if (K() != Kind::Firebird)
        GTEST_SKIP() << "Firebird's NONE character set";
    QString error;
    // No column's bytes form valid UTF-8: 8C and 80 are continuation bytes without a lead, FF does
    // not occur in UTF-8, and E9 needs two continuation bytes after it. CHAR(4) pads its two bytes
    // with two spaces.
    Client(QStringLiteral("create table %1 (k varchar(10) character set none, c char(4) "
                          "character set none, b blob sub_type text character set none);\n"
                          "commit;\n"
                          "insert into %1 values (x'8C7576726520802FFF', x'E9FF', x'E9FF41');\n")
               .arg(table),
           &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    created = true;
    // What the server holds, as isql shows octets: the three values joined by '|' bytes into
    // one, alone on its line (the spaces after it pad isql's column).
    const QString shown = Client(QStringLiteral("set heading off;\nselect cast(k as varchar(10) "
                                                "character set octets) || x'7C' || cast(c as "
                                                "char(4) character set octets) || x'7C' || cast(b "
                                                "as varchar(10) character set octets) from %1;\n")
                                     .arg(table));
    static const QRegularExpression line(QStringLiteral("^\\n([0-9A-F]+) *\\n+$"));
    const QRegularExpressionMatch joined = line.match(shown);
    ASSERT_TRUE(joined.hasMatch()) << shown.toStdString();
    // The split is sound because none of the inserted values contains the byte 7C.
    const QList<QByteArray> held = QByteArray::fromHex(joined.captured(1).toLatin1()).split('|');
    std::vector<std::string> heldHex;
    for (const QByteArray &value : held)
        heldHex.push_back(value.toHex().toStdString());
    // Compared as hex so that a failure is readable. It also ensures that there are three values
    // and none is empty, which the searches in the spool below depend on.
    ASSERT_EQ(heldHex, (std::vector<std::string>{"8c7576726520802fff", "e9ff2020", "e9ff41"}));
    const QString script = Work(QStringLiteral("none.sql"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The spool is open around the select and closed before the export, so the two files are
        // written by separate paths from the same query.
        f.write(QStringLiteral("SPOOL '%2';\nselect k, c, b from %1;\nSPOOL OFF;\n"
                               "EXPORT TAB '%3';\n")
                    .arg(table, Work(QStringLiteral("none.lst")), Work(QStringLiteral("none.txt")))
                    .toUtf8());
    }
    ProgramRun::THome home;
    const ProgramRun::TResult run =
        ProgramRun::Run(home.Env, home.Path(),
                        {QStringLiteral("-u:") + key, QStringLiteral("-a:") + script,
                         QStringLiteral("-x")});
    ASSERT_TRUE(run.Ended) << run.Errors.toStdString();
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    // A file that cannot be opened reads as empty, which the comparisons below report as a
    // failure.
    const auto bytes = [&](const char *name) {
        QFile f(Work(QLatin1String(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QByteArray row;
    for (const QByteArray &value : held)
        row += value + '\t';
    // Takes off the tab after the last value; tabs stand between values only.
    row.chop(1);
    // The whole file is compared. The names are in capitals because Firebird stores unquoted names
    // that way, and the CHAR value keeps its padding: e9 ff 20 20.
    EXPECT_EQ(bytes("none.txt").toHex(' ').toStdString(),
              ("K\tC\tB\r\n" + row + "\r\n").toHex(' ').toStdString());
    const QByteArray spool = bytes("none.lst");
    // The spool lays the row out in its own way, so just the presence of each value's bytes is
    // asked for.
    for (const QByteArray &value : held)
        EXPECT_TRUE(spool.contains(value))
            << value.toHex(' ').toStdString() << "\n" << spool.toHex(' ').toStdString();
}

// Runs every test once per backend and puts the backend's name into the test's name; googletest
// wants those names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Servers, ExactValuesRun, testing::ValuesIn(TestSupport::kTestBackends),
                         [](const testing::TestParamInfo<TBackend> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
