/*
 * Stores row and column ranges in order and walks them number by number. Counting runs the same
 * enumerator as the loops do, so both see reversed, repeated and negative ranges alike.
 */
#include "GridRangeInfo.h"

namespace {

[[noreturn]] void argumentOutOfRange()
{
    throw EArgumentOutOfRange(QStringLiteral("Argument out of range"));
}

void getRange(const QList<TRangeItem> &list, int Index, int &RangeStart, int &RangeEnd)
{
    // Tested before the lower bound, so an index past the end is a quiet no-op while 0 or below
    // raises.
    if (Index > list.size())
        return;
    if (Index <= 0)
        argumentOutOfRange();
    RangeStart = list.at(Index - 1).RangeStart;
    RangeEnd = list.at(Index - 1).RangeEnd;
}

int countOf(const TKVRangeEnumFactory &factory)
{
    TKVRangeEnumerator e = factory.GetEnumerator();
    int count = 0;
    while (e.MoveNext())
        ++count;
    return count;
}

} // namespace

bool TKVRangeEnumerator::MoveNext()
{
    // Index -1 means not started; only this first step can raise.
    if (FCurrentRangeIndex == -1) {
        if (FRanges.isEmpty())
            argumentOutOfRange();
        FCurrentRangeIndex = 0;
        FCurrent = FRanges.at(0).RangeStart;
    } else if (FCurrentRangeIndex < FRanges.size()) {
        // Ranges 2-3 and 7-7 yield 2, 3, 7 and then -1. A reversed range 5-3 yields 5, since 6 is
        // already above 3 and the next range begins.
        ++FCurrent;
        if (FCurrent > FRanges.at(FCurrentRangeIndex).RangeEnd) {
            ++FCurrentRangeIndex;
            FCurrent = FCurrentRangeIndex < FRanges.size()
                           ? FRanges.at(FCurrentRangeIndex).RangeStart
                           : -1;
        }
    } else {
        FCurrent = -1;
    }
    return FCurrent >= 0;
}

const QList<TRangeItem> &TKVRangeEnumFactory::iterator::Empty()
{
    // The end iterator has no list, but its enumerator holds a reference, so it needs one that
    // outlives it.
    static const QList<TRangeItem> empty;
    return empty;
}

void TGridRangeInfo::AddRowRange(int RangeStart, int RangeEnd)
{
    RowRangeList.append({RangeStart, RangeEnd});
}

void TGridRangeInfo::AddColumnRange(int RangeStart, int RangeEnd)
{
    ColumnRangeList.append({RangeStart, RangeEnd});
}

void TGridRangeInfo::GetRowRange(int Index, int &RangeStart, int &RangeEnd) const
{
    getRange(RowRangeList, Index, RangeStart, RangeEnd);
}

void TGridRangeInfo::GetColumnRange(int Index, int &RangeStart, int &RangeEnd) const
{
    getRange(ColumnRangeList, Index, RangeStart, RangeEnd);
}

int TGridRangeInfo::GetRowCount() const
{
    return countOf(RowEnumerator());
}

int TGridRangeInfo::GetColCount() const
{
    return countOf(ColEnumerator());
}
