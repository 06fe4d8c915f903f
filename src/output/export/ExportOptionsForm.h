#pragma once

#include "ExportOptions.h"

#include "foundation/dialogs/OpenFileDialogManager.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// "Advanced Export": every setting of an export, the part of the grid and the target file.
// The caller creates it per use: SetSpecificRangeMaxRows/-Columns, SetExportFileEncoding,
// LoadOptions, EnableExportSelectionOption, run it, and on OK SaveOptions and read
// ExportFilename and ExportFileEncoding.
class TExportOptionsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TExportOptionsForm(QWidget *parent = nullptr);

    void LoadOptions(const TExportOptions &Options);
    void SaveOptions(TExportOptions &Options) const;
    // Off while "Current Selection" is ticked switches the choice to "All".
    void EnableExportSelectionOption(bool Enabled);

    TExportFormat ExportFormat() const { return FExportFormat; }
    void SetExportFormat(TExportFormat Value);
    int DataToExport() const { return FDataToExport; }
    void SetDataToExport(int Value);
    QString FieldDelimiter() const { return FFieldDelimiter; }
    void SetFieldDelimiter(const QString &Value);
    QString RecordDelimiter() const { return FRecordDelimiter; }
    void SetRecordDelimiter(const QString &Value);
    QString FieldQualifier() const { return FFieldQualifier; }
    void SetFieldQualifier(const QString &Value);
    // The range values; a value above the maximum is ignored.
    void SetSpecificRangeStartRow(int Value);
    void SetSpecificRangeEndRow(int Value);
    void SetSpecificRangeStartColumn(int Value);
    void SetSpecificRangeEndColumn(int Value);
    int SpecificRangeStartRow() const { return FStartRow; }
    int SpecificRangeEndRow() const { return FEndRow; }
    int SpecificRangeStartColumn() const { return FStartCol; }
    int SpecificRangeEndColumn() const { return FEndCol; }
    // Sets the end edit to the maximum and bounds both edits by it.
    void SetSpecificRangeMaxRows(int Value);
    void SetSpecificRangeMaxColumns(int Value);
    int SpecificRangeMaxRows() const { return FMaxRows; }
    int SpecificRangeMaxColumns() const { return FMaxCols; }

    QString ExportFilename() const { return FExportFilename; }
    TEncoding ExportFileEncoding() const { return FExportFileEncoding; }
    void SetExportFileEncoding(const TEncoding &Value) { FExportFileEncoding = Value; }

    // Checks, asks for the file and closes with OK (see the source for the order).
    void OKButtonClick();

    // The dialog's open-file prompt for the template (tests and the browse button).
    TOpenFileDialogManager LocalOpenFileDialogManager;

    QTreeWidget *TopicsTreeView;
    QRadioButton *AllRadioButton, *CurrentSelectionRadioButton, *SpecificRangeRadioButton;
    QSpinBox *StartRowEdit, *EndRowEdit, *StartColumnEdit, *EndColumnEdit;
    QCheckBox *IncludeHeadersCheckBox;
    QGroupBox *FormatOptionsGroupBox;
    QStackedWidget *FormatOptionsPageControl;
    QWidget *CSVOptionsTabSheet, *DelimitedOptionsTabSheet, *HTMLOptionsTabSheet,
        *XMLOptionsTabSheet, *ExcelOptionsTabSheet, *InsertStmtsOptionsTabSheet;
    QCheckBox *CSVAlwaysQualifyFieldsCheckBox, *CSVUseSemicolonCheckBox;
    QComboBox *FieldDelimiterComboBox, *RecordDelimiterComboBox, *FieldQualifierComboBox;
    QLineEdit *FieldDelimiterEdit, *RecordDelimiterEdit;
    QCheckBox *DelimitedAlwaysQualifyFieldsCheckBox;
    QLineEdit *HTMLPageTitleEdit, *HTMLStyleSheetEdit, *HTMLTableClassNameEdit;
    QCheckBox *HTMLTableBorderCheckBox, *HTMLUseGridAlignmentCheckBox;
    QComboBox *HTMLVAlignComboBox;
    QLineEdit *RowSetNameEdit;
    QLineEdit *TemplateFilenameEdit, *WorksheetNameEdit, *ExcelStartCellEdit;
    QPushButton *TemplateFilenameButton;
    QComboBox *IncludeSQLComboBox;
    QCheckBox *ExcelEmptyStringsNullCheckBox, *ExcelCellByCellCheckBox;
    QLineEdit *InsertTableNameEdit;
    QCheckBox *InsertUppercaseKeywordsCheckBox, *InsertUseDefaultForNullCheckBox;
    QCheckBox *SaveOptionsAsDefaultCheckBox;
    QPushButton *OKButton, *CancelButton;

protected:
    // Fully on the screen it opens on, shrunk to it when the screen is smaller.
    void showEvent(QShowEvent *event) override;

private:
    void BuildWidgets();
    void BuildTopicTree();
    QWidget *BuildDataGroup();
    QWidget *BuildCsvPage();
    QWidget *BuildDelimitedPage();
    QWidget *BuildHtmlPage();
    QWidget *BuildXmlPage();
    QWidget *BuildExcelPage();
    QWidget *BuildInsertPage();
    void TopicsTreeViewChange(QTreeWidgetItem *Item);
    void UpdateSpecificRangeControls();
    void TemplateFilenameEditButtonClick();
    void SaveOptionsAsDefault();
    bool PromptForExportFilename();
    // The values the controls hold now, through the setters where a setter applies.
    void TakeControls();

    TExportFormat FExportFormat = efCSV;
    int FDataToExport = 0;
    QString FFieldDelimiter = QStringLiteral(",");
    QString FRecordDelimiter = QStringLiteral("\r\n");
    QString FFieldQualifier = QStringLiteral("\"");
    int FStartRow = 1, FEndRow = 1, FStartCol = 1, FEndCol = 1;
    int FMaxRows = 1, FMaxCols = 1;
    QString FExportFilename;
    TEncoding FExportFileEncoding = TEncoding::ANSI();
    bool FTreeChanging = false;
    QList<QLabel *> FRangeLabels;
};
