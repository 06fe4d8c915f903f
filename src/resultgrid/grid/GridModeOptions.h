#pragma once

#include "resultgrid/grid/DataGridTypes.h"
#include "resultgrid/gridbase/GridTypes.h"

// Grid options of each mode: browse lets columns move; the edit modes edit, and with the
// editor always shown drop range selection (the editor follows the current cell).
TGridOptions GridOptionsForMode(TGridMode Mode, bool AlwaysShowEditor);

// The sort direction a press on a sort button steps to: none -> asc -> desc -> asc.
TSortDir NextSortDir(TSortDir Current);
