// The settings a query tab gives the spreadsheet exporters, and the live exports' answers.
#include "../output/FakeExportGrid.h"

#include "foundation/options/OptionHandler.h"
#include "output/spreadsheet/NativeExcelExport.h"
#include "platform/registry/Registry.h"
#include "querytab/tabform/TabSpreadsheetExport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An exporter that writes nothing: Prepare fills its settings, and the tests read them back from
// its members.
class TRecordingExport : public TSpreadExport
{
public:
    void Execute() override {}
};

class TabSpreadsheetExportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Clears the stored settings first, so no test sees what another has saved.
        TRegistry().DeleteKey(QStringLiteral("\\Software"));
        // The options are set up once only; whether TabSize exists tells if that has happened.
        if (!GetOptionHandler()->Exists(QStringLiteral("TabSize")))
            GetOptionHandler()->SetupOptions();
        for (const char *name : {"DefaultExcelTemplate", "DefaultOOCalcTemplate"})
            GetOptionHandler()->SetOption(QLatin1String(name), QString());
        GetOptionHandler()->SetOption(QStringLiteral("UseNullForExcelBlanks"), "0");
    }
    // The option handler outlives a test, so the same reset runs afterwards and no template or
    // blank setting reaches the tests that follow.
    void TearDown() override { SetUp(); }

    FakeExportGrid grid{{"a"}, {{1}}};
};

} // namespace

// A template named in the export's options comes first, then the default for the format, where
// both Excel formats share one and Calc has its own. The word none, in any case, means no
// template, whether it is given or is the default itself.
TEST_F(TabSpreadsheetExportTest, TheTemplateIsTheGivenOneTheApplicationsDefaultOrNone)
{
    GetOptionHandler()->SetOption(QStringLiteral("DefaultExcelTemplate"), "/t/book.xlsx");
    GetOptionHandler()->SetOption(QStringLiteral("DefaultOOCalcTemplate"), "/t/calc.ods");
    struct Case
    {
        TExportFormat format;
        const char *given, *expected;
    };
    const Case cases[] = {
        {efDirectExcel, "", "/t/book.xlsx"}, {efExcel, "", "/t/book.xlsx"},
        {efCalc, "", "/t/calc.ods"},         {efDirectExcel, "/mine.xlsx", "/mine.xlsx"},
        {efDirectExcel, "NoNe", ""},         {efCalc, "none", ""},
    };
    // Each case has its own options and exporter, so an expected empty name cannot be hidden by
    // one left from the case before.
    for (const Case &c : cases) {
        TExportOptions o;
        o.CurrentExportFormat = c.format;
        o.SpreadTemplateFileName = QString::fromUtf8(c.given);
        TRecordingExport e;
        TTabSpreadsheetExport(grid).Prepare(e, o);
        EXPECT_EQ(e.TemplateFilename, c.expected) << c.format << " " << c.given;
    }
    GetOptionHandler()->SetOption(QStringLiteral("DefaultExcelTemplate"), "NONE");
    TExportOptions o;
    o.CurrentExportFormat = efDirectExcel;
    TRecordingExport e;
    TTabSpreadsheetExport(grid).Prepare(e, o);
    EXPECT_EQ(e.TemplateFilename, "");
}

TEST_F(TabSpreadsheetExportTest, TheOtherSettingsComeFromTheOptionsAndTheQuery)
{
    TExportOptions o;
    o.CurrentExportFormat = efDirectExcel;
    o.Filename = QStringLiteral("/out/book.xlsx");
    o.IncludeColumnHeaders = false;
    o.SpreadStartCell = QStringLiteral("C5");
    o.SpreadWorksheetName = QStringLiteral("Data");
    o.SpreadIncludeSQL = isNextSheet;
    // The two settings have opposite senses: no warning wanted here becomes NoSaveOverwriteWarning
    // true in the exporter.
    o.SpreadFileOverwriteWarning = false;
    TTabSpreadsheetExport tab(grid);
    tab.SQLText = QStringLiteral("\r\nselect a\r\nfrom t\r\n");
    TRecordingExport e;
    tab.Prepare(e, o);
    EXPECT_EQ(e.Grid(), &grid);
    EXPECT_FALSE(e.ExportHeaders);
    EXPECT_EQ(e.StartCell, "C5");
    EXPECT_EQ(e.SaveToFilename, "/out/book.xlsx");
    EXPECT_EQ(e.WorksheetName, "Data");
    EXPECT_EQ(e.IncludeSQL, isNextSheet);
    EXPECT_TRUE(e.NoSaveOverwriteWarning);
    // The line break before the query is dropped, while those inside it and at its end stay.
    EXPECT_EQ(e.GetSQLText(), "select a\r\nfrom t\r\n");

    // Empty texts become empty cells when the dialog or the application's option says so.
    for (const bool dialog : {false, true})
        for (const bool app : {false, true}) {
            // The option is changed between calls on the same tab object, so Prepare has to read
            // it each time. Of the four pairs, only both off leaves empty texts as they are.
            GetOptionHandler()->SetOption(QStringLiteral("UseNullForExcelBlanks"), app ? "1" : "0");
            o.SpreadExportEmptyStringsAsNull = dialog;
            TRecordingExport n;
            tab.Prepare(n, o);
            EXPECT_EQ(n.ExportEmptyStringsAsNulls, dialog || app) << dialog << app;
        }
}

TEST_F(TabSpreadsheetExportTest, LiveExcelChecksTheStartCellThenSaysWhyItCannotRun)
{
    TExportOptions o;
    o.CurrentExportFormat = efExcel;
    // Gives the text of the export error, or an empty string if the export ran through, which
    // neither check below accepts.
    const auto message = [&] {
        try {
            TTabSpreadsheetExport(grid).Run(o);
        } catch (const EExportError &e) {
            return e.Message();
        }
        return QString();
    };
    // A bad start cell is reported although the format could not run anyway, which shows that the
    // cell is checked first. With a good one, the second message appears.
    o.SpreadStartCell = QStringLiteral("A1x");
    EXPECT_TRUE(message().startsWith("Invalid Spreadsheet Cell Reference: A1x"));
    o.SpreadStartCell = QStringLiteral("A1");
    EXPECT_EQ(message(), "Live export to Excel needs Microsoft Excel and is not available on "
                         "this platform. Use \"Export results to an Excel File\" instead.");
}

TEST_F(TabSpreadsheetExportTest, AWorkbookFileIsWrittenWhereTheOptionsSay)
{
    // The directory is removed with its content when the test ends, so the file is looked for
    // while dir is still alive.
    QTemporaryDir dir;
    TExportOptions o;
    o.CurrentExportFormat = efDirectExcel;
    o.Filename = dir.filePath("tab.xlsx");
    TTabSpreadsheetExport(grid).Run(o);
    EXPECT_TRUE(QFile::exists(o.Filename));
}
