// Construction, geometry, layout properties and repaint requests of the grid base.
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

// The list constructors take the value reported for every index until a list of individual values
// is created.
TCustomGridEx::TCustomGridEx(QWidget *parent)
    : QAbstractScrollArea(parent), FColWidths(64), FRowHeights(24), FTabStops(1),
      FColAlignments(int(taLeftJustify))
{
    FOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect |
               goFixedRowDefAlign;
    FFixedColor = QApplication::palette().color(QPalette::Button);
    FGradientStartColor = Qt::white;
    FGradientEndColor = GridColors::Shadow(QColor(0xF0, 0xF0, 0xF0), -25);
    FInternalColor = Color();
    FInternalDrawingStyle = FDrawingStyle;

    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Qt erases nothing before a paint event with these settings, so painting has to cover the
    // whole viewport itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // Move events are wanted with no button pressed too.
    viewport()->setMouseTracking(true);
    viewport()->grabGesture(Qt::PanGesture);
    for (TScrollBarKind kind : {sbHorizontal, sbVertical}) {
        QScrollBar *bar = Bar(kind);
        bar->setRange(0, 0);
        bar->setSingleStep(1);
        bar->setPageStep(0);
        bar->setContextMenuPolicy(Qt::NoContextMenu);
        // Without tracking, dragging the slider changes the value only on release; SetOptions
        // switches this with goThumbTracking.
        bar->setTracking(false);
        bar->installEventFilter(this);
        // The kind is captured by value because the loop variable is gone by the time the bar is
        // used.
        connect(bar, &QAbstractSlider::actionTriggered, this,
                [this, kind](int action) { GuardedCall([&] { OnBarAction(kind, action); }); });
    }
    ApplyScrollBarPolicy();
    resize(FColCount * FDefaultColWidth, FRowCount * FDefaultRowHeight);
    ResetPosition();
}

TCustomGridEx::~TCustomGridEx()
{
    // Focus moving back to the grid while the editor goes must not bring up a new editor.
    FDestroying = true;
    FEditorMode = false;
    // The editor goes here, while this class's members still exist for anything it calls back
    // during destruction.
    delete FInplaceEdit;
    FInplaceEdit = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Update bracket

void TCustomGridEx::BeginUpdate()
{
    // Brackets nest: only the EndUpdate that brings the counter back to zero refreshes the grid.
    ++FUpdateCount;
}

void TCustomGridEx::EndUpdate()
{
    // An unmatched call is ignored, so the counter cannot go negative and upset later brackets.
    if (FUpdateCount <= 0)
        return;
    if (--FUpdateCount == 0) {
        // Makes up for the range sync and the repaint that SetCounts and InvalidateGrid skip while
        // IsUpdating.
        SyncScrollRanges();
        InvalidateGrid();
    }
}

// ---------------------------------------------------------------------------------------------
// Geometry

TGridDrawInfo TCustomGridEx::CalcDrawInfo() const
{
    // Built afresh from the current members on each call. The axes point at the live width and
    // height lists, so a snapshot kept across a change, such as oldInfo in SetCounts, is good only
    // for the numbers Calc has already stored in it.
    TGridDrawInfo info;
    GridAxis &h = info.Horz;
    h.Extents = &FColWidths;
    h.CellCount = FColCount;
    h.FixedCellCount = FFixedCols;
    h.FirstGridCell = FTopLeft.X;
    h.GridExtent = viewport()->width();
    // Lines take up space as soon as either fixed or normal cells draw them; with both options off
    // the width is 0 and the cells touch.
    h.EffectiveLineWidth = (FOptions & (goFixedVertLine | goVertLine)) ? FGridLineWidth : 0;
    h.Calc();
    GridAxis &v = info.Vert;
    v.Extents = &FRowHeights;
    v.CellCount = FRowCount;
    v.FixedCellCount = FFixedRows;
    v.FirstGridCell = FTopLeft.Y;
    v.GridExtent = viewport()->height();
    v.EffectiveLineWidth = (FOptions & (goFixedHorzLine | goHorzLine)) ? FGridLineWidth : 0;
    v.Calc();
    return info;
}

TGridCoord TCustomGridEx::MaxTopLeft() const
{
    TGridDrawInfo info = CalcDrawInfo();
    return {info.Horz.LastPageTopLeft(FColCount - 1), info.Vert.LastPageTopLeft(FRowCount - 1)};
}

TGridCoord TCustomGridEx::MouseCoord(int X, int Y) const
{
    TGridDrawInfo info = CalcDrawInfo();
    TGridCoord c{info.Horz.HitTest(X), info.Vert.HitTest(Y)};
    // A miss on one axis becomes a miss on both, so callers never get half a cell: a point on row
    // 2 but beyond the last column also loses its row.
    if (c.X < 0)
        c.Y = -1;
    else if (c.Y < 0)
        c.X = -1;
    return c;
}

void TCustomGridEx::MouseToCell(int X, int Y, int &ACol, int &ARow) const
{
    TGridCoord c = MouseCoord(X, Y);
    ACol = c.X;
    ARow = c.Y;
}

QRect TCustomGridEx::BoxRect(const TGridDrawInfo &info, const TGridRect &r, bool includeLine)
{
    if (r.Left > r.Right || r.Top > r.Bottom)
        return {};
    // One cell past the last full one is let through because it may be partly visible: with 5 as
    // the last full column, 6 passes and 7 gives an empty rectangle.
    if (r.Left > info.Horz.LastFullVisibleCell + 1 || r.Top > info.Vert.LastFullVisibleCell + 1)
        return {};
    int l, rr, t, b;
    if (!info.Horz.RangeToScreen(r.Left, r.Right, includeLine, l, rr))
        return {};
    if (!info.Vert.RangeToScreen(r.Top, r.Bottom, includeLine, t, b))
        return {};
    if (rr <= l || b <= t)
        return {};
    // The right and bottom values are exclusive, so 10 to 74 is a width of 64.
    return QRect(l, t, rr - l, b - t);
}

QRect TCustomGridEx::CellRect(int ACol, int ARow) const
{
    return BoxRect(CalcDrawInfo(), {ACol, ARow, ACol, ARow}, false);
}

int TCustomGridEx::VisibleColCount() const
{
    // Counts from the first scrolled column, so neither fixed nor partly visible columns are
    // included: first column 3 and last full column 7 give 5.
    return CalcDrawInfo().Horz.LastFullVisibleCell - FTopLeft.X + 1;
}

int TCustomGridEx::VisibleRowCount() const
{
    return CalcDrawInfo().Vert.LastFullVisibleCell - FTopLeft.Y + 1;
}

int TCustomGridEx::GridWidth() const
{
    return CalcDrawInfo().Horz.GridBoundary;
}

int TCustomGridEx::GridHeight() const
{
    return CalcDrawInfo().Vert.GridBoundary;
}

int TCustomGridEx::TextWidthToColWidth(int ATextLength, const QString &ACaption, void *AColumnObj)
{
    return ColWidthForText(ATextLength, ACaption, AColumnObj);
}

// The data width is an estimate from the digit 0, while the caption is measured exactly; the wider
// one wins, each with 4 pixels added. With digits 7 pixels wide, length 10 gives 74, and a 90
// pixel caption raises that to 94. This implementation ignores the column object.
int TCustomGridEx::ColWidthForText(int TextLength, const QString &Caption, void *)
{
    QFontMetrics fm(font());
    int result = TextLength * fm.horizontalAdvance(QLatin1Char('0')) + 4;
    if (!Caption.isEmpty())
        result = std::max(result, fm.horizontalAdvance(Caption) + 4);
    return result;
}

void TCustomGridEx::GetAnchorAndCurrent(TGridCoord &Anchor, TGridCoord &Current) const
{
    Anchor = FAnchor;
    Current = FCurrent;
}

// ---------------------------------------------------------------------------------------------
// Layout properties

void TCustomGridEx::CheckListIndex(int Index, int Count) const
{
    // The setters run this before touching their lists and then carry straight on, so they depend
    // on InvalidGridOperation not returning.
    if (Index < 0 || Index >= Count)
        InvalidGridOperation(GridMessages::IndexOutOfRange);
}

int TCustomGridEx::ColWidths(int Index) const
{
    return FColWidths.Value(Index);
}

void TCustomGridEx::SetColWidths(int Index, int Value)
{
    CheckListIndex(Index, FColCount);
    // Individual values need a full list; until one setter asks for it, every column shares the
    // default.
    FColWidths.Create(FColCount);
    if (FColWidths.Value(Index) == Value)
        return;
    // The viewport update is only queued, so asking for it before the value changes still paints
    // the new width.
    InvalidateGrid();
    FColWidths.SetValue(Index, Value);
    // The notification is held back while FRedrawCount is above zero; row heights have no such
    // condition.
    if (FRedrawCount <= 0)
        NotifyColWidthsChanged();
}

int TCustomGridEx::RowHeights(int Index) const
{
    return FRowHeights.Value(Index);
}

void TCustomGridEx::SetRowHeights(int Index, int Value)
{
    CheckListIndex(Index, FRowCount);
    FRowHeights.Create(FRowCount);
    if (FRowHeights.Value(Index) == Value)
        return;
    InvalidateGrid();
    FRowHeights.SetValue(Index, Value);
    NotifyRowHeightsChanged();
}

bool TCustomGridEx::TabStops(int Index) const
{
    return FTabStops.Value(Index) != 0;
}

void TCustomGridEx::SetTabStops(int Index, bool Value)
{
    CheckListIndex(Index, FColCount);
    // Unlike the width and alignment setters, this one requests no repaint.
    FTabStops.Create(FColCount);
    FTabStops.SetValue(Index, Value ? 1 : 0);
}

TAlignment TCustomGridEx::ColAlignments(int Index) const
{
    return TAlignment(FColAlignments.Value(Index));
}

void TCustomGridEx::SetColAlignments(int Index, TAlignment Value)
{
    CheckListIndex(Index, FColCount);
    FColAlignments.Create(FColCount);
    FColAlignments.SetValue(Index, int(Value));
    // Alignment does not shift other cells, so one column is enough to repaint.
    InvalidateCol(Index);
}

TAlignment TCustomGridEx::CellAlignments(int ACol, int ARow) const
{
    // A corner cell qualifies through either flag. The constructor turns on goFixedRowDefAlign, so
    // fixed rows ignore ColAlignments until that option is removed.
    if ((ACol < FFixedCols && FOptions.testFlag(goFixedColDefAlign)) ||
        (ARow < FFixedRows && FOptions.testFlag(goFixedRowDefAlign)))
        return FDefaultColAlignment;
    return ColAlignments(ACol);
}

namespace {

QList<int> SavedList(bool save, const GridValueList &list, int count)
{
    QList<int> out;
    // An empty result means saving is off or no individual values exist; reading it back then
    // changes nothing.
    if (!save || !list.Exists())
        return out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(list.Value(i));
    return out;
}

} // namespace

QList<int> TCustomGridEx::SavedColWidths() const
{
    return SavedList(FSaveCellExtents, FColWidths, FColCount);
}

QList<int> TCustomGridEx::SavedRowHeights() const
{
    return SavedList(FSaveCellExtents, FRowHeights, FRowCount);
}

QList<int> TCustomGridEx::SavedColAlignments() const
{
    return SavedList(FSaveCellExtents, FColAlignments, FColCount);
}

void TCustomGridEx::ReadColWidths(const QList<int> &values)
{
    // Surplus values are ignored and columns without one keep their width, so a list saved with
    // another column count can still be read.
    for (int i = 0; i < FColCount && i < values.size(); ++i)
        SetColWidths(i, values[i]);
}

void TCustomGridEx::ReadRowHeights(const QList<int> &values)
{
    for (int i = 0; i < FRowCount && i < values.size(); ++i)
        SetRowHeights(i, values[i]);
}

void TCustomGridEx::ReadColAlignments(const QList<int> &values)
{
    // The number is brought into 0..2 before the cast, so a stored 7 becomes 2 rather than an
    // undefined alignment.
    for (int i = 0; i < FColCount && i < values.size(); ++i)
        SetColAlignments(i, TAlignment(std::clamp(values[i], 0, 2)));
}

void TCustomGridEx::SetColCount(int value)
{
    if (value == FColCount)
        return;
    if (value < 1)
        value = 1;
    // Keeps at least one column scrollable: with 3 fixed columns, a new count of 3 leaves 2 fixed
    // and a count of 1 leaves none.
    if (FFixedCols >= value)
        FFixedCols = value - 1;
    SetCounts(value, FRowCount);
    if (FOptions.testFlag(goRowSelect)) {
        // In row selection the anchor marks the right end of the row, so it has to follow the last
        // column.
        FAnchor.X = FColCount - 1;
        InvalidateGrid();
    }
}

void TCustomGridEx::SetRowCount(int value)
{
    if (value == FRowCount)
        return;
    if (value < 1)
        value = 1;
    // Same rule as for columns: the fixed rows shrink until at least one row can scroll.
    if (FFixedRows >= value)
        FFixedRows = value - 1;
    SetCounts(FColCount, value);
}

// Stores both counts, then has the apply lambda fit the lists, current cell, anchor, scroll ranges
// and painting to them. If that throws, the old counts are put back and the same lambda runs
// again, reading the members anew. A failure in this second run is swallowed so that the caller
// gets the first exception.
void TCustomGridEx::SetCounts(int NewColCount, int NewRowCount)
{
    NewColCount = std::max(1, NewColCount);
    NewRowCount = std::max(1, NewRowCount);
    // Partial repainting is worked out only for a widget that exists and is visible.
    const bool hasWindow = testAttribute(Qt::WA_WState_Created) && isVisible();
    const TGridDrawInfo oldInfo = CalcDrawInfo();
    const int oldColCount = FColCount;
    const int oldRowCount = FRowCount;
    const TGridCoord oldTopLeft = FTopLeft;

    auto apply = [&]() {
        // Lists that were never created answer with their default for any index and need no
        // resizing.
        for (GridValueList *list : {&FColWidths, &FTabStops, &FColAlignments})
            if (list->Exists())
                list->Resize(FColCount);
        if (FRowHeights.Exists())
            FRowHeights.Resize(FRowCount);
        // Cutting 10 columns to 6 pulls a current column of 8 back to 5, while a cell still inside
        // the grid stays put.
        TGridCoord clamped{std::min(FCurrent.X, FColCount - 1),
                           std::min(FCurrent.Y, FRowCount - 1)};
        if (!(clamped == FCurrent))
            MoveCurrentCell(clamped.X, clamped.Y, true, true);
        // The anchor is brought to the current cell even when the counts grow, so a selection of
        // several cells does not outlast the change.
        if (!(FAnchor == clamped))
            MoveAnchorCell(clamped, true);
        if (!IsUpdating()) {
            // If moving the current cell scrolled the grid, every cell has shifted and a partial
            // repaint would leave old content behind.
            if (!(FTopLeft == oldTopLeft)) {
                InvalidateGrid();
            } else if (hasWindow) {
                const TGridDrawInfo newInfo = CalcDrawInfo();
                const int w = viewport()->width();
                const int h = viewport()->height();
                // Columns before the smaller of the two last full ones look the same before and
                // after, so repainting starts there. Rows work the same way, which gives a strip
                // to the right and a strip along the bottom.
                int fromCol =
                    std::min(oldInfo.Horz.LastFullVisibleCell, newInfo.Horz.LastFullVisibleCell);
                int fromRow =
                    std::min(oldInfo.Vert.LastFullVisibleCell, newInfo.Vert.LastFullVisibleCell);
                QRect c = CellRect(std::min(fromCol, FColCount - 1), FTopLeft.Y);
                // If the starting cell has no rectangle, the strip begins at 0 and covers the
                // whole viewport. Its width may reach past the edge, where Qt clips it.
                viewport()->update(QRect(c.isEmpty() ? 0 : c.left(), 0, w, h));
                QRect r = CellRect(FTopLeft.X, std::min(fromRow, FRowCount - 1));
                viewport()->update(QRect(0, r.isEmpty() ? 0 : r.top(), w, h));
            }
            SyncScrollRanges();
        }
        // Runs inside an update bracket too, and after a rollback, where the counts passed equal
        // the current ones.
        CountsChanged(oldColCount, oldRowCount);
    };

    FColCount = NewColCount;
    FRowCount = NewRowCount;
    if (FFixedCols > FColCount)
        FFixedCols = FColCount - 1;
    if (FFixedRows > FRowCount)
        FFixedRows = FRowCount - 1;
    try {
        apply();
    } catch (...) {
        FColCount = oldColCount;
        FRowCount = oldRowCount;
        try {
            apply();
        } catch (...) {
        }
        InvalidateGrid();
        // Rethrown after the rollback, so a failed change is still reported to the caller.
        throw;
    }
}

void TCustomGridEx::SetFixedCols(int value)
{
    if (value == FFixedCols)
        return;
    if (value < 0)
        InvalidGridOperation(GridMessages::IndexOutOfRange);
    // One column must stay scrollable, so 5 columns allow 0 to 4 fixed ones. Too large a value is
    // refused here, whereas SetColCount quietly lowers the fixed count to fit.
    if (value >= FColCount)
        InvalidGridOperation(GridMessages::FixedColTooBig);
    FFixedCols = value;
    // The current cell or the scroll position may now lie among the fixed columns, so both start
    // over before the ranges are synced.
    ResetPosition();
    InvalidateGrid();
    SyncScrollRanges();
}

void TCustomGridEx::SetFixedRows(int value)
{
    if (value == FFixedRows)
        return;
    if (value < 0)
        InvalidGridOperation(GridMessages::IndexOutOfRange);
    if (value >= FRowCount)
        InvalidGridOperation(GridMessages::FixedRowTooBig);
    FFixedRows = value;
    // As with fixed columns, the old position may have become a fixed row.
    ResetPosition();
    InvalidateGrid();
    SyncScrollRanges();
}

void TCustomGridEx::SetDefaultColWidth(int value)
{
    // A new default discards all individually set widths. There is no check for an equal value, so
    // setting the same default again also resets them.
    FColWidths.Drop();
    FColWidths.SetDefault(value);
    FDefaultColWidth = value;
    NotifyColWidthsChanged();
    InvalidateGrid();
}

void TCustomGridEx::SetDefaultRowHeight(int value)
{
    // Individually set heights are lost here just as widths are in SetDefaultColWidth.
    FRowHeights.Drop();
    FRowHeights.SetDefault(value);
    FDefaultRowHeight = value;
    NotifyRowHeightsChanged();
    InvalidateGrid();
}

void TCustomGridEx::SetGridLineWidth(int value)
{
    if (value == FGridLineWidth)
        return;
    FGridLineWidth = value;
    InvalidateGrid();
}

void TCustomGridEx::SetFixedColor(const QColor &value)
{
    if (value == FFixedColor)
        return;
    FFixedColor = value;
    InvalidateGrid();
}

QColor TCustomGridEx::Color() const
{
    // The background lives in the widget palette rather than in a member, so a palette change from
    // elsewhere shows up here too.
    return palette().color(QPalette::Base);
}

void TCustomGridEx::SetColor(const QColor &value)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, value);
    setPalette(pal);
    InvalidateGrid();
}

void TCustomGridEx::SetOptions(TGridOptions value)
{
    if (value == FOptions)
        return;
    // Row selection wins over the always-shown editor: when both are passed, the editor option is
    // removed before the set is stored.
    if (value.testFlag(goRowSelect))
        value &= ~TGridOptions(goAlwaysShowEditor);
    FOptions = value;
    for (QScrollBar *bar : {Bar(sbHorizontal), Bar(sbVertical)})
        bar->setTracking(FOptions.testFlag(goThumbTracking));
    // Skipped in editor mode, so this step neither opens nor closes the editor of an edit in
    // progress.
    if (!FEditorMode) {
        if (FOptions.testFlag(goAlwaysShowEditor))
            EnterEditorMode();
        else
            LeaveEditorMode();
    }
    // The cell stays the same; the move is repeated so that it is handled under the row selection
    // option just stored.
    if (FOptions.testFlag(goRowSelect))
        MoveCurrentCell(FCurrent.X, FCurrent.Y, true, false);
    InvalidateGrid();
}

void TCustomGridEx::SetDefaultColAlignment(TAlignment value)
{
    FDefaultColAlignment = value;
    InvalidateGrid();
}

void TCustomGridEx::SetDefaultDrawing(bool value)
{
    FDefaultDrawing = value;
    InvalidateGrid();
}

void TCustomGridEx::SetGradientStartColor(const QColor &value)
{
    FGradientStartColor = value;
    InvalidateGrid();
}

void TCustomGridEx::SetGradientEndColor(const QColor &value)
{
    FGradientEndColor = value;
    InvalidateGrid();
}

void TCustomGridEx::SetDrawingStyle(TGridDrawingStyle value)
{
    if (value == FDrawingStyle)
        return;
    FDrawingStyle = value;
    FInternalDrawingStyle = value; // Qt's styles always draw the themed header look
    InvalidateGrid();
}

void TCustomGridEx::SetBorderStyle(TBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    setFrameStyle(value == bsSingle ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
}

void TCustomGridEx::SetScrollBars(TScrollStyle value)
{
    if (value == FScrollBars)
        return;
    FScrollBars = value;
    ApplyScrollBarPolicy();
    SyncScrollRanges();
}

void TCustomGridEx::ApplyScrollBarPolicy()
{
    const bool h = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    const bool v = FScrollBars == ssVertical || FScrollBars == ssBoth;
    // An allowed bar appears only while its range is not empty, which SyncScrollRanges settles; a
    // bar that is not allowed stays hidden whatever its range.
    setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TCustomGridEx::ChangeGridOrientation(bool RightToLeft)
{
    FRightToLeft = RightToLeft;
    InvalidateGrid();
}

void TCustomGridEx::RemoveColumn(int ACol)
{
    // Shrinking cuts entries off the end of the lists, so the column has to be moved there first:
    // removing 2 from 0..5 moves it to 5 and then sets the count to 5. A single remaining column
    // stays, because SetColCount does not go below 1.
    MoveColumnTo(ACol, FColCount - 1);
    SetColCount(FColCount - 1);
}

void TCustomGridEx::RemoveRow(int ARow)
{
    // The same move to the end and cut as in RemoveColumn, again leaving at least one row.
    MoveRowTo(ARow, FRowCount - 1);
    SetRowCount(FRowCount - 1);
}

// ---------------------------------------------------------------------------------------------
// Repainting

void TCustomGridEx::InvalidateGrid()
{
    // Requests inside an update bracket are dropped, not queued; the outermost EndUpdate repaints
    // everything once.
    if (!IsUpdating())
        viewport()->update();
}

void TCustomGridEx::InvalidateClientRect(const QRect &r)
{
    // Cells out of view arrive as an empty rectangle and end here. Unlike InvalidateGrid, this
    // does not check IsUpdating, so requests for single areas go through inside a bracket.
    if (!r.isEmpty())
        viewport()->update(r);
}

void TCustomGridEx::InvalidateRect(const TGridRect &ARect)
{
    // Grid lines are included, as they would otherwise keep their old look next to a repainted
    // cell.
    InvalidateClientRect(BoxRect(CalcDrawInfo(), ARect, true));
}

void TCustomGridEx::InvalidateCell(int ACol, int ARow)
{
    InvalidateRect({ACol, ARow, ACol, ARow});
}

void TCustomGridEx::InvalidateCol(int ACol)
{
    // Starts at row 0 so that the fixed rows of the column are repainted as well.
    InvalidateRect({ACol, 0, ACol, FRowCount - 1});
}

void TCustomGridEx::InvalidateRow(int ARow)
{
    InvalidateRect({0, ARow, FColCount - 1, ARow});
}

// Call this after the selection has changed, with the earlier one as OldSel: the new one is read
// from Selection().
void TCustomGridEx::InvalidateSelectionChange(const TGridRect &OldSel)
{
    const TGridDrawInfo info = CalcDrawInfo();
    const QRect oldRect = BoxRect(info, OldSel, true);
    const QRect newRect = BoxRect(info, Selection(), true);
    // Selections that do not overlap share no cells, so both are repainted in full; one that is
    // out of view is empty and drops out.
    if (!oldRect.intersects(newRect)) {
        InvalidateClientRect(oldRect);
        InvalidateClientRect(newRect);
        return;
    }
    // Only the area covered by exactly one of the two needs painting: growing columns 1..3 to 1..4
    // repaints just column 4, and an unchanged selection repaints nothing.
    const QRegion changed = QRegion(oldRect).xored(QRegion(newRect));
    if (!changed.isEmpty())
        viewport()->update(changed);
}

void TCustomGridEx::InvalidateHotTrack()
{
    // A negative Left means no cell is being tracked, so there is nothing to repaint.
    if (FHotTrackCell.Rect.Left >= 0)
        InvalidateRect(FHotTrackCell.Rect);
}
