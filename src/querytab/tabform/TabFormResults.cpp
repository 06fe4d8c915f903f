// The tab's commands on its result grid: find, go to a record, the filter like the current
// cell, transposing, the record limit, the grid's own copy at logout, and the select-cell
// event that forgets the last match.
#include "TabForm.h"

#include "querytab/runner/ScriptRunner.h"
#include "querytab/tabform/ExportGridView.h"
#include "querytab/tabform/GotoRecordRule.h"
#include "querytab/tabform/RecordLimitRule.h"

#include "connections/connmanager/ZConnManager.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/platformutils/TempCursor.h"
#include "platform/Exception.h"
#include "platform/db/DbDataSet.h"
#include "resultgrid/findgrid/GridFindWalk.h"
#include "resultgrid/findgrid/GridTextMatch.h"
#include "resultgrid/grid/GridCopyFormatter.h"
#include "resultgrid/gridmgr/GridRowFilter.h"

#include <QApplication>
#include <QClipboard>
#include <QToolBar>

#include <atomic>

namespace {
// How far a job reading cells beside the window has come, for the status bar ("Copying...
// 42%"); the job counts the cells it reads.
class TCellProgress
{
public:
    TCellProgress(const char *Doing, double Total) : FDoing(QLatin1String(Doing)), FTotal(Total) {}
    void Count() { FCells.fetch_add(1, std::memory_order_relaxed); }
    QString Text() const
    {
        return QStringLiteral("%1... %2%")
            .arg(FDoing)
            .arg(FTotal > 0 ? int(double(FCells.load()) * 100 / FTotal) : 0);
    }

private:
    QLatin1String FDoing;
    double FTotal;
    std::atomic<long long> FCells{0};
};
} // namespace

void TTabForm::FindNextInGrid(const QString &TextToFind, TFindInGridSearchMethod SearchMethod,
                              bool MatchCase, bool MatchWholeCellOnly, bool StartFromTop)
{
    // A search or an export already reads the rows: a second request waits for nothing.
    if (FExporting)
        return;
    TDataGrid &grid = ResultsGrid();
    QPoint start(grid.Col(), grid.Row());
    // From the top the search starts at the first data column (frozen columns are searched
    // only when reached by the walk, never skipped by the start), or at the top of the current
    // one when only that column is searched.
    if (StartFromTop) {
        start = QPoint(SearchMethod == figSearchCurrentColOnly ? grid.Col() : 1, 1);
        GridLastFoundDisplayCol = GridLastFoundDisplayRow = 0;
    }
    TGridFindWalk::TArea area;
    area.FirstCol = 1;
    area.LastCol = grid.GetColCount(citDisplay);
    area.LastRow = grid.GetRowCount(citDisplay);
    const TGridTextMatch match(TextToFind, MatchCase, MatchWholeCellOnly);
    const QPoint last(GridLastFoundDisplayCol, GridLastFoundDisplayRow);
    std::optional<QPoint> found;
    // A busy tab's rows may still grow: it is searched in place, as the grid reads them.
    std::unique_ptr<TExportGridView> view =
        isBusy() ? nullptr : TExportGridView::Capture(GridManager, CancelEvent);
    if (!view) {
        const auto busy = CreateTempCursor(Qt::WaitCursor);
        found = TGridFindWalk::Find(area, start, last, SearchMethod, match,
                                    [&grid](int col, int row) { return grid.GetCellText(col, row, false); });
    } else {
        // Millions of cells: the walk runs beside the window, which shows how far it came.
        TCellProgress progress("Searching", double(area.LastCol) * double(area.LastRow));
        const bool done = RunRowsWork(
            [&] {
                found = TGridFindWalk::Find(area, start, last, SearchMethod, match,
                                            [&](int col, int row) {
                                                progress.Count();
                                                return view->GetShownText(col, row);
                                            });
            },
            QStringLiteral("Searching..."), QStringLiteral("Search stopped."),
            [&progress] { return progress.Text(); });
        if (!done)
            return;
    }
    if (found) {
        grid.SetCol(found->x());
        grid.SetRow(found->y());
        // After the select-cell event, which forgets the last match.
        GridLastFoundDisplayCol = found->x();
        GridLastFoundDisplayRow = found->y();
        return;
    }
    GridLastFoundDisplayCol = GridLastFoundDisplayRow = 0;
    if (StartFromTop) {
        ShowMessageDialog(QStringLiteral("Search string not found."), mtInformation, {mbOK});
        return;
    }
    if (ShowMessageDialog(QStringLiteral("Search string not found.  Retry from top?"),
                          mtInformation, {mbOK, mbCancel}) == mrOk)
        FindNextInGrid(TextToFind, SearchMethod, MatchCase, MatchWholeCellOnly, true);
}

void TTabForm::CopyResults(bool All, TCopyOptions Options)
{
    if (FExporting)
        return;
    TDataGrid &grid = ResultsGrid();
    if (All)
        grid.SelectAllCells();
    TCopySource source = grid.CopySource();
    double rows = 0;
    for (auto [first, last] : source.RowSpans)
        rows += last - first + 1;
    double cols = 0;
    for (auto [first, last] : source.ColSpans)
        cols += last - first + 1;
    // A few thousand cells take a few milliseconds: they are copied at once. The grid's own
    // copy is not called here: its Ctrl+C comes back to this function.
    constexpr double SmallCopyCells = 20000;
    std::unique_ptr<TExportGridView> view = isBusy() || rows * cols < SmallCopyCells
                                                ? nullptr
                                                : TExportGridView::Capture(GridManager, CancelEvent);
    if (!view) {
        const auto busy = CreateTempCursor(Qt::WaitCursor);
        QApplication::clipboard()->setText(FormatCopy(source, Options));
        return;
    }
    TCellProgress progress("Copying", rows * cols);
    source.CellText = [&](int col, int row) {
        progress.Count();
        return view->GetCopyText(col, row);
    };
    source.Caption = [&view](int col) { return view->GetHeading(col); };
    QString text;
    if (RunRowsWork([&] { text = FormatCopy(source, Options); }, QStringLiteral("Copying..."),
                    QStringLiteral("Copy stopped."), [&progress] { return progress.Text(); }))
        QApplication::clipboard()->setText(text);
}

bool TTabForm::RunPrintWork(const std::function<void(IKVGridInterface &)> &Setup,
                            const std::function<void()> &Pages,
                            const std::function<QString()> &Progress)
{
    const bool beside = !isBusy() && !FExporting;
    std::unique_ptr<TExportGridView> view =
        beside && Setup ? TExportGridView::Capture(GridManager, CancelEvent) : nullptr;
    if (!beside || (Setup && !view)) {
        if (Setup)
            Setup(GridManager);
        Pages();
        return true;
    }
    if (Setup)
        Setup(*view);
    return RunRowsWork(Pages, QStringLiteral("Printing..."),
                       QStringLiteral("Printing stopped; nothing was written."), Progress);
}

void TTabForm::CheckWorkStopped() const
{
    // Only work the runner started: a Stop of something else must not end a print in place.
    if (FExporting && CancelEvent->IsSignalled())
        throw EExportStopped(QStringLiteral("The work was stopped."));
}

void TTabForm::ResultsGridSelectCell(int ACol, int ARow, bool &CanSelect)
{
    Q_UNUSED(ACol);
    Q_UNUSED(ARow);
    GridLastFoundDisplayCol = GridLastFoundDisplayRow = 0;
    CanSelect = true;
}

void TTabForm::GotoRecordNumber()
{
    QString text = GotoRecNumString;
    if (!ShowInputQuery(QStringLiteral("Goto Record Number"),
                        QStringLiteral("Enter the record number to goto:"), text, this))
        return;
    TDataGrid &grid = ResultsGrid();
    const TGotoRecordTarget target = TGotoRecordRule::Resolve(text, grid.GetRowCount(citDisplay));
    if (!target.IsNumber) {
        ShowMessageDialog(QStringLiteral("Must be a number."), mtInformation, {mbOK});
        return;
    }
    if (target.PastLast)
        ShowMessageDialog(QStringLiteral("Number higher than number of records, setting location "
                                         "to last record in grid."),
                          mtInformation, {mbOK});
    if (target.Record > 0)
        grid.SetRow(target.Record);
    GotoRecNumString = text;
    grid.setFocus();
}

void TTabForm::FilterGrid(int FilterType)
{
    TDataGrid &grid = ResultsGrid();
    if (FilterType > 0 && grid.Transposed()) {
        ShowMessageDialog(QStringLiteral("Can't filter transposed data."), mtInformation, {mbOK});
        return;
    }
    if (grid.UsingDataCache()) {
        ShowMessageDialog(QStringLiteral("Can't filter cached data."), mtInformation, {mbOK});
        return;
    }
    if (!GridManager.HasData())
        return;
    // Binding the rows again would drop the record in edit.
    if (GridManager.IsRowEditing()) {
        ShowMessageDialog(QStringLiteral("Please finish or cancel editing."), mtInformation,
                          {mbOK});
        return;
    }
    const auto busy = CreateTempCursor(Qt::WaitCursor);
    if (FilterType == 0) {
        TGridRowFilter::Remove(GridManager);
        GridFilterText.clear();
    } else {
        const TColInfo *info = grid.GetColInfo(grid.Col(), citDisplay);
        if (!info)
            return;
        const int dataCol = info->DataCol();
        const int recNo = grid.Row();
        const bool isNull = GridManager.GetGridCellData(dataCol, recNo, false).isNull();
        const QString cellText =
            grid.Model().ValueToText(GridManager.GetGridCellData(dataCol, recNo, true), false);
        const QString name = ConnManager
                                 ? ConnManager->IdentQuote(info->FieldName, iqColumn, ccUnchanged)
                                 : info->FieldName;
        try {
            TGridRowFilter::Apply(GridManager, dataCol, recNo);
            GridFilterText = TGridRowFilter::FilterText(name, isNull, cellText);
        } catch (const std::exception &) {
            GridFilterText.clear();
            SetStatusBarMessageText(QStringLiteral("The filter failed and was removed."), false);
        }
    }
    grid.viewport()->update();
}

void TTabForm::TransposeColumnsRecords()
{
    const auto busy = CreateTempCursor(Qt::WaitCursor);
    GridManager.SetTransposed(!GridManager.GetTransposed());
}

void TTabForm::ScriptRecordsAffectedPanelClick()
{
    QString text = TRecordLimitRule::Preset(
        State.QuerySelectLimit, GetOptionHandler()->GetOption(QStringLiteral("QuerySelectLimit")));
    if (!ShowInputQuery(QStringLiteral("Limit Resultset Size"),
                        QStringLiteral("Enter the recordset size limit for this tab (-1 for "
                                       "unlimited):"),
                        text, this))
        return;
    if (const auto limit = TRecordLimitRule::Parse(text))
        State.QuerySelectLimit = *limit;
    else
        ShowMessageDialog(QStringLiteral("Must be a number, record limit not changed."),
                          mtInformation, {mbOK});
}

void TTabForm::PutDataGridInCachedMode()
{
    if (GridManager.IsRowEditing())
        throw Exception(QStringLiteral("Please finish or cancel editing."));
    const auto busy = CreateTempCursor(Qt::WaitCursor);
    GridManager.FinishEditMode();
    EditModeSpTBXToolbar->hide();
    if (GridManager.IsGridRetainingData())
        return;
    try {
        TDataGrid &grid = ResultsGrid();
        const int limit = TRecordLimitRule::RetainSize(
            GetOptionHandler()->GetOption(QStringLiteral("DataGridRetainDataSize")));
        // The rows the statement fetched stay where they are: the grid keeps the data set
        // itself rather than a copy of every cell's text.
        std::shared_ptr<TDbDataSet> shown =
            ScriptRunner ? ScriptRunner->ShownDataSetOwner() : nullptr;
        if (shown && shown.get() == GridManager.GetDataSet() &&
            shown->State() == TDbDataSetState::Browse)
            GridManager.KeepDataInGrid(std::move(shown), limit);
        else
            grid.CacheData(limit);
        grid.ShowSortButtons = false;
        GridManager.SetDataSet(nullptr, 0, false);
        try {
            if (ScriptRunner)
                ScriptRunner->ReleaseShownDataSet();
        } catch (...) {
            // The grid shows its own copy; a failure freeing the rows changes nothing shown.
        }
        grid.viewport()->update();
    } catch (const std::exception &) {
        ClearSpreadsheet();
    }
}
