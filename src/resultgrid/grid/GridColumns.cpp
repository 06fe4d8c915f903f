/*
 * Keeps two lists in step: FData owns the column objects and FDisplay points into it, so hiding or
 * moving a column only edits pointers and the objects live on until Clear or Reset. Callers count
 * from 1, so lookups check the range first and then subtract one.
 */
#include "GridColumns.h"

void TGridColumns::Clear()
{
    // The pointers go before the objects they point to, so FDisplay is never left with dangling
    // entries.
    FDisplay.clear();
    FData.clear();
}

void TGridColumns::Reset(int ADataColsCount)
{
    Clear();
    for (int i = 1; i <= ADataColsCount; ++i) {
        FData.push_back(std::make_unique<TColInfo>(i));
        FDisplay.push_back(FData.back().get());
    }
}

TColInfo *TGridColumns::Get(int Index, TColIndexType Type) const
{
    if (Type == citData)
        return Index >= 1 && Index <= DataCount() ? FData[size_t(Index - 1)].get() : nullptr;
    return Index >= 1 && Index <= DisplayCount() ? FDisplay[size_t(Index - 1)] : nullptr;
}

bool TGridColumns::Hide(int DisplayIndex)
{
    if (DisplayIndex < 1 || DisplayIndex > DisplayCount())
        return false;
    FDisplay.erase(FDisplay.begin() + (DisplayIndex - 1));
    return true;
}

bool TGridColumns::Move(int FromIndex, int ToIndex)
{
    if (FromIndex < 1 || FromIndex > DisplayCount() || ToIndex < 1 || ToIndex > DisplayCount())
        return false;
    TColInfo *col = FDisplay[size_t(FromIndex - 1)];
    FDisplay.erase(FDisplay.begin() + (FromIndex - 1));
    // ToIndex is the final place: with A B C D, moving 1 to 3 takes A out and inserts it at offset
    // 2, giving B C A D.
    FDisplay.insert(FDisplay.begin() + (ToIndex - 1), col);
    return true;
}

TColInfoList TGridColumns::CopyDataColumns() const
{
    TColInfoList out;
    out.reserve(FData.size());
    for (const auto &c : FData) {
        auto copy = std::make_unique<TColInfo>();
        copy->Assign(*c);
        out.push_back(std::move(copy));
    }
    return out;
}
