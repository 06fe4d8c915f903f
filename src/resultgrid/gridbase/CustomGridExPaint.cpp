// Painting of the grid base: lines, the four cell bands, guides.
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
// Painting

void TCustomGridEx::ResolveColors(QColor &line, QColor &fixedLine, QColor &fixedCell)
{
    const QColor silver(0xC0, 0xC0, 0xC0);
    const QColor gray(0x80, 0x80, 0x80);
    const QColor light(0xF0, 0xF0, 0xF0);
    // FInternalColor is a member refreshed here. PaintLines and the fills at the end of Paint read
    // it, so this method has to run before them.
    FInternalColor = Color();
    switch (FInternalDrawingStyle) {
    case gdsClassic:
        // Lines in the color of the cells would vanish, so a background of that same color gets a
        // shaded line color instead.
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
    // Placed after the switch so that on a silver background gray replaces whatever cell line
    // color the style chose.
    if (FInternalColor == silver)
        line = gray;
}

void TCustomGridEx::PaintLines(QPainter &p, const TGridDrawInfo &info)
{
    // The widths belong to the axis, not to the direction of the line: hlw is the room after a
    // column and so the thickness of vertical lines, vlw the room after a row and the thickness of
    // horizontal ones.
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
            if (ext + lw <= 0) { // no line after cells without room: pass over their run
                c = axis.RunEnd(c) - 1;
                continue;
            }
            // The pen is centered on its coordinate, hence lw / 2. With start 0, extents 20 and 30
            // and a width of 1, lines land at 20 and 51; with a width of 3 the first is centered
            // at 21 and covers 20 to 22.
            const int64_t at = pos + ext + lw / 2;
            if (at > int64_t(farEdge) + lw)
                break;
            add(int(at));
            pos += ext + lw;
        }
    };
    // Draws the collected lines in one call and empties the buffer, so that the next direction
    // starts with none.
    auto drawSet = [&](const QColor &color, int width) {
        if (lines.empty() || width <= 0)
            return;
        QPen pen(color, width);
        // Qt's default square cap would lengthen a wide line by half its width at both ends; a
        // flat cap stops it at the given end points.
        if (width > 1) {
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
        }
        p.setPen(pen);
        p.drawLines(lines.data(), int(lines.size()));
        lines.clear();
    };
    // One of the four cell areas: its pixel rectangle, its range of cells and its line options.
    // When an option is off the lines are still drawn, in the cell color (off), because the cells
    // leave the room between them unpainted.
    struct Band
    {
        int left, top, right, bottom, firstCol, firstRow, lastCol, lastRow;
        TGridOption horzOpt, vertOpt;
        QColor on, off;
    };
    // Scrolling columns start FColOffset pixels further left, so this can lie inside the fixed
    // columns.
    const int hs = info.Horz.FixedBoundary - FColOffset;
    // One cell past the last full one takes in the partly visible cell at the edge, capped at the
    // last existing cell.
    const int lastCol = std::min(FColCount - 1, info.Horz.LastFullVisibleCell + 1);
    const int lastRow = std::min(FRowCount - 1, info.Vert.LastFullVisibleCell + 1);
    // The order is fixed corner, fixed rows, fixed columns, then normal cells. The clip below
    // relies on it: indexes 1 and 3 are the bands that scroll sideways.
    const Band bands[4] = {
        {0, 0, info.Horz.FixedBoundary, info.Vert.FixedBoundary, 0, 0, FFixedCols - 1,
         FFixedRows - 1, goFixedHorzLine, goFixedVertLine, FFixedLineColor, FFixedCellColor},
        {hs, 0, info.Horz.GridBoundary, info.Vert.FixedBoundary, FTopLeft.X, 0, lastCol,
         FFixedRows - 1, goFixedHorzLine, goFixedVertLine, FFixedLineColor, FFixedCellColor},
        {0, info.Vert.FixedBoundary, info.Horz.FixedBoundary, info.Vert.GridBoundary, 0, FTopLeft.Y,
         FFixedCols - 1, lastRow, goFixedHorzLine, goFixedVertLine, FFixedLineColor,
         FFixedCellColor},
        {hs, info.Vert.FixedBoundary, info.Horz.GridBoundary, info.Vert.GridBoundary, FTopLeft.X,
         FTopLeft.Y, lastCol, lastRow, goHorzLine, goVertLine, FLineColor, FInternalColor},
    };
    for (int b = 0; b < 4; ++b) {
        const Band &band = bands[b];
        if (band.right <= band.left || band.bottom <= band.top)
            continue;
        p.save();
        // Bands 1 and 3 are clipped from the fixed boundary rather than from their own left, which
        // FColOffset may have moved under the fixed columns. The extra hlw and vlw keep the line
        // after the last cell inside the clip.
        p.setClipRect(
            QRect(b == 1 || b == 3 ? info.Horz.FixedBoundary : band.left, band.top,
                  band.right - (b == 1 || b == 3 ? info.Horz.FixedBoundary : band.left) + hlw,
                  band.bottom - band.top + vlw));
        auto vertical = [&]() {
            if (hlw <= 0)
                return;
            positions(info.Horz, band.left, band.firstCol, band.lastCol, band.right,
                      [&](int x) { lines.emplace_back(x, band.top, x, band.bottom + vlw - 1); });
            drawSet(FOptions.testFlag(band.vertOpt) ? band.on : band.off, hlw);
        };
        auto horizontal = [&]() {
            if (vlw <= 0)
                return;
            positions(info.Vert, band.top, band.firstRow, band.lastRow, band.bottom,
                      [&](int y) { lines.emplace_back(band.left, y, band.right + hlw - 1, y); });
            drawSet(FOptions.testFlag(band.horzOpt) ? band.on : band.off, vlw);
        };
        // The set drawn last owns the crossings. If horizontal lines are switched on they go last,
        // so that vertical lines in the background color don't cut gaps into them; otherwise the
        // vertical lines go last for the same reason.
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

void TCustomGridEx::PaintBand(QPainter &p, const TGridDrawInfo &info, const QRect &update, int left,
                              int top, int right, int bottom, int firstCol, int firstRow,
                              TGridDrawState baseState, const QColor &color, int lastCol,
                              int lastRow)
{
    if (right <= left || bottom <= top)
        return;
    const int hlw = info.Horz.EffectiveLineWidth;
    const int vlw = info.Vert.EffectiveLineWidth;
    const bool focused = GridHasFocus();
    const TGridRect sel = Selection();
    // A selection of a single cell needs no test per cell, since the current cell gets gdSelected
    // by itself below.
    const bool multi = sel.Left != sel.Right || sel.Top != sel.Bottom;
    const QFont gridFont = font();
    const QColor text = palette().color(QPalette::Text);
    // Kept in 64 bits because skipping a long run adds a product of cell count and height.
    int64_t y = top;
    for (int row = firstRow; y < bottom && row <= lastRow; ++row) {
        const int h = RowHeights(row);
        if (h <= 0 && h + vlw <= 0) { // rows without room show nothing: pass over their run
            const int end = std::min(FRowHeights.RunEnd(row), lastRow + 1);
            // With a line width of 1 and heights of -1 the step is 0 and y stays put. row ends on
            // the last row of the run because the loop header adds one.
            y += int64_t(end - row) * (h + vlw);
            row = end - 1;
            continue;
        }
        // Rows outside the update area aren't painted, but y must still advance or the rows after
        // them would move up.
        if (y + h < update.top() || y > update.bottom()) {
            y += h + vlw;
            continue;
        }
        int64_t x = left;
        for (int col = firstCol; x < right && col <= lastCol; ++col) {
            const int w = ColWidths(col);
            const QRect cell(int(x), int(y), w, h);
            // x moves on before the skip test, so that a hidden or untouched column still shifts
            // the ones after it.
            x += int64_t(w) + hlw;
            if (w <= 0 || !cell.intersects(update))
                continue;
            TGridDrawState state = baseState;
            if (FHotTrackCell.Rect.Contains(col, row)) {
                if (FOptions.testFlag(goFixedHotTrack))
                    state |= gdHotTrack;
                // The pressed state doesn't depend on goFixedHotTrack; that option governs just
                // the hot look.
                if (FHotTrackCell.Pressed)
                    state |= gdPressed;
            }
            if (col == FCurrent.X && row == FCurrent.Y) {
                if (focused)
                    state |= gdFocused;
                // The current cell counts as selected even without keyboard focus; focus adds
                // gdFocused on top.
                state |= gdSelected;
                if (FEditorMode)
                    state |= gdEditing;
            }
            if (multi && sel.Contains(col, row))
                state |= gdSelected;
            if (FDefaultDrawing) {
                // Set again for each cell, because PaintCellHighlight leaves the pen in the
                // highlighted text color and PaintCellBackground may change it too.
                p.setFont(gridFont);
                p.setPen(text);
                p.setBrush(Qt::NoBrush);
                // The focused cell keeps its plain background unless goDrawFocusSelected or
                // goRowSelect is set; the dotted frame below marks it instead. Selected cells
                // without focus get the highlight.
                if (state.testFlag(gdSelected) &&
                    (!state.testFlag(gdFocused) || FOptions.testFlag(goDrawFocusSelected) ||
                     FOptions.testFlag(goRowSelect)))
                    PaintCellHighlight(cell, state, col, row);
                else
                    PaintCellBackground(cell, color, state, col, row);
            }
            // A pressed cell shifts its content one pixel right and down, while the background
            // already painted stays in place.
            const QRect drawRect = state.testFlag(gdPressed) ? cell.translated(1, 1) : cell;
            DrawCell(col, row, drawRect, state);
            // No frame around a cell that is being edited or may hold a permanent editor. With
            // goRowSelect, Paint draws a single frame around the whole selection instead.
            if (FDefaultDrawing && state.testFlag(gdFocused) && !state.testFlag(gdEditing) &&
                !(FOptions.testFlag(goEditing) && FOptions.testFlag(goAlwaysShowEditor)) &&
                !FOptions.testFlag(goRowSelect)) {
                QRect fr = FInternalDrawingStyle == gdsThemed ? cell.adjusted(1, 1, -1, -1) : cell;
                p.save();
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
                // drawRect with a one pixel pen covers one pixel more than the rectangle's width
                // and height, so the frame is shrunk to stay inside the cell.
                p.drawRect(fr.adjusted(0, 0, -1, -1));
                p.restore();
            }
        }
        y += h + vlw;
    }
}

void TCustomGridEx::Paint(const QRect &updateRect)
{
    // FCanvas must point to an active painter before this runs; the cell painting methods fetch it
    // from there too.
    QPainter &p = *FCanvas;
    ResolveColors(FLineColor, FFixedLineColor, FFixedCellColor);
    // One layout serves the lines, the bands and the fills below, so that they agree on the
    // boundaries.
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
    // Keeps columns moved left by FColOffset off the fixed ones. With hf 50 and an offset of 30
    // the first column starts at 20, but nothing left of 50 is drawn.
    p.setClipRect(QRect(hf, 0, std::max(0, w - hf), h));
    PaintBand(p, info, updateRect, hs, 0, hg, vf, FTopLeft.X, 0, gdFixed, FFixedCellColor, lastCol,
              FFixedRows - 1);
    p.restore();
    PaintBand(p, info, updateRect, 0, vf, hf, vg, 0, FTopLeft.Y, gdFixed, FFixedCellColor,
              FFixedCols - 1, lastRow);
    p.save();
    p.setClipRect(QRect(hf, 0, std::max(0, w - hf), h));
    PaintBand(p, info, updateRect, hs, vf, hg, vg, FTopLeft.X, FTopLeft.Y, TGridDrawState(),
              FInternalColor, lastCol, lastRow);
    p.restore();
    if (FOptions.testFlag(goRowSelect) && FDefaultDrawing && GridHasFocus()) {
        // Selection spans full rows here, so this is the frame that PaintBand leaves out for
        // goRowSelect.
        const QRect r = BoxRect(info, Selection(), false);
        if (!r.isEmpty()) {
            p.save();
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.restore();
        }
    }
    // Fills what the cells don't reach: first the strip to their right down to vg, then everything
    // below at full width, which includes the corner.
    if (hg < w)
        p.fillRect(QRect(hg, 0, w - hg, vg), FInternalColor);
    if (vg < h)
        p.fillRect(QRect(0, vg, w, h - vg), FInternalColor);
    // Goes last because the guides invert the pixels already painted.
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
        // The section is drawn one pixel too large and clipped back to the cell, which cuts off
        // its outermost right and bottom pixels.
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
        // Must follow restore, which would otherwise undo it; DrawCell then finds the button text
        // color in the pen.
        p.setPen(palette().color(QPalette::ButtonText));
        return;
    }
    if (fixed && FInternalDrawingStyle == gdsGradient) {
        QColor start = FGradientStartColor;
        QColor end = FGradientEndColor;
        // Swapping the ends turns the gradient upside down for a pressed cell.
        if (AState.testFlag(gdPressed))
            std::swap(start, end);
        if (AState.testFlag(gdHotTrack)) {
            start = GridColors::Highlight(start, 19);
            end = GridColors::Highlight(end, 19);
        }
        // Where a fixed line is switched off the gradient grows by one pixel over the line's room,
        // so that neighboring cells join without a gap.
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
        // Dark edges at the top and left with light ones at the bottom and right make the cell
        // look sunken.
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
        // Leaves a one pixel border of the plain highlight color around the gradient.
        QRect inner = ARect.adjusted(1, 1, -1, -1);
        QLinearGradient g(inner.topLeft(), inner.bottomLeft());
        g.setColorAt(0, GridColors::Shadow(hl, 45));
        g.setColorAt(1, GridColors::Shadow(hl, 10));
        p.fillRect(inner, g);
        p.setBrush(Qt::NoBrush);
    } else {
        p.fillRect(ARect, hl);
    }
    // Left set on purpose for the DrawCell call that follows in PaintBand.
    p.setPen(hlText);
}

QRect TCustomGridEx::GuideRect() const
{
    const TGridDrawInfo info = CalcDrawInfo();
    const int w = viewport()->width();
    const int h = viewport()->height();
    switch (FGridState) {
    case gsColSizing:
        // Three pixels around the line that PaintGuides draws: position 100 gives 99 to 101.
        return QRect(FSizingPos - 1, 0, 3, info.Vert.GridBoundary);
    case gsRowSizing:
        return QRect(0, FSizingPos - 1, info.Horz.GridBoundary, 3);
    case gsColMoving:
    case gsRowMoving: {
        const bool cols = FGridState == gsColMoving;
        const GridAxis &axis = cols ? info.Horz : info.Vert;
        // A negative position means there is no drop target, hence no guide.
        if (FMovePos < 0)
            return {};
        int start = axis.LinePos(FMovePos);
        // Moving forward, the guide marks the far edge of the target; moving back, its near edge.
        // Dragging column 2 to 5 shows it after column 5, dragging 5 to 2 before column 2.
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
    // Both places need repainting: the old one to remove the guide, the new one to draw it.
    // FGuideRect keeps the last place for the next comparison.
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
    // White combined by XOR inverts what lies below, so the guide contrasts with dark and light
    // cells alike.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(Qt::white, 1, Qt::DotLine);
    if (FGridState == gsColSizing) {
        p.setPen(pen);
        p.drawLine(FSizingPos, r.top(), FSizingPos, r.bottom());
    } else if (FGridState == gsRowSizing) {
        p.setPen(pen);
        p.drawLine(r.left(), FSizingPos, r.right(), FSizingPos);
    } else {
        // Matches the five pixels of GuideRect, whose center is the edge itself.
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
