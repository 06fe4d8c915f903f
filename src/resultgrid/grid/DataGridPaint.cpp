// Cell drawing and automatic sizing of the result grid.
#include "DataGrid.h"

#include "resultgrid/iconfont/KVFontAwesome.h"
#include "resultgrid/rangeselect/GridRangeRoutines.h"

#include <QFontMetrics>
#include <QMetaObject>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <utility>

namespace {

constexpr QChar MarkerCurrent(0xF054); // chevron
constexpr QChar MarkerEditing(0xF040); // pencil
constexpr QChar MarkerInsert(0xF067);  // plus
// DrawCell cuts longer texts to this length before replacing control characters and drawing, which
// bounds the work per cell.
constexpr int MaxDrawnChars = 1000;
// DataW does not measure texts beyond this length but counts them as two viewport widths.
constexpr int MaxMeasuredChars = 2048;

int alignFlags(TAlignment a)
{
    switch (a) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

} // namespace

// Each character is replaced by exactly one other, so the length stays the same. A carriage return
// becomes a zero-width space, so a CR LF pair shows a single paragraph sign. Code that measures
// cell texts must call this too, or its widths differ from what is drawn.
void TDataGrid::MakeControlCharsVisible(QString &Text)
{
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const ushort c = Text.at(i).unicode();
        if (c == 9)
            Text[i] = QChar(0x2192);
        else if (c == 10)
            Text[i] = QChar(0x00B6);
        else if (c == 13)
            Text[i] = QChar(0x200B);
        else if (c >= 28 && c <= 31)
            Text[i] = QChar(0x25A1);
    }
}

bool TDataGrid::IsInsertRow(int ARow) const
{
    // The insert row is the last grid row: with 3 records GridSize gives 5 rows, and row 4 is the
    // one.
    return FModel.GridMode == gmEditInsert && RowCount() == ARow + 1;
}

int TDataGrid::TextW(const QString &Text) const
{
    return QFontMetrics(font()).horizontalAdvance(Text) + 2 * CellMarginHorz;
}

int TDataGrid::GetTextWidth(const QString &AText)
{
    return TextW(AText);
}

void TDataGrid::DrawRowMarker(QPainter &p, const QRect &R, int ARow)
{
    QChar marker;
    if (ARow == Row())
        marker = ARow == FModel.EditRecord ? MarkerEditing : MarkerCurrent;
    // Tested last so that the plus replaces the chevron or pencil when the insert row is also the
    // current one.
    if (IsInsertRow(ARow))
        marker = MarkerInsert;
    if (marker.isNull())
        return;
    // A quarter of the height goes at the top and at the bottom, and the width is set to what
    // remains: a row 20 pixels high gives a 10 pixel square at the left edge.
    QRect m = R.adjusted(0, int(R.height() * 0.25), 0, -int(R.height() * 0.25));
    m.setWidth(m.height());
    m.translate(0, 1);
    try {
        GridIconFont().DrawChar(p, marker, m, m.height(), palette().color(QPalette::WindowText),
                                KVHCenter, KVVCenter);
    } catch (const EIconFontError &) {
        // Without the icon font the row simply has no marker.
    }
}

// The bevel is drawn for an unsorted column too; only the arrow depends on Sort. Save and restore
// keep the arrow's pen and brush from leaking into the caption that DrawCell draws next.
void TDataGrid::DrawSortButton(QPainter &p, const QRect &R, int ACol, TSortDir Sort)
{
    const QRect b = R.adjusted(CellMarginHorz, 0, -CellMarginHorz, 0);
    const QRect box = PlaceBoxInRect(b, FSortButtonWidth, FSortButtonWidth, TBoxHAlign::Right);
    p.save();
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.rect = box;
    opt.state |= QStyle::State_Enabled;
    opt.state |= ACol == FSortButtonDownCol ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
    if (Sort != sdNone) {
        // Integer scaling by screen density: 3 pixels at 96 DPI, 4 at 144.
        const int size = 3 * logicalDpiX() / 96;
        const QPoint c = box.center();
        QPolygon arrow;
        if (Sort == sdAsc)
            arrow << QPoint(c.x() - size, c.y() + size / 2)
                  << QPoint(c.x() + size, c.y() + size / 2) << QPoint(c.x(), c.y() - size / 2 - 1);
        else
            arrow << QPoint(c.x() - size, c.y() - size / 2)
                  << QPoint(c.x() + size, c.y() - size / 2) << QPoint(c.x(), c.y() + size / 2 + 1);
        const QColor color = palette().color(QPalette::ButtonText);
        p.setPen(color);
        p.setBrush(color);
        p.drawPolygon(arrow);
    }
    p.restore();
}

// Works in layers: background, row marker, sort button, then text. AState decides the background,
// and fixed cells get none here. A text that did not fit is reported to NoteCutCell, which may
// widen the column after the paint.
void TDataGrid::DrawCell(int ACol, int ARow, const QRect &ARect, TGridDrawState AState)
{
    QPainter *canvas = Canvas();
    if (!canvas)
        return;
    QPainter &p = *canvas;
    QRect R = ARect;
    p.setFont(font());
    if (!FTextCache.HasFont())
        FTextCache.SetFont(font());
    const TSelectionType sel = GetSelectionType();
    // Whole-column and whole-row selections are added to AState here, so the colour choice below
    // needs to test only gdSelected.
    if ((sel == stCols || sel == stRows) && IsCellSelected(ACol, ARow))
        AState |= gdSelected;
    QColor fontColor = palette().color(QPalette::WindowText);
    if (!AState.testFlag(gdFixed)) {
        QColor brush;
        // A cell being edited takes the normal background even when selected.
        if (!AState.testFlag(gdSelected) || AState.testFlag(gdEditing)) {
            brush = ShowAltRowColor && ARow % 2 == 0 ? AltRowBackgroundColor
                                                     : palette().color(QPalette::Base);
        } else if (GridHasFocus()) {
            brush = palette().color(QPalette::Highlight);
            fontColor = palette().color(QPalette::HighlightedText);
        } else {
            brush = palette().color(QPalette::Button);
        }
        p.fillRect(R, brush);
    }
    if (AState.testFlag(gdEditing))
        return;

    TAlignment align = taLeftJustify;
    TSortDir sort = sdNone;
    // In the transposed layout a grid column is a record, so column alignment, sort direction and
    // the read-only colour do not apply.
    if (!FModel.Transposed) {
        if (const TColInfo *c = GetColInfo(ACol, citDisplay)) {
            align = ARow <= 0 ? c->CaptionAlignment : c->Alignment;
            sort = c->SortDir;
            // Set after the selection colours, so a read-only column stays red even in a
            // highlighted cell.
            if (c->IsReadOnly())
                fontColor = Qt::red;
        }
    }
    if (FixedCols() > 0 && ACol == 0)
        DrawRowMarker(p, R, ARow);
    if (ShowSortButtons && !FModel.Transposed && ARow == 0 && ACol >= FixedCols()) {
        DrawSortButton(p, R, ACol, sort);
        // Narrows the text area so that the caption ends one margin before the button. CaptionW
        // must reserve at least this much room.
        R.setRight(R.right() - FSortButtonWidth - CellMarginHorz);
    }
    QString text = GetCellText(ACol, ARow, true);
    if (text.isEmpty())
        return;
    // Row numbers go to the right because the marker takes the left end of the same cell.
    const int flags = (FixedCols() > 0 && ACol == 0) ? int(Qt::AlignRight) : alignFlags(align);
    if (text.size() > MaxDrawnChars)
        text.truncate(MaxDrawnChars);
    MakeControlCharsVisible(text);
    p.setPen(fontColor);
    const bool cut = FTextCache.Draw(p, R.adjusted(CellMarginHorz, 0, -CellMarginHorz, 0), text,
                                     flags, ARow > 0 && ShowCellEllipses);
    // Captions and other fixed cells are left out, as FitColumnsToView measures data rows only.
    if (cut && ARow >= FixedRows() && ACol >= FixedCols())
        NoteCutCell(ACol);
}

// Only widens columns, so a width that already has room for the caption is kept. The transposed
// layout has no sort buttons to make room for.
void TDataGrid::FitCaptionsBesideSortBoxes()
{
    if (!ShowSortButtons || FModel.Transposed)
        return;
    TDataGridRedrawGuard redraw(*this);
    for (int c = FixedCols(); c < ColCount(); ++c) {
        const int needed = CaptionW(c);
        if (ColWidths(c) < needed)
            SetColWidths(c, needed);
    }
}

int TDataGrid::CaptionW(int ACol)
{
    const int text = TextW(GetCellText(ACol, 0, false));
    // The two extra margins cover the gaps around the button; TextW already includes the two
    // around the text.
    return ShowSortButtons ? text + FSortButtonWidth + 2 * CellMarginHorz : text;
}

// Sets the row height and the leading columns first, and stops there if no data is to be measured.
// Otherwise one pass gives each column the width it wants, and a second pass caps the widths and
// records how far FitColumnsToView may widen each column later. An ACol of -1 sizes all columns
// after the fixed ones.
void TDataGrid::AutoSize(TAutoSizeType AutoSizeType, TAutoSizeUseRows AutoSizeRecords, int ACol)
{
    // The display state is restored only after measuring data; only then is it saved.
    const bool measureData = AutoSizeType != astRowbarOnly && OnGetCellData;
    TGridDisplayState saved;
    if (measureData)
        GetGridDisplayState(saved);
    TDataGridRedrawGuard redraw(*this);
    const QFontMetrics fm(font());
    SetDefaultRowHeight(fm.height() + 2 * CellMarginVert);
    // Eighteen letters M serve both as the least width of columns that are not measured and as the
    // lower bound of the caps below.
    const int maxW = 18 * fm.horizontalAdvance(QStringLiteral("M"));
    if (!FModel.Transposed) {
        // The appended 88 leaves room for two more digits: 101 rows are measured as 10188.
        SetColWidths(0, ShowRowNumbers() ? TextW(QString::number(RowCount()) + QStringLiteral("88"))
                                         : TextW(QStringLiteral("88")));
    } else {
        SetColWidths(0, TextW(QStringLiteral("88")));
        int w = 30;
        for (int r = FixedRows(); r < RowCount(); ++r) {
            QString caption = GetCellText(1, r, false);
            MakeControlCharsVisible(caption);
            w = std::max(w, TextW(caption));
        }
        if (ColCount() > 1)
            SetColWidths(1, w);
    }
    if (!measureData)
        return;

    auto fixedWidth = [this] {
        int f = 0;
        for (int c = 0; c < FixedCols(); ++c)
            f += ColWidths(c);
        return f;
    };
    const int clientW = viewport()->width();
    int F = fixedWidth();
    // Rounds up the number of columns of the minimum width 30 that fill the view: 610 free pixels
    // give 21.
    const int V = (clientW - F + 29) / 30;
    int firstRow = 1, lastRow = RowCount() - 1;
    if (AutoSizeRecords == asrVisible) {
        firstRow = TopRow();
        // Goes a little past the visible rows: from top row 1 with 20 visible, rows 1 to 22 are
        // measured if the grid has them.
        lastRow = std::min(TopRow() + VisibleRowCount() + 1, RowCount() - 1);
    }
    // Leaves out the blank insert row at the end.
    if (FModel.GridMode == gmEditInsert)
        lastRow = std::min(lastRow, RowCount() - 2);
    int firstCol = FixedCols(), lastCol = ColCount() - 1;
    if (ACol != -1)
        firstCol = lastCol = ACol;
    int measureFrom = firstCol, measureTo = lastCol;
    // Each record is a column here and there may be very many, so only those that can be in view
    // are measured. The others get at least maxW.
    if (FModel.Transposed && ACol == -1) {
        measureFrom = LeftCol();
        measureTo = std::min(LeftCol() + V + 1, ColCount() - 1);
    }
    int sized = 0;
    for (int j = firstCol; j <= lastCol && j < ColCount(); ++j) {
        int w = 30;
        const TColInfo *col = FModel.Transposed ? nullptr : GetColInfo(j, citDisplay);
        if (!FModel.Transposed) {
            if (col)
                w = std::max(30, col->MinWidth);
            if (AutoSizeType == astTitle || AutoSizeType == astBoth) {
                w = std::max(w, CaptionW(j));
            }
        }
        if (AutoSizeType == astData || AutoSizeType == astBoth) {
            if (j >= measureFrom && j <= measureTo) {
                // Rows not measured may hold the other truth value.
                if (col && col->IsBoolean() && col->DisplayFormatString.isEmpty())
                    w = std::max({w, TextW(QStringLiteral("True")), TextW(QStringLiteral("False"))});
                // Passing w as the start value means the data can only widen what the caption and
                // MinWidth asked for.
                w = DataW(j, firstRow, lastRow, w);
            } else {
                w = std::max(w, maxW);
            }
        }
        if (col && col->IsBlob() && w > 400)
            w = 400;
        SetColWidths(j, w);
        ++sized;
    }
    F = fixedWidth();
    // With a 800 pixel view, 50 fixed and maxW 180, capAll is 720 and capOthers 375, so one wide
    // column cannot fill the view when several are sized.
    const int capAll = std::max(clientW - F - 30, maxW);
    int capOthers = capAll;
    if (sized > 1 && maxW < clientW - F)
        capOthers = std::max(maxW, (clientW - F) / 2);
    const bool fitsData = !FModel.Transposed && AutoSizeType != astTitle;
    for (int j = firstCol; j <= lastCol && j < ColCount(); ++j) {
        const int cap = j == lastCol ? capAll : capOthers;
        // The test is against capAll, but the new width is cap. With the numbers above, a column
        // of 500 keeps its width, while one of 900 drops to 375, or to 720 if it is the last.
        if (ColWidths(j) > capAll)
            SetColWidths(j, cap);
        // A cap of 0 turns later widening off, as after sizing by title alone. Otherwise it is
        // never below the present width, so a column already wider than its cap simply stays as it
        // is.
        if (TColInfo *col = FModel.Transposed ? nullptr : GetColInfo(j, citDisplay))
            col->FitToViewCap =
                fitsData ? std::max(col->IsBlob() ? std::min(cap, 400) : cap, ColWidths(j)) : 0;
    }
    // Reached only when data was measured, which is also the only case where the state was saved.
    SetGridDisplayState(saved);
}

int TDataGrid::DataW(int ACol, int FirstRow, int LastRow, int Width)
{
    const int clientW = viewport()->width();
    const QFontMetrics fm(font());
    for (int r = FirstRow; r <= LastRow; ++r) {
        QString text = GetCellText(ACol, r, false);
        if (text.size() > MaxMeasuredChars) {
            // Wider than any view, so the caller's cap decides the final width without the cost of
            // measuring the text.
            Width = std::max(Width, 2 * clientW);
            continue;
        }
        MakeControlCharsVisible(text);
        // Nulls arrive as empty texts here, so an empty text is measured as NullText, which is
        // what DrawCell shows for a null.
        Width = std::max(Width, fm.horizontalAdvance(text.isEmpty() ? NullText() : text) +
                                    2 * CellMarginHorz);
    }
    return Width;
}

// Runs during painting, so it only records the column and queues the work. Columns already at
// their cap are dropped here, which keeps a text too long for its cap from asking again at each
// repaint.
void TDataGrid::NoteCutCell(int ACol)
{
    const TColInfo *col = FModel.Transposed ? nullptr : GetColInfo(ACol, citDisplay);
    if (!col || col->FitToViewCap <= ColWidths(ACol))
        return;
    if (std::find(FColsToFit.begin(), FColsToFit.end(), ACol) == FColsToFit.end())
        FColsToFit.push_back(ACol);
    // After the paint: widths change between frames, never while one is drawn.
    if (FColsToFit.size() == 1)
        QMetaObject::invokeMethod(this, [this] { FitColumnsToView(); }, Qt::QueuedConnection);
}

// The list is emptied before any early return. If it kept its entries, NoteCutCell would no longer
// see it go from empty to one column and would stop queuing calls. A call that finds the list
// empty changes nothing.
void TDataGrid::FitColumnsToView()
{
    // Sizing measured only the rows then in view: a wider value further down (a longer
    // number after Ctrl+End) showed cut. Only the columns a cut cell was painted in are
    // measured, over the rows in view.
    const std::vector<int> cols = std::exchange(FColsToFit, {});
    // An open editor keeps its place and its text as typed; closing it repaints the grid,
    // which notes the cut cells again.
    if (FModel.Transposed || !OnGetCellData || FixedRows() >= RowCount() || EditorMode())
        return;
    const int firstRow = TopRow();
    int lastRow = std::min(TopRow() + VisibleRowCount() + 1, RowCount() - 1);
    if (FModel.GridMode == gmEditInsert)
        lastRow = std::min(lastRow, RowCount() - 2);
    // Taken before any width changes, so that a current cell the user had scrolled away from is
    // not pulled back into view.
    const bool currentShown = Col() >= LeftCol() && Col() < LeftCol() + VisibleColCount();
    bool widened = false;
    for (const int j : cols) {
        // The grid may have changed between the paint and this queued call, so the column index
        // and the cap are checked again.
        const TColInfo *col = j < ColCount() ? GetColInfo(j, citDisplay) : nullptr;
        if (!col || col->FitToViewCap <= ColWidths(j))
            continue;
        // Measuring starts from 0 to get the width the rows in view really need, and the column is
        // changed only if that exceeds its present width. Widths therefore only grow, up to the
        // cap, and the cycle of painting and widening ends.
        const int w = std::min(DataW(j, firstRow, lastRow, 0), col->FitToViewCap);
        if (w > ColWidths(j)) {
            SetColWidths(j, w);
            widened = true;
        }
    }
    // A column widened left of the current cell pushes it right: it stays in view, where
    // F2 or a typed key opens its editor.
    if (widened && currentShown)
        ScrollCellIntoView({Col(), Row()});
}
