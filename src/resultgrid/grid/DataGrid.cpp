/*
 * Sets up the result grid and keeps the widget in step with its model. Columns, row count, mode
 * and the edit record live in FModel; the base class holds the widget's counts, fixed columns and
 * current cell, which UpdateGridSize derives from the model. A set-up therefore changes the model
 * first and resizes the widget afterwards, inside a redraw bracket whose outermost end repaints.
 * Cells are read through callbacks that the constructor hooks into the model and that forward to
 * the grid's own events. The display state is saved as plain indexes and restored by replaying
 * moves and selections.
 */
#include "DataGrid.h"

#include "foundation/platformutils/TempCursor.h"
#include "resultgrid/grid/GridModeOptions.h"
#include "resultgrid/simpleds/KVSimpleDataSet.h"

#include <QLabel>

TDataGridRedrawGuard::~TDataGridRedrawGuard()
{
    // A destructor is noexcept by default, so an exception leaving it would end the program; it is
    // reported here instead.
    try {
        m_grid.EndRedraw();
    } catch (const std::exception &e) {
        ApplicationHandleException(e);
    }
}

TDataGridDataUpdateGuard::~TDataGridDataUpdateGuard()
{
    // Reaching 0 recalculates the scrollbars, and an error from that must not leave a destructor
    // either.
    try {
        m_grid.EndDataUpdate();
    } catch (const std::exception &e) {
        ApplicationHandleException(e);
    }
}

TDataGrid::TDataGrid(QWidget *parent) : TCustomDrawGridEx(parent)
{
    // A placeholder size until SetupGrid gives the real counts.
    SetCounts(2, 2);
    FEditRecord = -1;
    // The event is looked up at each read, not now, so the owner may set or replace it after
    // construction. With none set, v stays as the model passed it.
    FModel.OnGetCellData = [this](int c, int r, bool formatted, TCellValue &v) {
        if (OnGetCellData)
            OnGetCellData(this, c, r, formatted, v);
    };
    // Without a handler the editor gets the model's own data text of the cell.
    FModel.OnGetEditText = [this](int c, int r) {
        return OnGetEditText ? OnGetEditText(c, r) : FModel.GetDataText(c, r, false);
    };
    // An empty pointer means that the column is read cell by cell.
    FModel.OnGetColumnReader = [this](int c) {
        return OnGetColumnReader ? OnGetColumnReader(c) : std::unique_ptr<IColumnTextReader>();
    };
    // 14 pixels at 96 dpi, scaled to the screen: 144 dpi gives 14 * 144 / 96 = 21. Multiplying
    // before dividing keeps the scale from being cut to a whole number first.
    FSortButtonWidth = 14 * logicalDpiX() / 96;
    SetOptions(GridOptionsForMode(gmBrowse, false));
}

TDataGrid::~TDataGrid() = default;

void TDataGrid::RepaintUnlessUpdating()
{
    // Inside a redraw bracket nothing is lost by skipping this, as the outermost EndRedraw
    // invalidates the whole grid.
    if (!IsRedrawSuspended())
        InvalidateGrid();
}

// The edit row is held both in the model and in the base's FEditRecord; setting it through here
// keeps the two equal. -1 means that no record is in edit.
void TDataGrid::SetEditRecord(int Row)
{
    FModel.EditRecord = Row;
    FEditRecord = Row;
}

void TDataGrid::Status(const QString &Msg)
{
    if (OnStatusMessage)
        OnStatusMessage(this, Msg);
}

// ---------------------------------------------------------------------------------------------
// Redraw and data-update brackets

void TDataGrid::BeginRedraw()
{
    if (FRedrawCount++ == 0)
        viewport()->setUpdatesEnabled(false);
}

void TDataGrid::EndRedraw()
{
    // An unmatched call is ignored, so the count cannot fall below 0 and spoil the next bracket.
    if (FRedrawCount <= 0)
        return;
    if (--FRedrawCount > 0)
        return;
    // Updates come back on before the repaint is asked for, because Qt ignores update requests of
    // a widget whose updates are disabled.
    viewport()->setUpdatesEnabled(true);
    // Named with its class so that the base's handler runs and not this class's override.
    TCustomDrawGridEx::NotifyColWidthsChanged();
    ReCalcProportionalScrollbars();
    InvalidateGrid();
}

void TDataGrid::BeginDataUpdate()
{
    ++FModel.DataUpdateCount;
}

void TDataGrid::EndDataUpdate()
{
    if (FModel.DataUpdateCount <= 0)
        return;
    // Cells read empty while the count was above 0, so the grid is drawn again with their real
    // values.
    if (--FModel.DataUpdateCount == 0) {
        ReCalcProportionalScrollbars();
        InvalidateGrid();
    }
}

// ---------------------------------------------------------------------------------------------
// Set-up, layout and modes

void TDataGrid::UpdateGridSize()
{
    const TDataGridModel::TSize s = FModel.GridSize();
    TDataGridRedrawGuard redraw(*this);
    // One fixed column comes first, whatever the grid had before; a transposed grid gets its
    // second only below, once the new counts are in place.
    SetFixedCols(1);
    SetCounts(s.ColCount, s.RowCount);
    if (FModel.Transposed) {
        // Column 1 is about to become fixed, and the current cell must not stay in a fixed column.
        if (Col() == 1)
            SetCol(2);
        SetFixedCols(2);
    }
    AutoSize(astRowbarOnly, asrVisible, -1);
}

void TDataGrid::SetupGrid(int ADataColsCount, int ADataRowsCount, TGridMode AGridMode,
                          bool AClearSelections, bool AAlwaysShowEditor)
{
    TDataGridRedrawGuard redraw(*this);
    FModel.DropCache();
    FModel.ErrorInGetData = false;
    FModel.Columns.Clear();
    if (AClearSelections) {
        FSelectedCols.Clear();
        FSelectedRows.Clear();
    }
    FModel.Columns.Reset(ADataColsCount);
    // Stored before SetGridMode, which derives the widget's options from it.
    FModel.AlwaysShowEditor = AAlwaysShowEditor;
    SetGridMode(AGridMode);
    FModel.DataRowCount = ADataRowsCount;
    UpdateGridSize();
    // Kept selections were made against the old counts and have to be brought in line with the new
    // ones.
    if (!AClearSelections)
        FixSelections();
}

void TDataGrid::SetGridMode(TGridMode Value)
{
    // A record in edit is posted, not dropped. When the finish handler refuses it, the mode stays
    // as it was and the caller gets an exception.
    if (FModel.GridMode != gmBrowse && RowEditing() && !EndEdit(false, TEditContext::ecUser))
        throw Exception(QString::fromLatin1(DataGridTexts::FinishEditFirst));
    SetOptions(GridOptionsForMode(Value, FModel.AlwaysShowEditor));
    FModel.GridMode = Value;
}

void TDataGrid::SetTransposed(bool Value)
{
    // Outside browse mode, without columns, or when nothing would change, the call does nothing
    // and reports nothing.
    if (FModel.GridMode != gmBrowse || DataColCount() < 1 || Value == FModel.Transposed)
        return;
    auto cursor = CreateTempCursor(Qt::WaitCursor);
    FModel.Transposed = Value;
    UpdateGridSize();
    AutoSize(astBoth, asrVisible, -1);
    // There are two fixed columns when transposed and one otherwise, so this is the first
    // scrolling column either way.
    SetCol(FixedCols());
}

void TDataGrid::SetDataRowCount(int Value)
{
    if (FModel.GridMode != gmBrowse && RowEditing() && !EndEdit(false, TEditContext::ecUser))
        throw Exception(QString::fromLatin1(DataGridTexts::FinishEditFirst));
    // A record still in edit leaves the count alone, since cancelling an insert or ending a delete
    // takes one off it.
    if (RowEditing())
        return;
    FModel.DataRowCount = Value;
    UpdateGridSize();
    FixSelections();
}

void TDataGrid::HideCol(int DisplayCol)
{
    // At least one column that is not fixed has to stay, and fixed columns cannot be hidden.
    if (ColCount() - FixedCols() <= 1 || DisplayCol < FixedCols() || DisplayCol > DataColCount())
        return;
    if (!FModel.Columns.Hide(DisplayCol))
        return;
    // The widget's count follows the display list, which has just lost the column; the data-order
    // list keeps it.
    SetColCount(ColCount() - 1);
    RepaintUnlessUpdating();
}

int TDataGrid::GetColCount(TColIndexType Type) const
{
    return Type == citData ? FModel.Columns.DataCount() : ColCount() - 1;
}

int TDataGrid::GetRowCount(TColIndexType Type) const
{
    // The display count leaves out the caption row but includes the empty insert row, which
    // DataRowCount does not count.
    return Type == citData ? FModel.DataRowCount : RowCount() - 1;
}

void TDataGrid::SetNullText(const QString &v)
{
    FModel.NullText = v;
    RepaintUnlessUpdating();
}

void TDataGrid::SetShowRowNumbers(bool v)
{
    FModel.ShowRowNumbers = v;
    RepaintUnlessUpdating();
}

// ---------------------------------------------------------------------------------------------
// Column accessors

TColInfo *TDataGrid::GetColInfo(int Index, TColIndexType Type) const
{
    return FModel.Columns.Get(Index, Type);
}

QString TDataGrid::GetColCaption(int Index, TColIndexType Type) const
{
    const TColInfo *c = GetColInfo(Index, Type);
    return c ? c->Caption : QString();
}

void TDataGrid::SetColCaption(int Index, TColIndexType Type, const QString &Value)
{
    if (TColInfo *c = GetColInfo(Index, Type)) {
        c->Caption = Value;
        // Only a display index names a grid column. A data index may stand elsewhere once columns
        // were moved or hidden, so nothing is repainted for it.
        if (Type == citDisplay)
            InvalidateCell(Index, 0);
    }
}

TAlignment TDataGrid::GetColAlignments(int Index, TColIndexType Type) const
{
    const TColInfo *c = GetColInfo(Index, Type);
    // In a transposed grid one grid column mixes the values of different fields, so no field's
    // alignment fits it.
    return c && !FModel.Transposed ? c->Alignment : taLeftJustify;
}

void TDataGrid::SetColAlignments(int Index, TColIndexType Type, TAlignment Value)
{
    if (TColInfo *c = GetColInfo(Index, Type)) {
        c->Alignment = Value;
        if (Type == citDisplay)
            InvalidateCol(Index);
    }
}

TAlignment TDataGrid::GetColCaptionAlignments(int Index, TColIndexType Type) const
{
    const TColInfo *c = GetColInfo(Index, Type);
    return c && !FModel.Transposed ? c->CaptionAlignment : taLeftJustify;
}

void TDataGrid::SetColCaptionAlignments(int Index, TColIndexType Type, TAlignment Value)
{
    if (TColInfo *c = GetColInfo(Index, Type))
        c->CaptionAlignment = Value;
}

TSortDir TDataGrid::GetColSortIndicator(int Index, TColIndexType Type) const
{
    const TColInfo *c = GetColInfo(Index, Type);
    return c ? c->SortDir : sdNone;
}

void TDataGrid::SetColSortIndicator(int Index, TColIndexType Type, TSortDir Value)
{
    if (TColInfo *c = GetColInfo(Index, Type))
        c->SortDir = Value;
}

QString TDataGrid::GetCellText(int ACol, int ARow, bool UseNullTextSetting)
{
    return FModel.GetCellText(ACol, ARow, UseNullTextSetting);
}

TCellValue TDataGrid::GetCellData(int ACol, int ARow, bool Formatted)
{
    return FModel.GetCellData(ACol, ARow, Formatted);
}

// ---------------------------------------------------------------------------------------------
// Display state

void TDataGrid::GetGridDisplayState(TGridDisplayState &State)
{
    State.Col = Col();
    State.Row = Row();
    State.LeftCol = LeftCol();
    State.TopRow = TopRow();
    State.SelType = GetSelectionType();
    State.AnchorCell = QPoint(FAnchor.X, FAnchor.Y);
    State.CurrentCell = QPoint(FCurrent.X, FCurrent.Y);
    // A range is saved by its anchor and current cell above, so these lists are asked for without
    // it.
    State.SelCols = GetSelectedCols(false);
    State.SelRows = GetSelectedRows(false);
}

void TDataGrid::RestoreSpans(const TSelectionArray &Items, bool Cols)
{
    // The first one selects as a click would (clearing the rest, moving the current cell);
    // the others join in runs, so a saved selection of millions of rows is restored in steps
    // of runs rather than one repaint per row.
    bool first = true;
    int runStart = -1, runEnd = -1;
    GridIndexSet &set = Cols ? FSelectedCols : FSelectedRows;
    auto flush = [&] {
        if (runStart >= 0)
            set.AddRange(runStart, runEnd);
        runStart = -1;
    };
    for (int i : Items) {
        // The saved indexes may come from a larger result; those outside the present grid are
        // passed over.
        const bool valid = Cols ? i >= FixedCols() && i < ColCount() && FixedRows() < RowCount()
                                : i >= FixedRows() && i < RowCount() && FixedCols() < ColCount();
        if (!valid)
            continue;
        if (first) {
            if (Cols)
                SelectCols(i, true, false, false);
            else
                SelectRows(i, true, false, false);
            first = false;
            continue;
        }
        // For items 3, 4, 5, 9 the 3 selects as a click, 4 opens a run, 5 extends it, and 9
        // flushes 4..5 and opens 9..9, which the last flush adds.
        if (runStart >= 0 && i == runEnd + 1) {
            runEnd = i;
        } else {
            flush();
            runStart = runEnd = i;
        }
    }
    flush();
    RepaintUnlessUpdating();
}

void TDataGrid::SetGridDisplayState(const TGridDisplayState &State)
{
    auto inArea = [this](int c, int r) {
        return c >= FixedCols() && r >= FixedRows() && c < ColCount() && r < RowCount();
    };
    try {
        if (inArea(State.Col, State.Row)) {
            // The move comes before the scroll position, so that the saved position wins over any
            // scrolling the move causes.
            MoveCurrentCell(State.Col, State.Row, true, false);
            if (inArea(State.LeftCol, State.TopRow))
                SetTopLeft(State.LeftCol, State.TopRow);
        }
        switch (State.SelType) {
        case stRange:
            if (inArea(State.AnchorCell.x(), State.AnchorCell.y()) &&
                inArea(State.CurrentCell.x(), State.CurrentCell.y())) {
                // The first move takes the anchor along; the second leaves it there, which
                // stretches the range to the saved cell.
                MoveCurrentCell(State.AnchorCell.x(), State.AnchorCell.y(), true, false);
                MoveCurrentCell(State.CurrentCell.x(), State.CurrentCell.y(), false, false);
            }
            break;
        case stCols:
            RestoreSpans(State.SelCols, true);
            break;
        case stRows:
            RestoreSpans(State.SelRows, false);
            break;
        case stNone:
            break;
        }
    } catch (...) {
        // A failed restore falls back to the first data cell. A failure of that too is swallowed,
        // so the caller sees no exception.
        try {
            MoveCurrentCell(FixedCols(), FixedRows(), true, true);
        } catch (...) {
        }
    }
}

std::unique_ptr<TKVSimpleDataSet> TDataGrid::GetSimpleDS(int TimeOut, bool *TimedOut)
{
    return FModel.GetSimpleDS(TimeOut, TimedOut);
}
