/*
 * Checks how export options are filled from defaults saved in the registry and from the save-file
 * prompt. The fixture deletes the saved key and drops the shared option handler, so a test starts
 * from built-in defaults. Options are then changed through that handler, saved, and read back by a
 * fresh TExportOptions once the handler has been dropped again. The prompt test needs no real
 * dialog: a scripted provider is installed for a scope, gives a queued answer and records the
 * request it received.
 */
#include "output/export/ExportOptions.h"
#include "output/export/ExportOptionHandler.h"

#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

namespace {

class ExportOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved defaults another test of this process left behind are not this test's.
        TRegistry().DeleteKey(QStringLiteral("\\Software\\Korvane\\Tavrimoor\\Export Options"));
        // Dropped after the key is deleted, so the next use builds its values from the emptied
        // registry and not from what an earlier test loaded.
        ResetExportOptionHandler();
    }
    void TearDown() override { ResetExportOptionHandler(); }
};

TEST_F(ExportOptionsTest, LoadedOptionsTakeTheSavedDefaultsOverTheConstructor)
{
    TExportOptions fresh;
    EXPECT_EQ(fresh.FieldDelimiter, ",");
    EXPECT_EQ(fresh.XMLRowSetName, "");
    EXPECT_EQ(fresh.HTMLTableClassName, "");
    EXPECT_EQ(fresh.RequestedEncoding, TEncoding::UTF8());

    // The three fields set before loading hold values no default would give, so an overwrite by
    // the load would show.
    TExportOptions loaded;
    loaded.InsertTableName = QStringLiteral("keep");
    loaded.Filename = QStringLiteral("/tmp/keep.csv");
    loaded.SpecificRangeEndRow = 7;
    loaded.LoadExportOptionsFromRegistry();
    EXPECT_EQ(loaded.FieldDelimiter, "\t");
    EXPECT_EQ(loaded.RecordDelimiter, "\r\n");
    EXPECT_EQ(loaded.FieldQualifier, "\"");
    EXPECT_EQ(loaded.XMLRowSetName, "DATA");
    EXPECT_EQ(loaded.HTMLTableClassName, "DataTable");
    EXPECT_EQ(loaded.SpreadStartCell, "A1");
    EXPECT_TRUE(loaded.IncludeColumnHeaders);
    EXPECT_TRUE(loaded.HTMLTableBorder);
    // Never taken from the saved defaults.
    EXPECT_EQ(loaded.InsertTableName, "keep");
    EXPECT_EQ(loaded.Filename, "/tmp/keep.csv");
    EXPECT_EQ(loaded.SpecificRangeEndRow, 7);
}

TEST_F(ExportOptionsTest, SavedValuesSurviveAReloadAndBadOrdinalsAreIgnored)
{
    struct Case
    {
        const char *valign, *sql;
        THTMLVAlignOption wantVAlign;
        TIncludeSQLOption wantSql;
    };
    // "7", "-1" and "4" are outside the accepted ordinals and "x" is no number: these fall back to
    // hvaoDefault or isNone. "3" is still accepted for both options, as hvaoBottom and
    // isNextSheet.
    const Case cases[] = {
        {"7", "x", hvaoDefault, isNone},
        {"-1", "4", hvaoDefault, isNone},
        {"3", "2", hvaoBottom, isBelowData},
        {"0", "3", hvaoDefault, isNextSheet},
    };
    for (const Case &c : cases) {
        TExportOptionHandler *h = GetExportOptionHandler();
        h->SetOption(QStringLiteral("HTMLVerticalAlignment"), QString::fromLatin1(c.valign));
        h->SetOption(QStringLiteral("SpreadsheetIncludeSQL"), QString::fromLatin1(c.sql));
        // Valid in each case, which shows that a bad ordinal beside it does not stop the other
        // options from loading.
        h->SetOption(QStringLiteral("FieldDelimiter"), QStringLiteral("|"));
        h->SaveToRegistry(false);
        ResetExportOptionHandler(); // the next use reads the registry again
        TExportOptions o;
        o.LoadExportOptionsFromRegistry();
        EXPECT_EQ(o.HTMLVerticalAlignment, c.wantVAlign) << c.valign;
        EXPECT_EQ(o.SpreadIncludeSQL, c.wantSql) << c.sql;
        EXPECT_EQ(o.FieldDelimiter, "|");
    }
}

TEST_F(ExportOptionsTest, FilePromptOffersTheFormatAndKeepsTheChosenEncoding)
{
    struct Case
    {
        TExportFormat format;
        TEncoding preset;
        int answerEncoding; // index in the save list, -1 keeps the preset
        QString filter, extension;
        bool encodingChoice;
        TEncoding result;
    };
    // The save list: ANSI, UTF-8, UTF-8 with BOM, UTF-16LE, UTF-16BE.
    const Case cases[] = {
        {efCSV, TEncoding::ANSI(), -1, "Comma Delimited (*.csv)", "csv", true, TEncoding::ANSI()},
        {efXML, TEncoding::UTF8WithoutBOM(), 3, "XML (*.xml)", "xml", true, TEncoding::Unicode()},
        {efInsertStmts, TEncoding::UTF8(), -1, "Insert Statements (*.sql)", "sql", true,
         TEncoding::UTF8()},
        {efDirectExcel, TEncoding::UTF8(), -1, "Excel Workbook (*.xlsx)", "xlsx", false,
         TEncoding::UTF8()},
    };
    for (const Case &c : cases) {
        // A new provider for each case, so the request at index 0 below belongs to this case.
        // Answer 3, for example, picks the fourth entry of the save list and turns the UTF-8
        // preset into UTF-16LE.
        TScriptedDialogProvider dialogs;
        TDialogProviderScope scope(dialogs);
        dialogs.AnswerFile(QStringLiteral("/tmp/out.x"), c.answerEncoding);
        TExportOptions o;
        o.CurrentExportFormat = c.format;
        o.RequestedEncoding = c.preset;
        ASSERT_TRUE(o.PromptUserForFilename(nullptr));
        EXPECT_EQ(o.Filename, "/tmp/out.x");
        EXPECT_EQ(o.RequestedEncoding, c.result) << int(c.format);
        const TFileDialogRequest &r = dialogs.FileDialogs().at(0);
        // ASSERT and not EXPECT, because reading element 0 of an empty list would end the whole
        // test program.
        ASSERT_FALSE(r.filters.isEmpty());
        EXPECT_EQ(r.filters.at(0).first, c.filter);
        EXPECT_EQ(r.defaultExtension, c.extension);
        EXPECT_EQ(r.useEncoding, c.encodingChoice) << int(c.format);
    }
    // A cancelled prompt returns false and must leave the earlier file name in place.
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    dialogs.CancelFile();
    TExportOptions o;
    o.Filename = QStringLiteral("unchanged");
    EXPECT_FALSE(o.PromptUserForFilename(nullptr));
    EXPECT_EQ(o.Filename, "unchanged");
}

} // namespace
