#pragma once

#include "resultgrid/grid/ColInfo.h"

// The result grid's two column lists over shared TColInfo objects: every column in data
// order (owned), and the shown columns in display order (moved and hidden columns). Indexes
// count from 1; an index outside 1..count gives nullptr.
class TGridColumns
{
public:
    // Drops every column and creates ADataColsCount new ones (data columns 1..n) shown in
    // data order.
    void Reset(int ADataColsCount);
    void Clear();

    int DataCount() const { return int(FData.size()); }
    int DisplayCount() const { return int(FDisplay.size()); }
    TColInfo *Get(int Index, TColIndexType Type) const;
    TColInfo *Data(int Index) const { return Get(Index, citData); }
    TColInfo *Display(int Index) const { return Get(Index, citDisplay); }

    // Removes a display column (the column stays in data order); false when out of range.
    bool Hide(int DisplayIndex);
    // Moves a display entry; false when either index is out of range.
    bool Move(int FromIndex, int ToIndex);
    // Owning copies of every column in data order (for the finish-edit event).
    TColInfoList CopyDataColumns() const;

    template <typename Fn> void ForEachData(Fn fn) const
    {
        for (const auto &c : FData)
            fn(*c);
    }

private:
    std::vector<std::unique_ptr<TColInfo>> FData;
    std::vector<TColInfo *> FDisplay;
};
