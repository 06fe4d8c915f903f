#pragma once

#include "resultgrid/grid/DataGridTypes.h"
#include "resultgrid/gridbase/GridTypes.h"
#include "resultgrid/rangeselect/GridRangeInfo.h"

#include <memory>

// What the grid's selection was when an advanced export started, in grid coordinates.
struct TExportSelection
{
    TSelectionType Type = stNone;
    TGridRect Range;      // the normalized range for stRange
    TSelectionArray Cols; // selected columns for stCols, in selection order
    TSelectionArray Rows; // selected rows for stRows, in selection order
};

struct TExportRangeChoice
{
    int DataToExport = 0; // 0 all, 1 current selection, 2 specific range
    int StartRow = 0, EndRow = 0, StartColumn = 0, EndColumn = 0;
};

// The rows and columns an advanced export covers. Neighbouring selected columns or rows
// share one range; a selection of type stNone adds nothing.
std::unique_ptr<TGridRangeInfo> BuildExportRange(const TExportRangeChoice &Choice,
                                                 const TExportSelection &Selection,
                                                 int DataRowCount, int DataColCount);
