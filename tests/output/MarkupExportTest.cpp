/*
 * Runs the HTML, XML and INSERT exporters over small in-memory grids and compares the files they
 * write, mostly character by character. A typical test fills a FakeExportGrid, sets the exporter's
 * fields, calls Execute on a path in a temporary directory and reads the result back through Text.
 * Escaping, naming and literal rules are also checked directly through static functions. Where a
 * value cannot be written faithfully, the test expects an exception naming the column or cell, and
 * in two of these tests that no file is left at the path.
 */
#include "ExportTestFiles.h"
#include "FakeExportGrid.h"

#include "output/export/HTMLExport.h"
#include "output/export/InsertStmtExport.h"
#include "output/export/XMLExport.h"
#include "platform/Exception.h"
#include "platform/KeptBytesUtf8.h"
#include "support/KeptByteBoundaries.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ExportTestFiles::Read;

namespace {

// Returns the file's text without its byte order mark: FromPreamble sets pre to the mark's length,
// which stays 0 when there is none. The caller must pass the encoding the file was written in,
// since the detected one is not used. An unreadable file comes back as "<missing>", so a
// comparison fails with a telling text.
QString Text(const QString &path, const TEncoding &enc = TEncoding::UTF8WithoutBOM())
{
    const QByteArray bytes = Read(path);
    qsizetype pre = 0;
    TEncoding::FromPreamble(bytes, &pre);
    return enc.GetString(QByteArrayView(bytes).sliced(pre));
}

// ---- HTML

TEST(HTMLExportTest, PlainPageDeclaresItsCharsetAndEscapesCells)
{
    QTemporaryDir dir;
    // The empty heading and the null cell must both come out as &nbsp;, while the other texts
    // carry the characters HTML reserves: &, <, > and the double quote.
    FakeExportGrid grid({"a<b", ""},
                        {{QStringLiteral("x & <y>"), QString()}, {QStringLiteral("\"q\""), 5}});
    // No title, style sheet or class name is set, so the page has no title or link element and the
    // table gets the class DataTable. The space before the closing bracket of the table tag stands
    // where the border attribute goes when TableBorder is on.
    THTMLExport e;
    e.SetGrid(&grid);
    e.Encoding = TEncoding::UTF8WithoutBOM();
    const QString path = dir.filePath("p.html");
    e.Execute(path);
    EXPECT_EQ(Text(path),
              QStringLiteral("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" "
                             "content=\"text/html; charset=UTF-8\">\r\n</head>\r\n"
                             "<body>\r\n<table class=\"DataTable\" >\r\n"
                             "<tr>\r\n<th>a&lt;b</th>\r\n<th>&nbsp;</th>\r\n</tr>\r\n"
                             "<tr>\r\n<td>x &amp; &lt;y&gt;</td>\r\n<td>&nbsp;</td>\r\n</tr>\r\n"
                             "<tr>\r\n<td>&quot;q&quot;</td>\r\n<td>5</td>\r\n</tr>\r\n"
                             "</table>\r\n</body>\r\n</html>\r\n"));
}

TEST(HTMLExportTest, HeadCarriesEscapedTitleStyleSheetAndAlignments)
{
    QTemporaryDir dir;
    FakeExportGrid grid({"n", "t"}, {{1, QStringLiteral("a")}});
    // One entry per column: with UseGridAlignment these become the nth-child(1) and nth-child(2)
    // rules, scoped by the table's class name.
    grid.Alignments = {taRightJustify, taCenter};
    THTMLExport e;
    e.SetGrid(&grid);
    e.Encoding = TEncoding::UTF8WithoutBOM();
    e.ExportHeaders = false;
    // Unescaped, this title would close its own element and open a script; the quote in the style
    // sheet name would likewise end the HREF attribute.
    e.PageTitle = QStringLiteral("</title><script>");
    e.StyleSheetName = QStringLiteral("a\"b.css");
    e.UseGridAlignment = true;
    e.VerticalAlignment = hvaoMiddle;
    e.TableBorder = true;
    e.TableClassName = QStringLiteral("Grid");
    const QString path = dir.filePath("h.html");
    e.Execute(path);
    EXPECT_EQ(Text(path),
              QStringLiteral("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" "
                             "content=\"text/html; charset=UTF-8\">\r\n"
                             "<title>&lt;/title&gt;&lt;script&gt;</title>\r\n"
                             "<LINK HREF=\"a&quot;b.css\" REL=\"stylesheet\" TYPE=\"text/css\">\r\n"
                             "<style>\r\n.Grid td {vertical-align:middle}\r\n"
                             ".Grid td:nth-child(1) {text-align:right}\r\n"
                             ".Grid td:nth-child(2) {text-align:center}\r\n</style>\r\n</head>\r\n"
                             "<body>\r\n<table class=\"Grid\" border=\"1\">\r\n"
                             "<tr>\r\n<td>1</td>\r\n<td>a</td>\r\n</tr>\r\n"
                             "</table>\r\n</body>\r\n</html>\r\n"));
}

// ---- XML

TEST(XMLExportTest, ElementNamesAlwaysMakeWellFormedXml)
{
    struct Case
    {
        QString heading, name;
    };
    // A character not allowed in a name becomes one underscore, so "a<b>&c" gives "a_b__c". A
    // character that is allowed but may not come first, such as a digit or a hyphen, is kept
    // behind an added underscore. The colon is replaced too, as it would make "ns" a namespace
    // prefix with no declaration. Letters outside ASCII stay as they are.
    const Case cases[] = {
        {"first name", "first_name"},
        {"1st", "_1st"},
        {"a<b>&c", "a_b__c"},
        {"", "_"},
        {"ns:x", "ns_x"},
        {"Größe", "Größe"},
        {"-x", "_-x"},
        {"a.b-c_d", "a.b-c_d"},
        {"名前", "名前"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TXMLExport::ElementName(c.heading), c.name) << c.heading.toStdString();
}

TEST(XMLExportTest, DeclarationNamesTheEncoding)
{
    // The name must match the bytes written, as a parser relies on it to decode the file. The two
    // UTF-8 variants share one declaration because they differ only in the byte order mark.
    EXPECT_EQ(TXMLExport::Declaration(TEncoding::ANSI()),
              "<?xml version=\"1.0\" encoding=\"windows-1252\" ?>");
    EXPECT_EQ(TXMLExport::Declaration(TEncoding::UTF8()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
    EXPECT_EQ(TXMLExport::Declaration(TEncoding::UTF8WithoutBOM()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
    EXPECT_EQ(TXMLExport::Declaration(TEncoding::Unicode()),
              "<?xml version=\"1.0\" encoding=\"UTF-16LE\" ?>");
    EXPECT_EQ(TXMLExport::Declaration(TEncoding::BigEndianUnicode()),
              "<?xml version=\"1.0\" encoding=\"UTF-16BE\" ?>");
}

TEST(XMLExportTest, AwkwardValuesInEveryEncodingPassXmllint)
{
    QTemporaryDir dir;
    // The euro sign and the accented letter both exist in windows-1252, so the same grid can be
    // written in all five encodings. The null cell must give an empty element.
    FakeExportGrid grid({"first name", "1st", "v"},
                        {{QStringLiteral("a & b"), QStringLiteral("x]]>y<"), QVariant()},
                         {QStringLiteral("€ café"), QStringLiteral("line\r\nbreak"), 3.5}});
    const TEncoding encodings[] = {TEncoding::ANSI(), TEncoding::UTF8(),
                                   TEncoding::UTF8WithoutBOM(), TEncoding::Unicode(),
                                   TEncoding::BigEndianUnicode()};
    int n = 0;
    for (const TEncoding &enc : encodings) {
        // The counter moves on here, so the files are x0.xml to x4.xml in the order of the list,
        // and the number printed on a failure below is one higher than the file's.
        const QString path = dir.filePath(QStringLiteral("x%1.xml").arg(n++));
        TXMLExport e;
        e.SetGrid(&grid);
        e.Encoding = enc;
        e.Execute(path, QStringLiteral("R&D \"set\""));
        const QString lint = ExportTestFiles::XmlLint(path);
        if (lint == u"skip")
            GTEST_SKIP() << "xmllint is not installed (package libxml2-utils)";
        EXPECT_EQ(lint, QString()) << n;
    }
    // x2.xml is the third encoding, UTF-8 without a mark. Text with & or < goes into CDATA. As
    // "]]>" would end such a section, "x]]>y<" is split after "]]" into two sections, which a
    // parser joins again. The carriage return is written as &#13; because parsers turn a raw CR LF
    // into a lone LF.
    const QString utf8 = Text(dir.filePath("x2.xml"));
    EXPECT_EQ(utf8, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
                                   "<ROWSET name=\"R&amp;D &quot;set&quot;\">\r\n"
                                   "<ROW><first_name><![CDATA[a & b]]></first_name>"
                                   "<_1st><![CDATA[x]]]]><![CDATA[>y<]]></_1st><v></v></ROW>\r\n"
                                   "<ROW><first_name>€ café</first_name><_1st>line&#13;\nbreak</_1st>"
                                   "<v>3") +
                        QLocale().decimalPoint() + QStringLiteral("5</v></ROW>\r\n</ROWSET>\r\n"));
}

TEST(XMLExportTest, AControlCharacterStopsTheExportNamingItsPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.xml");
    // XML 1.0 has no way to hold character 7, not even as a numeric reference, so the exporter has
    // to refuse. The bad value is in the last cell, after three good ones, and the message must
    // count rows and columns from 1.
    FakeExportGrid grid({"a", "b"}, {{1, 2}, {3, QStringLiteral("bell\x07")}});
    TXMLExport e;
    e.SetGrid(&grid);
    e.Encoding = TEncoding::UTF8();
    try {
        e.Execute(path, QStringLiteral("DATA"));
        FAIL() << "no error";
    } catch (const EExportError &err) {
        EXPECT_TRUE(err.Message().contains("Row 2, column 2")) << err.Message().toStdString();
    }
    // The failed export must not leave a partial file behind.
    EXPECT_FALSE(QFile::exists(path));
}

// ---- INSERT

TEST(InsertStmtExportTest, QuoteStringKeepsDatabaseTextInsideItsLiteral)
{
    struct Case
    {
        QString text;
        TSqlLiteralStyle style;
        QString literal;
    };
    // A single quote is doubled in each style shown; the styles differ on backslashes and control
    // characters. PostgreSQL takes the E prefix only when there is a backslash to double and keeps
    // line breaks raw. MySQL joins quoted pieces and char() calls with concat, one call for a
    // whole run, as in char(13,10,0). Firebird writes the text with a line break as hex of its
    // UTF-8 bytes: the omega is CE A9, then 0D 0A.
    const Case cases[] = {
        {"O'Neil", TSqlLiteralStyle::Standard, "'O''Neil'"},
        {"a\\b", TSqlLiteralStyle::Standard, "'a\\b'"},
        // No backslash inside a MySQL literal: the replaying session's sql_mode decides how
        // it reads one.
        {"a\\'); drop table t; --", TSqlLiteralStyle::MySQL,
         "concat('a', char(92 using utf8mb4), '''); drop table t; --')"},
        {"a\\b", TSqlLiteralStyle::PostgreSQL, "E'a\\\\b'"},
        {"it's", TSqlLiteralStyle::PostgreSQL, "'it''s'"},
        {"", TSqlLiteralStyle::MySQL, "''"},
        // Line breaks and NULs never raw: clients reading lines would change them.
        {QStringLiteral("a\\b\r\n").append(QChar(0)), TSqlLiteralStyle::MySQL,
         "concat('a', char(92 using utf8mb4), 'b', char(13,10,0 using utf8mb4))"},
        {"x\r\ny\\", TSqlLiteralStyle::MySQL,
         "concat('x', char(13,10 using utf8mb4), 'y', char(92 using utf8mb4))"},
        {"\r\n", TSqlLiteralStyle::Standard, "char(13,10)"},
        {"it's", TSqlLiteralStyle::Firebird, "'it''s'"},
        {"Ω\r\n", TSqlLiteralStyle::Firebird, "_utf8 x'CEA90D0A'"},
        {"a\r\nb", TSqlLiteralStyle::PostgreSQL, "'a\r\nb'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TInsertStmtExport::QuoteString(c.text, c.style), c.literal)
            << c.text.toStdString();
}

// Exports the grid into table t and returns the script. setup runs after the default encoding is
// assigned, so a caller can replace it; the file is still decoded as UTF-8, so a script in another
// encoding compares correctly only if it is plain ASCII. Exceptions from Execute pass through to
// the caller. The text is read before the temporary directory is removed on return.
QString RunInsert(FakeExportGrid &grid, const std::function<void(TInsertStmtExport &)> &setup)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("i.sql");
    TInsertStmtExport e;
    e.SetGrid(&grid);
    e.Encoding = TEncoding::UTF8WithoutBOM();
    setup(e);
    e.Execute(path, QStringLiteral("t"));
    return Text(path);
}

TEST(InsertStmtExportTest, ValuesAreUnformattedAndRestoreTheData)
{
    FakeExportGrid grid(
        {"id", "amount", "name", "born", "data", "first name"},
        {{1, 1234.5, QStringLiteral("O'Neil"), QDate(2024, 2, 29), QStringLiteral("00FF"),
          QVariant()},
         {2, QVariant(), QStringLiteral("a\\b"), QVariant(), QVariant(), QStringLiteral("x")}});
    // The types decide the quoting: numbers stay bare, the date is written as a quoted ISO date,
    // and the double must appear as 1234.5.
    grid.Types = {idtNumber, idtNumber, idtString, idtDate, idtString, idtString};
    // What the grid shows must not reach the script.
    grid.FormattedText = [](const QVariant &v) {
        // Replaces each formatted read, so a single one reaching the script would show as "(null)"
        // or "1.234,50" in place of the stored value.
        return v.isNull() ? QVariant(QStringLiteral("(null)"))
                          : QVariant(QStringLiteral("1.234,50"));
    };
    const QString text = RunInsert(grid, [](TInsertStmtExport &e) {
        e.LiteralStyle = TSqlLiteralStyle::PostgreSQL;
        // Column 5 is "data", counted from 1. Its text 00FF is taken as hex digits and becomes a
        // decode call, while its null in the second row is still written as null.
        e.IsBinaryColumn = [](int c) { return c == 5; };
        // Puts quotes only around names with a space, which shows that the exporter takes column
        // names from this function: of the six, only "first name" changes.
        e.QuoteColumnName = [](const QString &n) { return n.contains(u' ') ? u'"' + n + u'"' : n; };
    });
    EXPECT_EQ(text,
              QStringLiteral("insert into t (id,amount,name,born,data,\"first name\") values "
                             "(1,1234.5,'O''Neil','2024-02-29',decode('00FF', 'hex'),null);\r\n"
                             "insert into t (id,amount,name,born,data,\"first name\") values "
                             "(2,null,E'a\\\\b',null,null,'x');\r\n"));
}

// MariaDB shows TIMESTAMP values in the session's zone: the script states an offset zone and
// gives the replaying session its own back; any other zone, or none known (the result's
// session has ended), stops the export before a file exists.
TEST(InsertStmtExportTest, TimeStampsAreWrittenOnlyInAZoneTheScriptCanState)
{
    FakeExportGrid grid({"ts", "dt"}, {{QStringLiteral("2024-01-02 13:00:00"),
                                        QStringLiteral("2024-01-02 10:00:00")}});
    grid.Types = {idtDate, idtDate};
    struct Case
    {
        // No value means the column has no zone to state, as for dt in the first case. An empty
        // string means the column does hold time stamps but their zone is unknown, which is
        // refused.
        std::optional<QString> ts, dt;
        QString refusal; // its start; empty: written
    };
    // The first two cases must give the same script, since one zone statement serves both columns.
    // In the third, ts alone would be fine, but a script can state only one zone, so the message
    // names dt and its -05:30. A zone given by name is refused even when it is the only one.
    const Case cases[] = {
        {QStringLiteral("+03:00"), std::nullopt, {}},
        {QStringLiteral("+03:00"), QStringLiteral("+03:00"), {}},
        {QStringLiteral("+03:00"), QStringLiteral("-05:30"), "Column dt holds TIMESTAMP values "
                                                             "shown in the session's time zone -05:30,"},
        {QStringLiteral("Europe/Moscow"), std::nullopt,
         "Column ts holds TIMESTAMP values shown in the session's time zone Europe/Moscow,"},
        {QString(), std::nullopt, "Column ts holds time stamps whose time zone is not known here,"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ts.value_or("-").toStdString() + " " + c.dt.value_or("-").toStdString());
        QTemporaryDir dir;
        const QString path = dir.filePath("z.sql");
        TInsertStmtExport e;
        e.SetGrid(&grid);
        e.Encoding = TEncoding::UTF8WithoutBOM();
        e.LiteralStyle = TSqlLiteralStyle::MySQL;
        // Columns count from 1, so 1 is ts and 2 is dt. Capturing the case by reference is enough
        // because the exporter lives only within this pass of the loop.
        e.TimestampZone = [&c](int col) { return col == 1 ? c.ts : c.dt; };
        if (c.refusal.isEmpty()) {
            e.Execute(path, QStringLiteral("t"));
            EXPECT_EQ(Text(path), QStringLiteral(
                                      "set @old_time_zone=@@time_zone;\r\n"
                                      "set time_zone='+03:00';\r\n"
                                      "insert into t (ts,dt) values ('2024-01-02 13:00:00',"
                                      "'2024-01-02 10:00:00');\r\n"
                                      "set time_zone=@old_time_zone;\r\n"));
            continue;
        }
        try {
            e.Execute(path, QStringLiteral("t"));
            // ADD_FAILURE and not FAIL, which would return from the test and leave the remaining
            // cases unchecked.
            ADD_FAILURE() << "written:\n" << Text(path).toStdString();
        } catch (const Exception &x) {
            EXPECT_TRUE(x.Message().startsWith(c.refusal)) << x.Message().toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST(InsertStmtExportTest, NullKeywordFollowsTheOptionsAndNumbersKeepThePoint)
{
    // A comma decimal mark in the program's locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The number column holds a double and a text with a decimal comma. Both must reach the script
    // with a point, as a comma would split one value into two.
    FakeExportGrid grid({"n", "s"},
                        {{3.5, QVariant()}, {QStringLiteral("2,25"), QStringLiteral("O'Neil")}});
    grid.Types = {idtNumber, idtString};
    struct Case
    {
        bool upper, useDefault;
        QString nullWord, format;
    };
    // upper changes the statement's keywords and the null word together; useDefault swaps null for
    // default. The two are independent, so all four combinations are listed.
    const Case cases[] = {
        {false, false, "null", "insert into t (n,s) values (%1);\r\n"},
        {true, false, "NULL", "INSERT INTO t (n,s) VALUES (%1);\r\n"},
        {false, true, "default", "insert into t (n,s) values (%1);\r\n"},
        {true, true, "DEFAULT", "INSERT INTO t (n,s) VALUES (%1);\r\n"},
    };
    for (const Case &c : cases) {
        const QString text = RunInsert(grid, [&](TInsertStmtExport &e) {
            e.UppercaseKeywords = c.upper;
            e.UseDefaultForNullFields = c.useDefault;
        });
        const QString secondNumber = QStringLiteral("2.25");
        // The format is filled once per grid row: the first gives "3.5," and the null word, the
        // second "2.25,'O''Neil'".
        EXPECT_EQ(text,
                  c.format.arg("3.5," + c.nullWord) + c.format.arg(secondNumber + ",'O''Neil'"))
            << c.nullWord.toStdString();
    }
    // The default locale belongs to the whole process, so later tests would otherwise run with the
    // German comma.
    QLocale::setDefault(QLocale::c());
}

// In a UTF-8 file, a character past U+FFFF is text in the Firebird script, whatever its low
// half: only a real stray byte (a NONE column's) is written as the hex of its octets.
TEST(InsertStmtExportTest, FirebirdTextPastTheBmpStaysText)
{
    // Rows and expected statements grow together, one of each per boundary text set between a and
    // b. A kept byte makes the whole value hex, 61 FF 62, and not only the byte itself; other
    // texts stay quoted.
    QList<QVariantList> rows;
    QByteArray want;
    for (const TKeptByteBoundary &b : KeptByteBoundaries()) {
        rows << QVariantList{u'a' + b.Text + u'b'};
        want += "insert into t (s) values (" +
                (b.KeptByte ? QByteArray("x'61FF62'") : "'a" + b.Text.toUtf8() + "b'") + ");\r\n";
    }
    FakeExportGrid grid({"s"}, rows);
    grid.Types = {idtString};
    const QString written =
        RunInsert(grid, [](TInsertStmtExport &e) { e.LiteralStyle = TSqlLiteralStyle::Firebird; });
    // The expected script is built as bytes, so the decoded one is encoded back before the two are
    // compared.
    EXPECT_EQ(KeptBytesUtf8::Encode(written).toStdString(), want.toStdString());
}

// In the ANSI code page, a text written as the hex of its bytes (a Firebird NONE column's bytes
// that are no UTF-8) goes in; a literal that keeps a character the page cannot hold stops the
// export naming the cell.
TEST(InsertStmtExportTest, AnsiFileTakesWhatTheLiteralsHold)
{
    // The byte 80 alone is not valid UTF-8, so it is carried as a kept byte. The letter z also
    // ends the hex escape, which would take in a following hex digit.
    const QString kept = KeptBytesUtf8::Decode(QByteArrayView("a\x80z"));
    const auto firebirdAnsi = [](TInsertStmtExport &e) {
        e.Encoding = TEncoding::ANSI();
        e.LiteralStyle = TSqlLiteralStyle::Firebird;
    };
    FakeExportGrid bytes({"s"}, {{kept}});
    bytes.Types = {idtString};
    // The hex literal 61 80 7A is pure ASCII, so the script fits the ANSI file and RunInsert can
    // still decode it.
    EXPECT_EQ(RunInsert(bytes, firebirdAnsi),
              QStringLiteral("insert into t (s) values (x'61807A');\r\n"));

    // The omega is not in windows-1252 and, with no line break or kept byte beside it, stays a
    // character inside its quoted literal. The first row can be written, so the message must point
    // to row 2.
    FakeExportGrid beyond({"s"}, {{kept}, {QStringLiteral("\u03a9")}});
    beyond.Types = {idtString};
    try {
        RunInsert(beyond, firebirdAnsi);
        ADD_FAILURE() << "exported";
    } catch (const EExportError &e) {
        EXPECT_TRUE(e.Message().startsWith("Row 2, column 1 holds a character"))
            << e.Message().toStdString();
    }
}

} // namespace
