#pragma once

#include "resultgrid/grid/DataGrid.h"

#include <initializer_list>
#include <memory>
#include <utility>

// The column list the grid hands to the finish-edit event: a copy of every data column, with
// the given new texts (by 0-based field) marked modified.
inline TColInfoList EditColumns(TDataGrid &grid, int fieldCount,
                                std::initializer_list<std::pair<int, QString>> values)
{
    TColInfoList cols;
    for (int i = 0; i < fieldCount; ++i) {
        auto ci = std::make_unique<TColInfo>(i + 1);
        ci->Assign(*grid.GetColInfo(i + 1, citData));
        cols.push_back(std::move(ci));
    }
    for (const auto &[field, text] : values) {
        cols[size_t(field)]->NewEditValue = text;
        cols[size_t(field)]->Modified = true;
    }
    return cols;
}
