/*
 * Converts between the first scrolling cell shown and a bar position, and works out where a scroll
 * code leads. BarPosition and CellForBarPosition are rounded inverses, linear between the fixed
 * count and the largest top-left. ApplyScrollCode expects an axis on which Calc has run, since a
 * page down uses its last fully visible cell.
 */
#include "resultgrid/gridbase/GridScrollRoutines.h"

#include <algorithm>
#include <cmath>

namespace GridScroll {

int BarRangeMax(int fixedCount, int maxTopLeft)
{
    return maxTopLeft > fixedCount ? BarMax : 0;
}

int BarPosition(int firstCell, int fixedCount, int maxTopLeft)
{
    if (maxTopLeft <= fixedCount)
        return 0;
    // With 1 fixed cell and a maximum of 101, cell 51 gives 50 * 127 / 100 = 63.5, rounded to 64;
    // CellForBarPosition turns 64 back into 51.
    return std::clamp(
        MulDivRound(int64_t(firstCell) - fixedCount, BarMax, int64_t(maxTopLeft) - fixedCount), 0,
        BarMax);
}

int CellForBarPosition(int pos, int fixedCount, int maxTopLeft, int factor)
{
    const int amount = MulDivRound(pos, int64_t(maxTopLeft) - fixedCount, BarMax);
    return factor < 0 ? maxTopLeft - amount : fixedCount + amount;
}

int ApplyScrollCode(const GridAxis &axis, TScrollCode code, int pos, int maxTopLeft, int factor,
                    bool thumbTracking)
{
    const int fixed = axis.FixedCellCount;
    int cell = axis.FirstGridCell;
    int step = 0; // line and page steps repeat while they land on a cell without extent
    switch (code) {
    case scLineUp:
        step = -factor;
        break;
    case scLineDown:
        step = factor;
        break;
    case scPageUp:
        step = -std::max(1, cell - axis.LastPageTopLeft(cell)) * factor;
        break;
    case scPageDown:
        step = std::max(1, axis.LastFullVisibleCell - cell) * factor;
        break;
    case scPosition:
        cell = CellForBarPosition(pos, fixed, maxTopLeft, factor);
        break;
    case scTrack:
        if (thumbTracking)
            cell = CellForBarPosition(pos, fixed, maxTopLeft, factor);
        break;
    case scTop:
        cell = fixed;
        break;
    case scBottom:
        cell = maxTopLeft;
        break;
    case scEndScroll:
        break;
    }
    if (step != 0) {
        int64_t c = int64_t(cell) + step;
        // Repeating the step over a run of cells without extent lands on the first of its
        // positions past the run: take all those steps at once.
        while (c > fixed && c < maxTopLeft && c < axis.CellCount && axis.Extent(int(c)) < 1) {
            ++axis.Steps;
            int64_t repeats;
            // Rounded up to leave the run: from 10 with step 3 and a run ending before 15, (15 -
            // 10 + 2) / 3 = 2 steps lead to 16.
            if (step > 0)
                repeats = (int64_t(axis.RunEnd(int(c))) - c + step - 1) / step;
            else
                repeats = (c - axis.Extents->RunStart(int(c)) + 1 - step - 1) / -step;
            c += repeats * step;
        }
        cell = int(std::clamp<int64_t>(c, fixed, std::max(fixed, maxTopLeft)));
    }
    return std::clamp(cell, fixed, std::max(fixed, maxTopLeft));
}

int ClampTopRow(int value, int rowCount, int fixedRows, int visibleRowCount)
{
    if (value < fixedRows)
        value = fixedRows;
    // With 100 rows, 1 fixed and 10 visible, a value above 89 becomes 90, so rows 90..99 fill the
    // page.
    if (value > rowCount - fixedRows - visibleRowCount)
        value = rowCount - fixedRows - visibleRowCount + 1;
    if (value > rowCount - fixedRows)
        value = rowCount - fixedRows;
    // With few rows the limits above can fall below fixedRows, which wins.
    return std::max(value, fixedRows);
}

bool CalcProportionalBar(int64_t clientExtent, int64_t fixedExtent, int64_t total, int64_t before,
                         bool proportional, ProportionalBar &bar)
{
    const double r = total <= 0 ? 1.0 : double(clientExtent - fixedExtent) / double(total);
    if (r >= 1.0)
        return false;
    if (!proportional) {
        bar = ProportionalBar{};
        return true;
    }
    // For r = 0.5 the maximum is 127.5 / 0.5 = 255 and the page 255 - 126 = 129, about half of the
    // range.
    bar.Maximum = int(std::trunc((r + BarMax) / (1.0 - r)));
    bar.Page = std::max(bar.Maximum - (BarMax - 1), 0);
    bar.Position = total > clientExtent
                       ? int(std::trunc(double(before) / double(total - clientExtent) * 128.0))
                       : -1;
    return true;
}

} // namespace GridScroll
