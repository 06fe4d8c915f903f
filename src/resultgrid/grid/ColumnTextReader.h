#pragma once

#include "resultgrid/simpleds/CellTextSink.h"

#include <functional>
#include <memory>

// Reads the cell texts of one data column straight from where the data lives, for copies of
// every row: one formatter chosen for the whole column instead of the grid's per-cell path.
// The texts equal the per-cell path's (formatted, null kept apart from empty).
class IColumnTextReader
{
public:
    virtual ~IColumnTextReader() = default;
    // Adds the cell of DataRow (from 1) to the row being written and returns true; returns
    // false, adding nothing, for a cell the per-cell path must read.
    virtual bool Read(int DataRow, ICellTextSink &To) = 0;
};

// The reader of a data column (from 1); none when the column is read cell by cell.
using TGetColumnReader = std::function<std::unique_ptr<IColumnTextReader>(int DataCol)>;
