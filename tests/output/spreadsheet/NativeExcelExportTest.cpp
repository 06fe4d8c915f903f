// Workbook files written by the native exporter and read back by python3 (openpyxl, xlrd).
#include "../FakeExportGrid.h"
#include "WorkbookReadBack.h"

#include "output/spreadsheet/ColumnAutoFit.h"
#include "output/spreadsheet/NativeExcelExport.h"
#include "output/spreadsheet/SpreadCellReader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using WorkbookReadBack::TBook;
using WorkbookReadBack::TSheet;

// The placeholders of writers not in this build say so; tests of those formats skip.
const char *const NotInBuild = "not available in this build";

// Rows made on demand, for sheets too large to hold as values.
class TGeneratedGrid : public FakeExportGrid
{
public:
    // The base grid gets the headings and no rows. Each value comes from the function at the
    // moment it is read, so whatever a lambda captures by reference must outlive the grid.
    TGeneratedGrid(QStringList headings, int rows, std::function<QVariant(int, int)> value)
        : FakeExportGrid(std::move(headings), {}), FRows(rows), FValue(std::move(value))
    {}
    // The base class holds no rows here, so the count given to the constructor is reported
    // instead.
    int GetRowCount() const override { return FRows; }
    // Col and Row are passed on as they come, and the tests' functions count both from 1. The flag
    // for formatted reads is ignored, so both kinds of read give the same value.
    QVariant GetCellData(int Col, int Row, bool) override { return FValue(Col, Row); }

private:
    int FRows;
    std::function<QVariant(int, int)> FValue;
};

// Runs the export; the error's text, or empty.
QString Execute(TNativeExcelExport &e)
{
    // Just EExportError is turned into text. Any other exception passes through and fails the test
    // that called it.
    try {
        e.Execute();
    } catch (const EExportError &ex) {
        return ex.Message();
    }
    return QString();
}

// This is a macro because GTEST_SKIP and the ASSERT macros return from the function they stand in.
// In a helper function they would leave the helper, and the test would go on to read a file that
// was not written.
#define EXECUTE_OR_SKIP(e)                                                                         \
    do {                                                                                           \
        const QString error_ = Execute(e);                                                         \
        if (error_.contains(QLatin1String(NotInBuild)))                                            \
            GTEST_SKIP() << "the writer is a placeholder in this build: " << error_.toStdString(); \
        ASSERT_EQ(error_.toStdString(), "");                                                       \
    } while (false)

// Hidden files are listed too, so a temporary file with a leading dot shows up as a leftover.
// Sorting by name makes two listings comparable as plain text.
QStringList Listing(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A small result of every kind: text with leading zeros, numbers, dates, multi-line text.
FakeExportGrid MixedGrid()
{
    // Started at C5, the captions fill row 5 and the five data rows fill rows 6 to 10. The nulls,
    // the empty code and the two dates on either side of 1 March 1900 are the edge cases the first
    // test looks at cell by cell.
    FakeExportGrid grid(
        {"code", "amount", "when", "note"},
        {{"007", 1.5, QDateTime(QDate(2024, 2, 29), QTime(0, 0)), "a\r\nb"},
         {"0042", QVariant(), QDateTime(QDate(2024, 2, 29), QTime(13, 30)), QVariant()},
         {"", 3, QDate(1899, 12, 31), "x"},
         {"9", 4, QDate(1900, 1, 15), "y"},
         {"10", 5, QDate(1900, 3, 1), "z"}});
    // The column kinds decide the cell formats: "code" and "note" are text columns, so exactly
    // these two are expected with "@".
    grid.Types = {idtString, idtNumber, idtDate, idtString};
    grid.FormattedText = [](const QVariant &v) {
        // A plain date is shown day first here, which makes the grid's text differ from an ISO
        // date. A test can therefore tell that 1899-12-31 landed as the shown text "31.12.1899"
        // and was not converted by other means.
        if (v.typeId() == QMetaType::QDate)
            return QVariant(v.toDate().toString(QStringLiteral("dd.MM.yyyy")));
        return QVariant(ExportValueText(v));
    };
    return grid;
}

} // namespace

// Reads one mixed sheet back cell by cell: first where cells lie and which of them are text, then
// the values, kinds and date formats. The expected addresses all follow from the start cell, so
// moving it means renaming them.
TEST(NativeExcelExportTest, StartAtC5FormatsExactlyTheTextColumnsAsTextAndKeepsEveryValue)
{
    QTemporaryDir dir;
    FakeExportGrid grid = MixedGrid();
    TNativeExcelExport e;
    e.SetGrid(&grid);
    e.StartCell = QStringLiteral("C5");
    e.SaveToFilename = dir.filePath("mixed.xlsx");
    // This has to come before the read-back, which opens the file the export leaves behind.
    EXECUTE_OR_SKIP(e);
    READ_WORKBOOK_OR_SKIP(book, e.SaveToFilename);
    ASSERT_EQ(book.Format, "xlsx");
    EXPECT_EQ(book.Sheets, QStringList{"Sheet1"});
    const TSheet &s = book.Sheet("Sheet1");

    // Every cell written lies in C5:F10, and "@" marks exactly the columns C and F there.
    for (auto it = s.Cells.begin(); it != s.Cells.end(); ++it) {
        // The name is taken apart as one letter and a row number. A column with two letters fails
        // the check below: "CA5" gives the column C, but "A5" is no number, so its row becomes 0.
        const QString name = it.key();
        const QChar col = name.at(0);
        const int row = name.mid(1).toInt();
        EXPECT_TRUE(col >= u'C' && col <= u'F' && row >= 5 && row <= 10 && name.size() <= 3)
            << name.toStdString();
        // The comparison works in both directions: a missing "@" in C or F fails, and so does a
        // stray one in D or E. The caption row counts as part of the columns.
        EXPECT_EQ(it->Format == "@", col == u'C' || col == u'F') << name.toStdString();
    }
    // The loop above sees just the cells that exist, so it would pass if a text cell were left
    // out. C8 has an empty text and F7 a null, and both must still exist to carry the format.
    for (const char *name : {"C5", "C6", "C7", "C8", "C9", "C10", "F5", "F6", "F7", "F10"})
        EXPECT_TRUE(s.Has(name)) << name << " carries the text format";

    EXPECT_EQ(s.Cell("C5").Value, "code");
    EXPECT_EQ(s.Cell("D5").Value, "amount");
    EXPECT_EQ(s.Cell("C6").Value, "007");
    // The kind is checked beside the value, because "007" stored as a number would lose its zeros
    // as soon as a user edits or copies it.
    EXPECT_EQ(s.Cell("C6").Kind, "s");
    EXPECT_EQ(s.Cell("C7").Value, "0042");
    EXPECT_EQ(s.Cell("D6").Value.toDouble(), 1.5);
    EXPECT_EQ(s.Cell("D6").Kind, "n");
    EXPECT_FALSE(s.Has("D7")); // a null number leaves the cell empty
    // XML parsers turn a bare CR LF into LF, so the carriage return comes back only if it was
    // written in an escaped form.
    EXPECT_EQ(s.Cell("F6").Value, "a\r\nb");

    // The expected date formats are taken from the cell reader with its default settings rather
    // than spelled out, so the test holds whatever those settings are.
    TSpreadCellReader formats(grid);
    EXPECT_EQ(s.Cell("E6").Value, "2024-02-29T00:00:00");
    // A time stamp at midnight is formatted as its column's other time stamps.
    EXPECT_EQ(s.Cell("E6").Format, formats.DateTimeFormat());
    EXPECT_EQ(s.Cell("E9").Format, formats.DateFormat());
    EXPECT_EQ(s.Cell("E7").Value, "2024-02-29T13:30:00");
    EXPECT_EQ(s.Cell("E7").Format, formats.DateTimeFormat());
    // No workbook counts days before 1900: that date is the text the grid shows.
    EXPECT_EQ(s.Cell("E8").Value, "31.12.1899");
    EXPECT_EQ(s.Cell("E8").Kind, "s");
    // Before and after the workbooks' 29 February 1900 the dates read back as they were.
    EXPECT_EQ(s.Cell("E9").Value, "1900-01-15T00:00:00");
    // Workbooks count a 29 February 1900 that never existed. 15 January 1900 is therefore serial
    // 15, one less than its distance in days from 30 December 1899, while 1 March is 61 by both
    // counts. An error in that shift would move one of these two dates by a day.
    EXPECT_EQ(s.Cell("E10").Value, "1900-03-01T00:00:00");
}

// Writes 5000 rows with a very wide text in a different row of each column, and compares the
// stored widths with a fresh measurement. The limit counts sheet rows with the caption included,
// so B's text is the last one measured and C's the first one ignored.
TEST(NativeExcelExportTest, ColumnsFitTheirWidestTextInTheFirstThousandRowsOnly)
{
    QTemporaryDir dir;
    const QString wide(60, u'W');
    // Sheet row = data row + 1 (captions in row 1): B's wide text is in sheet row 1000,
    // C's in row 1001, A's far below.
    TGeneratedGrid grid({"a", "b", "c"}, 5000, [&](int col, int row) {
        // The positions are data rows counted from 1: data row 999 lands in sheet row 1000 and
        // data row 1000 in sheet row 1001.
        if ((col == 1 && row == 3000) || (col == 2 && row == 999) || (col == 3 && row == 1000))
            return QVariant(wide);
        return QVariant(QStringLiteral("x"));
    });
    TNativeExcelExport e;
    e.SetGrid(&grid);
    e.SaveToFilename = dir.filePath("fit.xlsx");
    EXECUTE_OR_SKIP(e);
    READ_WORKBOOK_OR_SKIP(book, e.SaveToFilename);
    const TSheet &s = book.Sheet("Sheet1");
    // The 5000 data rows and the caption are all written; the limit applies to measuring and not
    // to the rows exported.
    EXPECT_EQ(s.Rows, 5001);

    TColumnAutoFit fit(1);
    // Widths depend on the font, so with a substitute font the comparisons below would fail for a
    // reason that has nothing to do with the export.
    EXPECT_EQ(fit.FontFamily(), "Carlito") << "fonts-crosextra-carlito is needed to measure";
    // The file stores the width in whole pixels with the cell margins of 5 pixels, at 7
    // pixels a character: within one pixel of what was measured.
    const double margins = 5.0 / 7.0, pixel = 1.0 / 7.0;
    // A narrow column is as wide as its caption or its "x", whichever is wider.
    const auto narrow = [&](const char *Caption) {
        return std::max(fit.WidthOf(Caption), fit.WidthOf("x"));
    };
    EXPECT_NEAR(s.Widths.value("A"), narrow("a") + margins, pixel);
    EXPECT_NEAR(s.Widths.value("B"), fit.WidthOf(wide) + margins, pixel);
    EXPECT_NEAR(s.Widths.value("C"), narrow("c") + margins, pixel);
    // A missing width reads as 0 and would fail here, as would one width shared by all columns.
    EXPECT_GT(s.Widths.value("B"), 3 * s.Widths.value("A"));
}

TEST(NativeExcelExportTest, TheQueryGoesAboveOrBelowTheDataOrOnASheetOfItsOwn)
{
    FakeExportGrid grid({"n"}, {{1}, {2}});
    grid.Types = {idtNumber};
    // The line break splits the query into two cells, one below the other. The two leading spaces
    // of the second line have to survive.
    const QString sql = QStringLiteral("select n,\r\n  m from t");
    struct Case
    {
        TIncludeSQLOption where;
        QStringList columnB; // B1.. as text, "" for an empty cell
    };
    // The data starts at B2, so B1 is empty in all four cases. Above the data, the query takes B2
    // and B3, B4 stays empty and the caption moves to B5. Below it, the caption and data take B2
    // to B4, B5 stays empty and the query starts at B6.
    const Case cases[] = {
        {isAboveData, {"", "select n,", "  m from t", "", "n", "1", "2"}},
        {isBelowData, {"", "n", "1", "2", "", "select n,", "  m from t"}},
        {isNextSheet, {"", "n", "1", "2"}},
        {isNone, {"", "n", "1", "2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.where));
        // A new folder and a new exporter for each case keep one case's file or settings from
        // reaching the next.
        QTemporaryDir dir;
        TNativeExcelExport e;
        e.SetGrid(&grid);
        e.StartCell = QStringLiteral("B2");
        e.WorksheetName = QStringLiteral("Data");
        e.IncludeSQL = c.where;
        e.SetSQLText(sql);
        e.SaveToFilename = dir.filePath("sql.xlsx");
        EXECUTE_OR_SKIP(e);
        READ_WORKBOOK_OR_SKIP(book, e.SaveToFilename);
        const TSheet &s = book.Sheet("Data");
        // An equal row count shows that nothing was written below the last expected line, which
        // the loop over the expected lines alone would not notice.
        EXPECT_EQ(s.Rows, c.columnB.size());
        for (int row = 1; row <= c.columnB.size(); ++row) {
            const QVariant v = s.Cell("B" + QString::number(row)).Value;
            // Numbers come back as doubles, so 1 is turned into "1" to be compared as text. An
            // empty cell becomes an empty string.
            const QString text =
                v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString();
            EXPECT_EQ(text, c.columnB.at(row - 1)) << "B" << row;
        }
        if (c.where == isNextSheet) {
            EXPECT_EQ(book.Sheets, QStringList({"Data", "SQL"}));
            EXPECT_EQ(book.Selected, QStringList{"Data"}); // the data's sheet opens
            // The query's own sheet starts at A1; the start cell B2 applies to the data's sheet.
            EXPECT_EQ(book.Sheet("SQL").Cell("A1").Value, "select n,");
            EXPECT_EQ(book.Sheet("SQL").Cell("A2").Value, "  m from t");
            // On its own sheet the query does set the column width, unlike beside the data.
            EXPECT_GT(book.Sheet("SQL").Widths.value("A"), 5);
        } else {
            EXPECT_EQ(book.Sheets, QStringList{"Data"});
        }
        // The query's lines do not widen the data's column.
        EXPECT_LT(s.Widths.value("B"), 3);
    }
}

TEST(NativeExcelExportTest, AQuerySheetBesideASheetNamedSqlIsSqlTwo)
{
    QTemporaryDir dir;
    FakeExportGrid grid({"n"}, {{1}});
    TNativeExcelExport e;
    e.SetGrid(&grid);
    // Sheet names in a workbook must differ by more than case, so "sql" already takes the name
    // "SQL" and the query's sheet has to get a number.
    e.WorksheetName = QStringLiteral("sql");
    e.IncludeSQL = isNextSheet;
    e.SetSQLText(QStringLiteral("select 1"));
    e.SaveToFilename = dir.filePath("two.xlsx");
    EXECUTE_OR_SKIP(e);
    READ_WORKBOOK_OR_SKIP(book, e.SaveToFilename);
    EXPECT_EQ(book.Sheets, QStringList({"sql", "SQL (2)"}));
    EXPECT_EQ(book.Sheet("SQL (2)").Cell("A1").Value, "select 1");
}

TEST(NativeExcelExportTest, OnlyANameEndingInXlsxGetsOfficeOpenXml)
{
    // The ending is compared without regard to case, and the whole ending has to match: .xlsm is
    // also an Office Open XML type, yet it does not count here.
    const std::pair<const char *, bool> names[] = {{"a.XLSX", true},  {"b.xlsx", true},
                                                   {"c.xls", false},  {"d.dat", false},
                                                   {"e.xlsm", false}, {"f", false}};
    for (const auto &[name, xlsx] : names)
        EXPECT_EQ(TNativeExcelExport::IsXlsxName(name), xlsx) << name;

    QTemporaryDir dir;
    FakeExportGrid grid = MixedGrid();
    TNativeExcelExport e;
    e.SetGrid(&grid);
    // The same rule is checked through a real export, so the writer that is chosen has to agree
    // with IsXlsxName.
    e.SaveToFilename = dir.filePath("upper.XLSX");
    EXECUTE_OR_SKIP(e);
    READ_WORKBOOK_OR_SKIP(book, e.SaveToFilename);
    EXPECT_EQ(book.Format, "xlsx");
    // With no start cell set, the captions are in row 1 and the first value is in A2.
    EXPECT_EQ(book.Sheet("Sheet1").Cell("A2").Value, "007");
}

TEST(NativeExcelExportTest, AnyOtherNameGetsAnExcel97Workbook)
{
    // An ending that is no spreadsheet type at all, such as .dat, gets the older format just like
    // .xls.
    for (const char *name : {"lower.xls", "other.dat"}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        FakeExportGrid grid = MixedGrid();
        TNativeExcelExport e;
        e.SetGrid(&grid);
        e.StartCell = QStringLiteral("C5");
        e.SaveToFilename = dir.filePath(name);
        EXECUTE_OR_SKIP(e);
        READ_WORKBOOK_OR_SKIP(book, e.SaveToFilename);
        EXPECT_EQ(book.Format, "xls");
        const TSheet &s = book.Sheet("Sheet1");
        // The addresses are those of the .xlsx test with the same grid and start cell, so both
        // writers must place and convert the values alike.
        EXPECT_EQ(s.Cell("C6").Value, "007");
        EXPECT_EQ(s.Cell("C6").Format, "@");
        EXPECT_NE(s.Cell("D6").Format, "@");
        EXPECT_EQ(s.Cell("D6").Value.toDouble(), 1.5);
        EXPECT_EQ(s.Cell("E9").Value, "1900-01-15T00:00:00");
        EXPECT_EQ(s.Cell("E7").Value, "2024-02-29T13:30:00");
        EXPECT_EQ(s.Cell("E8").Value, "31.12.1899");
    }
}

// The last day a workbook holds keeps its dates in both formats, also a time whose serial would
// round up to the next day; a later date lands as text.
TEST(NativeExcelExportTest, TheLastDayOfYear9999StaysOnItsDay)
{
    // 9999-12-31 is serial 2958465, the last one a workbook can show as a date. The first row has
    // microseconds within half a millisecond of midnight: rounded up, it would become a day that
    // workbooks do not have. The rows mix texts and real date values, since either may arrive in a
    // date column.
    FakeExportGrid grid({"when"}, {{"9999-12-31 23:59:59.999999"},
                                   {QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999))},
                                   {QDate(9999, 12, 31)},
                                   {"9999-12-31 12:00:00.5"},
                                   {QDateTime(QDate(10000, 1, 1), QTime(0, 0))}});
    grid.Types = {idtDate};
    for (const char *name : {"last.xlsx", "last.xls"}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        TNativeExcelExport e;
        e.SetGrid(&grid);
        e.SaveToFilename = dir.filePath(name);
        EXECUTE_OR_SKIP(e);
        READ_WORKBOOK_OR_SKIP(book, e.SaveToFilename);
        const TSheet &s = book.Sheet("Sheet1");
        // The microseconds .999999 are cut to .999 and not rounded, so the time stays on its day.
        // The read-back prints six digits, hence the three zeros.
        EXPECT_EQ(s.Cell("A2").Value, "9999-12-31T23:59:59.999000");
        EXPECT_EQ(s.Cell("A3").Value, "9999-12-31T23:59:59.999000");
        EXPECT_EQ(s.Cell("A4").Value, "9999-12-31T00:00:00");
        // Half a second is kept, so fractions survive when they are given as text.
        EXPECT_EQ(s.Cell("A5").Value, "9999-12-31T12:00:00.500000");
        EXPECT_EQ(s.Cell("A6").Kind, "s");
        // Just the year is looked for, which leaves the layout of the text open.
        EXPECT_TRUE(s.Cell("A6").Value.toString().contains("10000"))
            << s.Cell("A6").Value.toString().toStdString();
    }
}

// Each case breaks one setting of an exporter that would otherwise work, then checks the exact
// message and that the folder is unchanged. The limit cases go just one row or column too far,
// which pins the limits from above; the export at the end pins them from below.
TEST(NativeExcelExportTest, RefusalsComeBeforeAnythingIsWritten)
{
    QTemporaryDir dir;
    const QString xlsTemplate = dir.filePath("template.xls");
    const QString xlsxTemplate = dir.filePath("template.xlsx");
    for (const QString &t : {xlsTemplate, xlsxTemplate}) {
        QFile f(t);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // These bytes are no workbook. An export that opened the template before checking names
        // would give a different error from the one expected.
        f.write("not read: refused first");
    }
    // Taken after the templates are made, so they count as already there.
    const QStringList before = Listing(dir.path());
    // With its captions this grid takes three rows and two columns. From A1048575 the last row
    // would be 1048577, one past the .xlsx limit. XFD is column 16384, so the second column would
    // be 16385.
    FakeExportGrid small({"a", "b"}, {{1, 2}, {3, 4}});
    struct Case
    {
        const char *what;
        std::function<void(TNativeExcelExport &)> set;
        QString message;
    };
    const QString target = dir.filePath("out.xlsx");
    const QString xlsTarget = dir.filePath("out.xls");
    const Case cases[] = {
        {"bad start cell", [](auto &e) { e.StartCell = QStringLiteral("3B"); },
         "Invalid Spreadsheet Cell Reference: 3B\r\nShould be a reference like \"A1\"."},
        {"no target", [](auto &e) { e.SaveToFilename.clear(); },
         "No file name was given for the Excel file export."},
        {"no target with a template",
         [&](auto &e) {
             // A usable template does not stand in for a target: the missing file name is still
             // what gets reported.
             e.SaveToFilename.clear();
             e.TemplateFilename = xlsxTemplate;
         },
         "No file name was given for the Excel file export."},
        {"an .xls template", [&](auto &e) { e.TemplateFilename = xlsTemplate; },
         QStringLiteral("The template \"%1\" cannot be used: only .xlsx, .xlsm, .xltx and .xltm "
                        "workbooks serve as templates. Nothing was written to \"%2\".")
             .arg(xlsTemplate, target)},
        {"a template of another format than the target",
         [&](auto &e) {
             // Both names are fine on their own; it is the pair that is refused.
             e.TemplateFilename = xlsxTemplate;
             e.SaveToFilename = xlsTarget;
         },
         QStringLiteral("The template \"%1\" is an Office Open XML workbook, but \"%2\" would "
                        "be written as an Excel 97-2003 workbook (only a name ending in .xlsx "
                        "gets Office Open XML). Nothing was written.")
             .arg(xlsxTemplate, xlsTarget)},
        {"a missing template", [&](auto &e) { e.TemplateFilename = dir.filePath("missing.xltx"); },
         "Template file not found: " + dir.filePath("missing.xltx")},
        {".xlsx rows with the start offset",
         [](auto &e) { e.StartCell = QStringLiteral("A1048575"); },
         "Your Excel workbook format can only handle 1048576 rows."},
        {".xlsx rows with the query above",
         [](auto &e) {
             // The query takes five rows, then come one empty row, the caption and two data rows,
             // nine in all: 1048569 to 1048577. The data alone would fit, so the query's rows must
             // be counted as well.
             e.StartCell = QStringLiteral("A1048569");
             e.IncludeSQL = isAboveData;
             e.SetSQLText(QStringLiteral("select\r\na,\r\nb\r\nfrom\r\nt"));
         },
         "Your Excel workbook format can only handle 1048576 rows."},
        {".xlsx rows with the query below",
         [](auto &e) {
             // The caption and data end at row 1048575, the empty row is 1048576 and the query
             // would be in 1048577.
             e.StartCell = QStringLiteral("A1048573");
             e.IncludeSQL = isBelowData;
             e.SetSQLText(QStringLiteral("select 1"));
         },
         "Your Excel workbook format can only handle 1048576 rows."},
        {".xlsx columns with the start offset",
         [](auto &e) { e.StartCell = QStringLiteral("XFD1"); },
         "Your Excel workbook format can only handle 16384 columns."},
        {".xls rows",
         [&](auto &e) {
             e.SaveToFilename = xlsTarget;
             // The three rows would be 65535 to 65537. The target's name decides which limit
             // applies, so it is changed along with the start cell.
             e.StartCell = QStringLiteral("A65535");
         },
         "Your Excel workbook format can only handle 65536 rows."},
        {".xls columns",
         [&](auto &e) {
             e.SaveToFilename = xlsTarget;
             // IV is column 256, the last one of the older format, so the second column no longer
             // fits.
             e.StartCell = QStringLiteral("IV1");
         },
         "Your Excel workbook format can only handle 256 columns."},
        {"a bad sheet name", [](auto &e) { e.WorksheetName = QStringLiteral("a/b"); },
         "The sheet name \"a/b\" cannot be used: it holds one of the characters [ ] : * ? / \\."},
    };
    for (const Case &c : cases) {
        TNativeExcelExport e;
        e.SetGrid(&small);
        e.SaveToFilename = target;
        // The case's change comes after the defaults, so it can replace or clear the target.
        c.set(e);
        // The message is compared without the skip for placeholder writers, so the refusals must
        // come before a writer is used and are tested in builds without one.
        EXPECT_EQ(Execute(e).toStdString(), c.message.toStdString()) << c.what;
        EXPECT_EQ(Listing(dir.path()).join(" ").toStdString(), before.join(" ").toStdString())
            << c.what;
    }

    // Right at the limits it is written (the writer raises for a cell off the sheet).
    TNativeExcelExport fits;
    fits.SetGrid(&small);
    // The rows are 1048574 to 1048576 and the columns XFC and XFD, so the last cell written is the
    // last cell of the sheet.
    fits.StartCell = QStringLiteral("XFC1048574");
    fits.SaveToFilename = target;
    EXECUTE_OR_SKIP(fits);
    EXPECT_TRUE(QFile::exists(target));
}

// Exports over an existing file in three ways: with a text that is too long, into a folder that
// does not exist, and with a text of just the allowed length. The first must leave the old file
// alone and the last must replace it.
TEST(NativeExcelExportTest, AFailureLeavesTheOldFileAsItWasAndNoLeftovers)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("keep.xlsx");
    {
        // The block closes the file before the export, so its contents are on disk and no handle
        // is open on the target.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    // One character more than a cell holds. It is the second data row and so lands in A3, below a
    // caption and a row that are fine.
    const QString tooLong(32768, u'y');
    FakeExportGrid grid({"t"}, {{"fine"}, {tooLong}});
    TNativeExcelExport e;
    e.SetGrid(&grid);
    e.SaveToFilename = target;
    // An error is expected here, so EXECUTE_OR_SKIP does not serve; the skip for placeholder
    // writers is done by hand.
    const QString error = Execute(e);
    if (error.contains(QLatin1String(NotInBuild)))
        GTEST_SKIP() << error.toStdString();
    EXPECT_EQ(error.toStdString(),
              "The text for cell A3 of sheet \"Sheet1\" has 32768 characters; a workbook "
              "cell holds at most 32,767.");
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old contents");
    // The listing includes hidden files, so a temporary file left beside the target would be seen.
    EXPECT_EQ(Listing(dir.path()).join(" ").toStdString(), "keep.xlsx");

    // A folder that is not there: the save says so.
    FakeExportGrid one({"t"}, {{"fine"}});
    TNativeExcelExport nowhere;
    nowhere.SetGrid(&one);
    nowhere.SaveToFilename = dir.filePath("no/such/folder/x.xlsx");
    const QString missing = Execute(nowhere);
    // Just the start of the message is fixed; what follows the file name may depend on the system.
    EXPECT_TRUE(missing.startsWith("Cannot write \"" + nowhere.SaveToFilename + "\""))
        << missing.toStdString();

    // The longest text a cell holds, in characters that take two bytes each, is written.
    FakeExportGrid longest({"t"}, {{QString(32767, QChar(0xE9))}});
    TNativeExcelExport fits;
    fits.SetGrid(&longest);
    // The target still holds "old contents", so this also shows that a successful export replaces
    // an existing file.
    fits.SaveToFilename = target;
    EXPECT_EQ(Execute(fits).toStdString(), "");
    READ_WORKBOOK_OR_SKIP(book, target);
    // The limit counts characters: in UTF-8 these 32,767 take 65,534 bytes, which a limit on bytes
    // would refuse or cut.
    EXPECT_EQ(book.Sheet("Sheet1").Cell("A2").Value.toString().size(), 32767);
}

namespace {

// A template made by openpyxl: an "Intro" sheet it opens on, a "Data" sheet with shared
// strings, a formula, merged cells and a defined name, and a sheet named "SQL" already.
// Empty when python3 cannot make it (Why says so).
QString MakeTemplate(const QString &Path, QString &Why)
{
    // Exit code 3 is kept for a missing openpyxl. An uncaught Python exception ends with 1, so the
    // caller can tell the two apart.
    const QString script =
        QStringLiteral("import sys\n"
                       "try:\n"
                       "    import openpyxl\n"
                       "    from openpyxl.workbook.defined_name import DefinedName\n"
                       "except ImportError:\n"
                       "    sys.exit(3)\n"
                       "wb = openpyxl.Workbook()\n"
                       "intro = wb.active\n"
                       "intro.title = 'Intro'\n"
                       "intro['A1'] = 'keep me'\n"
                       "data = wb.create_sheet('Data')\n"
                       "data['A1'] = 'title'\n"
                       "data['B1'] = '=SUM(C1:C2)'\n"
                       "data['C1'] = 2\n"
                       "data['C2'] = 3\n"
                       "data['D1'] = 'merged'\n"
                       "data.merge_cells('D1:E1')\n"
                       "wb.create_sheet('SQL')['A1'] = 'old sql'\n"
                       "wb.defined_names.append(DefinedName('Total', attr_text='Data!$B$1'))\n"
                       "wb.active = 0\n"
                       "wb.save(sys.argv[1])\n");
    QProcess p;
    // With -c, Python's sys.argv[0] is "-c" itself, so Path arrives as sys.argv[1]. Passing it as
    // an argument avoids quoting it inside the script.
    p.start(WorkbookReadBack::Python(), {QStringLiteral("-c"), script, Path});
    p.waitForFinished(60000);
    if (p.exitCode() == 3) {
        Why = QStringLiteral("python3 has no openpyxl (package python3-openpyxl)");
        return QString();
    }
    // Python prints its traceback to standard error, and that becomes the reason the test gives
    // for skipping.
    if (p.exitCode() != 0) {
        Why = QString::fromUtf8(p.readAllStandardError());
        return QString();
    }
    return Path;
}

QByteArray Bytes(const QString &Path)
{
    QFile f(Path);
    // A file that cannot be opened gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(NativeExcelExportTest, ATemplateIsFilledWithEverythingElseItHoldsIntact)
{
    QTemporaryDir dir;
    QString why;
    const QString templ = MakeTemplate(dir.filePath("template.xlsx"), why);
    if (templ.isEmpty())
        GTEST_SKIP() << why.toStdString();
    // Read before the export, as the state the template is compared with afterwards.
    const QByteArray templateBytes = Bytes(templ);
    FakeExportGrid grid({"n", "t"}, {{1, "007"}, {2, "x"}});
    grid.Types = {idtNumber, idtString};
    TNativeExcelExport e;
    e.SetGrid(&grid);
    e.TemplateFilename = templ;
    e.SaveToFilename = dir.filePath("filled.xlsx");
    e.WorksheetName = QStringLiteral("data"); // found ignoring case
    // The captions go to row 5 and the data to rows 6 and 7, clear of the template's own cells in
    // rows 1 and 2.
    e.StartCell = QStringLiteral("A5");
    e.IncludeSQL = isNextSheet;
    e.SetSQLText(QStringLiteral("select n, t from x"));
    EXECUTE_OR_SKIP(e);
    EXPECT_EQ(Bytes(templ), templateBytes); // the template itself stays as it was
    READ_WORKBOOK_OR_SKIP(book, e.SaveToFilename);
    ASSERT_EQ(book.Format, "xlsx");
    // The query's sheet comes after the sheet the workbook opens on, beside the old "SQL".
    EXPECT_EQ(book.Sheets, QStringList({"Intro", "SQL (2)", "Data", "SQL"}));
    // The old "SQL" sheet is neither reused nor overwritten; the new one gets the next free name.
    EXPECT_EQ(book.Sheet("SQL (2)").Cell("A1").Value, "select n, t from x");
    EXPECT_EQ(book.Sheet("SQL").Cell("A1").Value, "old sql");
    EXPECT_EQ(book.Sheet("Intro").Cell("A1").Value, "keep me");
    // The new sheet goes in behind "Intro", so the index of the opening sheet stays 0.
    EXPECT_EQ(book.Active, 0);

    const TSheet &data = book.Sheet("Data");
    EXPECT_EQ(data.Cell("A1").Value, "title");
    // The formula has to come back as a formula; a stored result in its place would mean that the
    // template's cell was rewritten.
    EXPECT_EQ(data.Cell("B1").Value, "=SUM(C1:C2)");
    EXPECT_EQ(data.Merged, QStringList{"D1:E1"});
    EXPECT_EQ(book.DefinedNames, QStringList{"Total"});
    EXPECT_EQ(data.Cell("A5").Value, "n");
    // The caption of a text column has the text format too, as on a sheet made without a template.
    EXPECT_EQ(data.Cell("B5").Format, "@");
    EXPECT_EQ(data.Cell("A6").Value.toDouble(), 1);
    EXPECT_EQ(data.Cell("B6").Value, "007");
    EXPECT_EQ(data.Cell("B6").Format, "@");
    EXPECT_EQ(data.Cell("B7").Value, "x");
}

TEST(NativeExcelExportTest, ATargetThatIsTheTemplateIsFilledInPlace)
{
    QTemporaryDir dir;
    QString why;
    const QString templ = MakeTemplate(dir.filePath("book.xlsx"), why);
    if (templ.isEmpty())
        GTEST_SKIP() << why.toStdString();
    FakeExportGrid grid({"n"}, {{42}});
    TNativeExcelExport e;
    e.SetGrid(&grid);
    e.TemplateFilename = templ;
    // Source and target are one file, so its contents must be read before they are replaced.
    // "Intro" and "Data" would be lost otherwise.
    e.SaveToFilename = templ;
    e.WorksheetName = QStringLiteral("Fresh"); // not in the template: a new sheet
    EXECUTE_OR_SKIP(e);
    READ_WORKBOOK_OR_SKIP(book, templ);
    EXPECT_TRUE(book.Sheets.contains("Fresh"));
    // A new sheet starts at A1 when no start cell is set, so the value is below its caption in A2.
    EXPECT_EQ(book.Sheet("Fresh").Cell("A2").Value.toDouble(), 42);
    EXPECT_EQ(book.Sheet("Intro").Cell("A1").Value, "keep me");
    EXPECT_EQ(book.Sheet("Data").Cell("B1").Value, "=SUM(C1:C2)");
    // Whatever the export uses on the way, just the workbook itself may remain in the folder.
    EXPECT_EQ(Listing(dir.path()), QStringList{"book.xlsx"});
}
