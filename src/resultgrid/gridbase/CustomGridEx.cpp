#include "resultgrid/gridbase/CustomGridEx.h"

#include "platform/ApplicationExceptions.h"
#include "resultgrid/gridbase/GridColors.h"
#include "resultgrid/gridbase/GridScrollRoutines.h"
#include "resultgrid/gridbase/InplaceEditList.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QGestureEvent>
#include <QPanGesture>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionHeader>
#include <QLinearGradient>
#include "resultgrid/gridbase/GridNavigation.h"

#include <algorithm>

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
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    viewport()->grabGesture(Qt::PanGesture);
    for (TScrollBarKind kind : {sbHorizontal, sbVertical}) {
        QScrollBar *bar = Bar(kind);
        bar->setRange(0, 0);
        bar->setSingleStep(1);
        bar->setPageStep(0);
        bar->setContextMenuPolicy(Qt::NoContextMenu);
        bar->setTracking(false);
        bar->installEventFilter(this);
        connect(bar, &QAbstractSlider::actionTriggered, this,
                [this, kind](int action) { GuardedCall([&] { OnBarAction(kind, action); }); });
    }
    ApplyScrollBarPolicy();
    resize(FColCount * FDefaultColWidth, FRowCount * FDefaultRowHeight);
    ResetPosition();
}

TCustomGridEx::~TCustomGridEx()
{
    delete FInplaceEdit;
    FInplaceEdit = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Update bracket

void TCustomGridEx::BeginUpdate()
{
    ++FUpdateCount;
}

void TCustomGridEx::EndUpdate()
{
    if (FUpdateCount <= 0)
        return;
    if (--FUpdateCount == 0) {
        SyncScrollRanges();
        InvalidateGrid();
    }
}

// ---------------------------------------------------------------------------------------------
// Geometry

TGridDrawInfo TCustomGridEx::CalcDrawInfo() const
{
    TGridDrawInfo info;
    GridAxis &h = info.Horz;
    h.Extents = &FColWidths;
    h.CellCount = FColCount;
    h.FixedCellCount = FFixedCols;
    h.FirstGridCell = FTopLeft.X;
    h.GridExtent = viewport()->width();
    h.EffectiveLineWidth =
        (FOptions & (goFixedVertLine | goVertLine)) ? FGridLineWidth : 0;
    h.Calc();
    GridAxis &v = info.Vert;
    v.Extents = &FRowHeights;
    v.CellCount = FRowCount;
    v.FixedCellCount = FFixedRows;
    v.FirstGridCell = FTopLeft.Y;
    v.GridExtent = viewport()->height();
    v.EffectiveLineWidth =
        (FOptions & (goFixedHorzLine | goHorzLine)) ? FGridLineWidth : 0;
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

namespace {

QRect BoxRectOf(const TGridDrawInfo &info, const TGridRect &r, bool includeLine)
{
    if (r.Left > r.Right || r.Top > r.Bottom)
        return {};
    if (r.Left > info.Horz.LastFullVisibleCell + 1 || r.Top > info.Vert.LastFullVisibleCell + 1)
        return {};
    int l, rr, t, b;
    if (!info.Horz.RangeToScreen(r.Left, r.Right, includeLine, l, rr))
        return {};
    if (!info.Vert.RangeToScreen(r.Top, r.Bottom, includeLine, t, b))
        return {};
    if (rr <= l || b <= t)
        return {};
    return QRect(l, t, rr - l, b - t);
}

} // namespace

QRect TCustomGridEx::CellRect(int ACol, int ARow) const
{
    return BoxRectOf(CalcDrawInfo(), {ACol, ARow, ACol, ARow}, false);
}

int TCustomGridEx::VisibleColCount() const
{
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
    FColWidths.Create(FColCount);
    if (FColWidths.Value(Index) == Value)
        return;
    InvalidateGrid();
    FColWidths.SetValue(Index, Value);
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
    InvalidateCol(Index);
}

TAlignment TCustomGridEx::CellAlignments(int ACol, int ARow) const
{
    if ((ACol < FFixedCols && FOptions.testFlag(goFixedColDefAlign)) ||
        (ARow < FFixedRows && FOptions.testFlag(goFixedRowDefAlign)))
        return FDefaultColAlignment;
    return ColAlignments(ACol);
}

void TCustomGridEx::ReadColWidths(const QList<int> &values)
{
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
    for (int i = 0; i < FColCount && i < values.size(); ++i)
        SetColAlignments(i, TAlignment(std::clamp(values[i], 0, 2)));
}

void TCustomGridEx::SetColCount(int value)
{
    if (value == FColCount)
        return;
    if (value < 1)
        value = 1;
    if (FFixedCols >= value)
        FFixedCols = value - 1;
    SetCounts(value, FRowCount);
    if (FOptions.testFlag(goRowSelect)) {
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
    if (FFixedRows >= value)
        FFixedRows = value - 1;
    SetCounts(FColCount, value);
}

void TCustomGridEx::SetCounts(int NewColCount, int NewRowCount)
{
    NewColCount = std::max(1, NewColCount);
    NewRowCount = std::max(1, NewRowCount);
    const bool hasWindow = testAttribute(Qt::WA_WState_Created) && isVisible();
    const TGridDrawInfo oldInfo = CalcDrawInfo();
    const int oldColCount = FColCount;
    const int oldRowCount = FRowCount;
    const TGridCoord oldTopLeft = FTopLeft;

    auto apply = [&]() {
        for (GridValueList *list : {&FColWidths, &FTabStops, &FColAlignments})
            if (list->Exists())
                list->Resize(FColCount);
        if (FRowHeights.Exists())
            FRowHeights.Resize(FRowCount);
        TGridCoord clamped{std::min(FCurrent.X, FColCount - 1), std::min(FCurrent.Y, FRowCount - 1)};
        if (!(clamped == FCurrent))
            MoveCurrentCell(clamped.X, clamped.Y, true, true);
        if (!(FAnchor == clamped))
            MoveAnchorCell(clamped, true);
        if (!IsUpdating()) {
            if (!(FTopLeft == oldTopLeft)) {
                InvalidateGrid();
            } else if (hasWindow) {
                const TGridDrawInfo newInfo = CalcDrawInfo();
                const int w = viewport()->width();
                const int h = viewport()->height();
                int fromCol = std::min(oldInfo.Horz.LastFullVisibleCell,
                                       newInfo.Horz.LastFullVisibleCell);
                int fromRow = std::min(oldInfo.Vert.LastFullVisibleCell,
                                       newInfo.Vert.LastFullVisibleCell);
                QRect c = CellRect(std::min(fromCol, FColCount - 1), FTopLeft.Y);
                viewport()->update(QRect(c.isEmpty() ? 0 : c.left(), 0, w, h));
                QRect r = CellRect(FTopLeft.X, std::min(fromRow, FRowCount - 1));
                viewport()->update(QRect(0, r.isEmpty() ? 0 : r.top(), w, h));
            }
            SyncScrollRanges();
        }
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
        throw;
    }
}

void TCustomGridEx::SetFixedCols(int value)
{
    if (value == FFixedCols)
        return;
    if (value < 0)
        InvalidGridOperation(GridMessages::IndexOutOfRange);
    if (value >= FColCount)
        InvalidGridOperation(GridMessages::FixedColTooBig);
    FFixedCols = value;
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
    ResetPosition();
    InvalidateGrid();
    SyncScrollRanges();
}

void TCustomGridEx::SetDefaultColWidth(int value)
{
    FColWidths.Drop();
    FColWidths.SetDefault(value);
    FDefaultColWidth = value;
    NotifyColWidthsChanged();
    InvalidateGrid();
}

void TCustomGridEx::SetDefaultRowHeight(int value)
{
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
    if (value.testFlag(goRowSelect))
        value &= ~TGridOptions(goAlwaysShowEditor);
    FOptions = value;
    for (QScrollBar *bar : {Bar(sbHorizontal), Bar(sbVertical)})
        bar->setTracking(FOptions.testFlag(goThumbTracking));
    if (!FEditorMode) {
        if (FOptions.testFlag(goAlwaysShowEditor))
            EnterEditorMode();
        else
            LeaveEditorMode();
    }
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
    MoveColumnTo(ACol, FColCount - 1);
    SetColCount(FColCount - 1);
}

void TCustomGridEx::RemoveRow(int ARow)
{
    MoveRowTo(ARow, FRowCount - 1);
    SetRowCount(FRowCount - 1);
}

// ---------------------------------------------------------------------------------------------
// Repainting

void TCustomGridEx::InvalidateGrid()
{
    if (!IsUpdating())
        viewport()->update();
}

void TCustomGridEx::InvalidateClientRect(const QRect &r)
{
    if (!r.isEmpty())
        viewport()->update(r);
}

void TCustomGridEx::InvalidateRect(const TGridRect &ARect)
{
    InvalidateClientRect(BoxRectOf(CalcDrawInfo(), ARect, true));
}

void TCustomGridEx::InvalidateCell(int ACol, int ARow)
{
    InvalidateRect({ACol, ARow, ACol, ARow});
}

void TCustomGridEx::InvalidateCol(int ACol)
{
    InvalidateRect({ACol, 0, ACol, FRowCount - 1});
}

void TCustomGridEx::InvalidateRow(int ARow)
{
    InvalidateRect({0, ARow, FColCount - 1, ARow});
}

void TCustomGridEx::InvalidateSelectionChange(const TGridRect &OldSel)
{
    const TGridDrawInfo info = CalcDrawInfo();
    const QRect oldRect = BoxRectOf(info, OldSel, true);
    const QRect newRect = BoxRectOf(info, Selection(), true);
    if (!oldRect.intersects(newRect)) {
        InvalidateClientRect(oldRect);
        InvalidateClientRect(newRect);
        return;
    }
    const QRegion changed = QRegion(oldRect).xored(QRegion(newRect));
    if (!changed.isEmpty())
        viewport()->update(changed);
}

void TCustomGridEx::InvalidateHotTrack()
{
    if (FHotTrackCell.Rect.Left >= 0)
        InvalidateRect(FHotTrackCell.Rect);
}

// ---------------------------------------------------------------------------------------------
// Current cell and selection

TGridRect TCustomGridEx::Selection() const
{
    return GridRect(FAnchor, FCurrent);
}

void TCustomGridEx::SetSelection(const TGridRect &value)
{
    const TGridRect old = Selection();
    const TGridRect n = GridRect(value.TopLeft(), value.BottomRight());
    FAnchor = n.TopLeft();
    FCurrent = n.BottomRight();
    InvalidateSelectionChange(old);
}

void TCustomGridEx::SetCol(int value)
{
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
    value = GridScroll::ClampTopRow(value, FRowCount, FFixedRows, VisibleRowCount());
    if (value != FTopLeft.Y)
        SetTopLeft(FTopLeft.X, value);
}

void TCustomGridEx::ResetPosition()
{
    FTopLeft = {FFixedCols, FFixedRows};
    FCurrent = FTopLeft;
    FAnchor = FTopLeft;
    if (FOptions.testFlag(goRowSelect))
        FAnchor.X = FColCount - 1;
}

void TCustomGridEx::MoveCurrentCell(int ACol, int ARow, bool MoveAnchor, bool Show)
{
    if (ACol < FFixedCols || ACol >= FColCount || ARow < FFixedRows || ARow >= FRowCount)
        InvalidGridOperation(GridMessages::IndexOutOfRange);
    if (!SelectCell(ACol, ARow))
        return;
    const TGridRect oldSel = Selection();
    const TGridCoord oldCurrent = FCurrent;
    FCurrent = {ACol, ARow};
    if (!FOptions.testFlag(goAlwaysShowEditor))
        LeaveEditorMode();
    if (MoveAnchor || !FOptions.testFlag(goRangeSelect)) {
        FAnchor = FCurrent;
        if (FOptions.testFlag(goRowSelect))
            FAnchor.X = FColCount - 1;
    }
    if (FOptions.testFlag(goRowSelect))
        FCurrent.X = FFixedCols;
    if (Show)
        ScrollCellIntoView(FCurrent);
    InvalidateSelectionChange(oldSel);
    InvalidateCell(oldCurrent.X, oldCurrent.Y);
    InvalidateCell(ACol, ARow);
}

void TCustomGridEx::MoveAnchorCell(TGridCoord NewAnchor, bool Show)
{
    if (FOptions.testFlag(goRangeSelect) && !FEditorMode && FEditRecord == -1) {
        const TGridRect oldSel = Selection();
        FAnchor = NewAnchor;
        if (FOptions.testFlag(goRowSelect))
            FAnchor.X = FColCount - 1;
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
    RefreshEditor();
    Click();
}

bool TCustomGridEx::SelectCell(int, int)
{
    return true;
}

// ---------------------------------------------------------------------------------------------
// Scrolling

void TCustomGridEx::ScrollCellIntoView(TGridCoord Coord)
{
    const TGridDrawInfo info = CalcDrawInfo();
    if (Coord.X >= FTopLeft.X && Coord.X <= info.Horz.LastFullVisibleCell &&
        Coord.Y >= FTopLeft.Y && Coord.Y <= info.Vert.LastFullVisibleCell)
        return;
    const TGridCoord old = FTopLeft;
    if (Coord.X >= FFixedCols) {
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
    if (!(FTopLeft == old))
        AfterTopLeftMoved(old);
}

void TCustomGridEx::SetTopLeft(int ALeft, int ATop)
{
    if (ALeft == FTopLeft.X && ATop == FTopLeft.Y)
        return;
    const TGridCoord old = FTopLeft;
    FTopLeft = {ALeft, ATop};
    AfterTopLeftMoved(old);
}

void TCustomGridEx::AfterTopLeftMoved(TGridCoord OldTopLeft)
{
    SyncScrollPositions();
    const TGridDrawInfo info = CalcDrawInfo();
    const int64_t dx = -info.Horz.Distance(OldTopLeft.X, FTopLeft.X);
    const int64_t dy = -info.Vert.Distance(OldTopLeft.Y, FTopLeft.Y);
    const int64_t spaceX = info.Horz.GridBoundary - info.Horz.FixedBoundary;
    const int64_t spaceY = info.Vert.GridBoundary - info.Vert.FixedBoundary;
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
        viewport()->scroll(dx, 0, QRect(fx, 0, w - fx, h));
    } else if (dx == 0) {
        viewport()->scroll(0, dy, QRect(0, fy, w, h - fy));
    } else {
        viewport()->scroll(dx, 0, QRect(fx, 0, w - fx, fy));
        viewport()->scroll(0, dy, QRect(0, fy, fx, h - fy));
        viewport()->scroll(dx, dy, QRect(fx, fy, w - fx, h - fy));
    }
    if (FOptions.testFlag(goRowSelect))
        InvalidateRect(Selection());
}

void TCustomGridEx::TopLeftChanged()
{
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
    const int qtMax = std::max(min, page > 0 ? max - page + 1 : max);
    if (bar->minimum() != min || bar->maximum() != qtMax)
        bar->setRange(min, qtMax);
    if (bar->pageStep() != page)
        bar->setPageStep(page);
    if (pos >= 0 && bar->value() != pos)
        bar->setValue(pos);
}

void TCustomGridEx::SyncScrollPositions()
{
    const TGridCoord max = MaxTopLeft();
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
        if (viewport()->width() != widthBefore)
            horizontal();
        FSyncingRanges = false;
    } catch (...) {
        FSyncingRanges = false;
        throw;
    }
    SyncScrollPositions();
    if (!(FTopLeft == old))
        AfterTopLeftMoved(old);
}

void TCustomGridEx::HandleScrollBar(TScrollBarKind Bar, TScrollCode Code, int Pos,
                                    bool UseRightToLeft)
{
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
    SyncScrollPositions();
}

void TCustomGridEx::HandleColOffsetScroll(TScrollCode Code, int Pos, int factor)
{
    const TGridDrawInfo info = CalcDrawInfo();
    const int space = info.Horz.GridExtent - info.Horz.FixedBoundary;
    const int colWidth = ColWidths(0);
    const int maxOffset = std::max(0, colWidth - space);
    int offset = FColOffset;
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
    offset = std::clamp(offset, 0, maxOffset);
    if (offset != FColOffset) {
        const int d = FColOffset - offset;
        FColOffset = offset;
        if (!IsUpdating())
            viewport()->scroll(d, 0, QRect(info.Horz.FixedBoundary, 0, space,
                                           viewport()->height()));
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
        code = bar->isSliderDown() ? scTrack : scPosition;
        break;
    default:
        return;
    }
    const int pos = bar->sliderPosition();
    // The bar's own step is undone: the grid decides the position.
    bar->setSliderPosition(bar->value());
    HandleScrollBar(kind, code, pos, true);
    // Write back what the grid decided, so the slider reflects the first cell shown.
    const int wanted = bar->value();
    bar->setSliderPosition(wanted);
}

void TCustomGridEx::scrollContentsBy(int, int)
{
    // Scrolling is driven by the grid's own position; the bars' values only mirror it.
}

// ---------------------------------------------------------------------------------------------
// Editor

void TCustomGridEx::SetEditorMode(bool value)
{
    if (value) {
        EnterEditorMode();
        if (FInplaceEdit)
            FInplaceEdit->Deselect();
    } else {
        LeaveEditorMode();
    }
}

void TCustomGridEx::EnterEditorMode()
{
    FEditorMode = true;
    RefreshEditor();
}

void TCustomGridEx::LeaveEditorMode()
{
    FEditorMode = false;
    HideEditorWindow();
}

void TCustomGridEx::EnterEditorModeWithChar(QChar Ch)
{
    EnterEditorMode();
    if (FInplaceEdit && FInplaceEdit->Visible()) {
        const int key = Ch == QChar(8) ? int(Qt::Key_Backspace) : 0;
        QCoreApplication::postEvent(FInplaceEdit,
                                    new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(Ch)));
    }
}

bool TCustomGridEx::CanShowEditor()
{
    return FOptions.testFlag(goEditing) && !FOptions.testFlag(goRowSelect) && FEditorMode &&
           testAttribute(Qt::WA_WState_Created) && isVisible() &&
           (FOptions.testFlag(goAlwaysShowEditor) || GridHasFocus());
}

bool TCustomGridEx::GridHasFocus() const
{
    QWidget *w = window();
    if (!w->isActiveWindow())
        return false;
    QWidget *f = w->focusWidget();
    return f && (f == this || isAncestorOf(f));
}

void TCustomGridEx::RefreshEditor()
{
    if (!CanShowEditor()) {
        FEditorMode = false;
        return;
    }
    if (!FInplaceEdit) {
        FInplaceEdit = CreateInplaceEditor();
        FInplaceEdit->SetGrid(this);
        LoadEditorContents();
    } else if (FInplaceCol != FCurrent.X || FInplaceRow != FCurrent.Y) {
        HideEditorWindow();
        LoadEditorContents();
    }
    if (CanShowEditor()) {
        FInplaceEdit->Move(CellRect(FCurrent.X, FCurrent.Y));
        FInplaceEdit->selectAll();
    } else {
        FEditorMode = false;
    }
}

void TCustomGridEx::LoadEditorContents()
{
    FInplaceCol = FCurrent.X;
    FInplaceRow = FCurrent.Y;
    FInplaceEdit->LoadContents();
    FCanEditModify = FInplaceEdit->MaxLength() != -1;
    FInplaceEdit->setFont(font());
    FInplaceEdit->SetColor(Color());
    FInplaceEdit->selectAll();
}

void TCustomGridEx::HideEditorWindow()
{
    if (!FInplaceEdit)
        return;
    struct Detach
    {
        TCustomGridEx *g;
        ~Detach()
        {
            g->FInplaceCol = -1;
            g->FInplaceRow = -1;
            g->FInplaceEdit->Hide();
            g->InvalidateGrid();
        }
    } detach{this};
    StoreEditorText();
}

void TCustomGridEx::StoreEditorText()
{
    if (!FInplaceEdit || FInplaceCol == -1 || FInplaceRow == -1)
        return;
    QString text;
    if (auto list = dynamic_cast<TInplaceEditList *>(FInplaceEdit))
        text = list->GetZText();
    else
        text = FInplaceEdit->Text();
    SetEditText(FInplaceCol, FInplaceRow, text);
}

TInplaceEdit *TCustomGridEx::CreateInplaceEditor()
{
    return new TInplaceEditList(this);
}

bool TCustomGridEx::EditorAcceptsKey(QChar)
{
    return true;
}

bool TCustomGridEx::GridAcceptsKey(int, Qt::KeyboardModifiers)
{
    return true;
}

bool TCustomGridEx::EditorCanModify()
{
    return FCanEditModify;
}

QString TCustomGridEx::GetEditMask(int, int)
{
    return {};
}

QString TCustomGridEx::GetEditText(int, int)
{
    return {};
}

void TCustomGridEx::SetEditText(int, int, const QString &) {}

int TCustomGridEx::EditLimit()
{
    return 0;
}

TEditStyle TCustomGridEx::EditStyleFor(int, int)
{
    return esSimple;
}

void TCustomGridEx::Copy()
{
    if (FInplaceEdit && FInplaceEdit->Visible())
        FInplaceEdit->copy();
}

void TCustomGridEx::Cut()
{
    if (FInplaceEdit && FInplaceEdit->Visible() && EditorCanModify())
        FInplaceEdit->cut();
}

void TCustomGridEx::Paste()
{
    if (FInplaceEdit && FInplaceEdit->Visible() && EditorCanModify())
        FInplaceEdit->paste();
}

void TCustomGridEx::SelectAll()
{
    if (FInplaceEdit && FInplaceEdit->Visible())
        FInplaceEdit->selectAll();
}

// ---------------------------------------------------------------------------------------------
// Notifications and hooks

void TCustomGridEx::FixedCellClick(int ACol, int ARow)
{
    if (OnFixedCellClick)
        OnFixedCellClick(this, ACol, ARow);
}

void TCustomGridEx::ColumnMoved(int, int) {}
void TCustomGridEx::RowMoved(int, int) {}
void TCustomGridEx::CountsChanged(int, int) {}

TGridRect TCustomGridEx::ExpandCellRect(TGridCoord Coord)
{
    return {Coord.X, Coord.Y, Coord.X, Coord.Y};
}

void TCustomGridEx::NotifyColWidthsChanged()
{
    SyncScrollRanges();
    RefreshEditor();
}

void TCustomGridEx::NotifyRowHeightsChanged()
{
    SyncScrollRanges();
    RefreshEditor();
}

bool TCustomGridEx::StartColumnDrag(int &, int &, QPoint) { return true; }
bool TCustomGridEx::StartRowDrag(int &, int &, QPoint) { return true; }
bool TCustomGridEx::AcceptColumnDrag(int &, int &, QPoint) { return true; }
bool TCustomGridEx::AcceptRowDrag(int &, int &, QPoint) { return true; }
bool TCustomGridEx::FinishColumnDrag(int &, int &, QPoint) { return true; }
bool TCustomGridEx::FinishRowDrag(int &, int &, QPoint) { return true; }

void TCustomGridEx::Click()
{
    if (OnClick)
        OnClick(this);
}

void TCustomGridEx::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

// ---------------------------------------------------------------------------------------------
// Moving rows and columns

namespace {

int FollowMove(int index, int from, int to)
{
    if (index == from)
        return to;
    const int lo = std::min(from, to);
    const int hi = std::max(from, to);
    if (index >= lo && index <= hi)
        return index + (to < from ? 1 : -1);
    return index;
}

} // namespace

void TCustomGridEx::MoveColumnTo(int FromIndex, int ToIndex)
{
    if (FromIndex == ToIndex)
        return;
    CheckListIndex(FromIndex, FColCount);
    CheckListIndex(ToIndex, FColCount);
    const bool hadWidths = FColWidths.Exists();
    for (GridValueList *list : {&FColWidths, &FTabStops, &FColAlignments})
        if (list->Exists())
            list->Move(FromIndex, ToIndex);
    FCurrent.X = FollowMove(FCurrent.X, FromIndex, ToIndex);
    FAnchor.X = FollowMove(FAnchor.X, FromIndex, ToIndex);
    if (FInplaceCol != -1)
        FInplaceCol = FollowMove(FInplaceCol, FromIndex, ToIndex);
    InvalidateRect({std::min(FromIndex, ToIndex), FTopLeft.Y, std::max(FromIndex, ToIndex),
                    FRowCount - 1});
    InvalidateRect({std::min(FromIndex, ToIndex), 0, std::max(FromIndex, ToIndex), FFixedRows});
    ColumnMoved(FromIndex, ToIndex);
    if (hadWidths)
        NotifyColWidthsChanged();
    RefreshEditor();
}

void TCustomGridEx::MoveRowTo(int FromIndex, int ToIndex)
{
    if (FromIndex == ToIndex)
        return;
    CheckListIndex(FromIndex, FRowCount);
    CheckListIndex(ToIndex, FRowCount);
    const bool hadHeights = FRowHeights.Exists();
    if (hadHeights)
        FRowHeights.Move(FromIndex, ToIndex);
    FCurrent.Y = FollowMove(FCurrent.Y, FromIndex, ToIndex);
    FAnchor.Y = FollowMove(FAnchor.Y, FromIndex, ToIndex);
    if (FInplaceRow != -1)
        FInplaceRow = FollowMove(FInplaceRow, FromIndex, ToIndex);
    RowMoved(FromIndex, ToIndex);
    if (hadHeights)
        NotifyRowHeightsChanged();
    RefreshEditor();
}

// ---------------------------------------------------------------------------------------------
// Keyboard

namespace {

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
    if (!(r.TopLeft == FTopLeft))
        SetTopLeft(r.TopLeft.X, r.TopLeft.Y);
    // No range grows while the editor is open or a record is being edited: the selection
    // collapses onto the new cell instead.
    const bool moveAnchor = r.MoveAnchor || FEditorMode || FEditRecord != -1;
    if (!(r.Current == FCurrent))
        GoToCell(r.Current.X, r.Current.Y, moveAnchor);
    if (r.EditorMode)
        SetEditorMode(true);
    if (r.RepaintAll)
        InvalidateGrid();
}

void TCustomGridEx::KeyPress(QChar &Key)
{
    if (OnKeyPress)
        OnKeyPress(this, Key);
    if (Key == QChar(13) && !FOptions.testFlag(goAlwaysShowEditor)) {
        if (FEditorMode)
            LeaveEditorMode();
        else
            EnterEditorMode();
        Key = QChar(0);
    }
}

void TCustomGridEx::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    GuardedCall([&] {
        int key = event->key();
        Qt::KeyboardModifiers mods = event->modifiers();
        if (key == Qt::Key_Backtab) {
            key = Qt::Key_Tab;
            mods |= Qt::ShiftModifier;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            key = Qt::Key_Return;
        KeyDown(key, mods);
        if (key == 0)
            return;
        QString text = event->text();
        if (key == Qt::Key_Return)
            text = QStringLiteral("\r");
        else if (key == Qt::Key_Tab)
            text = QStringLiteral("\t");
        else if (key == Qt::Key_Escape)
            text = QString(QChar(27));
        else if (key == Qt::Key_Backspace)
            text = QString(QChar(8));
        if (text.isEmpty() || mods.testFlag(Qt::AltModifier))
            return;
        QChar ch = text.at(0);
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
    // With Tab navigation the grid keeps Tab for itself; the editor never takes part in the
    // focus chain of its form.
    if (FOptions.testFlag(goTabs) && (hasFocus() || (FInplaceEdit && FInplaceEdit->hasFocus())))
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// ---------------------------------------------------------------------------------------------
// Mouse

QPoint TCustomGridEx::PointerPos() const
{
    return FPointer;
}

void TCustomGridEx::HitTestSizing(int X, int Y, TGridState &State, int &Index, int &SizingPos,
                                  int &SizingOfs, const TGridDrawInfo &Geometry)
{
    State = gsNormal;
    Index = -1;
    if (!FOptions.testFlag(goRowSizing) && !FOptions.testFlag(goColSizing))
        return;
    auto tryAxis = [&](const GridAxis &axis, int pos, TGridState sizing) {
        const int W = axis.EffectiveLineWidth;
        const int M = W <= 6 ? (7 - W) / 2 : 0;
        const int R = W <= 6 ? 7 : W;
        int64_t boundary = axis.FixedBoundary;
        for (int i = axis.FirstGridCell; i < axis.CellCount; ++i) {
            const int64_t end = boundary + axis.Extent(i);
            if (end > axis.GridBoundary)
                break;
            if (end - M <= pos && pos <= end - M + R) {
                State = sizing;
                Index = i;
                SizingPos = int(end);
                SizingOfs = int(end - pos);
                return;
            }
            boundary = end + W;
        }
        if (axis.GridBoundary == axis.GridExtent && pos >= axis.GridExtent - M &&
            pos <= axis.GridExtent) {
            State = sizing;
            Index = std::min(axis.LastFullVisibleCell + 1, axis.CellCount - 1);
            SizingPos = axis.GridExtent;
            SizingOfs = axis.GridExtent - pos;
        }
    };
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
    HideEditorWindow();
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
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
        FEditorModeBeforeMoving = FEditorMode;
        LeaveEditorMode();
        if (cell.X >= 0 && FHotTrackCell.Rect.Contains(cell.X, cell.Y)) {
            FHotTrackCell.Pressed = true;
            FHotTrackCell.Button = int(Button);
            InvalidateHotTrack();
        }
        bool started = false;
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
        const bool hot = (cell.Y >= 0 && cell.Y < FFixedRows && cell.X >= 0 &&
                          FOptions.testFlag(goFixedRowClick)) ||
                         (cell.X >= 0 && cell.X < FFixedCols && cell.Y >= 0 &&
                          FOptions.testFlag(goFixedColClick));
        if (hot) {
            InvalidateHotTrack();
            if (!FHotTrackCell.Rect.Contains(cell.X, cell.Y)) {
                FHotTrackCell.Rect = ExpandCellRect(cell);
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
        MouseMove(Shift, X, Y);
        KillGridTimer(GridSelectionTimerId);
        RefreshEditor();
        Click();
        break;
    case gsColSizing:
    case gsRowSizing: {
        const bool cols = FGridState == gsColSizing;
        FGridState = gsNormal;
        UpdateGuides();
        const GridAxis &axis = cols ? info.Horz : info.Vert;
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
        if (finish && FMoveIndex != FMovePos) {
            if (cols)
                MoveColumnTo(FMoveIndex, FMovePos);
            else
                MoveRowTo(FMoveIndex, FMovePos);
        }
        if (FEditorModeBeforeMoving)
            FEditorMode = true;
        RefreshEditor();
        break;
    }
    case gsNormal: {
        RefreshEditor();
        const TGridCoord cell = MouseCoord(X, Y);
        if (Button == Qt::LeftButton && FHotTrackCell.Pressed && FHotTrackCell.Rect.Left >= 0 &&
            cell.X >= 0 &&
            ((cell.X < FFixedCols && FOptions.testFlag(goFixedColClick)) ||
             (cell.Y >= 0 && cell.Y < FFixedRows && FOptions.testFlag(goFixedRowClick))))
            FixedCellClick(cell.X, cell.Y);
        break;
    }
    }
}

void TCustomGridEx::TrackMove(QPoint P)
{
    const bool cols = FGridState == gsColMoving;
    TGridDrawInfo info = CalcDrawInfo();
    const GridAxis *axis = cols ? &info.Horz : &info.Vert;
    const int pos = cols ? P.x() : P.y();
    int C = axis->HitTest(pos);
    const int count = cols ? FColCount : FRowCount;
    const int fixed = cols ? FFixedCols : FFixedRows;
    if (C == FMovePos || (FMovePos == fixed && pos < axis->FixedBoundary) ||
        (FMovePos == count - 1 && pos > axis->GridBoundary))
        return;
    if (pos < axis->FixedBoundary) {
        if (FMovePos > fixed) {
            HandleScrollBar(cols ? sbHorizontal : sbVertical, scLineUp, 0, true);
            info = CalcDrawInfo();
            axis = cols ? &info.Horz : &info.Vert;
        }
        C = axis->FirstGridCell;
    } else if (pos >= axis->FullVisBoundary) {
        if (FMovePos == axis->LastFullVisibleCell && FMovePos < count - 1) {
            HandleScrollBar(cols ? sbHorizontal : sbVertical, scLineDown, 0, true);
            info = CalcDrawInfo();
            axis = cols ? &info.Horz : &info.Vert;
        }
        C = axis->LastFullVisibleCell;
    } else if (C < 0) {
        C = FMovePos;
    }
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
    const bool hadGuide = FGridState != gsNormal && FGridState != gsSelecting;
    FGridState = gsNormal;
    if (hadGuide)
        UpdateGuides();
    if (auto list = dynamic_cast<TInplaceEditList *>(FInplaceEdit))
        list->CancelMode(this);
}

void TCustomGridEx::DoExit()
{
    if (!FOptions.testFlag(goAlwaysShowEditor))
        LeaveEditorMode();
}

// ---------------------------------------------------------------------------------------------
// Timers, focus and Qt plumbing

void TCustomGridEx::SetGridTimer(int id, int intervalMs)
{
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
    GuardedCall([&] { SyncScrollRanges(); });
}

void TCustomGridEx::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    FPointer = event->position().toPoint();
    GuardedCall([&] {
        MouseDown(event->button(), event->modifiers(), FPointer.x(), FPointer.y(), false);
    });
}

void TCustomGridEx::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    FPointer = event->position().toPoint();
    GuardedCall([&] {
        MouseDown(event->button(), event->modifiers(), FPointer.x(), FPointer.y(), true);
    });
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
    GuardedCall([&] {
        MouseUp(event->button(), event->modifiers(), FPointer.x(), FPointer.y());
    });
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
    event->setAccepted(handled);
}

void TCustomGridEx::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    GuardedCall([&] {
        const bool fromEditor = FFocusFromEditor;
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
        QWidget *next = QApplication::focusWidget();
        const bool toEditor = FInplaceEdit && next == FInplaceEdit;
        if (!toEditor) {
            CancelMode();
            HideEditorWindow();
            if (!(next && isAncestorOf(next)))
                DoExit();
        }
    });
}

void TCustomGridEx::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    GuardedCall([&] {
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
        return event->isAccepted();
    case QEvent::Gesture: {
        auto ge = static_cast<QGestureEvent *>(event);
        if (auto pan = static_cast<QPanGesture *>(ge->gesture(Qt::PanGesture))) {
            GuardedCall([&] {
                PanGesture(pan->state(),
                           viewport()->mapFromGlobal(pan->hotSpot().toPoint()) +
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
        for (int i = from; i < count && i < from + 1000; ++i) {
            unit = vertical ? RowHeights(i) : ColWidths(i);
            if (unit != 0)
                break;
        }
        if (unit <= 0 || std::abs(delta) < unit)
            return;
        const int steps = std::abs(delta) / unit;
        for (int i = 0; i < steps; ++i)
            HandleScrollBar(vertical ? sbVertical : sbHorizontal,
                            delta > 0 ? scLineUp : scLineDown, 0, true);
        const int rest = delta % unit;
        if (vertical)
            FPanPoint = QPoint(pos.x(), pos.y() + rest);
        else
            FPanPoint = QPoint(pos.x() + rest, pos.y());
    };
    if (std::abs(dy) >= 2)
        step(true, dy);
    else if (std::abs(dx) >= 2)
        step(false, dx);
}

// ---------------------------------------------------------------------------------------------
// Painting

void TCustomGridEx::ResolveColors(QColor &line, QColor &fixedLine, QColor &fixedCell)
{
    const QColor silver(0xC0, 0xC0, 0xC0);
    const QColor gray(0x80, 0x80, 0x80);
    const QColor light(0xF0, 0xF0, 0xF0);
    FInternalColor = Color();
    switch (FInternalDrawingStyle) {
    case gdsClassic:
        line = silver == FInternalColor ? GridColors::Shadow(silver, -45) : silver;
        fixedLine = gray;
        fixedCell = FFixedColor;
        break;
    case gdsGradient:
        line = light == FInternalColor ? GridColors::Shadow(light, -45) : light;
        fixedLine = GridColors::Shadow(light, -45);
        fixedCell = FInternalColor;
        break;
    case gdsThemed:
        line = palette().color(QPalette::Midlight);
        fixedLine = palette().color(QPalette::Mid);
        fixedCell = palette().color(QPalette::Button);
        break;
    }
    if (FInternalColor == silver)
        line = gray;
}

void TCustomGridEx::PaintLines(QPainter &p, const TGridDrawInfo &info)
{
    const int hlw = info.Horz.EffectiveLineWidth;
    const int vlw = info.Vert.EffectiveLineWidth;
    if (hlw <= 0 && vlw <= 0)
        return;
    std::vector<QLine> lines;
    lines.reserve(size_t(std::max(info.Horz.LastFullVisibleCell - FTopLeft.X,
                                  info.Vert.LastFullVisibleCell - FTopLeft.Y) +
                         FFixedCols + FFixedRows + 3));
    // Positions of the lines after each cell of a band, along one axis.
    auto positions = [&](const GridAxis &axis, int start, int first, int last, int farEdge,
                         auto &&add) {
        const int lw = axis.EffectiveLineWidth;
        int64_t pos = start;
        for (int c = first; c <= last && c < axis.CellCount; ++c) {
            const int ext = axis.Extent(c);
            if (ext + lw <= 0)
                continue;
            const int64_t at = pos + ext + lw / 2;
            if (at > int64_t(farEdge) + lw)
                break;
            add(int(at));
            pos += ext + lw;
        }
    };
    auto drawSet = [&](const QColor &color, int width) {
        if (lines.empty() || width <= 0)
            return;
        QPen pen(color, width);
        if (width > 1) {
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
        }
        p.setPen(pen);
        p.drawLines(lines.data(), int(lines.size()));
        lines.clear();
    };
    struct Band
    {
        int left, top, right, bottom, firstCol, firstRow, lastCol, lastRow;
        TGridOption horzOpt, vertOpt;
        QColor on, off;
    };
    const int hs = info.Horz.FixedBoundary - FColOffset;
    const int lastCol = std::min(FColCount - 1, info.Horz.LastFullVisibleCell + 1);
    const int lastRow = std::min(FRowCount - 1, info.Vert.LastFullVisibleCell + 1);
    const Band bands[4] = {
        {0, 0, info.Horz.FixedBoundary, info.Vert.FixedBoundary, 0, 0, FFixedCols - 1,
         FFixedRows - 1, goFixedHorzLine, goFixedVertLine, FFixedLineColor, FFixedCellColor},
        {hs, 0, info.Horz.GridBoundary, info.Vert.FixedBoundary, FTopLeft.X, 0, lastCol,
         FFixedRows - 1, goFixedHorzLine, goFixedVertLine, FFixedLineColor, FFixedCellColor},
        {0, info.Vert.FixedBoundary, info.Horz.FixedBoundary, info.Vert.GridBoundary, 0,
         FTopLeft.Y, FFixedCols - 1, lastRow, goFixedHorzLine, goFixedVertLine, FFixedLineColor,
         FFixedCellColor},
        {hs, info.Vert.FixedBoundary, info.Horz.GridBoundary, info.Vert.GridBoundary, FTopLeft.X,
         FTopLeft.Y, lastCol, lastRow, goHorzLine, goVertLine, FLineColor, FInternalColor},
    };
    for (int b = 0; b < 4; ++b) {
        const Band &band = bands[b];
        if (band.right <= band.left || band.bottom <= band.top)
            continue;
        p.save();
        p.setClipRect(QRect(b == 1 || b == 3 ? info.Horz.FixedBoundary : band.left, band.top,
                            band.right - (b == 1 || b == 3 ? info.Horz.FixedBoundary : band.left) +
                                hlw,
                            band.bottom - band.top + vlw));
        auto vertical = [&]() {
            if (hlw <= 0)
                return;
            positions(info.Horz, band.left, band.firstCol, band.lastCol, band.right, [&](int x) {
                lines.emplace_back(x, band.top, x, band.bottom + vlw - 1);
            });
            drawSet(FOptions.testFlag(band.vertOpt) ? band.on : band.off, hlw);
        };
        auto horizontal = [&]() {
            if (vlw <= 0)
                return;
            positions(info.Vert, band.top, band.firstRow, band.lastRow, band.bottom, [&](int y) {
                lines.emplace_back(band.left, y, band.right + hlw - 1, y);
            });
            drawSet(FOptions.testFlag(band.horzOpt) ? band.on : band.off, vlw);
        };
        if (FOptions.testFlag(band.horzOpt)) {
            vertical();
            horizontal();
        } else {
            horizontal();
            vertical();
        }
        p.restore();
    }
}

void TCustomGridEx::PaintBand(QPainter &p, const TGridDrawInfo &info, const QRect &update,
                              int left, int top, int right, int bottom, int firstCol,
                              int firstRow, TGridDrawState baseState, const QColor &color,
                              int lastCol, int lastRow)
{
    if (right <= left || bottom <= top)
        return;
    const int hlw = info.Horz.EffectiveLineWidth;
    const int vlw = info.Vert.EffectiveLineWidth;
    const bool focused = GridHasFocus();
    const TGridRect sel = Selection();
    const bool multi = sel.Left != sel.Right || sel.Top != sel.Bottom;
    const QFont gridFont = font();
    const QColor text = palette().color(QPalette::Text);
    int64_t y = top;
    for (int row = firstRow; y < bottom && row <= lastRow; ++row) {
        const int h = RowHeights(row);
        if (y + h < update.top() || y > update.bottom()) {
            y += h + vlw;
            continue;
        }
        int64_t x = left;
        for (int col = firstCol; x < right && col <= lastCol; ++col) {
            const int w = ColWidths(col);
            const QRect cell(int(x), int(y), w, h);
            x += int64_t(w) + hlw;
            if (w <= 0 || !cell.intersects(update))
                continue;
            TGridDrawState state = baseState;
            if (FHotTrackCell.Rect.Contains(col, row)) {
                if (FOptions.testFlag(goFixedHotTrack))
                    state |= gdHotTrack;
                if (FHotTrackCell.Pressed)
                    state |= gdPressed;
            }
            if (col == FCurrent.X && row == FCurrent.Y) {
                if (focused)
                    state |= gdFocused;
                state |= gdSelected;
                if (FEditorMode)
                    state |= gdEditing;
            }
            if (multi && sel.Contains(col, row))
                state |= gdSelected;
            if (FDefaultDrawing) {
                p.setFont(gridFont);
                p.setPen(text);
                p.setBrush(Qt::NoBrush);
                if (state.testFlag(gdSelected) &&
                    (!state.testFlag(gdFocused) || FOptions.testFlag(goDrawFocusSelected) ||
                     FOptions.testFlag(goRowSelect)))
                    PaintCellHighlight(cell, state, col, row);
                else
                    PaintCellBackground(cell, color, state, col, row);
            }
            const QRect drawRect = state.testFlag(gdPressed) ? cell.translated(1, 1) : cell;
            DrawCell(col, row, drawRect, state);
            if (FDefaultDrawing && state.testFlag(gdFocused) && !state.testFlag(gdEditing) &&
                !(FOptions.testFlag(goEditing) && FOptions.testFlag(goAlwaysShowEditor)) &&
                !FOptions.testFlag(goRowSelect)) {
                QRect fr = FInternalDrawingStyle == gdsThemed ? cell.adjusted(1, 1, -1, -1) : cell;
                p.save();
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
                p.drawRect(fr.adjusted(0, 0, -1, -1));
                p.restore();
            }
        }
        y += h + vlw;
    }
}

void TCustomGridEx::Paint(const QRect &updateRect)
{
    QPainter &p = *FCanvas;
    ResolveColors(FLineColor, FFixedLineColor, FFixedCellColor);
    const TGridDrawInfo info = CalcDrawInfo();
    const int w = viewport()->width();
    const int h = viewport()->height();
    PaintLines(p, info);
    const int hf = info.Horz.FixedBoundary;
    const int vf = info.Vert.FixedBoundary;
    const int hg = info.Horz.GridBoundary;
    const int vg = info.Vert.GridBoundary;
    const int hs = hf - FColOffset;
    const int lastCol = FColCount - 1;
    const int lastRow = FRowCount - 1;
    PaintBand(p, info, updateRect, 0, 0, hf, vf, 0, 0, gdFixed, FFixedCellColor, FFixedCols - 1,
              FFixedRows - 1);
    p.save();
    p.setClipRect(QRect(hf, 0, std::max(0, w - hf), h));
    PaintBand(p, info, updateRect, hs, 0, hg, vf, FTopLeft.X, 0, gdFixed, FFixedCellColor,
              lastCol, FFixedRows - 1);
    p.restore();
    PaintBand(p, info, updateRect, 0, vf, hf, vg, 0, FTopLeft.Y, gdFixed, FFixedCellColor,
              FFixedCols - 1, lastRow);
    p.save();
    p.setClipRect(QRect(hf, 0, std::max(0, w - hf), h));
    PaintBand(p, info, updateRect, hs, vf, hg, vg, FTopLeft.X, FTopLeft.Y, TGridDrawState(),
              FInternalColor, lastCol, lastRow);
    p.restore();
    if (FOptions.testFlag(goRowSelect) && FDefaultDrawing && GridHasFocus()) {
        const QRect r = BoxRectOf(info, Selection(), false);
        if (!r.isEmpty()) {
            p.save();
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.restore();
        }
    }
    if (hg < w)
        p.fillRect(QRect(hg, 0, w - hg, vg), FInternalColor);
    if (vg < h)
        p.fillRect(QRect(0, vg, w, h - vg), FInternalColor);
    PaintGuides(p);
}

void TCustomGridEx::PaintCellBackground(const QRect &ARect, const QColor &AColor,
                                        TGridDrawState AState, int, int)
{
    QPainter &p = *FCanvas;
    const bool fixed = AState.testFlag(gdFixed);
    if (fixed && FInternalDrawingStyle == gdsThemed) {
        QStyleOptionHeader opt;
        opt.initFrom(this);
        opt.rect = ARect.adjusted(0, 0, 1, 1);
        opt.state = QStyle::State_Enabled | QStyle::State_Raised;
        if (AState.testFlag(gdHotTrack))
            opt.state |= QStyle::State_MouseOver;
        if (AState.testFlag(gdPressed))
            opt.state |= QStyle::State_Sunken;
        opt.position = QStyleOptionHeader::Middle;
        p.save();
        p.setClipRect(ARect, Qt::IntersectClip);
        style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
        p.restore();
        p.setPen(palette().color(QPalette::ButtonText));
        return;
    }
    if (fixed && FInternalDrawingStyle == gdsGradient) {
        QColor start = FGradientStartColor;
        QColor end = FGradientEndColor;
        if (AState.testFlag(gdPressed))
            std::swap(start, end);
        if (AState.testFlag(gdHotTrack)) {
            start = GridColors::Highlight(start, 19);
            end = GridColors::Highlight(end, 19);
        }
        QRect r = ARect.adjusted(0, 0, FOptions.testFlag(goFixedVertLine) ? 0 : 1,
                                 FOptions.testFlag(goFixedHorzLine) ? 0 : 1);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, start);
        g.setColorAt(1, end);
        p.fillRect(r, g);
        p.setBrush(Qt::NoBrush);
        return;
    }
    p.fillRect(ARect, AColor);
    if (AState.testFlag(gdPressed)) {
        QRect r = ARect.adjusted(0, 0, -1, -1);
        p.save();
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.restore();
        p.setBrush(Qt::NoBrush);
    }
}

void TCustomGridEx::PaintCellHighlight(const QRect &ARect, TGridDrawState, int, int)
{
    QPainter &p = *FCanvas;
    const QColor hl = palette().color(QPalette::Highlight);
    const QColor hlText = palette().color(QPalette::HighlightedText);
    if (FInternalDrawingStyle == gdsGradient) {
        p.fillRect(ARect, hl);
        QRect inner = ARect.adjusted(1, 1, -1, -1);
        QLinearGradient g(inner.topLeft(), inner.bottomLeft());
        g.setColorAt(0, GridColors::Shadow(hl, 45));
        g.setColorAt(1, GridColors::Shadow(hl, 10));
        p.fillRect(inner, g);
        p.setBrush(Qt::NoBrush);
    } else {
        p.fillRect(ARect, hl);
    }
    p.setPen(hlText);
}

QRect TCustomGridEx::GuideRect() const
{
    const TGridDrawInfo info = CalcDrawInfo();
    const int w = viewport()->width();
    const int h = viewport()->height();
    switch (FGridState) {
    case gsColSizing:
        return QRect(FSizingPos - 1, 0, 3, info.Vert.GridBoundary);
    case gsRowSizing:
        return QRect(0, FSizingPos - 1, info.Horz.GridBoundary, 3);
    case gsColMoving:
    case gsRowMoving: {
        const bool cols = FGridState == gsColMoving;
        const GridAxis &axis = cols ? info.Horz : info.Vert;
        if (FMovePos < 0)
            return {};
        int start = axis.LinePos(FMovePos);
        int edge = FMoveIndex < FMovePos ? start + axis.Extent(FMovePos) : start;
        return cols ? QRect(edge - 2, 0, 5, h) : QRect(0, edge - 2, w, 5);
    }
    default:
        return {};
    }
}

void TCustomGridEx::UpdateGuides()
{
    const QRect now = GuideRect();
    if (now == FGuideRect)
        return;
    InvalidateClientRect(FGuideRect.adjusted(-1, -1, 1, 1));
    InvalidateClientRect(now.adjusted(-1, -1, 1, 1));
    FGuideRect = now;
}

void TCustomGridEx::PaintGuides(QPainter &p)
{
    const QRect r = GuideRect();
    if (r.isEmpty())
        return;
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(Qt::white, 1, Qt::DotLine);
    if (FGridState == gsColSizing) {
        p.setPen(pen);
        p.drawLine(FSizingPos, r.top(), FSizingPos, r.bottom());
    } else if (FGridState == gsRowSizing) {
        p.setPen(pen);
        p.drawLine(r.left(), FSizingPos, r.right(), FSizingPos);
    } else {
        pen.setWidth(5);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        if (FGridState == gsColMoving)
            p.drawLine(r.center().x(), r.top(), r.center().x(), r.bottom());
        else
            p.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
    }
    p.restore();
}
