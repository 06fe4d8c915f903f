// Cell references, sheet limits, sheet names and workbook date formats.
#include "output/spreadsheet/KVExcelUtils.h"
#include "output/export/BaseExport.h"
#include "output/spreadsheet/SheetNames.h"
#include "output/spreadsheet/SpreadExport.h"

#include <gtest/gtest.h>

namespace {

// Gives the message of an EExportError, or a fixed text when the call returns, so one string
// comparison covers both outcomes. An exception of another type passes through and fails the test.
std::string Raised(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EExportError &e) {
        return e.Message().toStdString();
    }
    return "(nothing raised)";
}

} // namespace

TEST(KVExcelUtilsTest, CellReferencesGiveRowAndColumnOrTheReasonTheyFail)
{
    struct Case
    {
        const char16_t *text;
        int result, row, col;
    };
    // In this table -1 goes with text shorter than two characters, -2 with no column letter at the
    // start, -3 with text that ends before a row number, and -4 with a character that does not
    // fit. Columns count in base 26 without a zero: AA is 26 + 1 = 27, and XFD is 24 x 676 + 6 x
    // 26 + 4 = 16384.
    const Case cases[] = {
        {u"B3", 1, 3, 2},         {u"b3", 1, 3, 2},
        {u"$AA$10", 1, 10, 27},   {u"XFD1048576", 1, 1048576, 16384},
        {u"A0", 1, 0, 1}, // the start cell raises it to row 1
        {u"A", -1, -9, -9},       {u"", -1, -9, -9},
        {u"3B", -2, -9, -9},      {u"$1", -2, -9, -9},
        {u"\u017F1", -2, -9, -9}, // long s: upper-cases to S, yet no column letter
        {u"\u01311", -2, -9, -9}, // dotless i
        {u"AB", -3, -9, -9},      {u"A$", -3, -9, -9},
        {u"A1x", -4, -9, -9},     {u"A 1", -4, -9, -9},
        {u"A$$1", -4, -9, -9},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // No reference yields -9, so finding it afterwards shows that the parser wrote nothing.
        int row = -9, col = -9;
        EXPECT_EQ(ParseCellReference(text, row, col), c.result) << text.toStdString();
        // A failure leaves both untouched.
        EXPECT_EQ(row, c.row) << text.toStdString();
        EXPECT_EQ(col, c.col) << text.toStdString();
    }
}

TEST(KVExcelUtilsTest, StartCellIsAtLeastRowOneAndABadOneRaisesTheUsersMessage)
{
    int row = 0, col = 0;
    // Parsing alone gives row 0 for this text; raising it to 1 is the work of ParseStartCell.
    ParseStartCell(QStringLiteral("A0"), row, col);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(Raised([] {
                  int r = 0, c = 0;
                  ParseStartCell(QStringLiteral("3B"), r, c);
              }),
              "Invalid Spreadsheet Cell Reference: 3B\r\nShould be a reference like \"A1\".");
}

TEST(KVExcelUtilsTest, DateFormatsBecomeWorkbookFormats)
{
    // In the last quoted case each inner double quote closes the literal, is written as a
    // backslash and a quote, and opens the literal again. The n inside therefore stays n, the
    // second quote leaves an empty literal at the end, and only the nn outside turns into mm.
    const std::pair<const char *, const char *> cases[] = {
        {"dd/mm/yyyy hh:nn:ss.zzz", "dd/mm/yyyy hh:mm:ss.000"},
        {"h:nn ampm", "h:mm AM/PM"},
        {"h:nn AmPm", "h:mm AM/PM"},
        {"h:nn a/p", "h:mm AM/PM"},
        {"h:nn A/P", "h:mm AM/PM"},
        {"hh:NN:ss", "hh:NN:ss"}, // only lower-case letters change
        // Quoted text is literal and keeps its letters; single quotes become double ones.
        {"hh \"h\" nn \"min\"", "hh \"h\" mm \"min\""},
        {"'Uhr' hh:nn", "\"Uhr\" hh:mm"},
        {"'say \"n\"' nn", "\"say \"\\\"\"n\"\\\"\"\" mm"},
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ToSpreadsheetDateFormat(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(KVExcelUtilsTest, SheetLimitsNameTheLimitThatIsPassedColumnsFirst)
{
    struct Case
    {
        TSheetLimits limits;
        qint64 rows, cols;
        const char *message;
    };
    // The limits themselves still pass and one more fails. With 70000 rows and 300 columns both
    // are exceeded, and the message names the columns.
    const Case cases[] = {
        {XlsLimits, 65536, 256, "(nothing raised)"},
        {XlsLimits, 65537, 256, "Your Excel workbook format can only handle 65536 rows."},
        {XlsLimits, 1, 257, "Your Excel workbook format can only handle 256 columns."},
        {XlsLimits, 70000, 300, "Your Excel workbook format can only handle 256 columns."},
        {XlsxLimits, 1048576, 16384, "(nothing raised)"},
        {XlsxLimits, 1048577, 1, "Your Excel workbook format can only handle 1048576 rows."},
        {XlsxLimits, 1, 16385, "Your Excel workbook format can only handle 16384 columns."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Raised([&] { CheckSheetLimits(c.limits, c.rows, c.cols); }), c.message)
            << c.rows << " x " << c.cols;
}

TEST(KVExcelUtilsTest, SheetNamesAreCheckedAndMadeFree)
{
    for (const char *bad : {"a[b", "a]b", "a:b", "a*b", "a?b", "a/b", "a\\b", "'quoted'", ""}) {
        const std::string message = Raised([&] { CheckSheetName(QString::fromUtf8(bad)); });
        // The message has to quote the refused name. The text for nothing raised holds no quotes,
        // so a name that gets through fails here as well, even the empty one.
        EXPECT_NE(message.find(std::string("\"") + bad + "\""), std::string::npos) << message;
    }
    // 31 characters is the longest name accepted.
    EXPECT_NE(Raised([] { CheckSheetName(QString(32, u'x')); }).find("31"), std::string::npos);
    EXPECT_EQ(Raised([] { CheckSheetName(QString(31, u'x')); }), "(nothing raised)");
    // An apostrophe inside a name is allowed, unlike the quotes around the whole name above.
    EXPECT_EQ(Raised([] { CheckSheetName(QStringLiteral("It's data")); }), "(nothing raised)");

    EXPECT_EQ(FreeSheetName({}, QStringLiteral("SQL")), "SQL");
    // Names are compared without regard to case, so sql blocks SQL, and numbering starts at 2.
    EXPECT_EQ(FreeSheetName({"Data", "sql"}, QStringLiteral("SQL")), "SQL (2)");
    EXPECT_EQ(FreeSheetName({"SQL", "SQL (2)"}, QStringLiteral("SQL")), "SQL (3)");

    EXPECT_EQ(CellName(1, 1), "A1");
    EXPECT_EQ(CellName(5, 3), "C5");
    // Column 27 is one past Z, so it starts the two-letter names.
    EXPECT_EQ(CellName(10, 27), "AA10");
    EXPECT_EQ(CellName(1, 16384), "XFD1");
}

TEST(KVExcelUtilsTest, QueryTextIsTrimmedAndGivenBackWithCrLfLines)
{
    // The empty Execute leaves just the query text handling to test.
    class TExport : public TSpreadExport
    {
    public:
        void Execute() override {}
    } e;
    e.SetSQLText(QStringLiteral(" \r\n select 1\r\n  from t\n\nwhere x\r\n\r\n"));
    // Trimming works on the text as a whole: the indent before select goes, but the one before
    // from stays, as does the empty line in the middle.
    EXPECT_EQ(e.SQLTextLines(), QStringList({"select 1", "  from t", "", "where x"}));
    // Both kinds of line end come back as CR LF, and the last line gets one too.
    EXPECT_EQ(e.GetSQLText(), "select 1\r\n  from t\r\n\r\nwhere x\r\n");
    e.SetSQLText(QStringLiteral(" \r\n "));
    EXPECT_TRUE(e.SQLTextLines().isEmpty());
    EXPECT_EQ(e.GetSQLText(), "");
}
