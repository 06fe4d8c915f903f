/*
 * Checks delimited text export from the quoting of single fields up to the exact bytes of whole
 * files. FormatLine is tested alone first; later tests run Execute over a fake grid and compare
 * the file with hand-written bytes, and the last one ties both together by using FormatLine as the
 * reference for Execute. Failure tests also look at what is left on disk, since a stopped export
 * must neither create a file nor change an old one.
 */
#include "ExportTestFiles.h"
#include "FakeExportGrid.h"

#include "output/export/DelimExport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using ExportTestFiles::Read;

namespace {

struct LineCase
{
    const char *name;
    QStringList fields;
    QString delimiter;
    // A null QChar turns quoting off altogether, and that wins over always.
    QChar qualifier;
    QString recordDelimiter;
    bool always;
    // Has no record delimiter at the end: FormatLine gives the bare line, and the caller adds the
    // line end.
    QString expected;
};

TEST(DelimExportTest, FormatLineQualifiesWhatAReaderWouldSplit)
{
    const QChar dq = u'"';
    const QString crlf = QStringLiteral("\r\n");
    const QString lf = QStringLiteral("\n");
    const LineCase cases[] = {
        {"comma in third", {"a", "b", "c,d"}, ",", dq, crlf, false, "a,b,\"c,d\""},
        {"semicolon leaves comma bare", {"a", "b", "c,d"}, ";", dq, crlf, false, "a;b;c,d"},
        {"first field ID", {"id", "x"}, ",", dq, crlf, false, "\"id\",x"},
        {"first field IDENT", {"IDENT", "x"}, ",", dq, crlf, false, "\"IDENT\",x"},
        {"ID in second column bare", {"x", "ID"}, ",", dq, crlf, false, "x,ID"},
        {"single I bare", {"I", "x"}, ",", dq, crlf, false, "I,x"},
        {"quote doubled", {"say \"hi\""}, ",", dq, crlf, false, "\"say \"\"hi\"\"\""},
        {"CR LF qualified", {"a\r\nb"}, ",", dq, crlf, false, "\"a\r\nb\""},
        {"lone LF qualified under CR LF", {"a\nb", "c"}, ",", dq, crlf, false, "\"a\nb\",c"},
        {"lone CR qualified under LF", {"a\rb"}, ",", dq, lf, false, "\"a\rb\""},
        {"record delimiter of letters", {"xENDy"}, ",", dq, "END", false, "\"xENDy\""},
        {"no qualifier even with always", {"a,b", "id"}, ",", QChar(), crlf, true, "a,b,id"},
        {"always qualifies every field", {"a", ""}, ",", dq, crlf, true, "\"a\",\"\""},
        {"empty delimiter loses nothing", {"ab", "cd", ""}, "", dq, crlf, false, "abcd"},
        {"tab delimiter", {"a b", "c\td"}, "\t", dq, crlf, false, "a b\t\"c\td\""},
        {"single-quote qualifier", {"it's"}, ",", u'\'', crlf, false, "'it''s'"},
        {"no fields", {}, ",", dq, crlf, false, ""},
    };
    for (const LineCase &c : cases) {
        TDelimExport e;
        e.FieldDelimiter = c.delimiter;
        e.FieldQualifier = c.qualifier;
        e.RecordDelimiter = c.recordDelimiter;
        e.AlwaysQualify = c.always;
        EXPECT_EQ(e.FormatLine(c.fields), c.expected) << c.name;
    }
}

TEST(DelimExportTest, CsvDelimiterFollowsUseSemicolon)
{
    TCSVExport e;
    EXPECT_EQ(e.FieldDelimiter, ",");
    // The setter changes FieldDelimiter at once, in both directions, so no export is needed to see
    // the effect.
    e.SetUseSemicolon(true);
    EXPECT_EQ(e.FieldDelimiter, ";");
    e.SetUseSemicolon(false);
    EXPECT_EQ(e.FieldDelimiter, ",");
}

TEST(DelimExportTest, PreambleAndTextInEveryEncoding)
{
    struct Case
    {
        const char *name;
        TEncoding encoding;
        // The UTF-16 rows pass a length of 10, because their zero bytes would otherwise end the
        // literal early: 2 bytes of preamble and 4 code units of 2 bytes each.
        QByteArray expected;
    };
    // One cell "é€" and a CR LF after it.
    const Case cases[] = {
        {"ANSI", TEncoding::ANSI(), QByteArray("\xE9\x80\r\n")},
        {"UTF-8", TEncoding::UTF8WithoutBOM(), QByteArray("\xC3\xA9\xE2\x82\xAC\r\n")},
        {"UTF-8 BOM", TEncoding::UTF8(), QByteArray("\xEF\xBB\xBF\xC3\xA9\xE2\x82\xAC\r\n")},
        {"UTF-16LE", TEncoding::Unicode(), QByteArray("\xFF\xFE\xE9\x00\xAC\x20\r\x00\n\x00", 10)},
        {"UTF-16BE", TEncoding::BigEndianUnicode(),
         QByteArray("\xFE\xFF\x00\xE9\x20\xAC\x00\r\x00\n", 10)},
    };
    QTemporaryDir dir;
    FakeExportGrid grid({"h"}, {{QStringLiteral("é€")}});
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        TCSVExport e;
        e.SetGrid(&grid);
        // Headers are on by default; without this the line for "h" would come before the cell.
        e.ExportHeaders = false;
        e.Encoding = c.encoding;
        e.Execute(path);
        // Compared as hex so that a failure prints readable bytes, zeros and the preamble
        // included.
        EXPECT_EQ(Read(path).toHex(' '), c.expected.toHex(' ')) << c.name;
    }
}

TEST(DelimExportTest, AnsiIsWindows1252NotLatin1)
{
    struct Case
    {
        QString cell;
        QByteArray bytes; // empty: the export stops
    };
    // The literal after \xE7 is split because a hex escape takes in every hex digit that follows,
    // and the a, d and e of "ade" are all hex digits.
    const Case cases[] = {
        {QStringLiteral("façade ÿ"), QByteArray("fa\xE7"
                                                "ade \xFF\r\n")},
        {QStringLiteral("€ – “x”"), QByteArray("\x80 \x96 \x93x\x94\r\n")},
        // Every character the code page places from 0x80 to 0x9F.
        {QString::fromUtf16(u"\u20AC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160"
                            u"\u2039\u0152\u017D\u2018\u2019\u201C\u201D\u2022\u2013\u2014"
                            u"\u02DC\u2122\u0161\u203A\u0153\u017E\u0178"),
         QByteArray("\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94"
                    "\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F\r\n")},
        // Quoted for the qualifier, the separator and the line break, whatever the code page.
        {QStringLiteral("\"€\",\r\n\u00A0ÿ"), QByteArray("\"\"\"\x80\"\",\r\n\xA0\xFF\"\r\n")},
        {QString(QChar(0x0080)), QByteArray()}, // a C1 control: no place in the code page
        {QStringLiteral("Ā"), QByteArray()},
        {QStringLiteral("€ x 😀"), QByteArray()}, // beyond the BMP
        {QStringLiteral("a,\"\u2026\u03A9"), QByteArray()}, // found in a field to be quoted
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        FakeExportGrid grid({"h"}, {{c.cell}});
        TCSVExport e;
        e.SetGrid(&grid);
        e.ExportHeaders = false;
        e.Encoding = TEncoding::ANSI();
        const QString path = dir.filePath("ansi.csv");
        // All cases share one path. A file left by an earlier case that succeeded would make the
        // check that nothing was created fail.
        QFile::remove(path);
        if (c.bytes.isEmpty()) {
            EXPECT_THROW(e.Execute(path), EExportError) << c.cell.toStdString();
            // The error must come before anything appears under the target name, even when the bad
            // character follows good ones, as in "€ x 😀".
            EXPECT_FALSE(QFile::exists(path));
        } else {
            e.Execute(path);
            EXPECT_EQ(Read(path).toHex(' '), c.bytes.toHex(' ')) << c.cell.toStdString();
        }
    }
}

TEST(DelimExportTest, WritesHeadersRowsNullsAndTheFinalLineEnd)
{
    QTemporaryDir dir;
    FakeExportGrid grid({"id", "name", "note"},
                        {{1, QStringLiteral("Ann"), QVariant()},
                         {2, QStringLiteral("B, Jr."), QStringLiteral("x\ny")}});
    TCSVExport e;
    e.SetGrid(&grid);
    e.Encoding = TEncoding::UTF8WithoutBOM();
    const QString path = dir.filePath("a.csv");
    e.Execute(path);
    // The header id is quoted as a first field starting with ID. The null note becomes an empty
    // field, so its row ends in a comma, and x\ny is quoted for its lone LF although records end
    // in CR LF. The last row gets a line end too.
    EXPECT_EQ(Read(path), QByteArray("\"id\",name,note\r\n1,Ann,\r\n2,\"B, Jr.\",\"x\ny\"\r\n"));
}

TEST(DelimExportTest, EmptyRangeWithoutHeadersGivesOnlyThePreamble)
{
    QTemporaryDir dir;
    FakeExportGrid grid({"a"}, {{1}});
    TGridRangeInfo range;
    range.AddRowRange(2, 1); // ends before it starts
    range.AddColumnRange(1, 1);
    TCSVExport e;
    e.SetRangeInfo(&range);
    e.SetGrid(&grid);
    e.ExportHeaders = false;
    e.Encoding = TEncoding::UTF8();
    const QString path = dir.filePath("e.csv");
    e.Execute(path);
    EXPECT_EQ(Read(path), QByteArray("\xEF\xBB\xBF"));
    // The column range is valid, yet with no row to visit no cell may be read.
    EXPECT_EQ(grid.Reads, 0);
}

TEST(DelimExportTest, RangesAreVisitedInTheirOrder)
{
    QTemporaryDir dir;
    FakeExportGrid grid({"a", "b", "c"}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    // Ranges count rows and columns from 1 and are taken in the order they were added, not sorted.
    TGridRangeInfo range;
    range.AddRowRange(3, 3);
    range.AddRowRange(1, 1);
    range.AddColumnRange(3, 3);
    range.AddColumnRange(1, 1);
    TDelimExport e;
    e.SetRangeInfo(&range);
    e.SetGrid(&grid);
    e.FieldDelimiter = QStringLiteral("|");
    e.RecordDelimiter = QStringLiteral("\n");
    e.Encoding = TEncoding::UTF8WithoutBOM();
    const QString path = dir.filePath("r.txt");
    e.Execute(path);
    // Row 3 comes before row 1 and column 3 before column 1, giving 9|7 and then 3|1. The header
    // line follows the same column order.
    EXPECT_EQ(Read(path), QByteArray("c|a\n9|7\n3|1\n"));
}

TEST(DelimExportTest, AnsiStopsAtACharacterItCannotHoldAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.csv");
    ExportTestFiles::Write(path, "previous contents");
    // The first row encodes without trouble, so the failure comes only after the export has
    // already handled good data.
    FakeExportGrid grid({"a", "b"}, {{QStringLiteral("fine"), QStringLiteral("ok")},
                                     {QStringLiteral("ok"), QStringLiteral("Ωmega")}});
    TCSVExport e;
    e.SetGrid(&grid);
    e.Encoding = TEncoding::ANSI();
    // Caught by hand because EXPECT_THROW checks the type but gives no access to the message.
    try {
        e.Execute(path);
        FAIL() << "no error";
    } catch (const EExportError &err) {
        // The row number counts data rows from 1 and leaves out the header line, which is exported
        // here.
        EXPECT_TRUE(err.Message().contains("Row 2, column 2")) << err.Message().toStdString();
        EXPECT_TRUE(err.Message().contains("UTF-8")) << err.Message().toStdString();
    }
    EXPECT_EQ(Read(path), QByteArray("previous contents"));
    // No temporary file may stay behind after the failed export either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.csv"});
}

TEST(DelimExportTest, AppendWritesTheByteOrderMarkOnlyIntoANewOrEmptyFile)
{
    QTemporaryDir dir;
    FakeExportGrid grid({"a"}, {{QStringLiteral("x")}});
    // Uses a new exporter for each run, so the choice about the mark can only come from the state
    // of the file.
    const auto run = [&](const QString &path) {
        TDelimExport e;
        e.SetGrid(&grid);
        e.ExportHeaders = false;
        e.Append = true;
        e.Encoding = TEncoding::UTF8();
        e.Execute(path);
    };
    const QString fresh = dir.filePath("new.txt");
    run(fresh);
    // The second run finds a file with content and adds only its row; a second mark would end up
    // as a stray character in the middle of the text.
    run(fresh);
    EXPECT_EQ(Read(fresh), QByteArray("\xEF\xBB\xBFx\r\nx\r\n"));
    const QString empty = dir.filePath("empty.txt");
    // The file exists but has no bytes, so it is treated like a new one and gets the mark.
    ExportTestFiles::Write(empty, "");
    run(empty);
    EXPECT_EQ(Read(empty), QByteArray("\xEF\xBB\xBFx\r\n"));
}

TEST(DelimExportTest, AFileThatCannotBeCreatedRaisesAndWritesNothing)
{
    FakeExportGrid grid({"a"}, {{1}});
    TCSVExport e;
    e.SetGrid(&grid);
    // The missing folder surfaces as EInOutError, the type the buffered writer raises for it,
    // whereas a character that does not fit the encoding gives EExportError.
    EXPECT_THROW(e.Execute(QStringLiteral("/nonexistent-folder/x/y.csv")), EInOutError);
}

TEST(DelimExportTest, RowsAreTheirFormattedLineEncoded)
{
    // Rows are encoded field by field; every setting and encoding must give the bytes of
    // FormatLine's whole line encoded, with a buffer far smaller than a line.
    struct Setting
    {
        const char *name;
        QString delimiter;
        QChar qualifier;
        QString recordDelimiter;
        bool always;
    };
    // The qualifiers and delimiters are picked to meet the rows below: "a||b" holds the long field
    // delimiter, "xENDy" the long record delimiter and "it's" the single quote.
    const Setting settings[] = {
        {"CSV", ",", u'"', "\r\n", false},
        {"always", ";", u'"', "\r\n", true},
        {"tab, no qualifier", "\t", QChar(), "\n", false},
        {"long delimiters", "||", u'\'', "END", false},
        {"empty delimiter", "", u'"', "\r", false},
    };
    // Every character here has a place in Windows-1252, so these rows work in all five encodings.
    // They include a null, an empty first field, a number and a first field "id".
    const QList<QList<QVariant>> ansiRows = {
        {QStringLiteral("id"), QStringLiteral("a,b"), QStringLiteral("say \"hi\"")},
        {QStringLiteral("x\r\ny"), QStringLiteral("façade €"), QVariant()},
        {QStringLiteral("it's"), QStringLiteral("a||b"), QStringLiteral("xENDy")},
        {QString(), 2.5, QStringLiteral("ID")},
        {QStringLiteral("\t"), QStringLiteral("é"), QStringLiteral("\"")},
    };
    // The added row has a Greek letter and characters beyond the BMP, one of them next to a comma
    // that forces quotes. Surrogate pairs must survive encoding by field.
    QList<QList<QVariant>> unicodeRows = ansiRows;
    unicodeRows.append({QStringLiteral("Ωmega"), QStringLiteral("😀,x"), QStringLiteral("a😀")});
    const TEncoding encodings[] = {TEncoding::ANSI(), TEncoding::UTF8WithoutBOM(),
                                   TEncoding::UTF8(), TEncoding::Unicode(),
                                   TEncoding::BigEndianUnicode()};
    QTemporaryDir dir;
    const QString path = dir.filePath("eq.txt");
    for (const Setting &s : settings) {
        for (const TEncoding &enc : encodings) {
            // ANSI would stop with an error at the added row.
            const auto &rows = enc == TEncoding::ANSI() ? ansiRows : unicodeRows;
            FakeExportGrid grid({"h1", "h,2", "h3"}, rows);
            TDelimExport e;
            e.SetGrid(&grid);
            e.FieldDelimiter = s.delimiter;
            e.FieldQualifier = s.qualifier;
            e.RecordDelimiter = s.recordDelimiter;
            e.AlwaysQualify = s.always;
            e.Encoding = enc;
            // With 8 bytes most lines cross the buffer's edge, so rows reach the file in several
            // pieces.
            e.BufferSize = 8;
            QFile::remove(path);
            e.Execute(path);

            // The preamble belongs once at the start of the file, not before each encoded line.
            QByteArray expected = enc.GetPreamble();
            expected += enc.GetBytes(e.FormatLine({"h1", "h,2", "h3"}) + s.recordDelimiter);
            for (const QList<QVariant> &row : rows) {
                QStringList fields;
                for (const QVariant &v : row)
                    fields.append(ExportValueText(v));
                // FormatLine takes text, so the cells go through ExportValueText first, and the
                // record delimiter is added before encoding so that UTF-16 covers it as well.
                expected += enc.GetBytes(e.FormatLine(fields) + s.recordDelimiter);
            }
            EXPECT_EQ(Read(path).toHex(' '), expected.toHex(' '))
                << s.name << ", encoding " << int(enc.kind());
        }
    }
}

} // namespace
