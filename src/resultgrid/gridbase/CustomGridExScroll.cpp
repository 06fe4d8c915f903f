// Current cell, selection and scroll position of the grid base.
#include "resultgrid/gridbase/CustomGridEx.h"

#include "platform/ApplicationExceptions.h"
#include "resultgrid/gridbase/GridColors.h"
#include "resultgrid/gridbase/GridNavigation.h"
#include "resultgrid/gridbase/GridScrollRoutines.h"
#include "resultgrid/gridbase/InplaceEditList.h"

#include <QApplication>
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
// Current cell and selection

TGridRect TCustomGridEx::Selection() const
{
    // The selection isn't stored but derived from two corners. With goRowSelect they are kept at
    // the first normal and the last column, which makes it span full rows.
    return GridRect(FAnchor, FCurrent);
}

void TCustomGridEx::SetSelection(const TGridRect &value)
{
    // Taken before the corners change, because the repaint needs the old area as well as the new
    // one.
    const TGridRect old = Selection();
    const TGridRect n = GridRect(value.TopLeft(), value.BottomRight());
    // Writes the corners directly: SelectCell isn't asked, nothing scrolls and the editor isn't
    // touched. The current cell ends up at the bottom right.
    FAnchor = n.TopLeft();
    FCurrent = n.BottomRight();
    InvalidateSelectionChange(old);
}

void TCustomGridEx::SetCol(int value)
{
    // Moves the anchor along, so a selected range collapses. Setting the present column does
    // nothing, not even a Click.
    if (value != FCurrent.X)
        GoToCell(value, FCurrent.Y, true);
}

void TCustomGridEx::SetRow(int value)
{
    if (value != FCurrent.Y)
        GoToCell(FCurrent.X, value, true);
}

void TCustomGridEx::SetLeftCol(int value)
{
    if (value != FTopLeft.X)
        SetTopLeft(value, FTopLeft.Y);
}

void TCustomGridEx::SetTopRow(int value)
{
    // Clamped before the comparison, so that a request past the end does nothing if the grid
    // already shows its last page.
    value = GridScroll::ClampTopRow(value, FRowCount, FFixedRows, VisibleRowCount());
    if (value != FTopLeft.Y)
        SetTopLeft(FTopLeft.X, value);
}

void TCustomGridEx::ResetPosition()
{
    // Sets just the fields; this method neither repaints nor updates the scroll bars.
    FTopLeft = {FFixedCols, FFixedRows};
    FCurrent = FTopLeft;
    FAnchor = FTopLeft;
    if (FOptions.testFlag(goRowSelect))
        FAnchor.X = FColCount - 1;
}

void TCustomGridEx::MoveCurrentCell(int ACol, int ARow, bool MoveAnchor, bool Show)
{
    // Fixed cells can't become current: with FFixedCols 1 and FColCount 5, columns 1 to 4 are
    // accepted.
    if (ACol < FFixedCols || ACol >= FColCount || ARow < FFixedRows || ARow >= FRowCount)
        InvalidGridOperation(GridMessages::IndexOutOfRange);
    // Asked before any field changes, so a refusal leaves position, selection and editor as they
    // were.
    if (!SelectCell(ACol, ARow))
        return;
    const TGridRect oldSel = Selection();
    const TGridCoord oldCurrent = FCurrent;
    FCurrent = {ACol, ARow};
    if (!FOptions.testFlag(goAlwaysShowEditor))
        LeaveEditorMode();
    // Without goRangeSelect the anchor follows even if the caller wants it kept, which limits the
    // selection to one cell or one row.
    if (MoveAnchor || !FOptions.testFlag(goRangeSelect)) {
        FAnchor = FCurrent;
        if (FOptions.testFlag(goRowSelect))
            FAnchor.X = FColCount - 1;
    }
    // Comes after the anchor was copied from FCurrent. With one fixed column, five columns and row
    // 3, the anchor becomes (4, 3) and the current cell (1, 3), whichever column was asked for.
    if (FOptions.testFlag(goRowSelect))
        FCurrent.X = FFixedCols;
    if (Show)
        ScrollCellIntoView(FCurrent);
    InvalidateSelectionChange(oldSel);
    // The old and new current cells are repainted separately, since their focus look changes even
    // where the selected area stays the same.
    InvalidateCell(oldCurrent.X, oldCurrent.Y);
    InvalidateCell(ACol, ARow);
}

void TCustomGridEx::MoveAnchorCell(TGridCoord NewAnchor, bool Show)
{
    // Extends the selection by moving the anchor while FCurrent stays, and SelectCell isn't asked.
    // With an open editor, or FEditRecord other than -1, it becomes a plain move that collapses
    // the selection and scrolls whatever Show says.
    if (FOptions.testFlag(goRangeSelect) && !FEditorMode && FEditRecord == -1) {
        const TGridRect oldSel = Selection();
        FAnchor = NewAnchor;
        if (FOptions.testFlag(goRowSelect))
            FAnchor.X = FColCount - 1;
        // Uses the requested cell, not FAnchor, whose column may just have been set to the last
        // one; that would scroll the grid to its right end.
        if (Show)
            ScrollCellIntoView(NewAnchor);
        InvalidateSelectionChange(oldSel);
    } else {
        MoveCurrentCell(NewAnchor.X, NewAnchor.Y, true, true);
    }
}

void TCustomGridEx::GoToCell(int ACol, int ARow, bool MoveAnchor)
{
    MoveCurrentCell(ACol, ARow, MoveAnchor, true);
    // The editor is refreshed after the move, so it works with the new current cell, and Click
    // comes last.
    RefreshEditor();
    Click();
}

bool TCustomGridEx::SelectCell(int, int)
{
    // Accepts all cells; returning false would make MoveCurrentCell stop before it changes
    // anything.
    return true;
}

// ---------------------------------------------------------------------------------------------
// Scrolling

void TCustomGridEx::ScrollCellIntoView(TGridCoord Coord)
{
    // Measured with the old top left cell; both axes below are decided from this one layout.
    const TGridDrawInfo info = CalcDrawInfo();
    if (Coord.X >= FTopLeft.X && Coord.X <= info.Horz.LastFullVisibleCell &&
        Coord.Y >= FTopLeft.Y && Coord.Y <= info.Vert.LastFullVisibleCell)
        return;
    const TGridCoord old = FTopLeft;
    // Fixed cells are in view at any scroll position, so a fixed coordinate leaves its axis alone.
    if (Coord.X >= FFixedCols) {
        // A cell before the page becomes the first one shown. A cell after it becomes the last
        // one, by asking LastPageTopLeft for the matching first cell.
        if (Coord.X < FTopLeft.X)
            FTopLeft.X = Coord.X;
        else if (Coord.X > info.Horz.LastFullVisibleCell)
            FTopLeft.X = info.Horz.LastPageTopLeft(Coord.X);
    }
    if (Coord.Y >= FFixedRows) {
        if (Coord.Y < FTopLeft.Y)
            FTopLeft.Y = Coord.Y;
        else if (Coord.Y > info.Vert.LastFullVisibleCell)
            FTopLeft.Y = info.Vert.LastPageTopLeft(Coord.Y);
    }
    // Both axes are changed before this single call, so a diagonal move shifts the picture once.
    if (!(FTopLeft == old))
        AfterTopLeftMoved(old);
}

void TCustomGridEx::SetTopLeft(int ALeft, int ATop)
{
    if (ALeft == FTopLeft.X && ATop == FTopLeft.Y)
        return;
    // AfterTopLeftMoved needs the old corner to work out how far the picture moved.
    const TGridCoord old = FTopLeft;
    FTopLeft = {ALeft, ATop};
    AfterTopLeftMoved(old);
}

void TCustomGridEx::AfterTopLeftMoved(TGridCoord OldTopLeft)
{
    // Setting the bars here can't scroll the view a second time, because scrollContentsBy does
    // nothing.
    SyncScrollPositions();
    const TGridDrawInfo info = CalcDrawInfo();
    // Content moves against the scroll direction: going from row 5 to row 7 with rows of 20 plus a
    // line of 1 gives a dy of -42.
    const int64_t dx = -info.Horz.Distance(OldTopLeft.X, FTopLeft.X);
    const int64_t dy = -info.Vert.Distance(OldTopLeft.Y, FTopLeft.Y);
    const int64_t spaceX = info.Horz.GridBoundary - info.Horz.FixedBoundary;
    const int64_t spaceY = info.Vert.GridBoundary - info.Vert.FixedBoundary;
    // If the shift is larger than the scrolling area no pixel can be reused, so everything is
    // repainted.
    if (std::abs(dx) > spaceX || std::abs(dy) > spaceY)
        InvalidateGrid();
    else
        ShiftContent(int(dx), int(dy), info);
    TopLeftChanged();
}

void TCustomGridEx::ShiftContent(int dx, int dy, const TGridDrawInfo &info)
{
    if (IsUpdating() || (dx == 0 && dy == 0))
        return;
    const int w = viewport()->width();
    const int h = viewport()->height();
    const int fx = info.Horz.FixedBoundary;
    const int fy = info.Vert.FixedBoundary;
    // QWidget::scroll also moves pending update areas, so content shifted here stays current.
    if (dy == 0) {
        // Starts at the fixed columns' edge but takes the full height, since the fixed rows move
        // sideways with their columns.
        viewport()->scroll(dx, 0, QRect(fx, 0, w - fx, h));
    } else if (dx == 0) {
        viewport()->scroll(0, dy, QRect(0, fy, w, h - fy));
    } else {
        // On a diagonal move the fixed rows follow just dx, the fixed columns just dy and the
        // cells both; the fixed corner stays.
        viewport()->scroll(dx, 0, QRect(fx, 0, w - fx, fy));
        viewport()->scroll(0, dy, QRect(0, fy, fx, h - fy));
        viewport()->scroll(dx, dy, QRect(fx, fy, w - fx, h - fy));
    }
    // Paint frames the visible part of the selected rows, so shifted pixels would carry parts of
    // the old frame along.
    if (FOptions.testFlag(goRowSelect))
        InvalidateRect(Selection());
}

void TCustomGridEx::TopLeftChanged()
{
    // An open editor has to follow its cell to the new place.
    if (FEditorMode && FInplaceEdit)
        FInplaceEdit->UpdateLoc(CellRect(FCurrent.X, FCurrent.Y));
}

QScrollBar *TCustomGridEx::Bar(TScrollBarKind kind) const
{
    return kind == sbHorizontal ? horizontalScrollBar() : verticalScrollBar();
}

void TCustomGridEx::SetScrollBarInfo(TScrollBarKind kind, int min, int max, int page, int pos)
{
    QScrollBar *bar = Bar(kind);
    // max is the last position including the page, while Qt wants the highest value the bar can
    // take: max 99 with page 10 gives 90. The outer std::max keeps the range from turning upside
    // down.
    const int qtMax = std::max(min, page > 0 ? max - page + 1 : max);
    if (bar->minimum() != min || bar->maximum() != qtMax)
        bar->setRange(min, qtMax);
    if (bar->pageStep() != page)
        bar->setPageStep(page);
    // A negative pos leaves the value alone; SyncScrollRanges uses this and sets the position
    // afterwards.
    if (pos >= 0 && bar->value() != pos)
        bar->setValue(pos);
}

void TCustomGridEx::SyncScrollPositions()
{
    const TGridCoord max = MaxTopLeft();
    // With a single column the horizontal bar counts pixels of FColOffset instead of columns.
    if (FColCount == 1) {
        UpdateColOffsetBar();
    } else {
        const int pos = GridScroll::BarPosition(FTopLeft.X, FFixedCols, max.X);
        if (horizontalScrollBar()->value() != pos)
            horizontalScrollBar()->setValue(pos);
    }
    const int pos = GridScroll::BarPosition(FTopLeft.Y, FFixedRows, max.Y);
    if (verticalScrollBar()->value() != pos)
        verticalScrollBar()->setValue(pos);
}

void TCustomGridEx::UpdateColOffsetBar()
{
    const TGridDrawInfo info = CalcDrawInfo();
    const int space = info.Horz.GridExtent - info.Horz.FixedBoundary;
    // The part of the column that doesn't fit: a width of 500 in a space of 300 gives offsets 0 to
    // 200, and a column that fits gives 0.
    const int maxOffset = std::max(0, ColWidths(0) - space);
    QScrollBar *bar = horizontalScrollBar();
    if (bar->minimum() != 0 || bar->maximum() != maxOffset)
        bar->setRange(0, maxOffset);
    if (bar->pageStep() != 0)
        bar->setPageStep(0);
    const int pos = std::min(FColOffset, maxOffset);
    if (bar->value() != pos)
        bar->setValue(pos);
}

void TCustomGridEx::SyncScrollRanges()
{
    // FSyncingRanges blocks nested calls, as a new range can show or hide a bar and so resize the
    // viewport halfway through.
    if (FScrollBars == ssNone || !isVisible() || IsUpdating() || FSyncingRanges)
        return;
    FSyncingRanges = true;
    const TGridCoord old = FTopLeft;
    auto horizontal = [&]() {
        if (FScrollBars == ssVertical)
            return;
        if (FColCount == 1) {
            UpdateColOffsetBar();
            return;
        }
        const int max = MaxTopLeft().X;
        SetScrollBarInfo(sbHorizontal, 0, GridScroll::BarRangeMax(FFixedCols, max), 0, -1);
        // If the grid shrank or the view grew, the first column is pulled back to the last useful
        // one, but never into the fixed columns.
        if (max < FTopLeft.X)
            FTopLeft.X = std::max(max, FFixedCols);
    };
    auto vertical = [&]() {
        if (FScrollBars == ssHorizontal)
            return;
        const int max = MaxTopLeft().Y;
        SetScrollBarInfo(sbVertical, 0, GridScroll::BarRangeMax(FFixedRows, max), 0, -1);
        if (max < FTopLeft.Y)
            FTopLeft.Y = std::max(max, FFixedRows);
    };
    try {
        const int widthBefore = viewport()->width();
        horizontal();
        vertical();
        // The vertical bar may have appeared or gone, which changes how many columns fit, so the
        // horizontal range is worked out again.
        if (viewport()->width() != widthBefore)
            horizontal();
        FSyncingRanges = false;
    } catch (...) {
        // A flag left set would turn all later calls into no-ops.
        FSyncingRanges = false;
        throw;
    }
    // Runs after the ranges are final, because a bar cuts a value off at its current range.
    SyncScrollPositions();
    if (!(FTopLeft == old))
        AfterTopLeftMoved(old);
}

void TCustomGridEx::HandleScrollBar(TScrollBarKind Bar, TScrollCode Code, int Pos,
                                    bool UseRightToLeft)
{
    // Reverses the horizontal direction in a right-to-left grid; the vertical axis below is passed
    // a plain 1.
    int factor = (FRightToLeft && UseRightToLeft) ? -1 : 1;
    if (isVisible() && focusPolicy() & Qt::TabFocus && !hasFocus())
        setFocus(Qt::OtherFocusReason);
    if (Bar == sbHorizontal && FColCount == 1) {
        HandleColOffsetScroll(Code, Pos, factor);
        return;
    }
    const TGridDrawInfo info = CalcDrawInfo();
    const TGridCoord max = MaxTopLeft();
    if (Bar == sbHorizontal) {
        const int left = GridScroll::ApplyScrollCode(info.Horz, Code, Pos, max.X, factor,
                                                     FOptions.testFlag(goThumbTracking));
        if (left != FTopLeft.X)
            SetTopLeft(left, FTopLeft.Y);
    } else {
        const int top = GridScroll::ApplyScrollCode(info.Vert, Code, Pos, max.Y, 1,
                                                    FOptions.testFlag(goThumbTracking));
        if (top != FTopLeft.Y)
            SetTopLeft(FTopLeft.X, top);
    }
    // Also needed when nothing moved, so that the bars return to the position the grid kept.
    SyncScrollPositions();
}

void TCustomGridEx::HandleColOffsetScroll(TScrollCode Code, int Pos, int factor)
{
    const TGridDrawInfo info = CalcDrawInfo();
    const int space = info.Horz.GridExtent - info.Horz.FixedBoundary;
    const int colWidth = ColWidths(0);
    const int maxOffset = std::max(0, colWidth - space);
    int offset = FColOffset;
    // One line step is the width of a zero in the grid's font.
    const int lineStep = QFontMetrics(font()).horizontalAdvance(QLatin1Char('0'));
    switch (Code) {
    case scLineUp:
        offset -= lineStep * factor;
        break;
    case scLineDown:
        offset += lineStep * factor;
        break;
    case scPageUp:
        offset -= space * factor;
        break;
    case scPageDown:
        offset += space * factor;
        break;
    case scPosition:
    case scTrack:
        if (Code == scTrack && !FOptions.testFlag(goThumbTracking))
            break;
        // Mirrored for right-to-left: with a maximum of 200, position 50 means offset 150.
        offset = factor < 0 ? maxOffset - Pos : Pos;
        break;
    case scTop:
        offset = 0;
        break;
    case scBottom:
        offset = colWidth - space;
        break;
    case scEndScroll:
        break;
    }
    // The cases above may overshoot freely. At offset 150 with a maximum of 200, a page of 300
    // gives 450, which becomes 200; a column narrower than the space ends at 0.
    offset = std::clamp(offset, 0, maxOffset);
    if (offset != FColOffset) {
        // A larger offset moves the content left: from 100 to 130 gives -30.
        const int d = FColOffset - offset;
        FColOffset = offset;
        if (!IsUpdating())
            viewport()->scroll(d, 0,
                               QRect(info.Horz.FixedBoundary, 0, space, viewport()->height()));
        InvalidateRect({0, 0, 0, FFixedRows});
    }
    UpdateColOffsetBar();
}

void TCustomGridEx::OnBarAction(TScrollBarKind kind, int action)
{
    QScrollBar *bar = Bar(kind);
    TScrollCode code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        code = scLineDown;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        code = scLineUp;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = scPageDown;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = scPageUp;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = scTop;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = scBottom;
        break;
    case QAbstractSlider::SliderMove:
        // A move without the slider held down counts as a final position, so it works even when
        // goThumbTracking is off.
        code = bar->isSliderDown() ? scTrack : scPosition;
        break;
    default:
        return;
    }
    // While an action is being reported Qt has already moved sliderPosition but not value, so the
    // wanted position must be read before it is reset below.
    const int pos = bar->sliderPosition();
    // The bar's own step is undone: the grid decides the position.
    bar->setSliderPosition(bar->value());
    HandleScrollBar(kind, code, pos, true);
    // Write back what the grid decided, so the slider reflects the first cell shown.
    const int wanted = bar->value();
    // Qt takes the new value from the slider position once the action has been handled, so the two
    // must agree here.
    bar->setSliderPosition(wanted);
}

// Being empty, it lets SyncScrollPositions set the bars freely; the pixels are moved by
// ShiftContent and HandleColOffsetScroll.
void TCustomGridEx::scrollContentsBy(int, int)
{
    // Scrolling is driven by the grid's own position; the bars' values only mirror it.
}
