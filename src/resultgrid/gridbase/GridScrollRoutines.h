#pragma once

#include "resultgrid/gridbase/GridAxis.h"
#include "resultgrid/gridbase/GridTypes.h"

#include <cstdint>

// Scroll-bar arithmetic of the grid: the bars work on a fixed 0..127 scale that maps onto the
// first scrolling cell shown, whatever the number of cells.
namespace GridScroll {

inline constexpr int BarMax = 127;

// Range maximum of a bar: 127 while there is something to scroll, else 0.
int BarRangeMax(int fixedCount, int maxTopLeft);
// Bar position for a first cell shown.
int BarPosition(int firstCell, int fixedCount, int maxTopLeft);
// First cell for a bar position (thumb drag or release); factor -1 mirrors.
int CellForBarPosition(int pos, int fixedCount, int maxTopLeft, int factor = 1);

// New first cell for a scroll code on an axis whose geometry is computed; the result is
// clamped into [fixed count, maxTopLeft]. Cells of no extent are passed over by line and
// page steps. thumbTracking says whether scTrack moves at once.
int ApplyScrollCode(const GridAxis &axis, TScrollCode code, int pos, int maxTopLeft, int factor,
                    bool thumbTracking);

// The TopRow clamp: keeps the last page full for rows of equal height.
int ClampTopRow(int value, int rowCount, int fixedRows, int visibleRowCount);

// Proportional bar of a derived grid: the visible share of the scrolling extent on the
// 0..127 position scale. shown = client extent - fixed extent, total = scrolling extent,
// before = extent of the scrolling cells above the first one shown. Returns false when
// everything fits (the bar is left as it is).
struct ProportionalBar
{
    int Maximum = BarMax;
    int Page = 0;
    int Position = -1; // -1: unchanged
};
bool CalcProportionalBar(int64_t clientExtent, int64_t fixedExtent, int64_t total, int64_t before,
                         bool proportional, ProportionalBar &bar);

} // namespace GridScroll
