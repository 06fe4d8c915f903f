/*
 * Exports a tab's result and runs long work on its rows, sorting included, away from the main
 * thread. The quick export, the options dialog and scripts each fill a set of options and meet in
 * ExportAdvanced, which captures a view of the rows and passes the prepared work through
 * RunExportWork to RunRowsWork. That method marks the tab busy and the rows held while the work
 * runs, then puts both back however it ends. ConnectExports has to come first, as it makes the
 * runner the others use unchecked. A single blob is written separately, on the calling thread.
 */
#include "TabExportRunner.h"
#include "TabForm.h"
#include "TabSpreadsheetExport.h"

#include "ExportGridView.h"
#include "ExportRangeBuilder.h"
#include "connections/connmanager/ZConnManager.h"
#include "foundation/CommaText.h"
#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/dialogs/SaveFileDialogManager.h"
#include "foundation/encoding/EncodingManager.h"
#include "foundation/strings/TextFiles.h"
#include "output/export/ExportOptionsForm.h"
#include "output/spreadsheet/SpreadExport.h"
#include "platform/db/DbField.h"
#include "platform/db/DbRowSorter.h"
#include "platform/db/DbTypes.h"
#include "platform/files/ReplacingFile.h"
#include "platform/sync/OffThreadCall.h"
#include "querytab/runner/ScriptCommands.h"
#include "querytab/runner/ScriptRunTypes.h"
#include "resultgrid/grid/DataGrid.h"

#include <QApplication>
#include <QTimer>
#include <QToolBar>

namespace {
const char *const MsgBusy = "The Tab is busy running a statement.";
const char *const MsgNoData = "No data to export.";
const char *const MsgSelectBlob = "Please select a blob field first.";
const char *const MsgExporting = "Exporting...";
const char *const MsgStopped = "Export stopped; nothing was saved.";

// The formats for which ExportQuick asks for a name. efDirectExcel is among them, although
// ExportFromScript counts it as a spreadsheet and does not ask.
bool AsksForFile(TExportFormat f)
{
    return f == efCSV || f == efDelimited || f == efHTML || f == efXML || f == efDirectExcel ||
           f == efInsertStmts;
}

// Override cursors form a stack, so each one set must be restored once; the destructor does that
// even when the export throws.
class TBusyCursor
{
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

void TTabForm::ConnectExports()
{
    // The callbacks below are stored in the runner, so it has to be made before them.
    ExportRunner = std::make_unique<TTabExportRunner>(GridManager);
    // Workbook files, live Calc and live Excel, with the query behind the result.
    ExportRunner->RunSpreadsheetExport = [this](const TExportOptions &o) {
        TTabSpreadsheetExport e(GridManager);
        e.SQLText = ResultQueryText(GridManager);
        e.Run(o);
    };
    // Building happens at once and only Execute is left for later. The shared pointer keeps the
    // built export alive inside the returned function, which must be copyable.
    ExportRunner->PrepareSpreadsheetExport = [this](const TExportOptions &o,
                                                    IKVGridInterface &grid) {
        TTabSpreadsheetExport e(grid);
        e.SQLText = ResultQueryText(GridManager);
        std::shared_ptr<TSpreadExport> built = e.Build(o);
        return std::function<void()>([built] { built->Execute(); });
    };
    ScriptCommands->RunExport = [this](TExportOptions &o) { ExportFromScript(o); };
    // A header click orders millions of rows beside the window, with Stop, as exports read
    // them; a busy tab sorts in place as before.
    GridManager.RunSort = [this](const TDbDataSet::TSortWork &work) {
        // On a busy tab the sort runs right here, with an empty stop function, and counts as
        // finished.
        if (isBusy()) {
            work({});
            return true;
        }
        // The sort's stop test holds its own copy of the event handle.
        const TCancelEvent stop = CancelEvent;
        return RunRowsWork(
            [&] {
                // RunRowsWork knows a stop only as EExportStopped; any other exception would come
                // out as an error, so the sort's own kind is translated.
                try {
                    work([stop] { return stop->IsSignalled(); });
                } catch (const EDbSortStopped &e) {
                    throw EExportStopped(e.Message());
                }
            },
            QStringLiteral("Sorting..."), QStringLiteral("Sort stopped."), {});
    };
}

void TTabForm::ExportFromScript(TExportOptions &Options)
{
    const TExportFormat f = Options.CurrentExportFormat;
    const bool spreadsheet = f == efExcel || f == efCalc || f == efDirectExcel;
    // Checked before any work, so the script gets a clear error when no spreadsheet export is
    // connected.
    if (spreadsheet && !ExportRunner->RunSpreadsheetExport)
        throw EScriptError(QStringLiteral("Export to %1 is not available in this version.")
                               .arg(ExportNames::LongName(f)),
                           seError);
    // A file format without a name asks as the quick export does; Cancel ends it quietly.
    if (!spreadsheet && Options.Filename.isEmpty() && !Options.PromptUserForFilename(this))
        return;
    ExportAdvanced(Options);
}

void TTabForm::ExportQuick(int ExportType)
{
    if (isBusy()) {
        ShowMessageDialog(QString::fromLatin1(MsgBusy), mtInformation, {mbOK}, mbOK, this);
        return;
    }
    if (!GridManager.HasData()) {
        ShowMessageDialog(QString::fromLatin1(MsgNoData), mtInformation, {mbOK}, mbOK, this);
        return;
    }
    TExportOptions options;
    options.CurrentExportFormat = TExportFormat(ExportType);
    options.LoadExportOptionsFromRegistry();
    // An encoding named for the spool wins. Without one, or when the name gives no encoding, CSV
    // uses ANSI and the other formats UTF-8 without a byte order mark.
    const TEncoding named = Spool.SetEncodingName.isEmpty()
                                ? TEncoding()
                                : EncodingManager.GetEncodingFromName(Spool.SetEncodingName);
    options.RequestedEncoding =
        named ? named : (ExportType == efCSV ? TEncoding::ANSI() : TEncoding::UTF8WithoutBOM());
    if (AsksForFile(options.CurrentExportFormat) && !options.PromptUserForFilename(this))
        return;
    ExportAdvanced(options);
}

void TTabForm::ExportAdvancedButtonClick()
{
    if (isBusy()) {
        ShowMessageDialog(QString::fromLatin1(MsgBusy), mtInformation, {mbOK}, mbOK, this);
        return;
    }
    // The sizes are read once and serve twice: as limits in the dialog and as bounds when the
    // range is built from the answers.
    const int rows = GridManager.GetRowCount();
    const int cols = FResultsGrid->GetColCount(citDisplay);
    TExportOptionsForm form(this);
    form.SetSpecificRangeMaxRows(rows);
    form.SetSpecificRangeMaxColumns(cols);
    form.SetExportFileEncoding(ExportLastEncoding);
    // Made at the first use and then kept by the tab, so the next dialog opens with the choices
    // accepted last.
    if (!ExportOptions) {
        ExportOptions = std::make_unique<TExportOptions>();
        ExportOptions->LoadExportOptionsFromRegistry();
    }
    form.LoadOptions(*ExportOptions);
    TExportSelection selection;
    // The kind of selection is settled before the dialog, since it decides whether exporting the
    // selection is offered; the coordinates are read after it.
    selection.Type = FResultsGrid->GetSelectionType();
    if (selection.Type == stNone)
        form.EnableExportSelectionOption(false);
    if (ExecDialog(form) != QDialog::Accepted)
        return;
    // Nothing is saved before the dialog is accepted, so Cancel leaves the kept options as they
    // were.
    form.SaveOptions(*ExportOptions);
    ExportOptions->Filename = form.ExportFilename();
    ExportOptions->RequestedEncoding = form.ExportFileEncoding();
    ExportLastEncoding = form.ExportFileEncoding();

    selection.Range = FResultsGrid->GetNormalizedRangeSelection();
    // Only the list that fits the selection type is filled; the other stays empty.
    if (selection.Type == stCols)
        selection.Cols = FResultsGrid->GetSelectedCols(false);
    else if (selection.Type == stRows)
        selection.Rows = FResultsGrid->GetSelectedRows(false);
    TExportRangeChoice choice;
    choice.DataToExport = ExportOptions->DataToExport;
    choice.StartRow = ExportOptions->SpecificRangeStartRow;
    choice.EndRow = ExportOptions->SpecificRangeEndRow;
    choice.StartColumn = ExportOptions->SpecificRangeStartColumn;
    choice.EndColumn = ExportOptions->SpecificRangeEndColumn;
    const std::unique_ptr<TGridRangeInfo> range = BuildExportRange(choice, selection, rows, cols);
    // The options only borrow the range, which belongs to this function.
    ExportOptions->GridRangeInfo = range.get();
    // The options outlive the range: they never keep a pointer to a freed one.
    struct TClearRange
    {
        TExportOptions &o;
        // The clearing object is declared after the range and so destroyed before it: the pointer
        // is gone before the range is freed, also when the export throws.
        ~TClearRange() { o.GridRangeInfo = nullptr; }
    } clear{*ExportOptions};
    ExportAdvanced(*ExportOptions);
}

void TTabForm::ExportAdvanced(const TExportOptions &ExpOptions)
{
    if (ConnManager) {
        // Literals that read the same in any session of the server: a script travels.
        ExportRunner->LiteralStyle = LiteralStyleForProtocol(ConnManager->GetProtocol());
        // The callback holds the bare pointer and stays in the runner after this call, so the
        // connection manager must still exist whenever names are quoted.
        TZConnManager *conn = ConnManager;
        ExportRunner->QuoteColumnName = [conn](const QString &name) {
            return conn->IdentQuote(name, iqColumn, ccUnchanged);
        };
    }
    std::unique_ptr<TExportGridView> view = TExportGridView::Capture(GridManager, CancelEvent);
    if (!view) {
        // A turned grid, a record in edit or the grid's own copy of the rows: read through
        // the grid on the main thread.
        TBusyCursor busy;
        ExportRunner->Run(ExpOptions);
        return;
    }
    // The work is prepared on the main thread and only then run off it. The view stays alive here
    // until the work has ended.
    RunExportWork(ExportRunner->Prepare(ExpOptions, *view));
    // An error met while reading through the view is passed on, but an earlier one is not
    // overwritten.
    if (!view->FirstError().isEmpty() && GridManager.DataSetError.isEmpty())
        GridManager.DataSetError = view->FirstError();
}

// FExportFromScript is set inside RunRowsWork, so it may be read only after that call. A stop
// without a script ends quietly; with one it becomes an abort error.
void TTabForm::RunExportWork(const std::function<void()> &Work)
{
    // From a script the tab is busy already and Stop goes to the run, which ends the script.
    if (!RunRowsWork(Work, QString::fromLatin1(MsgExporting), QString::fromLatin1(MsgStopped), {}) &&
        FExportFromScript)
        throw EScriptError(QString::fromLatin1(MsgStopped), seAbort);
}

// Gives true when the work finished and false when it was stopped; other exceptions pass through
// after the tab's state has been put back.
bool TTabForm::RunRowsWork(const std::function<void()> &Work, const QString &BusyText,
                           const QString &StoppedText, const std::function<QString()> &Progress)
{
    // A tab that is busy already means the call comes from a running script. The busy flag and the
    // Stop button then belong to that run and are neither set nor cleared here.
    FExportFromScript = State.BusyFlag;
    if (!FExportFromScript) {
        // A Stop left over from earlier work would otherwise end this one at once.
        CancelEvent->ResetEvent();
        State.BusyFlag = true;
        SetStopEnabled(true);
        UpdateTabIcon();
        SetStatusBarMessageText(BusyText, false);
    }
    FExporting = true;
    // Input is still served during the work, so the rows are marked as held and DeleteRecordClick
    // refuses to touch them.
    GridManager.RowsHeld = true;
    EditModeSpTBXToolbar->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // How far the work has come, shown while the window waits for it.
    QTimer progress;
    if (Progress && !FExportFromScript) {
        QObject::connect(&progress, &QTimer::timeout, this,
                         [this, &Progress] { SetStatusBarMessageText(Progress(), false); });
        // Four updates a second; the timer can fire because events are served while the work runs.
        progress.start(250);
    }
    // Called once on each way out: finished, stopped or failed. It undoes the steps above, the
    // busy state only if it was set here.
    const auto finish = [this, &progress] {
        progress.stop();
        QApplication::restoreOverrideCursor();
        EditModeSpTBXToolbar->setEnabled(true);
        GridManager.RowsHeld = false;
        FExporting = false;
        if (!FExportFromScript) {
            State.BusyFlag = false;
            SetStopEnabled(false);
            UpdateTabIcon();
        }
        // A clear that was put off during the work is done now that the rows are no longer held.
        // The flag is reset first, so one request clears once.
        if (FClearAfterExport) {
            FClearAfterExport = false;
            ClearSpreadsheet();
        }
    };
    try {
        RunOffMainThreadServingInput(Work);
    } catch (const EExportStopped &) {
        finish();
        SetStatusBarMessageText(StoppedText, true);
        return false;
    } catch (...) {
        // The state is restored before the error goes on, so whoever shows it finds the tab
        // usable.
        finish();
        if (!FExportFromScript)
            SetStatusBarMessageText(QString(), false);
        throw;
    }
    finish();
    if (!FExportFromScript)
        SetStatusBarMessageText(QString(), false);
    return true;
}

void TTabForm::ExportBlobToFile(QString Filename)
{
    const auto refuse = [this] {
        ShowMessageDialog(QString::fromLatin1(MsgSelectBlob), mtInformation, {mbOK}, mbOK, this);
    };
    if (isBusy()) {
        ShowMessageDialog(QString::fromLatin1(MsgBusy), mtInformation, {mbOK}, mbOK, this);
        return;
    }
    if (!GridManager.HasData())
        return refuse();
    TDbField *field = GridManager.GetCellField(FResultsGrid->Col(), FResultsGrid->Row());
    // Plain binary columns count as blobs here as well as the large object types.
    if (!field ||
        !(IsLargeObjectFieldType(field->DataType()) || IsBinaryFieldType(field->DataType())))
        return refuse();
    if (Filename.isEmpty()) {
        TSaveFileDialogManager &dialog = SaveFileDialogManager();
        dialog.SetFileName(QString());
        dialog.SetFileTypeList(QStringLiteral("All Files (*.*)|*.*"));
        dialog.SetFileTypeIndex(1);
        dialog.SetDefaultExtension(QStringLiteral("jpg"));
        dialog.EncodingList = CommaTextSplit(EncodingManager.GetSaveEncodingsCSVList());
        dialog.SetEncodingIndexFromName(QStringLiteral("UTF-8"));
        // The dialog object is shared, so the encoding choice is switched off for this one use and
        // back on before the result is even looked at.
        dialog.UseEncoding = false;
        const bool ok = dialog.Execute(this);
        dialog.UseEncoding = true;
        if (!ok)
            return;
        Filename = dialog.FileName();
    }
    const QByteArray bytes = field->AsBytes();
    const QString target = TReplacingFile::FinalTarget(Filename);
    TReplacingFile file(target, TReplacingFile::ModeFor(target));
    file.RefuseWhenHeld();
    QString error;
    // Each step runs only if the one before it succeeded, so Commit is not reached after a failed
    // write. The message names the file as it was asked for, not the resolved target.
    if (!(file.Open(&error) && file.Write(bytes, &error) && file.Commit(&error)))
        throw EInOutError(
            QStringLiteral("Cannot write file \"%1\": %2").arg(Filename, file.Reason()));
}
