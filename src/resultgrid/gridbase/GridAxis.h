#pragma once

#include "resultgrid/gridbase/GridValueList.h"

#include <cstdint>

// Layout of one axis (columns across the client width, or rows down the client height),
// computed on demand from the counts, extents and scroll position. Only the visible cells are
// walked; distances over scrolled-out cells come from the extent list in closed form, and a
// run of cells without extent (hidden rows) is passed over in one step.
class GridAxis
{
public:
    // Inputs.
    const GridValueList *Extents = nullptr; // widths or heights; its default is the default extent
    int CellCount = 0;                      // ColCount or RowCount
    int FixedCellCount = 0;                 // FixedCols or FixedRows
    int FirstGridCell = 0;                  // LeftCol or TopRow
    int GridExtent = 0;                     // client width or height
    int EffectiveLineWidth = 0;

    // Results of Calc.
    int FixedBoundary = 0;
    int GridBoundary = 0;
    int LastFullVisibleCell = 0;
    int FullVisBoundary = 0;

    // Cells and runs of cells walked by the calls on this axis (what they cost, for tests).
    mutable int64_t Steps = 0;

    int Extent(int index) const { return Extents->Value(index); }
    int64_t Span(int from, int to) const { return Extents->Sum(from, to, EffectiveLineWidth); }
    // One past the last cell of the run of equal extents that holds cell, at most CellCount.
    int RunEnd(int cell) const;

    // Fixed boundary, grid boundary, last fully visible cell and full-visible boundary.
    void Calc();

    // First cell of the page that ends with cell (the top-left that shows it last).
    int LastPageTopLeft(int cell) const;
    // Cell under a client position, -1 when none.
    int HitTest(int pos) const;
    // Start position of a cell in client coordinates; 0 for a cell scrolled out before the
    // first one shown or starting beyond the client extent.
    int LinePos(int cell) const;
    // Client span of the cell range [first, last]; false when it is not visible.
    bool RangeToScreen(int first, int last, bool includeLine, int &start, int &end) const;
    // Signed pixel distance from the start of cell a to the start of cell b (scrolling cells).
    int64_t Distance(int a, int b) const;
};
