/*
 * Drives the export options dialog without running it modally: tests set its widgets, call its
 * slots and read back its getters, its result and the options it saves. Message boxes and file
 * prompts go to a scripted provider that holds queued answers and records what was asked. Options
 * travel from TExportOptions through LoadOptions into the widgets and back through SaveOptions,
 * while saved defaults go by way of the shared option handler to the registry. Range limits have
 * to be set before LoadOptions, because loading checks the stored range against them.
 */
#include "output/export/ExportOptionsForm.h"
#include "output/export/ExportOptionHandler.h"

#include "foundation/dialogs/ScriptedDialogProvider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <QValidator>

#include <gtest/gtest.h>

namespace {

// Resets the shared option handler around each test, so that options held in memory by one test
// are not seen by the next.
class ExportOptionsFormTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetExportOptionHandler(); }
    void TearDown() override { ResetExportOptionHandler(); }

    TScriptedDialogProvider dialogs;
    // Declared after dialogs and therefore destroyed first, so the scope ends while the provider
    // still exists.
    TDialogProviderScope scope{dialogs};
};

// Searches all levels for the exact caption and returns null when there is none. Group headings
// keep their colon, as in "SQL Formats:".
QTreeWidgetItem *Node(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

TEST_F(ExportOptionsFormTest, TreeChoosesTheFormatPageAndCaptions)
{
    TExportOptionsForm form;
    EXPECT_EQ(form.windowTitle(), "Advanced Export");
    QTreeWidget *tree = form.TopicsTreeView;
    ASSERT_EQ(tree->topLevelItemCount(), 4);

    // A heading is no format itself, so selecting it moves on to its first entry, here Excel.
    tree->setCurrentItem(Node(tree, "Spreadsheet Formats:"));
    EXPECT_EQ(form.ExportFormat(), efExcel);
    EXPECT_EQ(tree->currentItem()->text(0), "Excel");
    EXPECT_EQ(form.FormatOptionsPageControl->currentWidget(), form.ExcelOptionsTabSheet);
    // The form is never shown, so isVisible would be false for every widget. isVisibleTo tells
    // whether the widget would appear if the form did.
    EXPECT_TRUE(form.ExcelCellByCellCheckBox->isVisibleTo(&form));
    EXPECT_EQ(form.FormatOptionsGroupBox->title(), "Excel Options");

    tree->setCurrentItem(Node(tree, "Calc"));
    EXPECT_EQ(form.ExportFormat(), efCalc);
    // Calc has its own caption but not this check box, which belongs to Excel alone of the two.
    EXPECT_FALSE(form.ExcelCellByCellCheckBox->isVisibleTo(&form));
    EXPECT_EQ(form.FormatOptionsGroupBox->title(), "Calc Options");
    EXPECT_EQ(form.SaveOptionsAsDefaultCheckBox->text(), "Save options as default for Calc export");

    tree->setCurrentItem(Node(tree, "SQL Formats:"));
    EXPECT_EQ(form.ExportFormat(), efInsertStmts);
    EXPECT_FALSE(form.IncludeHeadersCheckBox->isVisibleTo(&form));

    // The other direction: setting the format from code must move the tree selection and bring
    // back the header check box hidden for SQL.
    form.SetExportFormat(efDelimited);
    EXPECT_EQ(tree->currentItem()->text(0), "Custom");
    EXPECT_EQ(form.FormatOptionsGroupBox->title(), "Custom Delimited Options");
    EXPECT_TRUE(form.IncludeHeadersCheckBox->isVisibleTo(&form));
}

TEST_F(ExportOptionsFormTest, OkChecksTheFormatsNeedsBeforeAskingForAFile)
{
    struct Case
    {
        const char *name;
        TExportFormat format;
        // Runs after the format is set, so it changes the widgets of the page already chosen.
        std::function<void(TExportOptionsForm &)> setup;
        QString message; // empty: no message
        bool asksFile;
        bool accepted;
    };
    const QString classMsg = QStringLiteral(
        "A Table Class Name must be specified when either Use Grid Alignment is checked or a "
        "Vertical Alignment is specified.");
    const QString tableMsg =
        QStringLiteral("A Table Name must be specified when exporting to Insert Statements.");
    const Case cases[] = {
        {"grid alignment without class", efHTML,
         [](auto &f) {
             f.HTMLUseGridAlignmentCheckBox->setChecked(true);
             f.HTMLTableClassNameEdit->clear();
         },
         classMsg, false, false},
        {"valign without class", efHTML,
         [](auto &f) {
             // Any entry other than the first picks an alignment, which needs the class name just
             // as grid alignment does.
             f.HTMLVAlignComboBox->setCurrentIndex(2);
             f.HTMLTableClassNameEdit->clear();
         },
         classMsg, false, false},
        {"alignment with class",
         efHTML,
         [](auto &f) {
             f.HTMLUseGridAlignmentCheckBox->setChecked(true);
             f.HTMLTableClassNameEdit->setText("T");
         },
         {},
         true,
         true},
        {"insert without table", efInsertStmts, [](auto &) {}, tableMsg, false, false},
        {"insert with table",
         efInsertStmts,
         [](auto &f) { f.InsertTableNameEdit->setText("t"); },
         {},
         true,
         true},
        {"excel asks no file", efExcel, [](auto &) {}, {}, false, true},
        {"calc asks no file", efCalc, [](auto &) {}, {}, false, true},
        {"csv asks a file", efCSV, [](auto &) {}, {}, true, true},
    };
    for (const Case &c : cases) {
        // A provider for each case keeps the recorded messages and prompts apart. Its scope takes
        // over from the fixture's and ends with the loop body, so the cancelled prompt after the
        // loop goes to the fixture's provider again.
        TScriptedDialogProvider local;
        TDialogProviderScope localScope(local);
        // Queued for every case, even those that must not ask; whether it was used shows in
        // FileDialogs.
        local.AnswerFile(QStringLiteral("/tmp/export-out"), 2);
        TExportOptionsForm form;
        form.SetExportFormat(c.format);
        c.setup(form);
        // Called directly, so there is no modal loop to block the test; result tells whether the
        // dialog was accepted.
        form.OKButtonClick();
        EXPECT_EQ(form.result() == QDialog::Accepted, c.accepted) << c.name;
        EXPECT_EQ(local.MessageTexts(),
                  c.message.isEmpty() ? QStringList() : QStringList{c.message})
            << c.name;
        // When a check fails there must be no prompt at all, so the user is not asked for a file
        // that cannot be used.
        EXPECT_EQ(local.FileDialogs().size(), c.asksFile ? 1 : 0) << c.name;
        if (c.asksFile) {
            EXPECT_EQ(form.ExportFilename(), "/tmp/export-out") << c.name;
            EXPECT_EQ(form.ExportFileEncoding(), TEncoding::UTF8()) << c.name;
        }
    }
    // A cancelled file prompt keeps the dialog open.
    dialogs.CancelFile();
    TExportOptionsForm form;
    form.SetExportFormat(efXML);
    form.OKButtonClick();
    EXPECT_NE(form.result(), QDialog::Accepted);
}

TEST_F(ExportOptionsFormTest, SelectionChoiceAndRangeLimits)
{
    TExportOptionsForm form;
    // Must precede LoadOptions. The maximum also becomes the end value, so the range starts out
    // covering the whole grid.
    form.SetSpecificRangeMaxRows(10);
    form.SetSpecificRangeMaxColumns(3);
    EXPECT_EQ(form.EndRowEdit->value(), 10);
    EXPECT_EQ(form.EndColumnEdit->value(), 3);
    EXPECT_EQ(form.StartRowEdit->maximum(), 10);

    TExportOptions o;
    // 0 stands for all data, 1 for the current selection and 2 for the specific range.
    o.DataToExport = 1;
    o.SpecificRangeStartRow = 4;
    o.SpecificRangeEndRow = 50;     // above the rows the grid has now: ignored
    o.SpecificRangeStartColumn = 0; // 0: not given
    o.SpecificRangeEndColumn = 2;
    // With limits of 10 rows and 3 columns, start row 4 and end column 2 are taken. End row 50 is
    // dropped and leaves 10, and start column 0 leaves 1.
    form.LoadOptions(o);
    EXPECT_EQ(form.SpecificRangeStartRow(), 4);
    EXPECT_EQ(form.SpecificRangeEndRow(), 10);
    EXPECT_EQ(form.SpecificRangeStartColumn(), 1);
    EXPECT_EQ(form.SpecificRangeEndColumn(), 2);
    EXPECT_TRUE(form.CurrentSelectionRadioButton->isChecked());
    // The range fields are filled although the selection is chosen; they merely stay hidden until
    // the range option is picked.
    EXPECT_FALSE(form.StartRowEdit->isVisibleTo(&form));

    // The selection is the current choice at this point, so disabling it has to fall back to all
    // data rather than leave a disabled button checked.
    form.EnableExportSelectionOption(false);
    EXPECT_EQ(form.DataToExport(), 0);
    EXPECT_TRUE(form.AllRadioButton->isChecked());
    EXPECT_FALSE(form.CurrentSelectionRadioButton->isEnabled());

    form.SpecificRangeRadioButton->click();
    EXPECT_EQ(form.DataToExport(), 2);
    EXPECT_TRUE(form.StartRowEdit->isVisibleTo(&form));
    EXPECT_TRUE(form.StartRowEdit->isEnabled());
}

TEST_F(ExportOptionsFormTest, DelimiterControlsRoundTrip)
{
    struct Case
    {
        QString field, record, qualifier;
        // Positions in the combo boxes. Field index 4 and record index 3 take text that matches no
        // preset; qualifier index 0 means none.
        int fieldIndex, recordIndex, qualifierIndex;
        // Differs from the input only for "x": a qualifier that is neither a double quote, a
        // single quote nor empty falls back to the double quote at index 1.
        QString qualifierBack;
    };
    const Case cases[] = {
        {",", "\r\n", "\"", 0, 0, 1, "\""}, {";", "\r", "'", 1, 1, 2, "'"},
        {" ", "\n", "", 2, 2, 0, ""},       {"\t", "||", "x", 3, 3, 1, "\""},
        {"#", "\r\n", "\"", 4, 0, 1, "\""},
    };
    for (const Case &c : cases) {
        TExportOptionsForm form;
        TExportOptions in;
        in.CurrentExportFormat = efExcel; // no file prompt on OK
        in.FieldDelimiter = c.field;
        in.RecordDelimiter = c.record;
        in.FieldQualifier = c.qualifier;
        form.LoadOptions(in);
        EXPECT_EQ(form.FieldDelimiterComboBox->currentIndex(), c.fieldIndex);
        // The edit for custom text appears only with the last entry, as for "#".
        EXPECT_EQ(!form.FieldDelimiterEdit->isHidden(), c.fieldIndex == 4);
        EXPECT_EQ(form.RecordDelimiterComboBox->currentIndex(), c.recordIndex);
        EXPECT_EQ(form.FieldQualifierComboBox->currentIndex(), c.qualifierIndex);
        form.OKButtonClick();
        TExportOptions out;
        form.SaveOptions(out);
        EXPECT_EQ(out.FieldDelimiter, c.field);
        // "||" matches no preset and must still come back whole.
        EXPECT_EQ(out.RecordDelimiter, c.record);
        EXPECT_EQ(out.FieldQualifier, c.qualifierBack);
    }
}

TEST_F(ExportOptionsFormTest, SaveAsDefaultStoresOnlyTheFormatsOwnSettings)
{
    TExportOptionsForm form;
    TExportOptions in;
    in.LoadExportOptionsFromRegistry();
    in.CurrentExportFormat = efCSV;
    form.LoadOptions(in);
    form.CSVUseSemicolonCheckBox->setChecked(true);
    form.IncludeHeadersCheckBox->setChecked(false);
    // Belongs to another format's page, so a save made for CSV must skip it even though the widget
    // holds text.
    form.HTMLPageTitleEdit->setText("not saved for CSV");
    form.InsertTableNameEdit->setText("never saved");
    form.SaveOptionsAsDefaultCheckBox->setChecked(true);
    dialogs.AnswerFile(QStringLiteral("/tmp/x.csv"));
    form.OKButtonClick();
    ASSERT_EQ(form.result(), QDialog::Accepted);

    ResetExportOptionHandler(); // read back what reached the registry
    TExportOptions back;
    back.LoadExportOptionsFromRegistry();
    EXPECT_TRUE(back.CSVUseSemiColon);
    EXPECT_FALSE(back.IncludeColumnHeaders);
    EXPECT_EQ(back.HTMLPageTitle, "");
    EXPECT_EQ(back.InsertTableName, "");
    // An empty string could also mean that a blank value was stored; Exists shows that nothing was
    // written under the name.
    EXPECT_FALSE(GetExportOptionHandler()->Exists("InsertTableName"));

    // The HTML page saves its class name and alignment as an ordinal.
    TExportOptionsForm html;
    html.SetExportFormat(efHTML);
    html.HTMLTableClassNameEdit->setText("Report");
    // The index is what gets stored, so reordering the entries of this combo box would change the
    // meaning of saved defaults.
    html.HTMLVAlignComboBox->setCurrentIndex(3);
    html.SaveOptionsAsDefaultCheckBox->setChecked(true);
    dialogs.AnswerFile(QStringLiteral("/tmp/x.html"));
    html.OKButtonClick();
    ResetExportOptionHandler();
    EXPECT_EQ(GetExportOptionHandler()->GetOption("HTMLTableClassName"), "Report");
    EXPECT_EQ(GetExportOptionHandler()->GetOption("HTMLVerticalAlignment"), "3");
}

TEST_F(ExportOptionsFormTest, TemplateBrowseKeepsTheNamesCase)
{
    TExportOptionsForm form;
    form.SetExportFormat(efExcel);
    // The old name supplies the folder in which the prompt opens, /tmp/Some, checked below.
    form.TemplateFilenameEdit->setText(QStringLiteral("/tmp/Some/Old.xlsx"));
    dialogs.AnswerFile(QStringLiteral("/tmp/Templates/Report.XLSX"));
    form.TemplateFilenameButton->click();
    // The upper-case extension must stay: on a file system that respects case, Report.xlsx would
    // be a different file.
    EXPECT_EQ(form.TemplateFilenameEdit->text(), "/tmp/Templates/Report.XLSX");
    ASSERT_EQ(dialogs.FileDialogs().size(), 1);
    EXPECT_EQ(dialogs.FileDialogs().at(0).folder, "/tmp/Some");
    // A template is only picked here, not written as text, so the prompt offers no encoding.
    EXPECT_FALSE(dialogs.FileDialogs().at(0).useEncoding);

    // Only letters, digits, "-" and "_" fit a class name.
    form.SetExportFormat(efHTML);
    form.HTMLTableClassNameEdit->clear();
    // Typed key by key because setText bypasses the validator. The space, < and > are refused one
    // at a time and the rest goes through, leaving abcd-_1.
    QTest::keyClicks(form.HTMLTableClassNameEdit, QStringLiteral("ab c<d>-_1"));
    EXPECT_EQ(form.HTMLTableClassNameEdit->text(), "abcd-_1");
    // Letters outside ASCII count as letters too. validate takes the text and position by
    // non-const reference, hence the two variables.
    QString letters = QStringLiteral("Größe名前");
    int pos = 0;
    EXPECT_EQ(form.HTMLTableClassNameEdit->validator()->validate(letters, pos),
              QValidator::Acceptable);
}

TEST_F(ExportOptionsFormTest, ScreenshotWhenAsked)
{
    // Skipped unless the variable names a folder, so ordinary runs write no pictures.
    const QByteArray dir = qgetenv("TAVRIMOOR_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set TAVRIMOOR_SHOT_DIR to save pictures of the dialog";
    QDir().mkpath(QString::fromLocal8Bit(dir));
    for (TExportFormat f : {efCSV, efDelimited, efHTML, efExcel, efInsertStmts}) {
        TExportOptionsForm form;
        TExportOptions o;
        o.LoadExportOptionsFromRegistry();
        o.CurrentExportFormat = f;
        // HTML is shown with a specific range so that one picture includes the row and column
        // fields.
        o.DataToExport = f == efHTML ? 2 : 0;
        form.SetSpecificRangeMaxRows(123456);
        form.SetSpecificRangeMaxColumns(5);
        form.LoadOptions(o);
        form.show();
        // The number in the file name is the format's enum value, and the image type follows from
        // the .png suffix.
        form.grab().save(QString::fromLocal8Bit(dir) +
                         QStringLiteral("/export-%1.png").arg(int(f)));
    }
}

} // namespace
