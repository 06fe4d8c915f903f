/*
 * Turns cell indexes into pixels and back along one direction of a grid, the same way for columns
 * and rows. Calc walks the cells from the first scrolled one and stores the boundaries and the
 * last full cell, which the lookups then rely on, so it has to run before them. Sums are kept in
 * 64 bits, and runs of cells without room are passed over in one step so that many hidden cells
 * stay cheap.
 */
#include "resultgrid/gridbase/GridAxis.h"

#include <algorithm>

namespace {
// Limits a sum to 2^30 either way, so that it fits an int with space left for adding line widths.
constexpr int64_t Clamp32(int64_t v)
{
    return std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30);
}
} // namespace

int GridAxis::RunEnd(int cell) const
{
    // A stored run may reach past the last cell, so it is cut off at CellCount.
    return std::min(Extents->RunEnd(cell), CellCount);
}

void GridAxis::Calc()
{
    FixedBoundary = int(Clamp32(Span(0, FixedCellCount)));
    int64_t sum = FixedBoundary;
    GridBoundary = FixedBoundary;
    FullVisBoundary = FixedBoundary;
    // Stays at the first cell even if that one is too large to fit.
    LastFullVisibleCell = FirstGridCell;
    // The line after the last cell may fall outside: with an extent of 300 and lines of 1, seven
    // cells of 42 add up to 301 and still count as full.
    const int64_t limit = int64_t(GridExtent) + EffectiveLineWidth;
    for (int i = FirstGridCell; i < CellCount; ++i) {
        ++Steps;
        const int step = Extent(i) + EffectiveLineWidth;
        if (step <= 0) {
            // Cells that take no room all fit: pass over the whole run of them.
            if (Extents->Uniform(i, CellCount)) {
                LastFullVisibleCell = CellCount - 1;
                break;
            }
            const int end = RunEnd(i);
            sum += int64_t(end - i) * step;
            LastFullVisibleCell = end - 1;
            FullVisBoundary = int(sum);
            GridBoundary = int(sum);
            i = end - 1;
            continue;
        }
        sum += step;
        if (sum > limit) {
            // A partly visible cell reaches the edge, while FullVisBoundary stays at the end of
            // the last full one.
            GridBoundary = GridExtent;
            return;
        }
        LastFullVisibleCell = i;
        FullVisBoundary = int(sum);
        GridBoundary = int(sum);
    }
}

int GridAxis::LastPageTopLeft(int cell) const
{
    int result = cell;
    int64_t budget = int64_t(GridExtent) + EffectiveLineWidth;
    // Walks back while cells fit. With extent 300, lines of 1, FixedBoundary 50 and cells of 60,
    // the budget for cell 9 goes 301, 240, 179, 118, 57; cell 5 would leave -4, so the result is
    // 6.
    for (int i = cell; i >= FixedCellCount; --i) {
        ++Steps;
        const int extent = Extent(i);
        if (extent <= 0) {
            // Cells without extent take no room on the page: pass over their run at once.
            if (Extents->Uniform(FixedCellCount, i + 1))
                return FixedCellCount; // nothing before takes room
            if (budget < FixedBoundary) {
                result = i;
                break;
            }
            result = std::max(Extents->RunStart(i), FixedCellCount);
            i = result;
            continue;
        }
        budget -= extent + EffectiveLineWidth;
        if (budget < FixedBoundary) {
            // If the requested cell takes no room and the one before it is too large for the page,
            // that larger cell is shown first.
            if (result == cell && Extent(cell) <= 0)
                result = i;
            break;
        }
        result = i;
    }
    return result;
}

int GridAxis::HitTest(int pos) const
{
    int64_t line;
    int start;
    int stop;
    if (pos < FixedBoundary) {
        line = 0;
        start = 0;
        stop = FixedCellCount;
    } else {
        line = FixedBoundary;
        start = FirstGridCell;
        stop = CellCount;
    }
    for (int i = start; i < stop; ++i) {
        ++Steps;
        const int step = Extent(i) + EffectiveLineWidth;
        if (step <= 0) { // a run of cells without room cannot reach pos
            const int end = std::min(RunEnd(i), stop);
            line += int64_t(end - i) * step;
            i = end - 1;
            continue;
        }
        line += step;
        // The line after a cell belongs to it. With the boundary at 51, first cell 4 and steps of
        // 61, position 130 gives cell 5.
        if (line > pos)
            return i;
        if (line > int64_t(GridExtent) + (int64_t(1) << 24))
            break; // far beyond any client position
    }
    return -1;
}

int GridAxis::LinePos(int cell) const
{
    int64_t result = 0;
    int start;
    if (cell < FixedCellCount) {
        start = 0;
    } else {
        // For a cell scrolled out before the first one, the loop doesn't run and the result is 0.
        if (cell >= FirstGridCell)
            result = FixedBoundary;
        start = FirstGridCell;
    }
    for (int i = start; i < cell; ++i) {
        ++Steps;
        const int step = Extent(i) + EffectiveLineWidth;
        if (step <= 0) { // a run of cells without room
            const int end = std::min(RunEnd(i), cell);
            result += int64_t(end - i) * step;
            i = end - 1;
            continue;
        }
        result += step;
        // 0 also stands for a cell beyond the visible extent; RangeToScreen tests for it.
        if (result > GridExtent)
            return 0;
    }
    return int(result);
}

bool GridAxis::RangeToScreen(int first, int last, bool includeLine, int &start, int &end) const
{
    if (first >= FixedCellCount && first < FirstGridCell) {
        // Nothing of the range is on screen; start and end are left unset.
        if (last < FirstGridCell)
            return false;
        first = FirstGridCell;
    }
    if (last > LastFullVisibleCell) {
        last = LastFullVisibleCell;
        // Takes in the partly visible cell, and steps back if that one turns out to lie off
        // screen.
        if (last < CellCount - 1)
            ++last;
        if (LinePos(last) == 0)
            --last;
    }
    start = LinePos(first);
    int64_t e = LinePos(last);
    if (e == 0)
        e = start + int64_t(Extent(first));
    else
        e += Extent(last);
    if (e > GridExtent)
        e = GridExtent;
    // Added after the cut at GridExtent, so end may pass it by one line width.
    if (includeLine)
        e += EffectiveLineWidth;
    end = int(Clamp32(e));
    return true;
}

int64_t GridAxis::Distance(int a, int b) const
{
    // The sign gives the direction: positive when b lies after a, 0 when they are equal.
    if (a <= b)
        return Span(a, b);
    return -Span(b, a);
}
