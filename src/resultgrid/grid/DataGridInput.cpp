// Mouse, keyboard, selection, sorting and scroll bars of the result grid.
#include "DataGrid.h"

#include "resultgrid/grid/GridModeOptions.h"
#include "resultgrid/gridbase/GridScrollRoutines.h"
#include "resultgrid/gridbase/InplaceEdit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollBar>
#include <QToolTip>

namespace {

// Turns mouse, keyboard and timer input into selection, sorting, column moves and scrolling for
// the grid. A selection lives in one of three places: the column set, the row set, or the
// rectangle between FAnchor and FCurrent; GetSelectionType ranks them in that order, and the other
// selection methods build on its answer. A press in MouseDown records what was hit, DragTick
// extends a caption or row-header drag from a timer, and MouseUp stops that timer and completes a
// sort click. FIgnoreCellSelect lets code move the focused cell without SelectCell wiping the
// column and row sets. The proportional scroll bars are recomputed after each change of counts,
// sizes or widget size.
constexpr int DragTimerId = 2;
constexpr int DragColsInterval = 90;
constexpr int DragRowsInterval = 60;
// Width in pixels of the strip at a caption's edges where a double-click sizes a column, and the
// distance past the last column that still counts as that column.
constexpr int SizingZone = 7;
constexpr int PressZone = 5;

TSelectionArray toArray(const GridIndexSet &set)
{
    return set.Items();
}

TSelectionArray rangeArray(int from, int to)
{
    // An empty result stands for a reversed span: from 3 to 2 gives no entries, from 3 to 5 gives
    // 3, 4, 5.
    TSelectionArray out;
    if (to >= from) {
        out.reserve(size_t(to - from + 1));
        for (int i = from; i <= to; ++i)
            out.push_back(i);
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Selection

TSelectionType TDataGrid::GetSelectionType() const
{
    // The column set outranks the row set, which outranks the rectangle, so code that selects rows
    // must empty the column set or the rows are never reported.
    if (!FSelectedCols.IsEmpty())
        return stCols;
    if (!FSelectedRows.IsEmpty())
        return stRows;
    const TGridRect s = Selection();
    if (s.Left < 0)
        return stNone;
    // A rectangle of one cell is just the focused cell and counts as no selection; two cells side
    // by side or one above the other already make a range.
    if (s.Left != s.Right)
        return stRange;
    if (s.Top == s.Bottom)
        return stNone;
    return stRange;
}

bool TDataGrid::IsCellSelected(int ACol, int ARow) const
{
    switch (GetSelectionType()) {
    case stRange:
        return Selection().Contains(ACol, ARow);
    case stCols:
        return FSelectedCols.Contains(ACol);
    case stRows:
        return FSelectedRows.Contains(ARow);
    case stNone:
        break;
    }
    // With no real selection the focused cell alone counts as selected.
    return ACol == Col() && ARow == Row();
}

bool TDataGrid::IsColSelected(int ADisplayCol) const
{
    return GetSelectionType() == stCols && FSelectedCols.Contains(ADisplayCol);
}

TSelectionArray TDataGrid::GetSelectedCols(bool UseSelectionRange) const
{
    // Without UseSelectionRange the caller gets just the explicit column set, which may be empty.
    // With it, the other selection types are translated into columns: the focused column, the
    // columns of the range, or, for a row selection, columns 1 to the display count.
    const TSelectionType t = GetSelectionType();
    if (!UseSelectionRange || t == stCols)
        return toArray(FSelectedCols);
    switch (t) {
    case stNone:
        return {Col()};
    case stRange: {
        const TGridRect r = GetNormalizedRangeSelection();
        return rangeArray(r.Left, r.Right);
    }
    default:
        return rangeArray(1, GetColCount(citDisplay));
    }
}

TSelectionArray TDataGrid::GetSelectedRows(bool UseSelectionRange) const
{
    const TSelectionType t = GetSelectionType();
    if (!UseSelectionRange || t == stRows)
        return toArray(FSelectedRows);
    switch (t) {
    case stNone:
        return {Row()};
    case stRange: {
        const TGridRect r = GetNormalizedRangeSelection();
        return rangeArray(r.Top, r.Bottom);
    }
    default:
        // Reached for a column selection, which covers the rows from 1 on. In gmEditInsert the
        // count comes from DataRowCount instead of the display row count.
        return rangeArray(1, FModel.GridMode == gmEditInsert ? FModel.DataRowCount
                                                             : GetRowCount(citDisplay));
    }
}

TGridRect TDataGrid::GetNormalizedRangeSelection() const
{
    // FAnchor may lie on either side of FCurrent, so the sides are sorted here. A range dragged
    // from column 5, row 9 back to column 2, row 4 gives Left 2, Top 4, Right 5, Bottom 9.
    const TGridRect s = Selection();
    return TGridRect{std::min(s.Left, s.Right), std::min(s.Top, s.Bottom),
                     std::max(s.Left, s.Right), std::max(s.Top, s.Bottom)};
}

void TDataGrid::ClearSelections(bool ACols, bool ARows, bool ARange)
{
    if (ACols)
        FSelectedCols.Clear();
    if (ARows)
        FSelectedRows.Clear();
    // A range is cleared by pulling the anchor onto the current cell, which itself stays put. The
    // old rectangle must be read first, because afterwards nothing tells which cells to repaint.
    if (ARange && !(FAnchor == FCurrent)) {
        const TGridRect old = Selection();
        FAnchor = FCurrent;
        if (!IsRedrawSuspended())
            InvalidateSelectionChange(old);
    }
    RepaintUnlessUpdating();
}

// Brings the focused cell to the top left of whatever is selected, without changing which cells
// are selected.
void TDataGrid::NormalizeSelections()
{
    switch (GetSelectionType()) {
    case stRange: {
        const TGridRect r = GetNormalizedRangeSelection();
        // Swaps corners only: the current cell becomes the top left and the anchor the bottom
        // right, so the rectangle covers the same cells.
        FCurrent = {r.Left, r.Top};
        FAnchor = {r.Right, r.Bottom};
        break;
    }
    case stCols: {
        const int first = FSelectedCols.First();
        if (!(FCurrent == TGridCoord{first, FixedRows()})) {
            // The move goes through cell selection, which normally clears the column and row sets.
            // The flag suppresses that in SelectCell, and the copy puts the set back whatever else
            // the move did to it.
            const GridIndexSet keep = FSelectedCols;
            TDataGridRedrawGuard redraw(*this);
            FIgnoreCellSelect = true;
            MoveCurrentCell(first, FixedRows(), true, true);
            FIgnoreCellSelect = false;
            FSelectedCols = keep;
        }
        break;
    }
    case stRows: {
        const int first = FSelectedRows.First();
        if (!(FCurrent == TGridCoord{FixedCols(), first})) {
            const GridIndexSet keep = FSelectedRows;
            TDataGridRedrawGuard redraw(*this);
            FIgnoreCellSelect = true;
            MoveCurrentCell(FixedCols(), first, true, true);
            FIgnoreCellSelect = false;
            FSelectedRows = keep;
        }
        break;
    }
    case stNone:
        break;
    }
    RepaintUnlessUpdating();
}

void TDataGrid::FixSelections()
{
    // Trims indexes that no longer exist after the grid has shrunk. With one fixed column and six
    // columns in all the limit is 5, the index of the last column.
    FSelectedCols.RemoveAbove(ColCount() - FixedCols());
    FSelectedRows.RemoveAbove(RowCount() - FixedRows());
    RepaintUnlessUpdating();
}

void TDataGrid::SetSpanSelection(GridIndexSet &Set, int From, int To)
{
    // One step for the whole span, however many rows it covers.
    Set.Clear();
    // Callers pass the anchor as From, so From is larger than To when the user extends backwards.
    Set.AddRange(From, To);
    RepaintUnlessUpdating();
}

// Add keeps an existing column selection; without it, or when another kind of selection is active,
// everything is cleared first. Toggle therefore matters only together with Add: with columns 2 and
// 3 selected, a toggling add of 3 leaves 2, while a plain select of 3 leaves 3 selected. Fixed
// columns, indexes out of range and calls during row editing are ignored.
void TDataGrid::SelectCols(int ACol, bool Add, bool SetAnchor, bool Toggle)
{
    if (RowEditing() || ACol < FixedCols() || ACol >= ColCount())
        return;
    if (!(GetSelectionType() == stCols && Add))
        ClearSelections(true, true, true);
    if (SetAnchor)
        FAnchorIndex = ACol;
    // The first column selected also takes the focus, so that a later Shift-click can start its
    // span from Col().
    if (FSelectedCols.IsEmpty()) {
        FIgnoreCellSelect = true;
        try {
            MoveCurrentCell(ACol, Row(), true, false);
        } catch (...) {
            // The flag must be reset even when the move throws, or SelectCell would stop clearing
            // the column and row sets on later cell moves.
            FIgnoreCellSelect = false;
            throw;
        }
        FIgnoreCellSelect = false;
    }
    bool changed = false;
    if (!FSelectedCols.Contains(ACol)) {
        FSelectedCols.Add(ACol);
        changed = true;
    } else if (Toggle) {
        FSelectedCols.Remove(ACol);
        changed = true;
    }
    if (changed)
        InvalidateCol(ACol);
}

// Mirrors SelectCols for rows: the same clearing, toggling and exception handling, with the focus
// moved to the first row selected while the column stays.
void TDataGrid::SelectRows(int ARow, bool Add, bool SetAnchor, bool Toggle)
{
    if (RowEditing() || ARow < FixedRows() || ARow >= RowCount())
        return;
    if (!(GetSelectionType() == stRows && Add))
        ClearSelections(true, true, true);
    if (SetAnchor)
        FAnchorIndex = ARow;
    if (FSelectedRows.IsEmpty()) {
        FIgnoreCellSelect = true;
        try {
            MoveCurrentCell(Col(), ARow, true, false);
        } catch (...) {
            FIgnoreCellSelect = false;
            throw;
        }
        FIgnoreCellSelect = false;
    }
    bool changed = false;
    if (!FSelectedRows.Contains(ARow)) {
        FSelectedRows.Add(ARow);
        changed = true;
    } else if (Toggle) {
        FSelectedRows.Remove(ARow);
        changed = true;
    }
    if (changed)
        InvalidateRow(ARow);
}

void TDataGrid::SelectAllCells()
{
    if (RowEditing())
        return;
    // The result is a range, not a filled row or column set. The move puts the current cell at the
    // first data cell, then the anchor jumps to the last one, and the rectangle from before that
    // jump is handed over for repainting.
    ClearSelections(true, true, true);
    MoveCurrentCell(FixedCols(), FixedRows(), true, false);
    const TGridRect old = Selection();
    FAnchor = {ColCount() - 1, RowCount() - 1};
    InvalidateSelectionChange(old);
}

bool TDataGrid::SelectCell(int ACol, int ARow)
{
    // Leaving the row under edit first tries to finish the edit; if that fails, the move is
    // refused and the user stays in the row.
    if (RowEditing() && ARow != FModel.EditRecord && !EndEdit(false, TEditContext::ecUser))
        return false;
    if (!TCustomDrawGridEx::SelectCell(ACol, ARow))
        return false;
    // Row() still gives the old row at this point, so the header cells of both the row being left
    // and the row being entered can be repainted.
    if (ARow != Row()) {
        InvalidateCell(0, Row());
        InvalidateCell(0, ARow);
    }
    // The range is left out of the clearing here; an ordinary cell move drops just the column and
    // row sets.
    if (!FIgnoreCellSelect && (!FSelectedCols.IsEmpty() || !FSelectedRows.IsEmpty()))
        ClearSelections(true, true, false);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Keyboard

void TDataGrid::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // Rewriting the key before anything else makes Enter follow the same path as Tab in the base
    // class.
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        Key = Qt::Key_Tab;
    if (Key == Qt::Key_Escape) {
        // Escape works in two stages. With the editor open it undoes just the current cell, and
        // the row edit ends only if no other column is modified; with the editor closed it ends
        // the whole row edit. So after changing two cells, the first Escape keeps the other change
        // and the second drops the row edit.
        if (FInplaceEdit && FInplaceEdit->Visible()) {
            HideEditorWindow();
            LeaveEditorMode();
            if (TColInfo *c = GetColInfo(Col(), citDisplay)) {
                c->NewEditValue = c->OldEditValue;
                c->NewEditFilename.clear();
                c->NewEditNull = false;
                c->NewEditHex = false;
                c->Modified = false;
            }
            bool anyModified = false;
            FModel.Columns.ForEachData([&](const TColInfo &c) { anyModified |= c.Modified; });
            if (!anyModified && RowEditing())
                EndEdit(true, TEditContext::ecUser);
            InvalidateCell(Col(), Row());
        } else if (RowEditing()) {
            EndEdit(true, TEditContext::ecUser);
        }
    }
    if (Key == Qt::Key_Plus && Shift.testFlag(Qt::ControlModifier) &&
        !Shift.testFlag(Qt::AltModifier)) {
        // Ctrl+Plus sizes the columns in general by passing -1; with Shift held as well, just the
        // focused column is passed. Zeroing Key marks the key as used.
        AutoSize(astBoth, asrVisible, Shift.testFlag(Qt::ShiftModifier) ? Col() : -1);
        Key = 0;
        return;
    }
    TCustomDrawGridEx::KeyDown(Key, Shift);
}

void TDataGrid::KeyPress(QChar &Key)
{
    if (Key == QChar(13)) {
        if (FInplaceEdit && FInplaceEdit->Visible()) {
            // In the editor Enter moves on like Tab; the character itself is dropped.
            Key = QChar(0);
            int tab = Qt::Key_Tab;
            KeyDown(tab, Qt::NoModifier);
            return;
        } else if (!Options().testFlag(goAlwaysShowEditor)) {
            // Without a permanently shown editor the character is swallowed; with one it goes on
            // to the base class.
            Key = QChar(0);
        }
    }
    TCustomDrawGridEx::KeyPress(Key);
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TDataGrid::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y,
                          bool DoubleClick)
{
    // Permission to move a column is withdrawn at each press and granted again below only when the
    // press qualifies, so it never carries over from an earlier click.
    SetOptions(Options() & ~TGridOptions(goColMoving));
    FAllowColMove = false;
    FDragState = dsNone;
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    // A press slightly right of the last column hits no cell; looking 7 pixels to the left lets
    // its right edge still be grabbed.
    if (ACol == -1)
        MouseToCell(X - SizingZone, Y, ACol, ARow);
    const QRect CR = CellRect(ACol, ARow);
    // QRect::right() is one less than left plus width, hence the + 1 here and below. For a column
    // from 100 to 180 with a 16-pixel button and a margin of 2, the button zone begins after 162.
    const bool onSortButton =
        ShowSortButtons && X > CR.right() + 1 - FSortButtonWidth - CellMarginHorz;
    const bool displayCol = ACol >= FixedCols() && ACol < ColCount();

    // Ctrl-clicks toggle a selected column instead of starting to move it.
    if (Button == Qt::LeftButton && !Shift.testFlag(Qt::ShiftModifier) &&
        !Shift.testFlag(Qt::ControlModifier) && FixedRows() > 0 && ARow == 0 &&
        GridState() == gsNormal && !FModel.Transposed && displayCol && !onSortButton &&
        IsColSelected(ACol)) {
        // Must happen before the base handler runs, so that it sees the option during this same
        // press. Only a caption that is already selected qualifies: the first click selects, the
        // next press may drag.
        SetOptions(Options() | goColMoving);
        FAllowColMove = true;
    }
    if (DoubleClick && Button == Qt::LeftButton) {
        if (FixedRows() > 0 && ARow <= 0) {
            // Near its left edge a caption stands for the column before it. With a caption from
            // 100 to 180, a double-click below 107 sizes the previous column and one above 173
            // sizes this one.
            if (X < CR.left() + SizingZone && ACol > FixedCols()) {
                AutoSize(astBoth, asrVisible, ACol - 1);
                return;
            }
            if (X > CR.right() + 1 - SizingZone && ACol > 0) {
                AutoSize(astBoth, asrVisible, ACol);
                return;
            }
        }
        if (ACol < FixedCols() || ARow < FixedRows())
            return;
    }
    TCustomDrawGridEx::MouseDown(Button, Shift, X, Y, DoubleClick);
    // If the base handler has started sizing or moving a column, the state is no longer normal and
    // the press must not also change the selection.
    if (DoubleClick || Button != Qt::LeftButton || GridState() != gsNormal)
        return;
    const bool ctrl = Shift.testFlag(Qt::ControlModifier);
    const bool shift = Shift.testFlag(Qt::ShiftModifier);
    if (ACol == 0 && ARow == 0 && FixedRows() > 0 && FixedCols() > 0) {
        if (ctrl) {
            SetTransposed(!FModel.Transposed);
        } else {
            const TGridRect all{FixedCols(), FixedRows(), ColCount() - 1, RowCount() - 1};
            // A second click on the corner cell undoes the first: if the range already spans all
            // data cells, it collapses to the focused cell.
            if (GetSelectionType() == stRange && GetNormalizedRangeSelection() == all)
                MoveCurrentCell(Col(), Row(), true, false);
            else
                SelectAllCells();
        }
        return;
    }
    // The strip is shifted left by PressZone, so for a caption from 100 to 180 a press beyond 175
    // does not select the column.
    if (ARow == 0 && FixedRows() > 0 && displayCol && X >= CR.left() - PressZone &&
        X <= CR.right() + 1 - PressZone) {
        if (shift) {
            FDragState = dsNone;
            // MouseUp without Shift resets the anchor to -1, so the first Shift-click starts from
            // the focused column. Clicking column 3 and then Shift-clicking 6 selects 3 to 6; a
            // further Shift-click on 4 keeps the anchor and gives 3 to 4.
            if (!(GetSelectionType() == stCols && FAnchorIndex >= 0))
                FAnchorIndex = Col();
            FSelectedRows.Clear();
            SetSpanSelection(FSelectedCols, FAnchorIndex, ACol);
        } else if (ShowSortButtons && !FModel.Transposed && onSortButton && !RowEditing()) {
            // Only the press is recorded; the sort happens in MouseUp if the button is released
            // over the same caption's button.
            FSortButtonDownCol = ACol;
            InvalidateCell(ACol, 0);
        } else {
            FDragState = dsCols;
            // Starting with the pressed column keeps DragTick idle until the pointer reaches
            // another one. Otherwise its first tick would replace a set built by Ctrl-clicks with
            // a plain span.
            FLastDragIndex = ACol;
            SelectCols(ACol, ctrl, true, true);
            SetGridTimer(DragTimerId, DragColsInterval);
        }
        return;
    }
    if (ACol == 0 && FixedCols() > 0 && ARow >= FixedRows() && ARow < RowCount()) {
        if (shift) {
            FDragState = dsNone;
            if (!(GetSelectionType() == stRows && FAnchorIndex >= 0))
                FAnchorIndex = Row();
            // The column set has to be emptied, since it would take precedence over the rows in
            // GetSelectionType.
            FSelectedCols.Clear();
            SetSpanSelection(FSelectedRows, FAnchorIndex, ARow);
        } else {
            FDragState = dsRows;
            FLastDragIndex = ARow;
            SelectRows(ARow, ctrl, true, true);
            SetGridTimer(DragTimerId, DragRowsInterval);
        }
    }
}

void TDataGrid::MouseMove(Qt::KeyboardModifiers Shift, int X, int Y)
{
    TCustomDrawGridEx::MouseMove(Shift, X, Y);
    UpdateHeaderHint(X, Y);
}

void TDataGrid::TimerTick(int TimerId)
{
    if (TimerId != DragTimerId) {
        TCustomDrawGridEx::TimerTick(TimerId);
        return;
    }
    DragTick();
}

// Runs on a timer rather than on mouse moves, so scrolling goes on while the pointer rests outside
// the viewport. Each tick finds the column or row reached, scrolling if needed, and rebuilds the
// span from the anchor when that index has changed.
void TDataGrid::DragTick()
{
    const QPoint pt = PointerPos();
    int ACol = -1, ARow = -1;
    MouseToCell(pt.x(), pt.y(), ACol, ARow);
    int reached = -1;
    if (FDragState == dsCols) {
        reached = ACol;
        if (LeftCol() > FixedCols() && pt.x() < 0) {
            SetLeftCol(std::max(LeftCol() - 1, FixedCols()));
            reached = LeftCol();
        } else if (pt.x() > viewport()->width()) {
            if (LeftCol() + VisibleColCount() < ColCount()) {
                SetLeftCol(LeftCol() + 1);
                reached = std::min(LeftCol() + VisibleColCount(), ColCount() - 1);
            } else {
                reached = ColCount() - 1;
            }
        }
        if (FAnchorIndex >= 0 && reached != FLastDragIndex && reached >= FixedCols() &&
            reached < ColCount()) {
            SetSpanSelection(FSelectedCols, FAnchorIndex, reached);
            FLastDragIndex = reached;
        }
    } else if (FDragState == dsRows) {
        reached = ARow;
        const int captionBottom = FixedRows() > 0 ? CellRect(0, 0).bottom() + 1 : 0;
        if (TopRow() > FixedRows() && pt.y() < captionBottom) {
            // More than 40 pixels past the edge the rows scroll 25 at a time instead of one, so
            // long results can be crossed quickly.
            const int step = captionBottom - pt.y() > 40 ? 25 : 1;
            SetTopRow(std::max(TopRow() - step, FixedRows()));
            reached = TopRow();
        } else if (pt.y() > viewport()->height()) {
            if (TopRow() + VisibleRowCount() < RowCount()) {
                const int step = pt.y() - viewport()->height() > 40 ? 25 : 1;
                // Caps the fast step near the end of the data. With 1000 rows, a viewport of 400
                // pixels and rows of 20, the top row goes no further than 1000 - 20 + 2 = 982.
                const int maxTop = RowCount() - viewport()->height() / DefaultRowHeight() + 2;
                SetTopRow(std::min(TopRow() + step, maxTop));
                reached = std::min(TopRow() + VisibleRowCount() + 1, RowCount() - 1);
            } else {
                reached = RowCount() - 1;
            }
        }
        if (FAnchorIndex >= 0 && reached != FLastDragIndex && reached >= FixedRows() &&
            reached < RowCount()) {
            SetSpanSelection(FSelectedRows, FAnchorIndex, reached);
            FLastDragIndex = reached;
        }
    }
}

void TDataGrid::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    const QRect CR = CellRect(ACol, ARow);
    // FDragState has to be tested before it is reset, as it tells whether the drag timer was
    // started.
    if (FDragState != dsNone)
        KillGridTimer(DragTimerId);
    FDragState = dsNone;
    FLastDragIndex = -1;
    if (!Shift.testFlag(Qt::ShiftModifier))
        FAnchorIndex = -1;
    // A column the user sized keeps the width given.
    if (GridState() == gsColSizing)
        if (TColInfo *col = GetColInfo(FSizingIndex, citDisplay))
            col->FitToViewCap = 0;
    TCustomDrawGridEx::MouseUp(Button, Shift, X, Y);
    if (FSortButtonDownCol < 0)
        return;
    const int held = FSortButtonDownCol;
    if (ACol == held && X > CR.right() + 1 - FSortButtonWidth - CellMarginHorz) {
        TColInfo *col = GetColInfo(held, citDisplay);
        if (!col)
            return;
        const bool ctrl = Shift.testFlag(Qt::ControlModifier);
        const bool automatic = AutoSortButtonHandling && !ctrl;
        // With automatic handling the next direction is worked out here; with Ctrl, or without
        // automatic handling, the handler receives the current direction and the marks are left to
        // it.
        const TSortDir dir = automatic ? NextSortDir(col->SortDir) : col->SortDir;
        bool clear = true, allow = true;
        if (OnSortButtonClickedEvent) {
            OnSortButtonClickedEvent(this, Shift, col->DataCol(), dir, clear, allow);
            // The handler may have rebound the columns (a message box runs the event loop, where
            // a new result can arrive): the column is looked up again, never kept.
            col = GetColInfo(held, citDisplay);
        }
        if (allow) {
            if (automatic && col) {
                // The old marks are removed from all columns before the new one is set, leaving a
                // single sorted column. This waits until the handler has agreed, so a refused sort
                // changes no mark.
                FModel.Columns.ForEachData([](TColInfo &c) { c.SortDir = sdNone; });
                InvalidateRow(0);
                col->SortDir = dir;
                InvalidateCol(held);
            }
            // The column selection survives a sort; rows and ranges are cleared unless the handler
            // sets clear to false.
            if (clear)
                ClearSelections(false, true, true);
        }
    }
    FSortButtonDownCol = -1;
    InvalidateCell(held, 0);
}

// Sorts from code rather than by click. Unlike in MouseUp, the mark is set before the handler runs
// and is reset to sdNone if the handler refuses. AddToSort keeps the marks of other columns and is
// reported to the handler as a Ctrl-click.
void TDataGrid::SortColumn(int DisplayIndex, TSortDir SortDir, bool Toggle, bool AddToSort)
{
    Q_UNUSED(Toggle);
    TColInfo *col = GetColInfo(DisplayIndex, citDisplay);
    if (!col)
        return;
    if (AutoSortButtonHandling && !AddToSort) {
        FModel.Columns.ForEachData([](TColInfo &c) { c.SortDir = sdNone; });
        InvalidateRow(0);
    }
    col->SortDir = SortDir;
    InvalidateCol(DisplayIndex);
    if (OnSortButtonClickedEvent) {
        bool clear = true, allow = true;
        OnSortButtonClickedEvent(this, AddToSort ? Qt::ControlModifier : Qt::NoModifier,
                                 col->DataCol(), SortDir, clear, allow);
        col = GetColInfo(DisplayIndex, citDisplay); // as above: the handler may rebind
        if (!allow && col)
            col->SortDir = sdNone;
        else if (clear)
            ClearSelections(false, true, true);
    }
}

bool TDataGrid::ScrollWheel(bool Down, Qt::KeyboardModifiers Shift)
{
    if (Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier) ||
        QApplication::mouseButtons() != Qt::NoButton)
        return false;
    // Scrolls at least one line and at most one page: a system setting of 3 with just 2 visible
    // rows gives 2. The closing scEndScroll ends the series as a scroll bar release would.
    const int lines =
        std::min(std::max(1, QApplication::wheelScrollLines()), std::max(1, VisibleRowCount()));
    for (int i = 0; i < lines; ++i)
        HandleScrollBar(sbVertical, Down ? scLineDown : scLineUp, 0);
    HandleScrollBar(sbVertical, scEndScroll, 0);
    return true;
}

bool TDataGrid::DoMouseWheelDown(Qt::KeyboardModifiers Shift, QPoint MousePos)
{
    if (TCustomDrawGridEx::DoMouseWheelDown(Shift, MousePos))
        return true;
    return ScrollWheel(true, Shift);
}

bool TDataGrid::DoMouseWheelUp(Qt::KeyboardModifiers Shift, QPoint MousePos)
{
    if (TCustomDrawGridEx::DoMouseWheelUp(Shift, MousePos))
        return true;
    return ScrollWheel(false, Shift);
}

// ---------------------------------------------------------------------------------------------
// Column drag

bool TDataGrid::StartColumnDrag(int &, int &, QPoint)
{
    return !RowEditing() && FAllowColMove;
}

bool TDataGrid::FinishColumnDrag(int &Origin, int &Destination, QPoint)
{
    Q_UNUSED(Origin);
    // With at most one column selected, true leaves the move to the caller. False means the drag
    // is finished here: either the columns have been moved one by one, or the destination lies
    // inside the selection and nothing moves.
    if (FSelectedCols.Count() <= 1)
        return true;
    const TSelectionArray cols = FSelectedCols.Items();
    if (std::find(cols.begin(), cols.end(), Destination) != cols.end())
        return false;
    // Each column is moved next to the one moved before it; taking a column out from the
    // left of the previous one shifts that one left.
    TDataGridRedrawGuard redraw(*this);
    // Trace with columns 2 and 4 dropped on 6: moving 2 to 6 shifts 4 down to 3; that one then
    // also goes to 6, which pushes the first back to 5. The two end at 5 and 6 in their old order.
    std::vector<int> positions(cols.begin(), cols.end());
    int target = Destination;
    std::vector<int> placed;
    for (size_t i = 0; i < positions.size(); ++i) {
        const int from = positions[i];
        int to = target;
        if (i > 0)
            to = from > placed.back() ? placed.back() + 1 : placed.back();
        MoveColumnTo(from, to);
        // Later positions shift with the move.
        for (size_t k = i + 1; k < positions.size(); ++k) {
            int &p = positions[k];
            if (from < p && to >= p)
                --p;
            else if (from > p && to <= p)
                ++p;
        }
        // Columns already placed can shift as well, and the next step aims at placed.back(), so
        // these positions must stay current.
        for (int &p : placed) {
            if (from < p && to >= p)
                --p;
            else if (from > p && to <= p)
                ++p;
        }
        placed.push_back(to);
        target = to;
    }
    // Rebuilt from the final positions, because ColumnMoved swaps just one index in the set and
    // does not shift the others.
    FSelectedCols.Clear();
    for (int p : placed)
        FSelectedCols.Add(p);
    return false;
}

void TDataGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    TCustomDrawGridEx::ColumnMoved(FromIndex, ToIndex);
    if (FromIndex == ToIndex)
        return;
    FSelectedCols.Remove(FromIndex);
    // The model's columns are reordered to match the grid, and the moved column ends up selected
    // at its new index.
    FModel.Columns.Move(FromIndex, ToIndex);
    FSelectedCols.Add(ToIndex);
    RepaintUnlessUpdating();
}

// ---------------------------------------------------------------------------------------------
// Scroll bars, focus, size

void TDataGrid::ReCalcProportionalScrollbars()
{
    if (!isVisible() || IsRedrawSuspended() || FScrollBars == ssNone)
        return;
    const TGridDrawInfo info = CalcDrawInfo();
    auto apply = [&](TScrollBarKind kind, const GridAxis &axis, int fixed, int first, int count,
                     int client) {
        if (count <= fixed)
            return;
        // Fixed part, whole scrollable part and the part scrolled out of view. With one fixed row,
        // 1001 rows and TopRow 11 the spans run from 0 to 1, 1 to 1001 and 1 to 11. The 64-bit
        // type leaves room for very long results.
        const int64_t F = axis.Span(0, fixed);
        const int64_t S = axis.Span(fixed, count);
        const int64_t A = axis.Span(fixed, first);
        GridScroll::ProportionalBar bar;
        if (!GridScroll::CalcProportionalBar(client, F, S, A, ProportionalScrolling, bar))
            return;
        // A negative position means that none was worked out, so the bar keeps its present value;
        // others are capped at BarMax.
        const int pos =
            bar.Position >= 0 ? std::min(bar.Position, GridScroll::BarMax) : Bar(kind)->value();
        SetScrollBarInfo(kind, 0, bar.Maximum, bar.Page, pos);
    };
    if (FScrollBars != ssVertical)
        apply(sbHorizontal, info.Horz, FixedCols(), LeftCol(), ColCount(), viewport()->width());
    if (FScrollBars != ssHorizontal)
        apply(sbVertical, info.Vert, FixedRows(), TopRow(), RowCount(), viewport()->height());
}

void TDataGrid::CountsChanged(int OldColCount, int OldRowCount)
{
    TCustomDrawGridEx::CountsChanged(OldColCount, OldRowCount);
    ReCalcProportionalScrollbars();
}

void TDataGrid::NotifyColWidthsChanged()
{
    TCustomDrawGridEx::NotifyColWidthsChanged();
    ReCalcProportionalScrollbars();
}

void TDataGrid::NotifyRowHeightsChanged()
{
    TCustomDrawGridEx::NotifyRowHeightsChanged();
    ReCalcProportionalScrollbars();
}

void TDataGrid::resizeEvent(QResizeEvent *event)
{
    TCustomDrawGridEx::resizeEvent(event);
    GuardedCall([&] { ReCalcProportionalScrollbars(); });
}

void TDataGrid::focusInEvent(QFocusEvent *event)
{
    TCustomDrawGridEx::focusInEvent(event);
    const TSelectionType t = GetSelectionType();
    // Column and row selections can reach across the whole grid, so a focus change repaints all of
    // it instead of single cells.
    if (t == stCols || t == stRows)
        InvalidateGrid();
}

void TDataGrid::focusOutEvent(QFocusEvent *event)
{
    TCustomDrawGridEx::focusOutEvent(event);
    const TSelectionType t = GetSelectionType();
    if (t == stCols || t == stRows)
        InvalidateGrid();
}

void TDataGrid::changeEvent(QEvent *event)
{
    // The text cache gets the new font before the base class reacts to the change, so it does not
    // work with the old one.
    if (event->type() == QEvent::FontChange)
        FTextCache.SetFont(font());
    TCustomDrawGridEx::changeEvent(event);
}

bool TDataGrid::viewportEvent(QEvent *event)
{
    // No mouse move arrives once the pointer has left the viewport, so the hint has to be hidden
    // here.
    if (event->type() == QEvent::Leave)
        HideHeaderHint();
    return TCustomDrawGridEx::viewportEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Caption hints

void TDataGrid::UpdateHeaderHint(int X, int Y)
{
    if (!ShowHeaderHints)
        return;
    int ACol = -1, ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    if (ARow != 0 || ACol <= 0) {
        HideHeaderHint();
        return;
    }
    if (FHintCell != QPoint(ACol, ARow))
        HideHeaderHint();
    const QString caption = GetCellText(ACol, 0, true);
    // Room left for the caption text: a column 100 wide with margins of 2 and a 16-pixel sort
    // button leaves 80. A hint appears only when the text is wider than that and the application
    // is active.
    const int avail =
        ColWidths(ACol) - 2 * CellMarginHorz - (ShowSortButtons ? FSortButtonWidth : 0);
    if (QFontMetrics(font()).horizontalAdvance(caption) <= avail ||
        QApplication::applicationState() != Qt::ApplicationActive) {
        HideHeaderHint();
        return;
    }
    if (!FHintWnd) {
        // Created on first need and then reused; as a child of the grid the label is deleted along
        // with it.
        FHintWnd = new QLabel(this, Qt::ToolTip);
        FHintWnd->setObjectName(QStringLiteral("DataGridHeaderHint"));
        FHintWnd->setPalette(QToolTip::palette());
        FHintWnd->setAutoFillBackground(true);
        FHintWnd->setMargin(2);
    }
    FHintWnd->setText(caption);
    FHintWnd->adjustSize();
    const QRect r = CellRect(ACol, 0);
    FHintWnd->move(viewport()->mapToGlobal(QPoint(r.left(), r.top() + DefaultRowHeight() + 4)));
    if (!FHintWnd->isVisible())
        FHintWnd->show();
    FHintCell = QPoint(ACol, ARow);
}

void TDataGrid::HideHeaderHint()
{
    if (FHintWnd)
        FHintWnd->hide();
    // The value (-1, -1) matches no caption, so the next caption under the pointer counts as a new
    // one.
    FHintCell = QPoint(-1, -1);
}
