/*
 * Runs the live Calc export against an in-memory office and checks both what lands in the cells
 * and in which order the calls are made. A test gives the exporter an office and a grid, sets its
 * options and calls Execute, then reads Value for contents or calls for the sequence. Sheets count
 * from 0, rows and columns from 1, and a plain export puts its captions in row 1 and its first
 * values in row 2. When no office is given, the exporter turns to TCalcOfficeModule, which an
 * environment variable can point at a library.
 */
#include "FakeCalcOffice.h"
#include "WorkbookReadBack.h" // (its PrintTo shows texts in failures)
#include "output/FakeExportGrid.h"

#include "output/spreadsheet/CalcOfficeModule.h"
#include "output/spreadsheet/LiveOpenCalcExport.h"
#include "resultgrid/gridmgr/FormatSettings.h"

#include <QDateTime>
#include <QDir>
#include <QUrl>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

// Expected both when connecting fails and when the module cannot be loaded.
const QString NotFound = QStringLiteral("Open Office Calc/Libre Office Calc not found.");
const QString SaveFailed =
    QStringLiteral("Couldn't save file or file already exists and NOOVERWRITEWARNING not used.");

// Returns an empty string on success. Only the program's own Exception is caught, so the
// std::runtime_error thrown by the fake office must have been turned into one by the exporter, or
// the test fails.
QString ErrorOf(TLiveOpenCalcExport &e)
{
    try {
        e.Execute();
    } catch (const Exception &x) {
        return x.Message();
    }
    return QString();
}

// The kind goes in front of the value, so the number 7 and the text 7 compare as different.
QString Show(const TSheetValue &v)
{
    switch (v.kind) {
    case TSheetValue::Kind::Text:
        return QStringLiteral("text:") + v.text;
    case TSheetValue::Kind::Number:
        // The default of 6 digits would turn 1234567890123 into an exponent form; 15 keep it
        // whole.
        return QStringLiteral("number:") + QString::number(v.number, 'g', 15);
    case TSheetValue::Kind::Date:
        return QStringLiteral("date:") + QString::number(v.number, 'g', 15);
    default:
        return QStringLiteral("blank");
    }
}

// An id and a name column, two rows.
FakeExportGrid SmallGrid()
{
    FakeExportGrid g({"id", "name"}, {{1, "ann"}, {2, "bob"}});
    g.Types = {idtNumber, idtString};
    return g;
}

TEST(LiveOpenCalcExportTest, ANewDocumentIsFilledInTheOfficesCallOrder)
{
    FakeExportGrid grid({"id", "when", "name"},
                        {{1, QDateTime(QDate(2024, 3, 1), QTime(12, 0)), "ann"},
                         {2, QDateTime(QDate(2024, 3, 2), QTime(0, 0)), "bob"}});
    grid.Types = {idtNumber, idtDate, idtString};
    FakeCalcOffice office;
    TLiveOpenCalcExport e;
    e.Office = &office;
    e.SetGrid(&grid);
    e.SaveToFilename = QStringLiteral("/tmp/out.ods");
    e.Execute();
    // The date column's format covers only its data rows, 2 to 3, and is set before any cell is
    // filled. Each caption is followed by its column's values in one call, and the widths come
    // after all data, just before the save.
    EXPECT_EQ(office.calls, (QStringList{
                                "Connect",
                                "Load private:factory/scalc",
                                "DateTimeFormat",
                                "Format 0 R2C2:R3C2 51",
                                "Text 0 R1C1 id",
                                "Data 0 R2C1 x2",
                                "Text 0 R1C2 when",
                                "Data 0 R2C2 x2",
                                "Text 0 R1C3 name",
                                "Data 0 R2C3 x2",
                                "Width 0 C1:C3",
                                "Store file:///tmp/out.ods [calc8]",
                            }));
}

TEST(LiveOpenCalcExportTest, ValuesTravelByColumnKind)
{
    // Taken from the current settings so that the case written in the program's notation holds
    // under any locale.
    const QChar point = TFormatSettings::Current().DecimalSeparator;
    struct Case
    {
        const char *name;
        TKVInterfaceDataType kind;
        QVariant stored;
        QString expected;
    };
    // Dates are sent as days since the null date, 1899-12-30, with the time as a fraction: 15
    // January 1900 is day 16, and 13:30 is 13.5 / 24 = 0.5625. Earlier dates turn negative.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it goes as text with its digits
    // intact. Null values arrive as empty text and not as blank cells.
    const Case cases[] = {
        {"line feeds go as they are", idtString, "a\nb\n", "text:a\nb\n"},
        {"empty text stays text", idtString, "", "text:"},
        {"null text becomes empty text", idtString, QVariant(), "text:"},
        {"digits in a text column stay text", idtString, "007", "text:007"},
        {"a formula stays text", idtString, "=1+1", "text:=1+1"},
        {"integer", idtNumber, qint64(1234567890123), "number:1234567890123"},
        {"integer past 2^53 stays its digits", idtNumber, qint64(9007199254740993),
         "text:9007199254740993"},
        {"unsigned past 2^53", idtNumber, quint64(18446744073709551615ULL),
         "text:18446744073709551615"},
        {"floating point", idtNumber, 2.25, "number:2.25"},
        {"exact decimal text", idtNumber, "12.5", "number:12.5"},
        {"text in the program's notation", idtNumber,
         QStringLiteral("1") + point + QStringLiteral("5"), "number:1.5"},
        {"text that is no number", idtNumber, "n/a", "text:n/a"},
        {"null number becomes empty text", idtNumber, QVariant(QMetaType(QMetaType::Double)),
         "text:"},
        {"infinity stays text", idtNumber, "Infinity", "text:Infinity"},
        {"date at midnight", idtDate, QDateTime(QDate(2024, 1, 1), QTime(0, 0)), "number:45292"},
        {"date and time", idtDate, QDateTime(QDate(1900, 1, 15), QTime(13, 30)), "number:16.5625"},
        {"no day shift before March 1900", idtDate, QDate(1900, 2, 28), "number:60"},
        {"before 1900 stays a date", idtDate, QDate(1899, 12, 31), "number:1"},
        {"long before 1900", idtDate, QDate(1800, 1, 1), "number:-36522"},
        {"a date the field type cannot hold", idtDate, "0044-03-15 BC", "text:0044-03-15 BC"},
        {"null date becomes empty text", idtDate, QVariant(QMetaType(QMetaType::QDateTime)),
         "text:"},
        {"other kind: number", idtOther, 7, "number:7"},
        {"other kind: Boolean", idtOther, true, "text:True"},
        {"other kind: bytes", idtOther, QByteArray("\x01\xab", 2), "text:01AB"},
    };
    for (const Case &c : cases) {
        FakeExportGrid grid({"v"}, {{c.stored}});
        grid.Types = {c.kind};
        // The formatted read is what the grid shows: mark it so a wrong read shows.
        grid.FormattedText = [](const QVariant &v) {
            // Strings and nulls pass through unmarked, so the mark appears only where a number,
            // date, Boolean or byte value was read formatted.
            return v.typeId() == QMetaType::QString || v.isNull() ? v : QVariant("shown");
        };
        FakeCalcOffice office;
        TLiveOpenCalcExport e;
        e.Office = &office;
        e.SetGrid(&grid);
        e.Execute();
        // Row 2, because the caption stands in row 1.
        EXPECT_EQ(Show(office.Value(0, 2, 1)), c.expected) << c.name;
    }
}

// Unformatted reads of column 1 fail; the grid shows "shown <value>".
class FailingReadGrid : public FakeExportGrid
{
public:
    using FakeExportGrid::FakeExportGrid;
    QVariant GetCellData(int Col, int Row, bool Formatted) override
    {
        // Formatted reads of column 1 still work, which leaves the exporter something to fall back
        // on.
        if (!Formatted && Col == 1)
            throw std::runtime_error("read failed");
        const QVariant v = FakeExportGrid::GetCellData(Col, Row, Formatted);
        return Formatted ? QVariant(QStringLiteral("shown ") + v.toString()) : v;
    }
};

TEST(LiveOpenCalcExportTest, AFailedReadSendsWhatTheGridShows)
{
    FailingReadGrid grid({"n", "m"}, {{1, 2}});
    grid.Types = {idtNumber, idtNumber};
    FakeCalcOffice office;
    TLiveOpenCalcExport e;
    e.Office = &office;
    e.SetGrid(&grid);
    e.Execute();
    // The number column gets the shown text where its value could not be read, while the column
    // beside it still arrives as a number.
    EXPECT_EQ(Show(office.Value(0, 2, 1)), "text:shown 1");
    EXPECT_EQ(Show(office.Value(0, 2, 2)), "number:2");
}

TEST(LiveOpenCalcExportTest, DatesCountFromTheDocumentsNullDate)
{
    FakeExportGrid grid({"d"}, {{QDate(1904, 1, 2)}});
    grid.Types = {idtDate};
    FakeCalcOffice office;
    // Counted from the fake's default null date, the same day would be 1463 and not 1.
    office.nullDate = QDate(1904, 1, 1);
    TLiveOpenCalcExport e;
    e.Office = &office;
    e.SetGrid(&grid);
    e.Execute();
    EXPECT_EQ(Show(office.Value(0, 2, 1)), "number:1");
}

TEST(LiveOpenCalcExportTest, ATransposedGridSendsEveryColumnAsShown)
{
    // Reports itself as transposed but keeps its cells where they are, so the test sees only how
    // the exporter reacts to the flag.
    class Transposed : public FakeExportGrid
    {
    public:
        using FakeExportGrid::FakeExportGrid;
        bool IsTransposed() const override { return true; }
    };
    Transposed grid({"n", "d"}, {{5, QDate(2024, 1, 1)}});
    // The types are set on purpose: the values must come as text in spite of them.
    grid.Types = {idtNumber, idtDate};
    grid.FormattedText = [](const QVariant &v) { return QVariant("as shown " + v.toString()); };
    FakeCalcOffice office;
    TLiveOpenCalcExport e;
    e.Office = &office;
    e.SetGrid(&grid);
    e.Execute();
    EXPECT_EQ(Show(office.Value(0, 2, 1)), "text:as shown 5");
    EXPECT_EQ(Show(office.Value(0, 2, 2)), "text:as shown 2024-01-01");
    // Nothing is sent as a date, so no cell range may get the date format.
    EXPECT_EQ(office.calls.filter(QRegularExpression("^Format")), QStringList());
}

TEST(LiveOpenCalcExportTest, FileNamesBecomeUrlsAndTheTargetChoosesTheFilter)
{
    const QString cwd = QDir::currentPath();
    struct Case
    {
        QString name;
        QString url;
        QString filter;
    };
    // In a plain path a space becomes %20, # becomes %23 and é its UTF-8 bytes %C3%A9. A name that
    // starts with file: in either case is passed on as it stands, even with a raw space and #. The
    // filter goes by the last extension regardless of case, so x.xlsx.bak falls to calc8, as does
    // .xlsm.
    const Case cases[] = {
        {"/tmp/my exports/#3 list.xlsx", "file:///tmp/my%20exports/%233%20list.xlsx",
         "Calc Office Open XML"},
        {"/tmp/OUT.XLSX", "file:///tmp/OUT.XLSX", "Calc Office Open XML"},
        {"/tmp/old.xls", "file:///tmp/old.xls", "MS Excel 97"},
        {"/tmp/old.XLS", "file:///tmp/old.XLS", "MS Excel 97"},
        {"/tmp/book.ods", "file:///tmp/book.ods", "calc8"},
        {"/tmp/macro.xlsm", "file:///tmp/macro.xlsm", "calc8"},
        {"/tmp/x.xlsx.bak", "file:///tmp/x.xlsx.bak", "calc8"},
        {"/tmp/caf\u00e9.ods", "file:///tmp/caf%C3%A9.ods", "calc8"},
        {"FILE:///already/a%20url.xls", "FILE:///already/a%20url.xls", "MS Excel 97"},
        {"file:relative #raw", "file:relative #raw", "calc8"},
        {"rel/out.ods", QUrl::fromLocalFile(cwd + "/rel/out.ods").toString(QUrl::FullyEncoded),
         "calc8"},
    };
    for (const Case &c : cases) {
        FakeExportGrid grid = SmallGrid();
        FakeCalcOffice office;
        TLiveOpenCalcExport e;
        e.Office = &office;
        e.SetGrid(&grid);
        // One name serves as template and target, so a single run checks the address of both the
        // load and the save.
        e.TemplateFilename = c.name;
        e.SaveToFilename = c.name;
        e.Execute();
        // The first call is Connect, so the load is at index 1.
        EXPECT_EQ(office.calls.value(1), "Load " + c.url) << c.name.toStdString();
        EXPECT_EQ(office.calls.last(), "Store " + c.url + " [" + c.filter + "]")
            << c.name.toStdString();
    }
}

TEST(LiveOpenCalcExportTest, AnEmptyResultWritesTheCaptionsOnly)
{
    FakeExportGrid grid({"id", "when"}, {});
    grid.Types = {idtNumber, idtDate};
    FakeCalcOffice office;
    TLiveOpenCalcExport e;
    e.Office = &office;
    e.SetGrid(&grid);
    e.SetSQLText(QStringLiteral("select *\r\nfrom t"));
    e.IncludeSQL = isBelowData;
    e.Execute();
    // Without rows there is neither a Format nor a Data call. The captions are in row 1, row 2
    // stays empty and the query starts in row 3. Its lines are written after the width call.
    EXPECT_EQ(office.calls, (QStringList{"Connect", "Load private:factory/scalc", "DateTimeFormat",
                                         "Text 0 R1C1 id", "Text 0 R1C2 when", "Width 0 C1:C2",
                                         "Text 0 R3C1 select *", "Text 0 R4C1 from t"}));
}

TEST(LiveOpenCalcExportTest, ASelectionLandsContiguouslyFromTheStartCell)
{
    FakeExportGrid grid({"a", "b", "c"}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}});
    grid.Types = {idtNumber, idtNumber, idtNumber};
    TGridRangeInfo range;
    // Both ends of a range are included, so the selection is rows 1, 2 and 4 in columns 2 and 3.
    range.AddRowRange(1, 2);
    range.AddRowRange(4, 4);
    range.AddColumnRange(2, 3);
    FakeCalcOffice office;
    TLiveOpenCalcExport e;
    e.Office = &office;
    e.SetRangeInfo(&range);
    e.SetGrid(&grid);
    // The dollar signs make no difference: the captions go to row 5, column 3, and the values
    // start in row 6.
    e.StartCell = QStringLiteral("$C$5");
    e.Execute();
    EXPECT_EQ(Show(office.Value(0, 5, 3)), "text:b");
    EXPECT_EQ(Show(office.Value(0, 5, 4)), "text:c");
    // Grid row 4 lands directly below row 2, in sheet row 8, with no gap for the row left out.
    const QList<QList<int>> expected{{2, 3}, {5, 6}, {11, 12}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(Show(office.Value(0, 6 + r, 3 + c)),
                      "number:" + QString::number(expected[r][c]))
                << r << c;
    // The first row after the three selected ones must stay unwritten.
    EXPECT_EQ(office.Value(0, 9, 3).kind, TSheetValue::Kind::Blank);
    EXPECT_TRUE(office.calls.contains("Width 0 C3:C4")) << office.calls.join('\n').toStdString();
}

TEST(LiveOpenCalcExportTest, LongColumnsTravelInSlicesWithoutGapsOrOverlaps)
{
    QList<QList<QVariant>> rows;
    // One row more than a slice of 8192 is the shortest column that needs a second slice.
    for (int i = 1; i <= 8193; ++i)
        rows.append(QList<QVariant>{i});
    FakeExportGrid grid({"n"}, rows);
    grid.Types = {idtNumber};
    for (bool headers : {true, false}) {
        FakeCalcOffice office;
        TLiveOpenCalcExport e;
        e.Office = &office;
        e.SetGrid(&grid);
        e.ExportHeaders = headers;
        e.Execute();
        // Without captions the data moves up to row 1, and the second slice has to move with it.
        const int first = headers ? 2 : 1;
        EXPECT_EQ(office.calls.filter("Data"),
                  (QStringList{QStringLiteral("Data 0 R%1C1 x8192").arg(first),
                               QStringLiteral("Data 0 R%1C1 x1").arg(first + 8192)}));
        // These two cells lie on either side of the cut, where a gap or an overlap would show.
        EXPECT_EQ(Show(office.Value(0, first + 8191, 1)), "number:8192");
        EXPECT_EQ(Show(office.Value(0, first + 8192, 1)), "number:8193");
    }
}

TEST(LiveOpenCalcExportTest, TheQueryTextGoesAboveBelowOrOnItsOwnSheet)
{
    struct Case
    {
        const char *name;
        TIncludeSQLOption where;
        bool headers;
        QStringList sheets;
        QStringList expected; // the calls that place the text and the data
    };
    // All cases start at B2. Above, the query takes rows 2 and 3, row 4 stays empty and the
    // captions move to row 5. Below, it starts in row 6 either way: the data ends in row 4 with
    // captions and in row 3 without. A sheet of its own goes in right after the data sheet and is
    // filled from A1, not from the start cell. Its name skips sql, which counts as SQL, and SQL
    // (2).
    const Case cases[] = {
        {"above",
         isAboveData,
         true,
         {"Sheet1"},
         {"Text 0 R2C2 select 1", "Text 0 R3C2 from t", "Text 0 R5C2 id", "Data 0 R6C2 x2"}},
        {"below with captions: one empty row",
         isBelowData,
         true,
         {"Sheet1"},
         {"Text 0 R2C2 id", "Data 0 R3C2 x2", "Text 0 R6C2 select 1", "Text 0 R7C2 from t"}},
        {"below without captions: two empty rows",
         isBelowData,
         false,
         {"Sheet1"},
         {"Data 0 R2C2 x2", "Text 0 R6C2 select 1", "Text 0 R7C2 from t"}},
        {"own sheet",
         isNextSheet,
         true,
         {"Sheet1"},
         {"Text 0 R2C2 id", "Data 0 R3C2 x2", "InsertSheet SQL at 1", "Text 1 R1C1 select 1",
          "Text 1 R2C1 from t", "Width 1 C1:C1"}},
        {"own sheet when SQL is taken",
         isNextSheet,
         true,
         {"Sheet1", "sql", "SQL (2)"},
         {"Text 0 R2C2 id", "Data 0 R3C2 x2", "InsertSheet SQL (3) at 1", "Text 1 R1C1 select 1",
          "Text 1 R2C1 from t", "Width 1 C1:C1"}},
        {"nowhere", isNone, true, {"Sheet1"}, {"Text 0 R2C2 id", "Data 0 R3C2 x2"}},
    };
    for (const Case &c : cases) {
        FakeExportGrid grid({"id"}, {{1}, {2}});
        grid.Types = {idtNumber};
        FakeCalcOffice office;
        office.sheets = c.sheets;
        TLiveOpenCalcExport e;
        e.Office = &office;
        e.SetGrid(&grid);
        e.StartCell = QStringLiteral("B2");
        e.ExportHeaders = c.headers;
        e.IncludeSQL = c.where;
        // The leading spaces and the last line end are trimmed, which leaves exactly two lines to
        // place.
        e.SetSQLText(QStringLiteral("  select 1\r\nfrom t\r\n"));
        e.Execute();
        QStringList placed;
        // Drops the calls that do not place anything. Width is kept only for sheet 1, because the
        // data sheet's width call is the same in every case.
        for (const QString &call : office.calls)
            if (call.startsWith("Text") || call.startsWith("Data") ||
                call.startsWith("InsertSheet") || call.startsWith("Width 1"))
                placed << call;
        EXPECT_EQ(placed, c.expected) << c.name;
    }
}

TEST(LiveOpenCalcExportTest, TheWorksheetIsFoundAddedOrRenamed)
{
    struct Case
    {
        const char *name;
        QString templateFile;
        QStringList sheets;
        QStringList expectedSheets;
        QString firstWrite;
    };
    // The index in the first Text call tells which sheet was chosen. A template keeps its own
    // sheets, so a missing one is inserted at 0 and the others move back, while in a new document
    // the first sheet just takes the name.
    const Case cases[] = {
        {"existing sheet", "/t.ods", {"A", "Data", "B"}, {"A", "Data", "B"}, "Text 1 R1C1 id"},
        {"existing sheet in another case",
         "/t.ods",
         {"A", "DATA"},
         {"A", "DATA"},
         "Text 1 R1C1 id"},
        {"missing in a template: added first",
         "/t.ods",
         {"A", "B"},
         {"Data", "A", "B"},
         "Text 0 R1C1 id"},
        {"missing in a new document: the first renamed",
         "",
         {"Sheet1", "Sheet2"},
         {"Data", "Sheet2"},
         "Text 0 R1C1 id"},
    };
    for (const Case &c : cases) {
        FakeExportGrid grid = SmallGrid();
        FakeCalcOffice office;
        // Set before Execute, as these are the sheets the loaded document will report.
        office.sheets = c.sheets;
        TLiveOpenCalcExport e;
        e.Office = &office;
        e.SetGrid(&grid);
        e.TemplateFilename = c.templateFile;
        e.WorksheetName = QStringLiteral("Data");
        e.Execute();
        EXPECT_EQ(office.sheets, c.expectedSheets) << c.name;
        EXPECT_EQ(office.calls.filter("Text").value(0), c.firstWrite) << c.name;
    }
}

TEST(LiveOpenCalcExportTest, CloseAfterSaveClosesTheHiddenDocumentAndOnlyAnOfficeItStarted)
{
    struct Case
    {
        const char *name;
        bool closeAfterSave;
        QString target;
        bool started;
        bool failStore;
        QStringList tail; // the calls after the data
        QString error;
    };
    // Terminate needs both CloseAfterSave and an office that the export started itself. Close
    // depends on CloseAfterSave alone and is expected even after a failed save, since a hidden
    // document would otherwise stay open with no window to close it from.
    const Case cases[] = {
        {"left open", false, "/tmp/a.ods", true, false, {"Store file:///tmp/a.ods [calc8]"}, ""},
        {"saved and closed with the office",
         true,
         "/tmp/a.ods",
         true,
         false,
         {"Store file:///tmp/a.ods [calc8]", "Close", "Terminate"},
         ""},
        {"an office that ran before stays",
         true,
         "/tmp/a.ods",
         false,
         false,
         {"Store file:///tmp/a.ods [calc8]", "Close"},
         ""},
        {"no target: the hidden document is closed",
         true,
         "",
         true,
         false,
         {"Close", "Terminate"},
         ""},
        {"a failed save still closes",
         true,
         "/tmp/a.ods",
         true,
         true,
         {"Store file:///tmp/a.ods [calc8]", "Close", "Terminate"},
         SaveFailed},
        {"a failed save of a shown document leaves it",
         false,
         "/tmp/a.ods",
         true,
         true,
         {"Store file:///tmp/a.ods [calc8]"},
         SaveFailed},
    };
    for (const Case &c : cases) {
        FakeExportGrid grid = SmallGrid();
        FakeCalcOffice office;
        // This becomes the result of Connect.
        office.startsOffice = c.started;
        office.failStore = c.failStore;
        TLiveOpenCalcExport e;
        e.Office = &office;
        e.SetGrid(&grid);
        e.CloseAfterSave = c.closeAfterSave;
        e.SaveToFilename = c.target;
        EXPECT_EQ(ErrorOf(e), c.error) << c.name;
        // The document is hidden exactly when it is going to be closed.
        EXPECT_EQ(office.calls.value(1), c.closeAfterSave ? "Load private:factory/scalc hidden"
                                                          : "Load private:factory/scalc")
            << c.name;
        const int widths = int(office.calls.indexOf("Width 0 C1:C2"));
        // A missing width call gives -1, and mid(0) would then compare the whole log with the
        // tail.
        ASSERT_GE(widths, 0) << c.name;
        EXPECT_EQ(office.calls.mid(widths + 1), c.tail) << c.name;
    }
}

TEST(LiveOpenCalcExportTest, OverwriteFollowsTheNoWarningSetting)
{
    for (bool overwrite : {false, true}) {
        FakeExportGrid grid = SmallGrid();
        FakeCalcOffice office;
        TLiveOpenCalcExport e;
        e.Office = &office;
        e.SetGrid(&grid);
        e.SaveToFilename = QStringLiteral("/tmp/a.xlsx");
        e.NoSaveOverwriteWarning = overwrite;
        e.Execute();
        // The flag is only handed to the office; the fake never looks for a file at the target.
        EXPECT_EQ(office.calls.last(), QStringLiteral("Store file:///tmp/a.xlsx "
                                                      "[Calc Office Open XML]") +
                                           (overwrite ? " overwrite" : ""));
    }
}

TEST(LiveOpenCalcExportTest, RefusalsComeBeforeTheOfficeIsTouched)
{
    QList<QVariant> wide;
    QStringList wideCaptions;
    // 300 columns are more than an .xls sheet holds, but fit easily in an .xlsx sheet.
    for (int i = 0; i < 300; ++i) {
        wide << i;
        wideCaptions << QStringLiteral("c%1").arg(i);
    }
    struct Case
    {
        const char *name;
        std::function<void(TLiveOpenCalcExport &)> setup;
        bool wide;
        QString error;
    };
    // The limits apply to where the export ends, not to its size. IV is column 256, so two columns
    // reach 257. From row 65533, one query line, an empty row, the caption and two data rows end
    // in row 65537. From row 1048573, the caption and data reach 1048575, the empty row takes
    // 1048576 and the query falls outside. The length of a sheet name is checked here with an
    // Excel target.
    const Case cases[] = {
        {"bad start cell", [](auto &e) { e.StartCell = "3B"; }, false,
         "Invalid Spreadsheet Cell Reference: 3B\r\nShould be a reference like \"A1\"."},
        {"columns past an .xls sheet", [](auto &e) { e.SaveToFilename = "/tmp/a.xls"; }, true,
         "Your Excel workbook format can only handle 256 columns."},
        {"start column counts",
         [](auto &e) {
             e.SaveToFilename = "/tmp/a.xls";
             e.StartCell = "IV1";
         },
         false, "Your Excel workbook format can only handle 256 columns."},
        {"start row and query text count",
         [](auto &e) {
             e.SaveToFilename = "/tmp/a.xls";
             e.StartCell = "A65533";
             e.IncludeSQL = isAboveData;
             e.SetSQLText("select 1");
         },
         false, "Your Excel workbook format can only handle 65536 rows."},
        {"query text below counts",
         [](auto &e) {
             e.SaveToFilename = "/tmp/a.xlsx";
             e.StartCell = "A1048573";
             e.IncludeSQL = isBelowData;
             e.SetSQLText("select 1\nfrom t");
         },
         false, "Your Excel workbook format can only handle 1048576 rows."},
        {"sheet name with a slash", [](auto &e) { e.WorksheetName = "a/b"; }, false,
         "The sheet name \"a/b\" cannot be used: a sheet name holds none of the characters "
         "[]:*?/\\."},
        {"long sheet name for an Excel target",
         [](auto &e) {
             e.WorksheetName = QString(32, u'x');
             e.SaveToFilename = "/tmp/a.xlsx";
         },
         false,
         "The sheet name \"" + QString(32, u'x') +
             "\" cannot be used: a sheet name in an Excel workbook has at most 31 "
             "characters."},
    };
    for (const Case &c : cases) {
        FakeExportGrid grid = c.wide ? FakeExportGrid(wideCaptions, {wide}) : SmallGrid();
        FakeCalcOffice office;
        TLiveOpenCalcExport e;
        e.Office = &office;
        e.SetGrid(&grid);
        // Runs after the grid is set and changes only the options its case is about.
        c.setup(e);
        EXPECT_EQ(ErrorOf(e), c.error) << c.name;
        // Not even Connect may be logged, so a refused export never starts an office.
        EXPECT_TRUE(office.calls.isEmpty()) << c.name;
    }
}

TEST(LiveOpenCalcExportTest, TextsPastAnExcelCellAreRefusedNamingTheCell)
{
    // One character more than an Excel cell can hold.
    const QString longText(32768, u'x');
    for (const QString target : {"/tmp/a.xlsx", "/tmp/a.ods"}) {
        FakeExportGrid grid({"a", "b"}, {{"x", "y"}, {"x", longText}});
        FakeCalcOffice office;
        TLiveOpenCalcExport e;
        e.Office = &office;
        e.SetGrid(&grid);
        e.SaveToFilename = target;
        // With captions in row 2, the second data row is sheet row 4, and the second grid column
        // is C. The message must name the sheet's cell, not the grid's position.
        e.StartCell = QStringLiteral("B2");
        const QString error = ErrorOf(e);
        if (target.endsWith(".xlsx")) {
            EXPECT_EQ(error, "The text for cell C4 has 32768 characters; a cell of an Excel "
                             "workbook holds at most 32,767.");
            // The refusal has to come before the save, so no workbook is stored with a shortened
            // text.
            EXPECT_FALSE(office.calls.filter("Store").size());
        } else {
            EXPECT_EQ(error, QString());
            // An .ods target has no such limit, and the text arrives whole.
            EXPECT_EQ(office.Value(0, 4, 3).text, longText);
        }
    }
}

// The office's cells make every CR a line break: a text holding one is refused naming its row
// and column (or its heading), and nothing is saved, rather than the text saved changed.
TEST(LiveOpenCalcExportTest, ACarriageReturnIsRefusedNotTurnedIntoALineFeed)
{
    struct Case
    {
        const char *name;
        QString heading, text, error;
    };
    // Row 2 counts the grid's data rows; in the sheet the same text would stand in row 3, below
    // the caption.
    const QString inRow2 =
        QStringLiteral("Row 2, column 1 holds a carriage return Calc cannot carry.");
    const Case cases[] = {
        {"CR LF", "name", "a\r\nb", inRow2},
        {"CR alone", "name", "a\rb", inRow2},
        {"CR at the end", "name", "a\r", inRow2},
        {"in a heading", "first\r\nname", "a",
         "The heading of column 1 holds a carriage return Calc cannot carry."},
    };
    for (const Case &c : cases) {
        // A first row without a carriage return makes sure the message names the row at fault and
        // not just the first one.
        FakeExportGrid grid({c.heading}, {{"ok"}, {c.text}});
        grid.Types = {idtString};
        // The rule comes from Calc's cells and not from the file format, so every target must give
        // the same message.
        for (const QString target : {"/tmp/a.ods", "/tmp/a.xlsx", "/tmp/a.xls"}) {
            FakeCalcOffice office;
            TLiveOpenCalcExport e;
            e.Office = &office;
            e.SetGrid(&grid);
            e.SaveToFilename = target;
            EXPECT_EQ(ErrorOf(e), c.error) << c.name << " " << target.toStdString();
            EXPECT_TRUE(office.calls.filter("Store").isEmpty()) << c.name;
        }
    }
}

TEST(LiveOpenCalcExportTest, NoOfficeSaysCalcWasNotFound)
{
    FakeExportGrid grid = SmallGrid();
    {
        FakeCalcOffice office;
        office.failConnect = true;
        TLiveOpenCalcExport e;
        e.Office = &office;
        e.SetGrid(&grid);
        EXPECT_EQ(ErrorOf(e), NotFound);
        // After a failed Connect nothing else may be asked of the office, not even Terminate.
        EXPECT_EQ(office.calls, QStringList{"Connect"});
    }
    // No module: the one named is missing and none sits beside the test program. (Where the
    // Calc check names the real module, this process may load it.)
    if (!qEnvironmentVariableIsEmpty("TAVRIMOOR_CALC_MODULE"))
        return;
    // Has to be set before Execute, because this exporter gets no Office and must look for the
    // module itself.
    qputenv("TAVRIMOOR_CALC_MODULE", "/nonexistent/libtavrimoor_calclink.so");
    TLiveOpenCalcExport e;
    e.SetGrid(&grid);
    EXPECT_EQ(ErrorOf(e), NotFound);
    QString why;
    // The call returns null and puts its reason in why, which has to name the library that was
    // tried. The user's message stays the general one.
    EXPECT_EQ(TCalcOfficeModule::Office(&why), nullptr);
    EXPECT_TRUE(why.contains("/nonexistent/libtavrimoor_calclink.so")) << why.toStdString();
    // The variable belongs to the whole process, so it is removed before other tests run.
    qunsetenv("TAVRIMOOR_CALC_MODULE");
}

TEST(LiveOpenCalcExportTest, ATemplateThatCannotBeOpenedIsNamed)
{
    FakeExportGrid grid = SmallGrid();
    FakeCalcOffice office;
    office.failLoad = true;
    TLiveOpenCalcExport e;
    e.Office = &office;
    e.SetGrid(&grid);
    e.TemplateFilename = QStringLiteral("/tmp/missing book.ods");
    // The message gives the name as the user typed it, with its space and not as a URL, followed
    // by the office's own reason.
    EXPECT_EQ(ErrorOf(e), "Calc could not open the template /tmp/missing book.ods: no such file");
}

} // namespace
