// Keyboard, mouse, timers, focus and the Qt event plumbing of the grid base.
#include "resultgrid/gridbase/CustomGridEx.h"

#include "platform/ApplicationExceptions.h"
#include "resultgrid/gridbase/GridColors.h"
#include "resultgrid/gridbase/GridNavigation.h"
#include "resultgrid/gridbase/GridScrollRoutines.h"
#include "resultgrid/gridbase/InplaceEditList.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPanGesture>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Keyboard

namespace {

// Keys that map to Other, such as Return or Backspace, make KeyDown return without touching Key,
// so keyPressEvent goes on to treat them as characters.
GridNavKey NavKeyOf(int key)
{
    switch (key) {
    case Qt::Key_Tab:
        return GridNavKey::Tab;
    case Qt::Key_PageUp:
        return GridNavKey::PageUp;
    case Qt::Key_PageDown:
        return GridNavKey::PageDown;
    case Qt::Key_Home:
        return GridNavKey::Home;
    case Qt::Key_End:
        return GridNavKey::End;
    case Qt::Key_Left:
        return GridNavKey::Left;
    case Qt::Key_Right:
        return GridNavKey::Right;
    case Qt::Key_Up:
        return GridNavKey::Up;
    case Qt::Key_Down:
        return GridNavKey::Down;
    case Qt::Key_F2:
        return GridNavKey::F2;
    default:
        return GridNavKey::Other;
    }
}

} // namespace

// Key is passed by reference, and 0 means consumed: keyPressEvent then stops. Navigation itself
// leaves Key as it is, so a Tab that moved the cell still reaches KeyPress as a tab character.
void TCustomGridEx::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
    if (Key == 0)
        return;
    if (!GridAcceptsKey(Key, Shift)) {
        Key = 0;
        return;
    }
    const GridNavKey nav = NavKeyOf(Key);
    if (nav == GridNavKey::Other)
        return;
    // NavigateGrid works on this snapshot of the grid and returns a proposal, which is applied
    // step by step below.
    const TGridDrawInfo info = CalcDrawInfo();
    GridNavigationInput in;
    in.ColCount = FColCount;
    in.RowCount = FRowCount;
    in.FixedCols = FFixedCols;
    in.FixedRows = FFixedRows;
    in.Current = FCurrent;
    in.TopLeft = FTopLeft;
    in.Options = FOptions;
    in.LastFullVisibleCol = info.Horz.LastFullVisibleCell;
    in.LastFullVisibleRow = info.Vert.LastFullVisibleCell;
    in.MaxTopLeft = {info.Horz.LastPageTopLeft(FColCount - 1),
                     info.Vert.LastPageTopLeft(FRowCount - 1)};
    in.RightToLeft = FRightToLeft;
    in.TabStop = [this](int col) { return TabStops(col); };
    const GridNavigationResult r =
        NavigateGrid(in, nav, Shift.testFlag(Qt::ShiftModifier),
                     Shift.testFlag(Qt::ControlModifier), Shift.testFlag(Qt::AltModifier));
    // The view moves before the cell, so GoToCell starts from the scroll position that
    // NavigateGrid chose.
    if (!(r.TopLeft == FTopLeft))
        SetTopLeft(r.TopLeft.X, r.TopLeft.Y);
    // No range grows while the editor is open or a record is being edited: the selection
    // collapses onto the new cell instead.
    const bool moveAnchor = r.MoveAnchor || FEditorMode || FEditRecord != -1;
    if (!(r.Current == FCurrent))
        GoToCell(r.Current.X, r.Current.Y, moveAnchor);
    // Has to follow GoToCell: the editor is loaded from FCurrent and would otherwise open on the
    // cell just left.
    if (r.EditorMode)
        SetEditorMode(true);
    if (r.RepaintAll)
        InvalidateGrid();
}

void TCustomGridEx::KeyPress(QChar &Key)
{
    if (OnKeyPress)
        OnKeyPress(this, Key);
    // Return toggles the editor, and leaving it this way stores its text. With goAlwaysShowEditor
    // there is nothing to toggle, and the key stays unconsumed.
    if (Key == QChar(13) && !FOptions.testFlag(goAlwaysShowEditor)) {
        if (FEditorMode)
            LeaveEditorMode();
        else
            EnterEditorMode();
        Key = QChar(0);
    }
}

// One key press runs through up to two stages: KeyDown for navigation, then the character, which
// either opens the editor or goes to KeyPress.
void TCustomGridEx::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    GuardedCall([&] {
        int key = event->key();
        Qt::KeyboardModifiers mods = event->modifiers();
        NormalizeGridKey(key, mods);
        KeyDown(key, mods);
        if (key == 0)
            return;
        // NormalizeGridKey may have changed the key while the event's text still describes the
        // original press, so the control characters are set from the normalized key.
        QString text = event->text();
        if (key == Qt::Key_Return)
            text = QStringLiteral("\r");
        else if (key == Qt::Key_Tab)
            text = QStringLiteral("\t");
        else if (key == Qt::Key_Escape)
            text = QString(QChar(27));
        else if (key == Qt::Key_Backspace)
            text = QString(QChar(8));
        // Keys such as the arrows carry no text, and at(0) below needs at least one character.
        if (text.isEmpty() || mods.testFlag(Qt::AltModifier))
            return;
        QChar ch = text.at(0);
        // Backspace and characters from 32 up open the editor, unless Ctrl is held with a
        // printable one. So 'a' (97) starts editing, while Return (13) and Escape (27) go to
        // KeyPress. Characters that open the editor are not reported to OnKeyPress.
        if (FOptions.testFlag(goEditing) && (ch == QChar(8) || ch.unicode() >= 32) &&
            !(mods.testFlag(Qt::ControlModifier) && ch.unicode() >= 32)) {
            EnterEditorModeWithChar(ch);
            return;
        }
        KeyPress(ch);
    });
}

bool TCustomGridEx::focusNextPrevChild(bool next)
{
    // With Tab navigation the grid keeps Tab for itself. Otherwise the focus moves on from the
    // grid's place in its form, also when the editor holds it.
    const bool editorFocused = FInplaceEdit && FInplaceEdit->hasFocus();
    // False tells Qt that the focus does not move, so Tab is delivered as an ordinary key press
    // and reaches the navigation in KeyDown.
    if (FOptions.testFlag(goTabs) && (hasFocus() || editorFocused))
        return false;
    if (editorFocused) {
        // The focus only passes through the grid here. The flag makes focusInEvent skip its
        // refresh, which could otherwise put the editor back in place.
        FFocusFromEditor = true;
        setFocus(Qt::TabFocusReason);
    }
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// ---------------------------------------------------------------------------------------------
// Mouse

QPoint TCustomGridEx::PointerPos() const
{
    // The mouse handlers save this position in viewport coordinates. TimerTick relies on it to go
    // on scrolling while the pointer rests outside the cells.
    return FPointer;
}

// Finds the cell border under the pointer that can be dragged to resize. SizingPos and SizingOfs
// are set only on a hit, so callers may read them only when State is not gsNormal.
void TCustomGridEx::HitTestSizing(int X, int Y, TGridState &State, int &Index, int &SizingPos,
                                  int &SizingOfs, const TGridDrawInfo &Geometry)
{
    State = gsNormal;
    Index = -1;
    if (!FOptions.testFlag(goRowSizing) && !FOptions.testFlag(goColSizing))
        return;
    auto tryAxis = [&](const GridAxis &axis, int pos, TGridState sizing) {
        // Thin lines get a wider grab zone. A line of width 1 gives M = 3 and R = 7, so positions
        // from end - 3 to end + 4 hit; a line of width 8 gives M = 0 and R = 8, which is just the
        // line itself.
        const int W = axis.EffectiveLineWidth;
        const int M = W <= 6 ? (7 - W) / 2 : 0;
        const int R = W <= 6 ? 7 : W;
        // Kept in 64 bits because extents are added up over many cells. The walk starts at the
        // first scrolled cell, so the fixed cells themselves cannot be resized here.
        int64_t boundary = axis.FixedBoundary;
        for (int i = axis.FirstGridCell; i < axis.CellCount; ++i) {
            const int64_t end = boundary + axis.Extent(i);
            if (end > axis.GridBoundary)
                break;
            if (end - M <= pos && pos <= end - M + R) {
                State = sizing;
                Index = i;
                SizingPos = int(end);
                // The distance from pointer to border is kept so that the border does not jump to
                // the pointer: grabbed at 98 with the border at 100, it stays 2 ahead during the
                // drag.
                SizingOfs = int(end - pos);
                return;
            }
            // The rest of a run of cells without room shares this boundary: pass over it.
            if (axis.Extent(i) + W == 0)
                i = axis.RunEnd(i) - 1;
            boundary = end + W;
        }
        // When the cells fill the whole extent, the border of the last, partly visible cell lies
        // out of sight. The edge of the view stands in for it, and the index is capped at the last
        // cell.
        if (axis.GridBoundary == axis.GridExtent && pos >= axis.GridExtent - M &&
            pos <= axis.GridExtent) {
            State = sizing;
            Index = std::min(axis.LastFullVisibleCell + 1, axis.CellCount - 1);
            SizingPos = axis.GridExtent;
            SizingOfs = axis.GridExtent - pos;
        }
    };
    // Columns are resized only from the fixed rows and rows only from the fixed columns. Borders
    // between ordinary cells do not react.
    if (X >= Geometry.Horz.FixedBoundary && FOptions.testFlag(goColSizing) &&
        Y < Geometry.Vert.FixedBoundary) {
        tryAxis(Geometry.Horz, X, gsColSizing);
    } else if (Y >= Geometry.Vert.FixedBoundary && FOptions.testFlag(goRowSizing) &&
               X < Geometry.Horz.FixedBoundary) {
        tryAxis(Geometry.Vert, Y, gsRowSizing);
    }
}

void TCustomGridEx::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y,
                              bool DoubleClick)
{
    // Stores the edited text before the press can change the current cell. FEditorMode stays set,
    // so a later RefreshEditor can show the editor again.
    HideEditorWindow();
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    // If the focus did not arrive at the grid or one of its children, the press is ignored.
    QWidget *active = window()->focusWidget();
    if (!(active == this || (active && isAncestorOf(active))))
        return;
    if (Button == Qt::LeftButton && DoubleClick) {
        DblClick();
        return;
    }
    if (Button != Qt::LeftButton)
        return;
    const TGridDrawInfo info = CalcDrawInfo();
    TGridState state;
    int index, pos, ofs;
    HitTestSizing(X, Y, state, index, pos, ofs, info);
    if (state != gsNormal) {
        FGridState = state;
        FSizingIndex = index;
        FSizingPos = pos;
        FSizingOfs = ofs;
        UpdateGuides();
        return;
    }
    const TGridCoord cell = MouseCoord(X, Y);
    const bool scrolling = cell.X >= FFixedCols && cell.Y >= FFixedRows;
    if (!scrolling) {
        // Saved because LeaveEditorMode clears the flag. It is restored below if no drag starts,
        // otherwise in MouseUp when the drag ends.
        FEditorModeBeforeMoving = FEditorMode;
        LeaveEditorMode();
        // Pressed arms the click that MouseUp reports through FixedCellClick. It needs a hot area
        // already set by MouseMove.
        if (cell.X >= 0 && FHotTrackCell.Rect.Contains(cell.X, cell.Y)) {
            FHotTrackCell.Pressed = true;
            FHotTrackCell.Button = int(Button);
            InvalidateHotTrack();
        }
        bool started = false;
        // Rows are dragged by their fixed columns and columns by their fixed rows. A cell in the
        // corner, fixed in both directions, starts neither.
        if (cell.X >= 0 && cell.X < FFixedCols && cell.Y >= FFixedRows &&
            FOptions.testFlag(goRowMoving)) {
            FMoveIndex = FMovePos = cell.Y;
            if (StartRowDrag(FMoveIndex, FMovePos, QPoint(X, Y))) {
                FGridState = gsRowMoving;
                started = true;
            }
        } else if (cell.Y >= 0 && cell.Y < FFixedRows && cell.X >= FFixedCols &&
                   FOptions.testFlag(goColMoving)) {
            FMoveIndex = FMovePos = cell.X;
            if (StartColumnDrag(FMoveIndex, FMovePos, QPoint(X, Y))) {
                FGridState = gsColMoving;
                started = true;
            }
        }
        if (started) {
            UpdateGuides();
            // Selecting and moving share this one timer; TimerTick tells them apart by FGridState.
            SetGridTimer(GridSelectionTimerId, GridSelectionTimerInterval);
        } else {
            if (FEditorModeBeforeMoving)
                FEditorMode = true;
            RefreshEditor();
        }
        return;
    }
    const bool extend = Shift.testFlag(Qt::ShiftModifier);
    if (FOptions.testFlag(goEditing)) {
        // A press on the current cell opens the editor and leaves the state at gsNormal, so no
        // range can be dragged from it. A press on another cell moves there and starts selecting.
        if (cell == FCurrent) {
            EnterEditorMode();
        } else {
            FGridState = gsSelecting;
            SetGridTimer(GridSelectionTimerId, GridSelectionTimerInterval);
            if (extend)
                MoveAnchorCell(cell, false);
            else
                MoveCurrentCell(cell.X, cell.Y, true, false);
            RefreshEditor();
        }
        Click();
    } else {
        FGridState = gsSelecting;
        SetGridTimer(GridSelectionTimerId, GridSelectionTimerInterval);
        if (extend)
            MoveAnchorCell(cell, false);
        else
            MoveCurrentCell(cell.X, cell.Y, true, true);
    }
}

void TCustomGridEx::MouseMove(Qt::KeyboardModifiers, int X, int Y)
{
    const TGridDrawInfo info = CalcDrawInfo();
    switch (FGridState) {
    case gsSelecting: {
        const TGridCoord cell = MouseCoord(X, Y);
        // The pointer may reach one cell past the last full one, which is the partly visible cell.
        // Positions further out are left to the timer, which scrolls at its own pace. FAnchor is
        // the end of the range that follows the pointer.
        if (cell.X >= FFixedCols && cell.Y >= FFixedRows &&
            cell.X <= info.Horz.LastFullVisibleCell + 1 &&
            cell.Y <= info.Vert.LastFullVisibleCell + 1 && cell.X < FColCount &&
            cell.Y < FRowCount && !(cell == FAnchor))
            MoveAnchorCell(cell, false);
        break;
    }
    case gsColSizing:
        FSizingPos = X + FSizingOfs;
        UpdateGuides();
        break;
    case gsRowSizing:
        FSizingPos = Y + FSizingOfs;
        UpdateGuides();
        break;
    case gsRowMoving:
    case gsColMoving:
        // Tracked wherever the pointer is: over the header band and beyond the fixed cells
        // the drop position follows (and scrolls) as well.
        TrackMove(QPoint(X, Y));
        break;
    case gsNormal: {
        const TGridCoord cell = MouseCoord(X, Y);
        // Fixed rows react to the pointer only with goFixedRowClick and fixed columns only with
        // goFixedColClick.
        const bool hot = (cell.Y >= 0 && cell.Y < FFixedRows && cell.X >= 0 &&
                          FOptions.testFlag(goFixedRowClick)) ||
                         (cell.X >= 0 && cell.X < FFixedCols && cell.Y >= 0 &&
                          FOptions.testFlag(goFixedColClick));
        if (hot) {
            // Invalidated before and after the change, because the old area has to lose its
            // highlight and the new one has to gain it.
            InvalidateHotTrack();
            if (!FHotTrackCell.Rect.Contains(cell.X, cell.Y)) {
                FHotTrackCell.Rect = ExpandCellRect(cell);
                // Moving on to another hot area drops a pending press, so releasing the button
                // there is no click.
                FHotTrackCell.Pressed = false;
                InvalidateHotTrack();
            }
        } else if (FHotTrackCell.Rect.Left >= 0) {
            InvalidateHotTrack();
            FHotTrackCell = THotTrackCellInfo{};
        }
        UpdateCursor(QPoint(X, Y));
        break;
    }
    }
}

void TCustomGridEx::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    // Ends the drag state however the function is left, even when a hook or handler throws;
    // otherwise later mouse moves would go on dragging.
    struct Finally
    {
        TCustomGridEx *g;
        ~Finally()
        {
            g->FGridState = gsNormal;
            g->FHotTrackCell.Pressed = false;
            g->InvalidateHotTrack();
        }
    } finally{this};
    const TGridDrawInfo info = CalcDrawInfo();
    switch (FGridState) {
    case gsSelecting:
        // Takes in the final pointer position, since the release may come without a preceding move
        // to that point.
        MouseMove(Shift, X, Y);
        KillGridTimer(GridSelectionTimerId);
        RefreshEditor();
        Click();
        break;
    case gsColSizing:
    case gsRowSizing: {
        // The kind of drag is noted first because the state goes back to normal before
        // UpdateGuides, the same order as in CancelMode.
        const bool cols = FGridState == gsColSizing;
        FGridState = gsNormal;
        UpdateGuides();
        const GridAxis &axis = cols ? info.Horz : info.Vert;
        // The near edge of the sized cell is the fixed boundary plus the span of the cells
        // scrolled into view before it. With that edge at 100 and the border dropped at 162, the
        // new size is 62. Sizes of 1 or less are ignored, so the old one stays.
        const int64_t start = axis.FixedBoundary + axis.Span(axis.FirstGridCell, FSizingIndex);
        const int64_t size = FSizingPos - start;
        if (size > 1) {
            if (cols)
                SetColWidths(FSizingIndex, int(size));
            else
                SetRowHeights(FSizingIndex, int(size));
        }
        break;
    }
    case gsRowMoving:
    case gsColMoving: {
        const bool cols = FGridState == gsColMoving;
        FGridState = gsNormal;
        UpdateGuides();
        KillGridTimer(GridSelectionTimerId);
        const bool finish = cols ? FinishColumnDrag(FMoveIndex, FMovePos, QPoint(X, Y))
                                 : FinishRowDrag(FMoveIndex, FMovePos, QPoint(X, Y));
        // Compared only after the Finish hook, which may have changed either index.
        if (finish && FMoveIndex != FMovePos) {
            if (cols)
                MoveColumnTo(FMoveIndex, FMovePos);
            else
                MoveRowTo(FMoveIndex, FMovePos);
        }
        // MoveColumnTo and MoveRowTo already refresh the editor, but with the mode still off. It
        // is restored here, so the next RefreshEditor can open the editor.
        if (FEditorModeBeforeMoving)
            FEditorMode = true;
        RefreshEditor();
        break;
    }
    case gsNormal: {
        RefreshEditor();
        const TGridCoord cell = MouseCoord(X, Y);
        // A fixed cell counts as clicked only if the left button went down on the hot area, the
        // pointer has not moved to another one since, and the release is over a fixed cell whose
        // option is on.
        if (Button == Qt::LeftButton && FHotTrackCell.Pressed && FHotTrackCell.Rect.Left >= 0 &&
            cell.X >= 0 &&
            ((cell.X < FFixedCols && FOptions.testFlag(goFixedColClick)) ||
             (cell.Y >= 0 && cell.Y < FFixedRows && FOptions.testFlag(goFixedRowClick))))
            FixedCellClick(cell.X, cell.Y);
        break;
    }
    }
}

// Updates the drop position of a dragged row or column, scrolling when the pointer is beyond the
// visible cells. MouseMove calls it on movement, TimerTick while the pointer is still.
void TCustomGridEx::TrackMove(QPoint P)
{
    const bool cols = FGridState == gsColMoving;
    TGridDrawInfo info = CalcDrawInfo();
    const GridAxis *axis = cols ? &info.Horz : &info.Vert;
    const int pos = cols ? P.x() : P.y();
    int C = axis->HitTest(pos);
    const int count = cols ? FColCount : FRowCount;
    const int fixed = cols ? FFixedCols : FFixedRows;
    // Nothing to do if the drop position is already right, or is at its first or last possible
    // value with the pointer beyond that end.
    if (C == FMovePos || (FMovePos == fixed && pos < axis->FixedBoundary) ||
        (FMovePos == count - 1 && pos > axis->GridBoundary))
        return;
    if (pos < axis->FixedBoundary) {
        if (FMovePos > fixed) {
            // Scrolling changes the visible cells, so the geometry is computed again before C is
            // taken from it.
            HandleScrollBar(cols ? sbHorizontal : sbVertical, scLineUp, 0, true);
            info = CalcDrawInfo();
            axis = cols ? &info.Horz : &info.Vert;
        }
        C = axis->FirstGridCell;
    } else if (pos >= axis->FullVisBoundary) {
        // Scrolls only once the drop position has reached the edge. With 9 the last full column
        // and the drop position at 7, the first call moves it to 9, and the next one scrolls
        // before taking the new last full column.
        if (FMovePos == axis->LastFullVisibleCell && FMovePos < count - 1) {
            HandleScrollBar(cols ? sbHorizontal : sbVertical, scLineDown, 0, true);
            info = CalcDrawInfo();
            axis = cols ? &info.Horz : &info.Vert;
        }
        C = axis->LastFullVisibleCell;
    } else if (C < 0) {
        C = FMovePos;
    }
    // The hook may change C or refuse it; after a refusal FMovePos keeps its last accepted value.
    const bool accept = cols ? AcceptColumnDrag(FMoveIndex, C, P) : AcceptRowDrag(FMoveIndex, C, P);
    if (accept)
        FMovePos = C;
    UpdateGuides();
}

void TCustomGridEx::TimerTick(int)
{
    if (FGridState != gsSelecting && FGridState != gsRowMoving && FGridState != gsColMoving)
        return;
    const QPoint pt = PointerPos();
    const TGridDrawInfo info = CalcDrawInfo();
    if (FGridState == gsSelecting) {
        // Both directions are tested separately, so a pointer outside a corner scrolls diagonally.
        TGridScrollDirections dirs = 0;
        if (pt.x() < info.Horz.FixedBoundary)
            dirs |= sdLeft;
        else if (pt.x() > info.Horz.GridBoundary)
            dirs |= sdRight;
        if (pt.y() < info.Vert.FixedBoundary)
            dirs |= sdUp;
        else if (pt.y() > info.Vert.GridBoundary)
            dirs |= sdDown;
        if (dirs)
            AutoScrollAnchor(dirs);
    } else {
        TrackMove(pt);
    }
}

// Moves the anchor by at most one cell per direction, within the scrollable cells. At the border
// it stays, and MoveAnchorCell is not called.
void TCustomGridEx::AutoScrollAnchor(TGridScrollDirections Directions)
{
    TGridCoord a = FAnchor;
    if ((Directions & sdLeft) && a.X > FFixedCols)
        --a.X;
    if ((Directions & sdRight) && a.X < FColCount - 1)
        ++a.X;
    if ((Directions & sdUp) && a.Y > FFixedRows)
        --a.Y;
    if ((Directions & sdDown) && a.Y < FRowCount - 1)
        ++a.Y;
    if (!(a == FAnchor))
        MoveAnchorCell(a, true);
}

// Without a handler, or when the handler returns false, wheelEvent leaves the event unaccepted.
bool TCustomGridEx::DoMouseWheelDown(Qt::KeyboardModifiers Shift, QPoint MousePos)
{
    return OnMouseWheelDown && OnMouseWheelDown(this, Shift, MousePos);
}

bool TCustomGridEx::DoMouseWheelUp(Qt::KeyboardModifiers Shift, QPoint MousePos)
{
    return OnMouseWheelUp && OnMouseWheelUp(this, Shift, MousePos);
}

void TCustomGridEx::UpdateCursor(QPoint pos)
{
    FHitTest = pos;
    TGridState state = FGridState;
    // During a drag the cursor follows the drag itself; the borders are searched only in the
    // normal state.
    if (state == gsNormal) {
        int index, sp, so;
        HitTestSizing(pos.x(), pos.y(), state, index, sp, so, CalcDrawInfo());
    }
    if (state == gsRowSizing)
        viewport()->setCursor(Qt::SplitVCursor);
    else if (state == gsColSizing)
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
}

// Abandons a drag without applying it: new sizes and moves are carried out only in MouseUp.
void TCustomGridEx::CancelMode()
{
    switch (FGridState) {
    case gsSelecting:
        KillGridTimer(GridSelectionTimerId);
        break;
    case gsRowSizing:
    case gsColSizing:
        break;
    case gsRowMoving:
    case gsColMoving:
        KillGridTimer(GridSelectionTimerId);
        break;
    case gsNormal:
        break;
    }
    // Noted before the state is reset, because UpdateGuides has to run with the state already
    // normal.
    const bool hadGuide = FGridState != gsNormal && FGridState != gsSelecting;
    FGridState = gsNormal;
    if (hadGuide)
        UpdateGuides();
    // The cast gives null when there is no editor or one of another type, so both cases are
    // skipped.
    if (auto list = dynamic_cast<TInplaceEditList *>(FInplaceEdit))
        list->CancelMode(this);
}

void TCustomGridEx::DoExit()
{
    // With goAlwaysShowEditor the mode stays on, so the editor can come back at the next
    // RefreshEditor.
    if (!FOptions.testFlag(goAlwaysShowEditor))
        LeaveEditorMode();
}

// ---------------------------------------------------------------------------------------------
// Timers, focus and Qt plumbing

void TCustomGridEx::SetGridTimer(int id, int intervalMs)
{
    // A timer is created on first use and kept in the map after it stops. Starting a running one
    // restarts its interval.
    auto &timer = FTimers[id];
    if (!timer)
        timer = std::make_unique<QBasicTimer>();
    timer->start(intervalMs, this);
}

void TCustomGridEx::KillGridTimer(int id)
{
    auto it = FTimers.find(id);
    if (it != FTimers.end() && it->second)
        it->second->stop();
}

bool TCustomGridEx::GridTimerActive(int id) const
{
    auto it = FTimers.find(id);
    return it != FTimers.end() && it->second && it->second->isActive();
}

void TCustomGridEx::timerEvent(QTimerEvent *event)
{
    // Qt reports its own timer id, which is mapped back to the grid's id here. Events of timers
    // not in the map belong to the base class.
    for (auto &[id, timer] : FTimers) {
        if (timer && timer->timerId() == event->timerId()) {
            const int logicalId = id;
            GuardedCall([&] { TimerTick(logicalId); });
            return;
        }
    }
    QAbstractScrollArea::timerEvent(event);
}

void TCustomGridEx::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    // The canvas points to a local painter, so it is valid only while Paint runs and is cleared
    // before the painter goes out of scope.
    FCanvas = &painter;
    GuardedCall([&] { Paint(event->rect()); });
    FCanvas = nullptr;
}

void TCustomGridEx::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    GuardedCall([&] { SyncScrollRanges(); });
}

void TCustomGridEx::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    GuardedCall([&] {
        SyncScrollRanges();
        // Editing with an editor always shown, set while the grid was hidden: the editor
        // could not show then (editor mode went off again), so it opens now.
        if (!FEditorMode && FOptions.testFlag(goEditing) && FOptions.testFlag(goAlwaysShowEditor))
            EnterEditorMode();
    });
}

void TCustomGridEx::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    FPointer = event->position().toPoint();
    // A quick second press lands on the editor shown by the first: it tells a double click.
    if (FInplaceEdit && event->button() == Qt::LeftButton)
        FInplaceEdit->FClickTime = QDateTime::currentMSecsSinceEpoch();
    GuardedCall(
        [&] { MouseDown(event->button(), event->modifiers(), FPointer.x(), FPointer.y(), false); });
}

// Qt sends this event in place of the second press, so it has to do the work of a press too; the
// flag turns it into DblClick.
void TCustomGridEx::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    FPointer = event->position().toPoint();
    GuardedCall(
        [&] { MouseDown(event->button(), event->modifiers(), FPointer.x(), FPointer.y(), true); });
}

void TCustomGridEx::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    FPointer = event->position().toPoint();
    GuardedCall([&] { MouseMove(event->modifiers(), FPointer.x(), FPointer.y()); });
}

void TCustomGridEx::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    FPointer = event->position().toPoint();
    GuardedCall([&] { MouseUp(event->button(), event->modifiers(), FPointer.x(), FPointer.y()); });
}

void TCustomGridEx::wheelEvent(QWheelEvent *event)
{
    bool handled = false;
    GuardedCall([&] {
        const int delta = event->angleDelta().y();
        const QPoint pos = event->position().toPoint();
        if (delta < 0)
            handled = DoMouseWheelDown(event->modifiers(), pos);
        else if (delta > 0)
            handled = DoMouseWheelUp(event->modifiers(), pos);
    });
    // Set explicitly in both cases, so that an unhandled wheel event can go on to the parent
    // widget. A delta of 0 counts as unhandled.
    event->setAccepted(handled);
}

void TCustomGridEx::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    GuardedCall([&] {
        const bool fromEditor = FFocusFromEditor;
        // The flag holds for one focus change only and is cleared whether it was set or not.
        FFocusFromEditor = false;
        if (!fromEditor) {
            InvalidateRect(Selection());
            RefreshEditor();
        }
    });
}

void TCustomGridEx::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    GuardedCall([&] {
        InvalidateRect(Selection());
        // The focus may go to no widget of the application at all. Next is then null, which counts
        // as leaving the grid.
        QWidget *next = QApplication::focusWidget();
        const bool toEditor = FInplaceEdit && next == FInplaceEdit;
        if (!toEditor) {
            CancelMode();
            HideEditorWindow();
            // If the focus moves to another child of the grid, the editor is hidden and its text
            // stored, but editor mode is not ended.
            if (!(next && isAncestorOf(next)))
                DoExit();
        }
    });
}

void TCustomGridEx::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    GuardedCall([&] {
        // The mouse release may never arrive once the window is inactive, so a running drag is
        // given up.
        if (event->type() == QEvent::ActivationChange && !isActiveWindow())
            CancelMode();
        else if (event->type() == QEvent::FontChange && FInplaceEdit)
            FInplaceEdit->setFont(font());
    });
}

bool TCustomGridEx::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Leave:
        GuardedCall([&] {
            if (FHotTrackCell.Rect.Left >= 0) {
                InvalidateHotTrack();
                FHotTrackCell = THotTrackCellInfo{};
            }
        });
        break;
    case QEvent::Wheel:
        wheelEvent(static_cast<QWheelEvent *>(event));
        // Returning the accepted state keeps the base class out of it and lets Qt pass unhandled
        // wheel events on.
        return event->isAccepted();
    case QEvent::Gesture: {
        auto ge = static_cast<QGestureEvent *>(event);
        if (auto pan = static_cast<QPanGesture *>(ge->gesture(Qt::PanGesture))) {
            GuardedCall([&] {
                // The hot spot is in global coordinates. Mapped to the viewport and shifted by the
                // offset, it gives the current position of the pan.
                PanGesture(pan->state(), viewport()->mapFromGlobal(pan->hotSpot().toPoint()) +
                                             pan->offset().toPoint());
            });
            ge->accept(pan);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

bool TCustomGridEx::event(QEvent *event)
{
    return QAbstractScrollArea::event(event);
}

bool TCustomGridEx::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel &&
        (watched == horizontalScrollBar() || watched == verticalScrollBar())) {
        // The bars never scroll by themselves: the grid's wheel rules apply.
        wheelEvent(static_cast<QWheelEvent *>(event));
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TCustomGridEx::PanGesture(Qt::GestureState state, QPoint pos)
{
    if (state == Qt::GestureStarted) {
        FPanPoint = pos;
        return;
    }
    if (state != Qt::GestureUpdated)
        return;
    const int dy = pos.y() - FPanPoint.y();
    const int dx = pos.x() - FPanPoint.x();
    auto step = [&](bool vertical, int delta) {
        int unit = 0;
        const int count = vertical ? FRowCount : FColCount;
        const int from = vertical ? FTopLeft.Y : FTopLeft.X;
        // The first cell with a size other than 0 sets the scroll step. The search ends after 1000
        // cells, so a long run of empty ones cannot hold up the gesture.
        for (int i = from; i < count && i < from + 1000; ++i) {
            unit = vertical ? RowHeights(i) : ColWidths(i);
            if (unit != 0)
                break;
        }
        // FPanPoint stays put for movements shorter than one cell, so slow panning adds up until a
        // whole step is reached.
        if (unit <= 0 || std::abs(delta) < unit)
            return;
        // With a cell size of 20, a movement of 50 gives 2 steps. Content follows the finger:
        // panning down (positive delta) scrolls towards earlier rows.
        const int steps = std::abs(delta) / unit;
        for (int i = 0; i < steps; ++i)
            HandleScrollBar(vertical ? sbVertical : sbHorizontal, delta > 0 ? scLineUp : scLineDown,
                            0, true);
        const int rest = delta % unit;
        if (vertical)
            FPanPoint = QPoint(pos.x(), pos.y() + rest);
        else
            FPanPoint = QPoint(pos.x() + rest, pos.y());
    };
    // Vertical movement goes first; a horizontal step is taken only when the vertical change is
    // under 2 pixels.
    if (std::abs(dy) >= 2)
        step(true, dy);
    else if (std::abs(dx) >= 2)
        step(false, dx);
}
