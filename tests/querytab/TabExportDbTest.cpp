// Exports of a query tab's results against each test server and SQLite through ODBC: the
// script command EXPORT, the quick export, an INSERT script run back into an empty copy of
// the table, and a large object saved to a file. Files are read back with Python's csv module
// and xmllint.
#include "querytab/tabform/TabForm.h"
#include "support/FakeTabInfo.h"
#include "support/TabServerTest.h"

#include "../output/spreadsheet/WorkbookReadBack.h"
#include "../support/DesktopZone.h"
#include "../support/FullDisk.h"
#include "../support/KeptByteBoundaries.h"
#include "../support/ServerClient.h"
#include "../support/TestLogins.h"
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "editoraids/editor/SqlEditor.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/sqllex/SqlLiteralRules.h"
#include "foundation/strings/TextFiles.h"
#include "output/export/ExportOptionHandler.h"
#include "output/export/ExportOptions.h"
#include "output/export/ExportOptionsForm.h"
#include "platform/DbTestBackends.h"
#include "platform/db/DbQuery.h"
#include "platform/db/mysql/MysqlSession.h"
#include "platform/registry/Registry.h"
#include "resultgrid/grid/DataGrid.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include <ctime>

namespace {

using DbTest::Kind;
using TBackend = TestSupport::TTestBackend;

const QByteArray kBlob = QByteArray::fromHex("0001FF275C0D0A22");

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The rows of a CSV or tab file as Python's csv module reads them.
QList<QStringList> ReadDelimited(const QString &path, const QString &dialect)
{
    const QString script =
        QStringLiteral("import csv, json, sys\n"
                       "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                       "    print(json.dumps(list(csv.reader(f, dialect=sys.argv[2]))))\n");
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path, dialect});
    p.waitForFinished(60000);
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    if (rows.isEmpty())
        ADD_FAILURE() << "python could not read " << path.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
    return rows;
}

QString XmlLint(const QString &path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (tool.isEmpty())
        return QStringLiteral("xmllint is not installed (package libxml2-utils)");
    QProcess p;
    p.start(tool, {QStringLiteral("--noout"), path});
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

// The text an XPath expression gives on the file, as xmllint reads it.
QString XmlValue(const QString &path, const QString &xpath)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), xpath, path});
    p.waitForFinished(60000);
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    if (text.endsWith(u'\n')) // xmllint ends its answer with a line feed
        text.chop(1);
    return text;
}

QString BlobLiteral(Kind kind, const QByteArray &bytes)
{
    const QString hex = QString::fromLatin1(bytes.toHex().toUpper());
    if (DbTest::UsesPostgres(kind))
        return QStringLiteral("decode('%1', 'hex')").arg(hex);
    return QStringLiteral("X'%1'").arg(hex);
}

// A text literal with a backslash in it, as each server reads it.
QString BackslashText(Kind kind)
{
    return kind == Kind::Mysql ? QStringLiteral("'back\\\\slash ''quoted'' Ωμέγα 名前'")
                               : QStringLiteral("'back\\slash ''quoted'' Ωμέγα 名前'");
}

// Runs Script with the server's own client (psql, mariadb, isql-fb, sqlite3), stopping at its
// first error; answers the client's complaint, empty when all went in.
QString ReplayWithClient(Kind kind, const QString &variable, const QString &sqliteFile,
                         const QString &script, const QStringList &extraArgs = {})
{
    QMap<QString, QString> server;
    for (const QString &pair : TestSupport::serverText(variable.toLatin1().constData())
                                   .split(u' ', Qt::SkipEmptyParts))
        server.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    QString tool;
    QStringList args;
    QByteArray input = script.toUtf8();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    switch (kind) {
    case Kind::OdbcSqlite:
        tool = QStringLiteral("sqlite3");
        args = QStringList{QStringLiteral("-bail"), sqliteFile};
        break;
    case Kind::Mysql:
        tool = QStringLiteral("mariadb");
        // The script is UTF-8, as it says to the client.
        args = extraArgs + QStringList{QStringLiteral("--default-character-set=utf8mb4"),
                                       "-h" + server["host"], "-P" + server["port"],
                                       "-u" + server["user"], server["dbname"]};
        env.insert(QStringLiteral("MYSQL_PWD"), server["password"]);
        break;
    case Kind::Firebird:
        tool = QStringLiteral("isql-fb");
        args = QStringList{QStringLiteral("-q"),
                           QStringLiteral("-b"),
                           QStringLiteral("-ch"),
                           QStringLiteral("UTF8"),
                           QStringLiteral("-user"),
                           server["user"],
                           QStringLiteral("-password"),
                           server["password"],
                           server["host"] + u'/' + server["port"] + u':' + server["dbname"]};
        input += "\ncommit;\n";
        {
            // From a file, as a script is run: isql reads standard input many times slower.
            QFile file(QFileInfo(sqliteFile).dir().filePath(QStringLiteral("replay.sql")));
            if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size())
                return QStringLiteral("cannot write ") + file.fileName();
            args << QStringLiteral("-i") << file.fileName();
            input.clear();
        }
        break;
    default:
        tool = QStringLiteral("psql");
        args = QStringList{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                           QStringLiteral("ON_ERROR_STOP=1"),
                           QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                               .arg(server["host"], server["port"], server["dbname"],
                                    server["user"])};
        env.insert(QStringLiteral("PGPASSWORD"), server["password"]);
        break;
    }
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return tool + QStringLiteral(" is not installed");
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        return tool + QStringLiteral(" did not finish");
    const QString output = QString::fromUtf8(p.readAll());
    // isql-fb may report a failed statement and still end well.
    if (p.exitCode() != 0 || output.contains(QLatin1String("Statement failed")) ||
        output.contains(QLatin1String("ERROR")))
        return tool + QStringLiteral(": ") + output;
    return QString();
}

// "Column <col> of a and c hold the same bytes", nulls alike: no collation that ignores case
// or trailing blanks.
QString SameBytes(Kind kind, const QString &col)
{
    switch (kind) {
    case Kind::Mysql:
        return QStringLiteral("binary a.%1 <=> binary c.%1").arg(col);
    case Kind::OdbcSqlite:
        return QStringLiteral("a.%1 is c.%1 and typeof(a.%1) = typeof(c.%1)").arg(col);
    case Kind::Firebird:
        return QStringLiteral("a.%1 is not distinct from c.%1 and "
                              "octet_length(a.%1) is not distinct from octet_length(c.%1)")
            .arg(col);
    default:
        return QStringLiteral("a.%1 is not distinct from c.%1").arg(col);
    }
}

// "Column <col> of a and c hold the same value" as the server says it, nulls alike.
QString SameValue(Kind kind, const QString &col)
{
    const QString same = kind == Kind::Mysql        ? QStringLiteral("a.%1 <=> c.%1")
                         : kind == Kind::OdbcSqlite ? QStringLiteral("a.%1 is c.%1")
                                                    : QStringLiteral("a.%1 is not distinct from c.%1");
    return same.arg(col);
}

class TabExportDb : public TTabServerTest
{
protected:
    TabExportDb() : TTabServerTest("tvm_exp") {}

    // The INSERT script of the tab's results for the copy table, in UTF-8.
    QString InsertScript(const QString &Name)
    {
        TExportOptions o;
        o.CurrentExportFormat = efInsertStmts;
        o.Filename = dir.filePath(Name);
        o.InsertTableName = copy;
        o.RequestedEncoding = TEncoding::UTF8WithoutBOM();
        tab->ExportAdvanced(o);
        return LoadTextFile(o.Filename);
    }
    // For each change of the session's zone (where "%1" names the table), run in the tab after
    // "+00:00" and before a query of TIMESTAMP values: the INSERT script of that query either
    // replays the same instants with the mariadb client or is refused; it never states another
    // zone than its texts are in.
    void ReplayTimeStampsAfter(const QStringList &Changes,
                               const QString &Query = QStringLiteral("select id, ts from %1 "
                                                                     "order by id"))
    {
        const Kind kind = B().kind;
        if (kind != Kind::Mysql)
            GTEST_SKIP() << "only MariaDB shows time stamps in the session's zone";
        table = DbTest::UniqueName("tvm_mo");
        copy = DbTest::UniqueName("tvm_moc");
        drops << DbTest::DropTable(kind, table) << DbTest::DropTable(kind, copy);
        for (const QString &name : {table, copy})
            DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer, ts timestamp(6) "
                                               "null)")
                                    .arg(name));
        DbTest::Ddl(Conn(), QStringLiteral("insert into %1 values (1, '2024-01-02 "
                                           "10:00:00.5'), (2, '2038-01-19 03:14:07')")
                                .arg(table));
        const QString values =
            QStringLiteral("select concat_ws('|', id, unix_timestamp(ts)) from %1 order by id");
        const QStringList source = TestSupport::ClientRows(kind, values.arg(table), QString());
        for (const QString &change : Changes) {
            SCOPED_TRACE(change.toStdString());
            Run(QStringLiteral("set session_track_system_variables = default;\r\n"
                               "set time_zone = '+00:00';\r\n%1;\r\n%2;\r\n")
                    .arg(QString(change)
                             .replace(QStringLiteral("; "), QStringLiteral(";\r\n"))
                             .replace(QStringLiteral("%1"), table),
                         Query.arg(table)));
            ASSERT_FALSE(Log().contains("Error")) << Log().toStdString();
            DbTest::Ddl(Conn(), QStringLiteral("delete from %1").arg(copy));
            QString script;
            try {
                script = InsertScript(QStringLiteral("moved.sql"));
            } catch (const Exception &e) {
                EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Column ts holds")))
                    << e.Message().toStdString();
                continue;
            }
            const QString failed =
                ReplayWithClient(kind, QString::fromLatin1(B().variable), QString(), script);
            EXPECT_TRUE(failed.isEmpty()) << failed.toStdString() << "\n" << script.toStdString();
            EXPECT_EQ(TestSupport::ClientRows(kind, values.arg(copy), QString()), source)
                << script.toStdString();
        }
    }
    // The first column of each row the query gives.
    QStringList FirstColumn(const QString &Sql)
    {
        TDbQuery q(&Conn());
        q.SetSQL(Sql);
        q.Open();
        QStringList values;
        for (q.First(); !q.Eof(); q.Next())
            values << q.Fields(0)->AsString();
        return values;
    }

    // Texts with line breaks, backslashes and NULs, bytes, values past Firebird's literal and
    // statement limits, and MariaDB's BIT: the INSERT script, replayed with the server's own
    // client (ClientArgs added) into an empty copy, gives every value back, compared on the
    // server.
    void ReplayTextsAndBytes(const QStringList &ClientArgs)
    {
        const Kind kind = B().kind;
        const DbTest::TypeNames t = DbTest::Types(kind);
        table = DbTest::UniqueName("tvm_et");
        copy = DbTest::UniqueName("tvm_etc");
        drops << DbTest::DropTable(kind, table) << DbTest::DropTable(kind, copy);
        const bool my = kind == Kind::Mysql;
        const QString bits = my ? QStringLiteral(", x bit(64), y bit(5)") : QString();
        // MariaDB's text and blob hold 64 KB.
        const QString text = my ? QStringLiteral("mediumtext") : t.Text;
        const QString blob = my ? QStringLiteral("mediumblob") : t.Blob;
        for (const QString &name : {table, copy})
            DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer, t %2, b %3%4)")
                                    .arg(name, text, blob, bits));
        QString longText; // with a character of two UTF-16 units that no part may cut
        while (longText.size() < 70000)
            longText += QStringLiteral("Ωμέγα 名前 \U0001F600 it's\r\n");
        QByteArray longBytes(100000, '\0');
        for (int i = 0; i < longBytes.size(); ++i)
            longBytes[i] = char(i * 7 + i / 256);
        struct Row
        {
            QVariant text, bytes;
            QString bits; // x and y, MariaDB only
        };
        QList<Row> rows = {
            {QStringLiteral("line1\r\nline2\n\rend\r"), QByteArray::fromHex("000D0A5C27FF"),
             "18446744073709551615, 31"},
            {QStringLiteral("a\\b 'q' \\' \\\\n\\0 Ωμέγα"), QVariant(), "5, 5"},
            {longText, longBytes, "9223372036854775808, 1"},
            {QStringLiteral(""), QByteArray(""), "0, 0"},
            {QVariant(), QVariant(), "null, null"},
        };
        if (my) // a NUL: the mariadb client refuses a file holding one
            rows << Row{QStringLiteral("nul").append(QChar(0)).append(u"end"), QVariant(), "1, 2"};
        if (kind == Kind::Firebird) // past the 10 MB a statement may hold, as hexadecimal text
            rows << Row{QVariant(), QByteArray(5500000, '\x5A'), QString()};
        for (int i = 0; i < rows.size(); ++i) {
            TDbQuery q(&Conn());
            q.SetSQL(QStringLiteral("insert into %1 (id, t, b) values (:id, :t, :b)").arg(table));
            q.Params().ParamByName(QStringLiteral("id")).SetValue(i + 1);
            q.Params().ParamByName(QStringLiteral("t")).SetValue(rows[i].text);
            q.Params().ParamByName(QStringLiteral("b")).SetValue(rows[i].bytes);
            q.ExecSQL();
            if (my)
                DbTest::Ddl(Conn(), QStringLiteral("update %1 set x = %2, y = %3 where id = %4")
                                        .arg(table, rows[i].bits.section(u',', 0, 0),
                                             rows[i].bits.section(u',', 1))
                                        .arg(i + 1));
        }
        const QString names = my ? QStringLiteral("id, t, b, x, y") : QStringLiteral("id, t, b");
        Run(QStringLiteral("select %1 from %2 order by id;\r\n").arg(names, table));
        ASSERT_FALSE(Log().contains("Error")) << Log().toStdString();

        const QString script = InsertScript("texts.sql");
        const QString failed = ReplayWithClient(kind, QString::fromLatin1(B().variable),
                                                dir.filePath("t.db"), script, ClientArgs);
        ASSERT_TRUE(failed.isEmpty()) << failed.left(2000).toStdString() << "\n"
                                      << script.left(2000).toStdString();
        QStringList on;
        for (const QString &c : names.split(QStringLiteral(", ")).mid(1))
            on << SameBytes(kind, c);
        QStringList all;
        for (int i = 1; i <= rows.size(); ++i)
            all << QString::number(i);
        EXPECT_EQ(FirstColumn(QStringLiteral("select a.id from %1 a join %2 c on a.id = c.id and "
                                             "%3 order by a.id")
                                  .arg(table, copy, on.join(QStringLiteral(" and ")))),
                  all)
            << script.left(2000).toStdString();
    }

    QString table, copy;
};

TEST_P(TabExportDb, ExportCommandsReadBackAndAnInsertScriptRestoresTheRows)
{
    const Kind kind = B().kind;
    const DbTest::TypeNames t = DbTest::Types(kind);
    table = DbTest::UniqueName("tvm_ex");
    copy = DbTest::UniqueName("tvm_exc");
    drops << DbTest::DropTable(kind, table) << DbTest::DropTable(kind, copy);
    for (const QString &name : {table, copy})
        DbTest::Ddl(*cm.ZConn(),
                    QStringLiteral("create table %1 (id integer, txt %2, num %3, ts %4, b %5)")
                        .arg(name, t.Text, t.Double, t.Timestamp, t.Blob));
    const QString insert = QStringLiteral("insert into %1 values (%2)").arg(table);
    DbTest::Ddl(*cm.ZConn(), insert.arg("1, 'line1\r\nline2 \"x\", y', 1234.5, "
                                        "'2024-02-29 13:45:10', " +
                                        BlobLiteral(kind, kBlob)));
    DbTest::Ddl(*cm.ZConn(), insert.arg("2, " + BackslashText(kind) + ", -0.125, null, null"));
    DbTest::Ddl(*cm.ZConn(), insert.arg("3, null, null, '1999-12-31 23:59:59', null"));

    const QString csv = dir.filePath("a.csv"), tab_ = dir.filePath("a.txt"),
                  html = dir.filePath("a.html"), xml = dir.filePath("a.xml");
    // A grouped display format and a null text must not reach the INSERT script.
    Run(QStringLiteral("SET ENCODING UTF-8;\r\nCOLUMN num FORMAT '9,999.999';\r\n"
                       "COLUMN txt NULL '(none)';\r\n"
                       "select id, txt, num, ts, b from %1 order by id;\r\n"
                       "EXPORT CSV '%2';\r\nexport tab '%3' noheaders;\r\n"
                       "EXPORT HTML '%4' 'Rows & more';\r\nEXPORT XML '%5' Rows;\r\n")
            .arg(table, csv, tab_, html, xml));
    ASSERT_TRUE(dialogs.Messages().isEmpty()) << dialogs.MessageTexts().join("\n").toStdString();
    ASSERT_FALSE(Log().contains("Error")) << Log().toStdString();

    TGridMgr &grid = tab->GridManager;
    const auto shown = [&](int col, int row) { return grid.GetCellText(col, row); };
    const QString hex = QString::fromLatin1(kBlob.toHex().toUpper());
    const QString text2 = QStringLiteral("back\\slash 'quoted' Ωμέγα 名前");
    const QList<QStringList> expected = {
        {shown(1, 1), "line1\r\nline2 \"x\", y", shown(3, 1), shown(4, 1), hex},
        {shown(1, 2), text2, shown(3, 2), "", ""},
        {shown(1, 3), "(none)", "", shown(4, 3), ""},
    };
    const QList<QStringList> csvRows = ReadDelimited(csv, QStringLiteral("excel"));
    ASSERT_EQ(csvRows.size(), 4);
    EXPECT_EQ(csvRows.at(0).join(",").toLower(), "id,txt,num,ts,b");
    EXPECT_EQ(csvRows.mid(1), expected);
    EXPECT_EQ(ReadDelimited(tab_, QStringLiteral("excel-tab")), expected);
    // A file in UTF-8 without a byte-order mark, lines ended by CR LF.
    EXPECT_TRUE(ReadFile(csv).startsWith("\"id\",") || ReadFile(csv).startsWith("\"ID\","));

    EXPECT_EQ(XmlLint(xml), QString());
    const QString xmlText = QString::fromUtf8(ReadFile(xml));
    EXPECT_TRUE(xmlText.contains("<ROWSET name=\"Rows\">"));
    EXPECT_TRUE(xmlText.contains(text2)) << xmlText.toStdString();
    // The carriage return reads back as one, not as the line feed readers make of a raw one.
    EXPECT_EQ(XmlValue(xml, QStringLiteral("string(/ROWSET/ROW[1]/*[2])")),
              "line1\r\nline2 \"x\", y");
    const QString htmlText = QString::fromUtf8(ReadFile(html));
    EXPECT_TRUE(htmlText.contains("<title>Rows &amp; more</title>"));
    EXPECT_TRUE(htmlText.contains("line2 &quot;x&quot;, y"));

    // The INSERT script restores the same rows into the empty copy.
    const QString script = InsertScript("a.sql");
    ASSERT_TRUE(script.contains("insert into " + copy)) << script.toStdString();
    EXPECT_FALSE(grid.FetchBlobs); // given back after the export
    const QString csv2 = dir.filePath("b.csv");
    Run(script + QStringLiteral("SET ENCODING UTF-8;\r\n"
                                "select id, txt, num, ts, b from %1 order by id;\r\n"
                                "EXPORT CSV '%2';\r\n")
                     .arg(copy, csv2));
    ASSERT_FALSE(Log().contains("Error")) << Log().toStdString() << "\n" << script.toStdString();
    EXPECT_EQ(ReadDelimited(csv2, QStringLiteral("excel")), csvRows);
}

// Values at the edges of their types: the INSERT script, replayed into an empty copy (for
// PostgreSQL in a session of another time zone), gives every value back, compared on the server.
TEST_P(TabExportDb, InsertScriptReplaysEdgeValuesExactly)
{
    const Kind kind = B().kind;
    const bool pg = DbTest::UsesPostgres(kind);
    table = DbTest::UniqueName("tvm_eh");
    copy = DbTest::UniqueName("tvm_ehc");
    drops << DbTest::DropTable(kind, table) << DbTest::DropTable(kind, copy);
    QString columns = QStringLiteral("id integer, d %1, b boolean").arg(DbTest::Types(kind).Double);
    if (pg)
        columns += QStringLiteral(", z timestamptz, ts timestamp");
    for (const QString &name : {table, copy})
        DbTest::Ddl(*cm.ZConn(), QStringLiteral("create table %1 (%2)").arg(name, columns));
    const QString t = kind == Kind::Firebird ? QStringLiteral("true") : QStringLiteral("1");
    const QString f = kind == Kind::Firebird ? QStringLiteral("false") : QStringLiteral("0");
    QStringList rows = {"1, -1.7976931348623157e308, " + t, "2, 0.30000000000000004, " + f,
                        "3, 1e-300, null", "4, 1.7976931348623157e308, " + t,
                        "5, -0.1, " + f};
    if (kind == Kind::OdbcSqlite) {
        // The ODBC driver reads doubles through 15-digit text: only such values arrive whole,
        // and the largest doubles, whose text rounds past them.
        rows = QStringList{"1, -1.7976931348623157e308, 1", "2, -2.25, 0", "3, 1e-300, null",
                           "4, 1.7976931348623157e308, 1", "5, -0.1, 0"};
    } else if (pg) {
        rows = QStringList{
            "1, -1.7976931348623157e308, true, '2024-03-01 12:34:56.123456+05:30', "
            "'1850-03-01 00:00:00.5'",
            "2, 0.30000000000000004, false, '1850-03-01 00:00:00+00', '2100-12-31 23:59:59.999999'",
            "3, 'NaN', null, '2024-07-01 23:00:00.5-07', null",
            "4, 'Infinity', true, null, '0001-01-01 00:00:00'",
            "5, '-Infinity', false, '2024-10-27 01:30:00+00', '2024-01-01 00:00:00.000001'"};
    }
    for (const QString &row : rows)
        DbTest::Ddl(*cm.ZConn(), QStringLiteral("insert into %1 values (%2)").arg(table, row));
    const QString names = pg ? QStringLiteral("id, d, b, z, ts") : QStringLiteral("id, d, b");
    Run(QStringLiteral("select %1 from %2 order by id;\r\n").arg(names, table));
    ASSERT_FALSE(Log().contains("Error")) << Log().toStdString();

    const QString script = InsertScript("edges.sql");
    ASSERT_EQ(script.count(QStringLiteral("insert into ")), rows.size()) << script.toStdString();
    // A session in another zone reads a time stamp without an offset as its own wall-clock time.
    const QString zone =
        pg ? QStringLiteral("select set_config('TimeZone', 'Asia/Kathmandu', false);\r\n")
           : QString();
    Run(zone + script);

    QStringList on;
    for (const QString &c : names.split(QStringLiteral(", ")))
        on << SameValue(kind, c);
    EXPECT_EQ(FirstColumn(QStringLiteral("select a.id from %1 a join %2 c on %3 order by a.id")
                              .arg(table, copy, on.join(QStringLiteral(" and ")))),
              QStringList({"1", "2", "3", "4", "5"}))
        << script.toStdString() << "\n" << Log().toStdString();
}

// Single-precision values at their edges and doubles a driver reads through text: the INSERT
// script, replayed with the server's own client into an empty copy, gives every value back,
// compared on the server; the grid shows the value the script writes.
TEST_P(TabExportDb, InsertScriptReplaysWithTheServersOwnClient)
{
    const Kind kind = B().kind;
    table = DbTest::UniqueName("tvm_es");
    copy = DbTest::UniqueName("tvm_esc");
    drops << DbTest::DropTable(kind, table) << DbTest::DropTable(kind, copy);
    const QString single = kind == Kind::Pg ? QStringLiteral("real") : QStringLiteral("float");
    for (const QString &name : {table, copy})
        DbTest::Ddl(*cm.ZConn(), QStringLiteral("create table %1 (id integer, s %2, d %3)")
                                     .arg(name, kind == Kind::OdbcSqlite ? "real" : single,
                                          DbTest::Types(kind).Double));
    // The largest singles, one past 2^24 (held as 2^24), the smallest normal single; the
    // largest doubles; SQLite's infinities, which its driver gives as the text "Inf".
    QStringList rows = {"1, 3.4028234e38, 0.30000000000000004", "2, 16777217, -0.1",
                        "3, 1.17549435e-38, -1.7976931348623157e308",
                        "4, -3.4028234e38, 1.7976931348623157e308", "5, 0.1, 1e-300"};
    if (kind == Kind::OdbcSqlite)
        rows = QStringList{"1, 9e999, -2.25", "2, -9e999, 9e999", "3, 1.5, -1.7976931348623157e308",
                           "4, 0.1, 1.7976931348623157e308", "5, null, -9e999"};
    for (const QString &row : rows)
        DbTest::Ddl(*cm.ZConn(), QStringLiteral("insert into %1 values (%2)").arg(table, row));
    const QString xlsx = dir.filePath("singles.xlsx"), xls = dir.filePath("singles.xls");
    Run(QStringLiteral("select id, s, d from %1 order by id;\r\n"
                       "EXPORT EXCELFILE NONE '%2' Data;\r\nEXPORT EXCELFILE NONE '%3' Data;\r\n")
            .arg(table, xlsx, xls));
    ASSERT_FALSE(Log().contains("Error")) << Log().toStdString();
    if (kind != Kind::OdbcSqlite) // the single the server holds, not its six-digit text
        EXPECT_EQ(tab->GridManager.GetCellText(2, 2),
                  QStringLiteral("1.6777216e+07").replace(u'.', QLocale().decimalPoint()));
    // Finite values go into workbooks as numbers (SQLite's were all text beside an infinity).
    const QStringList finite = kind == Kind::OdbcSqlite
                                   ? QStringList{"B4", "B5", "C2", "C4", "C5"}
                                   : QStringList{"B2", "B3", "B4", "B5", "B6",
                                                 "C2", "C3", "C4", "C5", "C6"};
    for (const QString &file : {xlsx, xls}) {
        const WorkbookReadBack::TBook book = WorkbookReadBack::Read(file);
        if (book.Skip)
            continue;
        ASSERT_TRUE(book.Error.isEmpty()) << book.Error.toStdString();
        for (const QString &cell : finite)
            EXPECT_EQ(book.Sheet("Data").Cells.value(cell).Kind.toStdString(), "n")
                << file.toStdString() << " " << cell.toStdString();
    }

    const QString script = InsertScript("singles.sql");
    ASSERT_EQ(script.count(QStringLiteral("insert into ")), rows.size()) << script.toStdString();
    EXPECT_FALSE(script.contains(u'\'')) << script.toStdString(); // numbers, never texts
    const QString failed =
        ReplayWithClient(kind, QString::fromLatin1(B().variable), dir.filePath("t.db"), script);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString() << "\n" << script.toStdString();

    QString check = QStringLiteral("select a.id from %1 a join %2 c on a.id = c.id and %3 and %4")
                        .arg(table, copy, SameValue(kind, "s"), SameValue(kind, "d"));
    if (kind == Kind::OdbcSqlite) // the same storage class too: an infinity is no text
        check += QStringLiteral(" and typeof(a.s) = typeof(c.s) and typeof(a.d) = typeof(c.d)");
    EXPECT_EQ(FirstColumn(check + QStringLiteral(" order by a.id")),
              QStringList({"1", "2", "3", "4", "5"}))
        << script.toStdString();

    ReplayTextsAndBytes({});
    if (kind != Kind::Mysql)
        return;
    // Again in a session that reads no backslash escapes, with the rules a login reads from
    // such a session. (The test user may not grant a user of its own a mode at connect, and
    // a server-wide mode would reach tests running beside this one.)
    Conn().ExecuteDirect(
        QStringLiteral("set session sql_mode = concat(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"));
    SetSessionLiteralRules(TMysqlSession::LiteralRulesOf(
        FirstColumn(QStringLiteral("select @@session.sql_mode")).value(0)));
    ReplayTextsAndBytes({QStringLiteral("--init-command=set sql_mode = "
                                        "concat(@@sql_mode, ',NO_BACKSLASH_ESCAPES')")});
    SetSessionLiteralRules(Conn().LiteralRules());
}

// A text ending in a backslash before another text that reads as SQL: the INSERT script,
// written in one session mode and replayed with the server's own client in the other
// (MariaDB's NO_BACKSLASH_ESCAPES, PostgreSQL's standard_conforming_strings), gives the row
// back and runs nothing else.
TEST_P(TabExportDb, InsertScriptReadsTheSameInEitherSessionMode)
{
    const Kind kind = B().kind;
    const DbTest::TypeNames t = DbTest::Types(kind);
    const QString victim = DbTest::UniqueName("tvm_ev");
    drops << DbTest::DropTable(kind, victim);
    DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer)").arg(victim));
    const QString plain = kind == Kind::Mysql ? QStringLiteral("set session sql_mode = "
                                                               "replace(@@sql_mode, "
                                                               "'NO_BACKSLASH_ESCAPES', '')")
                                              : QStringLiteral("set standard_conforming_strings "
                                                               "= on");
    const QString other = kind == Kind::Mysql ? QStringLiteral("set session sql_mode = "
                                                               "concat(@@sql_mode, "
                                                               "',NO_BACKSLASH_ESCAPES')")
                                              : QStringLiteral("set standard_conforming_strings "
                                                               "= off");
    const bool modes = kind == Kind::Mysql || kind == Kind::Pg;
    // Exported in the server's default mode and replayed in the other, then the other way.
    for (const bool exportInOther : {false, true}) {
        SCOPED_TRACE(exportInOther ? "exported in the other mode" : "exported in the default mode");
        table = DbTest::UniqueName("tvm_ek");
        copy = DbTest::UniqueName("tvm_ekc");
        drops << DbTest::DropTable(kind, table) << DbTest::DropTable(kind, copy);
        for (const QString &name : {table, copy})
            DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer, a %2, b %2)")
                                    .arg(name, kind == Kind::Firebird ? "varchar(100)" : t.Text));
        const QStringList texts = {QStringLiteral("x\\"),
                                   QStringLiteral(", 2); drop table %1; -- ").arg(victim),
                                   QStringLiteral("\\'"), QStringLiteral("a\\\\b\\n\\r\\0 '' \\")};
        for (int i = 0; i + 1 < texts.size(); i += 2) {
            TDbQuery q(&Conn());
            q.SetSQL(QStringLiteral("insert into %1 (id, a, b) values (:id, :a, :b)").arg(table));
            q.Params().ParamByName(QStringLiteral("id")).SetValue(i + 1);
            q.Params().ParamByName(QStringLiteral("a")).SetValue(texts[i]);
            q.Params().ParamByName(QStringLiteral("b")).SetValue(texts[i + 1]);
            q.ExecSQL();
        }
        if (modes) {
            Conn().ExecuteDirect(exportInOther ? other : plain);
            if (kind == Kind::Mysql)
                SetSessionLiteralRules(TMysqlSession::LiteralRulesOf(
                    FirstColumn(QStringLiteral("select @@session.sql_mode")).value(0)));
        }
        Run(QStringLiteral("select id, a, b from %1 order by id;\r\n").arg(table));
        ASSERT_FALSE(Log().contains("Error")) << Log().toStdString();
        const QString script = InsertScript(exportInOther ? "other.sql" : "default.sql");
        if (modes) {
            Conn().ExecuteDirect(plain);
            SetSessionLiteralRules(Conn().LiteralRules());
        }
        const QString replayMode = modes && !exportInOther ? other + u';' + u'\n' : QString();
        const QString failed = ReplayWithClient(kind, QString::fromLatin1(B().variable),
                                                dir.filePath("t.db"), replayMode + script);
        EXPECT_TRUE(failed.isEmpty()) << failed.toStdString() << "\n" << script.toStdString();
        EXPECT_EQ(FirstColumn(QStringLiteral("select count(*) from %1").arg(victim)),
                  QStringList{"0"})
            << script.toStdString();
        EXPECT_EQ(FirstColumn(QStringLiteral("select a.id from %1 a join %2 c on a.id = c.id and "
                                             "%3 and %4 order by a.id")
                                  .arg(table, copy, SameBytes(kind, "a"), SameBytes(kind, "b"))),
                  QStringList({"1", "3"}))
            << script.toStdString();
        if (!modes)
            break;
    }
}

// Time stamps in the spring gap and the autumn fold of the desktop's zone and negative zeros:
// the INSERT script, written under TZ=Europe/Berlin and replayed with the server's own client,
// gives every value back, compared on the server.
TEST_P(TabExportDb, InsertScriptWritesTimeStampsAndZerosAsTheServerHoldsThem)
{
    const Kind kind = B().kind;
    const bool pg = DbTest::UsesPostgres(kind);
    const TDesktopZone zone("Europe/Berlin");
    table = DbTest::UniqueName("tvm_ez");
    copy = DbTest::UniqueName("tvm_ezc");
    drops << DbTest::DropTable(kind, table) << DbTest::DropTable(kind, copy);
    const DbTest::TypeNames t = DbTest::Types(kind);
    // MariaDB and SQLite keep no negative zero.
    const bool zeros = pg || kind == Kind::Firebird;
    QString columns = QStringLiteral("id integer, ts %1").arg(t.Timestamp);
    if (zeros)
        columns += pg ? QStringLiteral(", r real, d double precision")
                      : QStringLiteral(", r float, d double precision");
    // PostgreSQL: the two instants of the autumn hour that Berlin's clock shows twice.
    if (pg)
        columns += QStringLiteral(", tz timestamptz");
    for (const QString &name : {table, copy})
        DbTest::Ddl(Conn(), QStringLiteral("create table %1 (%2)").arg(name, columns));
    QStringList rows = {"1, '2024-03-31 02:30:00'", "2, '2024-10-27 02:30:00'",
                        "3, '2024-03-31 02:00:00'"};
    if (zeros) {
        rows[0] += ", '-0', '-0'";
        rows[1] += ", 0.0001, 0.0001";
        rows[2] += ", null, null";
    }
    if (pg) {
        rows[0] += ", '2024-10-27 00:30:00+00'";
        rows[1] += ", '2024-10-27 01:30:00+00'";
        rows[2] += ", null";
    }
    for (const QString &row : rows)
        DbTest::Ddl(Conn(), QStringLiteral("insert into %1 values (%2)").arg(table, row));
    QString names = zeros ? QStringLiteral("id, ts, r, d") : QStringLiteral("id, ts");
    if (pg)
        names += QStringLiteral(", tz");
    Run(QStringLiteral("select %1 from %2 order by id;\r\n").arg(names, table));
    ASSERT_FALSE(Log().contains("Error")) << Log().toStdString();

    const QString script = InsertScript("stamps.sql");
    const QString failed =
        ReplayWithClient(kind, QString::fromLatin1(B().variable), dir.filePath("t.db"), script);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString() << "\n" << script.toStdString();
    QStringList on;
    for (const QString &c : names.split(QStringLiteral(", ")).mid(1))
        on << SameBytes(kind, c);
    // A zero's sign, which equality does not see, as the client shows it.
    if (zeros)
        for (const QString &c : {"r", "d"}) {
            const QString sql = QStringLiteral("select %1 from %2 order by id");
            EXPECT_EQ(TestSupport::ClientRows(kind, sql.arg(c, copy), QString()),
                      TestSupport::ClientRows(kind, sql.arg(c, table), QString()))
                << script.toStdString();
        }
    EXPECT_EQ(FirstColumn(QStringLiteral("select a.id from %1 a join %2 c on a.id = c.id and "
                                         "%3 order by a.id")
                              .arg(table, copy, on.join(QStringLiteral(" and ")))),
              QStringList({"1", "2", "3"}))
        << script.toStdString();
}

// Under every DateStyle a session may set, a header sort orders dates and time stamps by their
// value, and the INSERT script, replayed with psql under another style, gives every value back:
// the autumn hour Berlin's clock shows twice, local mean time, BC, a year past 9999.
TEST_P(TabExportDb, DatesSortAndReplayUnderEveryDateStyle)
{
    if (!DbTest::UsesPostgres(B().kind))
        GTEST_SKIP() << "only PostgreSQL writes dates in a style the session sets";
    const Kind kind = B().kind;
    // By id, the rows in the order each column's value puts them.
    const QStringList rows = {
        "1, '1970-06-01', '1970-06-01 13:00:00.5', '2024-10-27 02:30:00+02'",
        "2, '1970-01-06', '1970-01-06 13:00:00', '2024-10-27 02:30:00.25+01'",
        "3, '0044-03-15 BC', '1850-01-01 00:00:00', '1850-01-01 00:00:00+00'",
        "4, '12000-01-01', '2024-10-27 02:30:00', '2024-10-27 00:45:00+00'",
    };
    const QList<QStringList> sorted = {{"3", "2", "1", "4"},  // d
                                       {"3", "2", "1", "4"},  // ts
                                       {"3", "1", "4", "2"}}; // tz
    for (const char *style : {"SQL, DMY", "SQL, MDY", "German", "Postgres, DMY", "Postgres, MDY"}) {
        SCOPED_TRACE(style);
        table = DbTest::UniqueName("tvm_ds");
        copy = DbTest::UniqueName("tvm_dsc");
        drops << DbTest::DropTable(kind, table) << DbTest::DropTable(kind, copy);
        for (const QString &name : {table, copy})
            DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer, d date, "
                                               "ts timestamp, tz timestamptz)")
                                    .arg(name));
        for (const QString &row : rows)
            DbTest::Ddl(Conn(), QStringLiteral("insert into %1 values (%2)").arg(table, row));
        Run(QStringLiteral("set TimeZone = 'Europe/Berlin';\r\nset DateStyle = '%1';\r\n"
                           "select id, d, ts, tz from %2 order by id;\r\n")
                .arg(QLatin1String(style), table));
        ASSERT_FALSE(Log().contains("Error")) << Log().toStdString();
        TDataGrid &grid = tab->ResultsGrid();
        ASSERT_EQ(grid.DataRowCount(), 4);
        for (int col = 2; col <= 4; ++col) {
            bool clear = false, allow = true;
            tab->GridManager.SortButtonClicked(Qt::NoModifier, col, sdAsc, clear, allow);
            QStringList ids;
            for (int r = 1; r <= 4; ++r)
                ids << grid.GetCellText(1, r, false);
            EXPECT_EQ(ids, sorted[col - 2]) << "column " << col << ": " << grid.GetCellText(col, 1, false).toStdString();
        }
        const QString script = InsertScript(QStringLiteral("styles.sql"));
        const QString other = QString::fromLatin1(style).startsWith(u'S')
                                  ? QStringLiteral("set DateStyle = 'Postgres, MDY';\n")
                                  : QStringLiteral("set DateStyle = 'SQL, DMY';\n");
        const QString failed = ReplayWithClient(kind, QString::fromLatin1(B().variable),
                                                QString(), other + script);
        EXPECT_TRUE(failed.isEmpty()) << failed.toStdString() << "\n" << script.toStdString();
        EXPECT_EQ(FirstColumn(QStringLiteral("select a.id from %1 a join %2 c on a.id = c.id and "
                                             "%3 and %4 and %5 order by a.id")
                                  .arg(table, copy, SameBytes(kind, "d"), SameBytes(kind, "ts"),
                                       SameBytes(kind, "tz"))),
                  QStringList({"1", "2", "3", "4"}))
            << script.toStdString();
        Conn().ExecuteDirect(QStringLiteral("set DateStyle = 'ISO, YMD'"));
    }
}

// Arrays and ranges of dates, which the server writes in the session's DateStyle too: under
// another style than ISO the INSERT script is refused naming the cell (psql at its defaults
// would read "{01/06/2026}" as January 6), while a column without dates still exports; under
// ISO, replayed by psql under another style, every value comes back.
TEST_P(TabExportDb, ArraysAndRangesOfDatesReplayOrAreRefused)
{
    if (!DbTest::UsesPostgres(B().kind))
        GTEST_SKIP() << "only PostgreSQL writes dates in a style the session sets";
    const Kind kind = B().kind;
    table = DbTest::UniqueName("tvm_dr");
    copy = DbTest::UniqueName("tvm_drc");
    drops << DbTest::DropTable(kind, table) << DbTest::DropTable(kind, copy);
    for (const QString &name : {table, copy})
        DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer, a date[], "
                                           "r tstzrange, n int[])")
                                .arg(name));
    DbTest::Ddl(Conn(), QStringLiteral("insert into %1 values (1, '{2026-06-01,2026-06-02}', "
                                       "'[2026-06-01 12:00Z,2026-06-02 12:00Z)', '{1,2}')")
                            .arg(table));
    for (const char *style : {"SQL, DMY", "German", "Postgres, DMY"}) {
        SCOPED_TRACE(style);
        for (const char *cols : {"id, a", "id, r"}) {
            Run(QStringLiteral("set DateStyle = '%1';\r\nselect %2 from %3;\r\n")
                    .arg(QLatin1String(style), QLatin1String(cols), table));
            ASSERT_FALSE(Log().contains("Error")) << Log().toStdString();
            try {
                const QString script = InsertScript(QStringLiteral("refused.sql"));
                ADD_FAILURE() << cols << " exported:\n" << script.toStdString();
            } catch (const Exception &e) {
                EXPECT_TRUE(e.Message().startsWith(
                    QStringLiteral("Row 1, column 2 holds the date or time")))
                    << e.Message().toStdString();
            }
            EXPECT_FALSE(QFileInfo::exists(dir.filePath("refused.sql")));
        }
        Run(QStringLiteral("set DateStyle = '%1';\r\nselect id, n from %2;\r\n")
                .arg(QLatin1String(style), table));
        EXPECT_TRUE(InsertScript(QStringLiteral("numbers.sql")).contains(QLatin1String("'{1,2}'")));
        Conn().ExecuteDirect(QStringLiteral("set DateStyle = 'ISO, YMD'"));
    }
    Run(QStringLiteral("set DateStyle = 'ISO, MDY';\r\nselect id, a, r, n from %1;\r\n")
            .arg(table));
    const QString script = InsertScript(QStringLiteral("iso.sql"));
    const QString failed =
        ReplayWithClient(kind, QString::fromLatin1(B().variable), QString(),
                         QStringLiteral("set DateStyle = 'SQL, DMY';\n") + script);
    EXPECT_TRUE(failed.isEmpty()) << failed.toStdString() << "\n" << script.toStdString();
    EXPECT_EQ(FirstColumn(QStringLiteral("select a.id from %1 a join %2 c on a.id = c.id and "
                                         "%3 and %4 and %5")
                              .arg(table, copy, SameBytes(kind, "a"), SameBytes(kind, "r"),
                                   SameBytes(kind, "n"))),
              QStringList({"1"}))
        << script.toStdString();
}

// Zoned time stamps under a zone given as a POSIX rule ("UTC+3" is three hours behind UTC, and
// the server names it "UTC") and under Moscow's autumn of 2014, whose repeated hour keeps the
// name MSK: the INSERT script, replayed by psql at its defaults, gives every instant back; where
// the shown text names two instants the export stops and names the cell.
TEST_P(TabExportDb, ZonedTimeStampsReplayUnderPosixZonesOrAreRefused)
{
    if (!DbTest::UsesPostgres(B().kind))
        GTEST_SKIP() << "only PostgreSQL writes dates in a style the session sets";
    const Kind kind = B().kind;
    struct Case
    {
        const char *zone, *style;
        QStringList instants;
        int refusedRow; // 0: replays
    };
    const QStringList wide = {"2014-10-25 21:30Z", "12000-06-01 12:00Z",
                              "2026-06-01 12:00:00.123456Z", "0044-03-15 12:00Z BC", "infinity"};
    const Case cases[] = {
        {"UTC+3", "SQL, DMY", wide, 0},
        {"UTC+3", "Postgres, DMY", wide, 0},
        {"<+0330>-3:30", "German", wide, 0},
        {"UTC-05:30", "SQL, MDY", wide, 0},
        // Either side of Moscow's repeated hour, and in it.
        {"Europe/Moscow", "SQL, DMY", {"2014-10-25 20:30Z", "2014-10-25 23:30Z"}, 0},
        {"Europe/Moscow", "SQL, DMY", {"2014-10-25 20:30Z", "2014-10-25 22:30Z"}, 2},
        {"Europe/Moscow", "Postgres, MDY", {"2014-10-25 21:30Z"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.style);
        table = DbTest::UniqueName("tvm_tz");
        copy = DbTest::UniqueName("tvm_tzc");
        drops << DbTest::DropTable(kind, table) << DbTest::DropTable(kind, copy);
        for (const QString &name : {table, copy})
            DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer, tz timestamptz)")
                                    .arg(name));
        for (int i = 0; i < c.instants.size(); ++i)
            DbTest::Ddl(Conn(), QStringLiteral("insert into %1 values (%2, '%3')")
                                    .arg(table)
                                    .arg(i + 1)
                                    .arg(c.instants[i]));
        Run(QStringLiteral("set TimeZone = '%1';\r\nset DateStyle = '%2';\r\n"
                           "select id, tz from %3 order by id;\r\n")
                .arg(QLatin1String(c.zone), QLatin1String(c.style), table));
        ASSERT_FALSE(Log().contains("Error")) << Log().toStdString();
        Conn().ExecuteDirect(QStringLiteral("set DateStyle = 'ISO, YMD'"));
        Conn().ExecuteDirect(QStringLiteral("reset TimeZone"));
        if (c.refusedRow) {
            try {
                const QString script = InsertScript(QStringLiteral("refused.sql"));
                ADD_FAILURE() << "exported:\n" << script.toStdString();
            } catch (const Exception &e) {
                EXPECT_TRUE(e.Message().startsWith(
                    QStringLiteral("Row %1, column 2 holds the date or time").arg(c.refusedRow)))
                    << e.Message().toStdString();
            }
            EXPECT_FALSE(QFileInfo::exists(dir.filePath("refused.sql")));
            continue;
        }
        const QString script = InsertScript(QStringLiteral("zoned.sql"));
        const QString failed =
            ReplayWithClient(kind, QString::fromLatin1(B().variable), QString(), script);
        EXPECT_TRUE(failed.isEmpty()) << failed.toStdString() << "\n" << script.toStdString();
        QStringList ids;
        for (int i = 1; i <= c.instants.size(); ++i)
            ids << QString::number(i);
        EXPECT_EQ(FirstColumn(QStringLiteral("select a.id from %1 a join %2 c on a.id = c.id and "
                                             "%3 order by a.id")
                                  .arg(table, copy, SameBytes(kind, "tz"))),
                  ids)
            << script.toStdString();
    }
}

// MariaDB shows TIMESTAMP values in the session's time zone. Under an offset zone the INSERT
// script states that zone for its statements, so that the mariadb client at its defaults and
// the program's own runner (START, in a session of a third zone, which it keeps) store the same
// instants, fractions and the range's ends included, with a DATETIME beside them unchanged.
// Under a named zone, whose repeated hour shows two instants alike (Moscow's 2014-10-26 01:30),
// the export stops naming the column and the zone.
TEST_P(TabExportDb, MariaDbTimeStampsReplayInTheZoneTheScriptStates)
{
    const Kind kind = B().kind;
    if (kind != Kind::Mysql)
        GTEST_SKIP() << "only MariaDB shows time stamps in the session's zone without an offset";
    // The server's zone tables may lack the named zone: its rules are loaded from the system's.
    const QString loaded = TestSupport::ClientRows(
        kind, QStringLiteral("select count(*) from mysql.time_zone_name where name = "
                             "'Europe/Moscow'"),
        QString()).value(0);
    const QString tzinfo = QStandardPaths::findExecutable(QStringLiteral("mariadb-tzinfo-to-sql"));
    bool named = loaded == u"1";
    if (!named && loaded == u"0" && !tzinfo.isEmpty() &&
        QFileInfo::exists(QStringLiteral("/usr/share/zoneinfo/Europe/Moscow"))) {
        QProcess p;
        p.start(tzinfo, {QStringLiteral("/usr/share/zoneinfo/Europe/Moscow"),
                         QStringLiteral("Europe/Moscow")});
        p.waitForFinished(60000);
        const QString rules = QString::fromUtf8(p.readAllStandardOutput());
        named = ReplayWithClient(kind, QString::fromLatin1(B().variable), QString(),
                                 QStringLiteral("use mysql;\n") + rules)
                    .isEmpty();
    }
    // A procedure's SET time_zone, which the server reports only with the call's end.
    const QString procedure = DbTest::UniqueName("tvm_mzp");
    drops << QStringLiteral("drop procedure if exists %1").arg(procedure);
    DbTest::Ddl(Conn(), QStringLiteral("create procedure %1() set time_zone = '+04:00'")
                            .arg(procedure));
    struct Case
    {
        QString setZone;
        bool replays;
    };
    QList<Case> cases = {{"set time_zone = '+03:00'", true},
                         {"set time_zone = '-05:30'", true},
                         {"set time_zone = default", true},
                         {"call " + procedure + "()", true}};
    if (named)
        cases << Case{"set time_zone = 'Europe/Moscow'", false};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setZone.toStdString());
        table = DbTest::UniqueName("tvm_mz");
        copy = DbTest::UniqueName("tvm_mzc");
        drops << DbTest::DropTable(kind, table) << DbTest::DropTable(kind, copy);
        for (const QString &name : {table, copy})
            DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer, ts timestamp(6) "
                                               "null, dt datetime(6))")
                                    .arg(name));
        // Instants given in UTC; the DATETIME holds a wall-clock text of its own.
        const QStringList rows = {
            "1, '2024-01-02 10:00:00.123456', '2024-01-02 10:00:00.123456'",
            "2, '2014-10-25 21:30:00', '2014-10-26 01:30:00'",
            "3, '2014-10-25 22:30:00.000001', '2014-10-26 01:30:00'",
            "4, '1970-01-01 00:00:01', '1970-01-01 00:00:01'",
            "5, '2038-01-19 03:14:07.999999', '9999-12-31 23:59:59.999999'",
            "6, null, null",
        };
        DbTest::Ddl(Conn(), QStringLiteral("set time_zone = '+00:00'"));
        for (const QString &row : rows)
            DbTest::Ddl(Conn(), QStringLiteral("insert into %1 values (%2)").arg(table, row));
        Run(c.setZone + QStringLiteral(";\r\nselect id, ts, dt from %1 order by id;\r\n")
                            .arg(table));
        ASSERT_FALSE(Log().contains("Error")) << Log().toStdString();
        if (!c.replays) {
            try {
                const QString script = InsertScript(QStringLiteral("refused.sql"));
                ADD_FAILURE() << "exported:\n" << script.toStdString();
            } catch (const Exception &e) {
                EXPECT_TRUE(e.Message().startsWith(QStringLiteral(
                    "Column ts holds TIMESTAMP values shown in the session's time zone "
                    "Europe/Moscow,")))
                    << e.Message().toStdString();
            }
            EXPECT_FALSE(QFileInfo::exists(dir.filePath("refused.sql")));
            continue;
        }
        const QString script = InsertScript(QStringLiteral("stamps.sql"));
        // Each value as the server holds it: the instant with its fraction, the DATETIME's bytes.
        const QString values = QStringLiteral(
            "select concat_ws('|', id, ifnull(unix_timestamp(ts), 'null'), ifnull(hex(dt), "
            "'null')) from %1 order by id");
        const QStringList source = TestSupport::ClientRows(kind, values.arg(table), QString());
        ASSERT_EQ(source.size(), rows.size()) << source.join("\n").toStdString();
        const QString failed =
            ReplayWithClient(kind, QString::fromLatin1(B().variable), QString(), script);
        EXPECT_TRUE(failed.isEmpty()) << failed.toStdString() << "\n" << script.toStdString();
        EXPECT_EQ(TestSupport::ClientRows(kind, values.arg(copy), QString()), source)
            << script.toStdString();

        // The program's own runner, in a session of a third zone that it keeps after.
        DbTest::Ddl(Conn(), QStringLiteral("delete from %1").arg(copy));
        Run(QStringLiteral("set time_zone = '+09:00';\r\nSTART %1\r\n")
                .arg(dir.filePath(QStringLiteral("stamps.sql"))));
        ASSERT_FALSE(Log().contains("Error")) << Log().toStdString();
        EXPECT_EQ(TestSupport::ClientRows(kind, values.arg(copy), QString()), source)
            << script.toStdString();
        Run(QStringLiteral("select @@time_zone;\r\n"));
        EXPECT_EQ(tab->GridManager.GetCellText(1, 1), QStringLiteral("+09:00"));
    }
}

// MariaDB's session zone, changed where the statement's text does not say so, is asked
// before the next query.
TEST_P(TabExportDb, MariaDbTimeStampsFollowZonesChangedOutOfSight)
{
    ReplayTimeStampsAfter({
        "set statement time_zone = '+07:00' for select 1",
        "prepare s from 'set time_zone = ''+06:00'''; execute s",
        "execute immediate 'set time_zone = ''-02:00'''",
        "set session_track_system_variables = ''; set time_zone = '+08:00'",
    });
}

// A stored function's SET time_zone is seen neither in the statement's text nor in the
// server's answer. Asked again once the rows are read, the zone tells whether they were shown
// in the one noted before them: a function run before the query (with tracking on or off) or
// by the query itself leaves its TIMESTAMP columns in no known zone, and the export is refused
// where it wrote "+00:00" and the instants replayed five hours late.
TEST_P(TabExportDb, MariaDbTimeStampsFollowAZoneAStoredFunctionSets)
{
    if (B().kind != Kind::Mysql)
        GTEST_SKIP() << "only MariaDB shows time stamps in the session's zone without an offset";
    const QString function = DbTest::UniqueName("tvm_mzf");
    drops << QStringLiteral("drop function if exists %1").arg(function);
    DbTest::Ddl(Conn(), QStringLiteral("create function %1() returns integer begin "
                                       "set time_zone = '+05:00'; return 1; end")
                            .arg(function));
    ReplayTimeStampsAfter({
        "select " + function + "()",
        "set session_track_system_variables = ''; select " + function + "()",
    });
    ReplayTimeStampsAfter({"do 0"}, "select id, ts from %1 where " + function +
                                        "() = 1 order by id");
}

// A function that sets the zone for one row and sets it back for the next leaves the session
// in the zone noted before the query, so the zone asked once the rows are read matches: a
// query that may call a stored function has its time stamps in no known zone (the export went
// through stating "+00:00", and the first row, shown in "+05:00", replayed five hours late).
TEST_P(TabExportDb, MariaDbTimeStampsFollowAZoneAStoredFunctionSetsAndRestores)
{
    if (B().kind != Kind::Mysql)
        GTEST_SKIP() << "only MariaDB shows time stamps in the session's zone without an offset";
    const QString function = DbTest::UniqueName("tvm_mzr");
    drops << QStringLiteral("drop function if exists %1").arg(function);
    DbTest::Ddl(Conn(), QStringLiteral("create function %1(i integer) returns integer begin "
                                       "if i = 1 then set time_zone = '+05:00'; "
                                       "else set time_zone = '+00:00'; end if; return 1; end")
                            .arg(function));
    ReplayTimeStampsAfter({"do 0"}, "select id, ts from %1 where " + function + "(id) = 1");
}

// Queries of TIMESTAMP values whose text calls no stored function, though a "(" follows a
// type after CAST, an index hint, a built-in (a geometry's, at the argument counts the server
// builds in) or a word in a literal or a comment, or the text is over 64 KB long: the INSERT
// script of each states the session's zone, and the mariadb client stores the same values.
// A query that calls a stored function is refused, and the refusal says to export one that
// calls none, as these are.
TEST_P(TabExportDb, MariaDbTimeStampsOfQueriesThatCallNoStoredFunctionReplay)
{
    const Kind kind = B().kind;
    if (kind != Kind::Mysql)
        GTEST_SKIP() << "only MariaDB shows time stamps in the session's zone without an offset";
    table = DbTest::UniqueName("tvm_mq");
    copy = DbTest::UniqueName("tvm_mqc");
    const QString function = DbTest::UniqueName("tvm_mqf");
    drops << DbTest::DropTable(kind, table) << DbTest::DropTable(kind, copy)
          << QStringLiteral("drop function if exists %1").arg(function);
    DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer primary key, ts timestamp(6) "
                                       "null, k decimal(12,4), key i (ts))")
                            .arg(table));
    DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer, ts timestamp(6) null, "
                                       "x varchar(40))")
                            .arg(copy));
    DbTest::Ddl(Conn(), QStringLiteral("create function %1(i integer) returns integer "
                                       "deterministic return i")
                            .arg(function));
    DbTest::Ddl(Conn(), QStringLiteral("set time_zone = '+00:00'"));
    DbTest::Ddl(Conn(), QStringLiteral("insert into %1 values (1, '2024-01-02 10:00:00.123456', "
                                       "12.345), (2, '2038-01-19 03:14:07.999999', -1), "
                                       "(3, null, null)")
                            .arg(table));
    QStringList notIn; // 70 KB
    for (int i = 0; i < 10000; ++i)
        notIn << QString::number(100000 + i);
    const QStringList queries = {
        "select id, ts, cast(ts as datetime(6)) as x from %1",
        "select id, ts, cast(k as decimal(10,2)) as x from %1",
        "select id, ts, convert(ts, datetime (6)) as x from %1",
        "select id, ts, null as x from %1 force index (primary)",
        "select id, ts, k as x from %1 ignore key for order by (i)",
        "select id, ts, quarter(ts) as x from %1",
        "select id, ts, 'a (b)' as x from %1 where 'a (b)' <> '' /* f(x) */",
        "select id, ts, st_astext(linestring(point(id, 1), point(2, (2)))) as x from %1",
        // a query's text is read however long it is
        "select id, ts, null as x from %1 where id not in (" + notIn.join(u',') + ")",
    };
    const QString values = QStringLiteral(
        "select concat_ws('|', id, ifnull(unix_timestamp(ts), 'null'), ifnull(x, 'null')) "
        "from (%1) q order by id");
    for (const QString &query : queries) {
        SCOPED_TRACE(query.toStdString());
        Run(QStringLiteral("set time_zone = '-05:30';\r\n%1 order by id;\r\n")
                .arg(query.arg(table)));
        ASSERT_FALSE(Log().contains("Error")) << Log().toStdString();
        DbTest::Ddl(Conn(), QStringLiteral("delete from %1").arg(copy));
        QString script;
        try {
            script = InsertScript(QStringLiteral("query.sql"));
        } catch (const Exception &e) {
            ADD_FAILURE() << e.Message().toStdString();
            continue;
        }
        EXPECT_TRUE(script.contains(QStringLiteral("set time_zone='-05:30';")))
            << script.toStdString();
        const QString failed =
            ReplayWithClient(kind, QString::fromLatin1(B().variable), QString(), script);
        EXPECT_TRUE(failed.isEmpty()) << failed.toStdString() << "\n" << script.toStdString();
        const QStringList source = TestSupport::ClientRows(
            kind, QStringLiteral("set time_zone = '-05:30'; ") + values.arg(query.arg(table)),
            QString());
        ASSERT_EQ(source.size(), 3) << source.join("\n").toStdString();
        EXPECT_EQ(TestSupport::ClientRows(
                      kind, values.arg(QStringLiteral("select * from %1").arg(copy)), QString()),
                  source)
            << script.toStdString();
    }

    Run(QStringLiteral("select id, ts, null as x from %1 where %2(id) > 0 order by id;\r\n")
            .arg(table, function));
    ASSERT_FALSE(Log().contains("Error")) << Log().toStdString();
    try {
        const QString script = InsertScript(QStringLiteral("refused.sql"));
        ADD_FAILURE() << "exported:\n" << script.toStdString();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Column ts holds time stamps whose time zone is not known here")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("a query that calls no stored function")))
            << e.Message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("refused.sql")));
}

// FAULT (not fixed): the same function behind a view shows no call in the query's text, and
// the zone once the rows are read is the one noted before them: the export states "+00:00"
// for a first row shown in "+05:00".
TEST_P(TabExportDb, DISABLED_MariaDbTimeStampsFollowAZoneAViewsFunctionSetsAndRestores)
{
    if (B().kind != Kind::Mysql)
        GTEST_SKIP() << "only MariaDB shows time stamps in the session's zone without an offset";
    const QString function = DbTest::UniqueName("tvm_mzr");
    const QString view = DbTest::UniqueName("tvm_mzv");
    drops << QStringLiteral("drop view if exists %1").arg(view)
          << QStringLiteral("drop function if exists %1").arg(function);
    DbTest::Ddl(Conn(), QStringLiteral("create function %1(i integer) returns integer begin "
                                       "if i = 1 then set time_zone = '+05:00'; "
                                       "else set time_zone = '+00:00'; end if; return 1; end")
                            .arg(function));
    ReplayTimeStampsAfter({"create or replace view " + view + " as select id, ts from %1 "
                           "where " + function + "(id) = 1"},
                          "select id, ts from " + view);
}

// Characters on both sides of the bounds where the low half of a character past U+FFFF
// looks like a kept byte: the INSERT script, replayed with the server's own client, gives
// each text back byte for byte, and writes no Firebird octets for any of them.
TEST_P(TabExportDb, InsertScriptOfCharactersPastTheBmpReplaysThem)
{
    const Kind kind = B().kind;
    table = DbTest::UniqueName("tvm_eb");
    copy = DbTest::UniqueName("tvm_ebc");
    drops << DbTest::DropTable(kind, table) << DbTest::DropTable(kind, copy);
    const QString type = kind == Kind::Firebird ? QStringLiteral("varchar(20) character set utf8")
                         : kind == Kind::Mysql ? QStringLiteral("varchar(20) character set utf8mb4")
                                               : QStringLiteral("varchar(20)");
    for (const QString &name : {table, copy})
        DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer, t %2)").arg(name, type));
    int n = 0;
    for (const TKeptByteBoundary &b : KeptByteBoundaries()) {
        if (b.KeptByte)
            continue;
        TDbQuery q(&Conn());
        q.SetSQL(QStringLiteral("insert into %1 (id, t) values (:id, :t)").arg(table));
        q.Params().ParamByName(QStringLiteral("id")).SetValue(++n);
        q.Params().ParamByName(QStringLiteral("t")).SetValue(u'a' + b.Text + u'b');
        q.ExecSQL();
    }
    Run(QStringLiteral("select id, t from %1 order by id;\r\n").arg(table));
    ASSERT_FALSE(Log().contains("Error")) << Log().toStdString();
    const QString script = InsertScript("past.sql");
    EXPECT_FALSE(script.contains(QStringLiteral("x'"))) << script.toStdString();
    const QString failed =
        ReplayWithClient(kind, QString::fromLatin1(B().variable), dir.filePath("t.db"), script);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString() << "\n" << script.toStdString();
    const QString hex = kind == Kind::Firebird
                            ? QStringLiteral("cast(t as varchar(80) character set octets)")
                        : kind == Kind::Pg ? QStringLiteral("encode(convert_to(t, 'UTF8'), 'hex')")
                                           : QStringLiteral("hex(t)");
    const QString read = QStringLiteral("select %1 from %2 order by id");
    const QStringList source = FirstColumn(read.arg(hex, table));
    EXPECT_EQ(source.size(), n);
    EXPECT_EQ(FirstColumn(read.arg(hex, copy)), source) << script.toStdString();
}

// SQLite keeps each value in a storage class of its own, whatever its column declares: the
// INSERT script writes every value in its class, so that sqlite3 reads back the same value of
// the same class (typeof).
TEST_P(TabExportDb, InsertScriptKeepsSqliteStorageClasses)
{
    if (B().kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "SQLite only";
    table = DbTest::UniqueName("tvm_eu");
    copy = DbTest::UniqueName("tvm_euc");
    drops << DbTest::DropTable(B().kind, table) << DbTest::DropTable(B().kind, copy);
    for (const QString &name : {table, copy})
        DbTest::Ddl(Conn(), QStringLiteral("create table %1 (id integer primary key, a, b any, "
                                           "c blob, d text, e real, f numeric)")
                                .arg(name));
    // (f: integers past 2^53 beside a text and reals, after a REAL column; c: reals where no
    // affinity turns them into anything else)
    const QStringList rows = {
        "1, 42, x'ff00', 7, x'00ff', 1, 9007199254740993",
        "2, 'text', 0.1, 0.1, 'x', 2.5, 'abc'",
        "3, 2.0, 'x''FF''', 'txt', '42', -3, 12345678901234567",
        "4, x'', '', x'', 12, null, 0.30000000000000004",
        "5, '42', 7, -9007199254740993, null, 1e300, -9223372036854775808",
        "6, 'X''00''', 1e-5, 'a\r\nb', 'c\\d', 0.5, 1e999",
        "7, 9007199254740993, 1.7976931348623157e308, 1.7976931348623157e308, 5e-324, "
        "123456789012345.67, 0.1",
    };
    for (const QString &row : rows)
        DbTest::Ddl(Conn(), QStringLiteral("insert into %1 values (%2)").arg(table, row));
    Run(QStringLiteral("select id, a, b, c, d, e, f from %1 order by id;\r\n").arg(table));
    ASSERT_FALSE(Log().contains("Error")) << Log().toStdString();

    const QString script = InsertScript("classes.sql");
    const QString failed =
        ReplayWithClient(B().kind, QString::fromLatin1(B().variable), dir.filePath("t.db"), script);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString() << "\n" << script.toStdString();
    QStringList on;
    for (const char *c : {"a", "b", "c", "d", "e", "f"})
        on << SameBytes(B().kind, QString::fromLatin1(c)) +
                  QStringLiteral(" and quote(a.%1) = quote(c.%1)").arg(QLatin1String(c));
    EXPECT_EQ(FirstColumn(QStringLiteral("select a.id from %1 a join %2 c on a.id = c.id and "
                                         "%3 order by a.id")
                              .arg(table, copy, on.join(QStringLiteral(" and ")))),
              QStringList({"1", "2", "3", "4", "5", "6", "7"}))
        << script.toStdString();
}

TEST_P(TabExportDb, ExportOverAFileOnAFullDiskKeepsItAndSaysWhy)
{
    TFullDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.WhyNot().toStdString();
    const QString csv = disk.FilePath("old.csv");
    {
        QFile old(csv);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old,rows\r\n");
    }
    ASSERT_TRUE(disk.Fill());
    Run(DbTest::Select(B().kind, "1 as n") +
        QStringLiteral(";\r\nEXPORT CSV '%1';\r\n").arg(csv));
    EXPECT_EQ(ReadFile(csv), "old,rows\r\n");
    // The system's words in the session's language (Qt's own are English only).
    EXPECT_TRUE(Log().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << Log().toStdString();
}

TEST_P(TabExportDb, QuickExportOffersTheScriptsEncodingAndBlobSavesItsBytes)
{
    const Kind kind = B().kind;
    table = DbTest::UniqueName("tvm_eb");
    drops << DbTest::DropTable(kind, table);
    DbTest::Ddl(
        *cm.ZConn(),
        QStringLiteral("create table %1 (id integer, b %2)").arg(table, DbTest::Types(kind).Blob));
    DbTest::Ddl(
        *cm.ZConn(),
        QStringLiteral("insert into %1 values (1, %2)").arg(table, BlobLiteral(kind, kBlob)));

    // No data yet: the quick export says so and writes nothing.
    tab->ExportQuick(efCSV);
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"No data to export."});
    tab->ExportBlobToFile(dir.filePath("none.bin"));
    EXPECT_EQ(dialogs.MessageTexts().last(), "Please select a blob field first.");
    EXPECT_FALSE(QFile::exists(dir.filePath("none.bin")));

    Run(QStringLiteral("select id, b from %1;\r\n").arg(table));
    // Without SET ENCODING a CSV export offers ANSI (item 0), an XML one UTF-8 (item 1).
    dialogs.AnswerFile(dir.filePath("q.csv"));
    tab->ExportQuick(efCSV);
    dialogs.AnswerFile(dir.filePath("q.xml"), 3); // the user picks UTF-16LE
    tab->ExportQuick(efXML);
    Run(QStringLiteral("SET ENCODING UTF-16BE;\r\nselect id, b from %1;\r\n").arg(table));
    dialogs.CancelFile();
    tab->ExportQuick(efCSV);
    ASSERT_EQ(dialogs.FileDialogs().size(), 3);
    EXPECT_EQ(dialogs.FileDialogs().at(0).encodingIndex, 0);
    EXPECT_EQ(dialogs.FileDialogs().at(1).encodingIndex, 1);
    EXPECT_EQ(dialogs.FileDialogs().at(2).encodingIndex, 4);
    EXPECT_TRUE(ReadFile(dir.filePath("q.csv")).startsWith("\"id\",b\r\n1,") ||
                ReadFile(dir.filePath("q.csv")).startsWith("\"ID\",B\r\n1,"));
    EXPECT_TRUE(ReadFile(dir.filePath("q.xml")).startsWith("\xFF\xFE<\0?\0x\0m\0l\0"));
    EXPECT_EQ(XmlLint(dir.filePath("q.xml")), QString());

    // The id column is no large object; the b column is saved byte for byte.
    tab->ResultsGrid().MoveCurrentCell(1, 1, true, false);
    tab->ExportBlobToFile(dir.filePath("id.bin"));
    EXPECT_EQ(dialogs.MessageTexts().last(), "Please select a blob field first.");
    tab->ResultsGrid().MoveCurrentCell(2, 1, true, false);
    dialogs.AnswerFile(dir.filePath("b.bin"));
    tab->ExportBlobToFile(QString());
    EXPECT_EQ(ReadFile(dir.filePath("b.bin")), kBlob);
    EXPECT_FALSE(dialogs.FileDialogs().last().useEncoding);
    EXPECT_EQ(dialogs.FileDialogs().last().defaultExtension, "jpg");
}

TEST_P(TabExportDb, ExportWithoutDataOrFileNameAndSpreadsheetsNotYetAvailable)
{
    const QString csv = dir.filePath("never.csv");
    Run(QStringLiteral("EXPORT CSV '%1';\r\n").arg(csv));
    EXPECT_TRUE(Log().contains("No current data to export.")) << Log().toStdString();
    EXPECT_FALSE(QFile::exists(csv));

    Run(DbTest::Select(B().kind, "1 as n") +
        QStringLiteral(";\r\nEXPORT XML;\r\nEXPORT EXCEL;\r\n"));
    // EXPORT XML without a name asks; Cancel ends it quietly and the run goes on to EXCEL.
    ASSERT_EQ(dialogs.FileDialogs().size(), 1);
    EXPECT_EQ(dialogs.FileDialogs().at(0).defaultExtension, "xml");
    EXPECT_TRUE(Log().contains("Live export to Excel needs Microsoft Excel and is not available "
                               "on this platform."))
        << Log().toStdString();
}

TEST_P(TabExportDb, AdvancedExportTakesTheChosenColumnsAndRemembersTheChoices)
{
    const Kind kind = B().kind;
    table = DbTest::UniqueName("tvm_ea");
    drops << DbTest::DropTable(kind, table);
    DbTest::Ddl(*cm.ZConn(),
                QStringLiteral("create table %1 (id integer, a integer, b integer)").arg(table));
    for (int i = 1; i <= 3; ++i)
        DbTest::Ddl(*cm.ZConn(), QStringLiteral("insert into %1 values (%2, %3, %4)")
                                     .arg(table)
                                     .arg(i)
                                     .arg(i * 10)
                                     .arg(i * 100));
    Run(QStringLiteral("select id, a, b from %1 order by id;\r\n").arg(table));

    // A busy tab refuses: the worker may still be filling the rows.
    tab->State.BusyFlag = true;
    tab->ExportAdvancedButtonClick();
    tab->ExportQuick(efCSV);
    tab->State.BusyFlag = false;
    EXPECT_EQ(dialogs.MessageTexts(), QStringList(2, "The Tab is busy running a statement."));
    EXPECT_TRUE(dialogs.ModalDialogs().isEmpty());

    // Columns 1 and 3 selected: two single-column ranges over every row.
    tab->ResultsGrid().SelectCols(1, false, true, false);
    tab->ResultsGrid().SelectCols(3, true, false, false);
    const QString path = dir.filePath("sel.csv");
    dialogs.AnswerFile(path, 1); // UTF-8
    dialogs.AnswerModal([](QDialog &d) {
        auto &form = static_cast<TExportOptionsForm &>(d);
        EXPECT_TRUE(form.CurrentSelectionRadioButton->isEnabled());
        EXPECT_EQ(form.ExportFileEncoding(), TEncoding::ANSI()); // a new tab's
        form.SetExportFormat(efCSV);
        form.CurrentSelectionRadioButton->click();
        form.OKButtonClick();
        return form.result();
    });
    tab->ExportAdvancedButtonClick();
    EXPECT_EQ(QString::fromUtf8(ReadFile(path)).toLower(),
              "\"id\",b\r\n1,100\r\n2,200\r\n3,300\r\n");

    // Opened again, the dialog shows this tab's last choices and encoding.
    dialogs.AnswerModal([](QDialog &d) {
        auto &form = static_cast<TExportOptionsForm &>(d);
        EXPECT_TRUE(form.CurrentSelectionRadioButton->isChecked());
        EXPECT_EQ(form.ExportFormat(), efCSV);
        EXPECT_EQ(form.ExportFileEncoding(), TEncoding::UTF8WithoutBOM());
        return int(QDialog::Rejected);
    });
    tab->ExportAdvancedButtonClick();
    EXPECT_EQ(dialogs.ModalDialogs().size(), 2);
    EXPECT_EQ(tab->ExportLastEncoding, TEncoding::UTF8WithoutBOM());
}

INSTANTIATE_TEST_SUITE_P(Servers, TabExportDb, testing::ValuesIn(TestSupport::kTestBackends),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
