#pragma once

#include "platform/Exception.h"

#include <QList>

// The part of a result grid that an export or a print covers: row ranges crossed with column
// ranges, visited in the order they were added. Numbers are grid display coordinates (data
// rows and display columns from 1); the object knows nothing of any grid.
//
// Ranges are kept as given: no check that a start is not above its end, no merging. A
// reversed range yields its start alone when enumerated, while callers walking by index
// (start to end) skip it. A range starting below 0 ends an enumeration when reached.

struct TRangeItem
{
    int RangeStart = 0;
    int RangeEnd = 0;
};

class TGridRangeInfo;

// Walks one range list once: first the start of the first range, then counting up within
// each range, -1 when past the last. MoveNext on an empty list raises EArgumentOutOfRange.
class TKVRangeEnumerator
{
public:
    explicit TKVRangeEnumerator(const QList<TRangeItem> &ranges) : FRanges(ranges) {}
    bool MoveNext();
    int GetCurrent() const { return FCurrent; }
    int Current() const { return FCurrent; }

private:
    const QList<TRangeItem> &FRanges;
    int FCurrent = -1;
    int FCurrentRangeIndex = -1;
};

// Lets a range-based for loop walk one list: for (int row : info.RowEnumerator()) ...
class TKVRangeEnumFactory
{
public:
    explicit TKVRangeEnumFactory(const QList<TRangeItem> &ranges) : FRanges(ranges) {}
    TKVRangeEnumerator GetEnumerator() const { return TKVRangeEnumerator(FRanges); }

    class iterator
    {
    public:
        explicit iterator(const QList<TRangeItem> *ranges) : FEnum(ranges ? *ranges : Empty())
        {
            if (ranges)
                FValid = FEnum.MoveNext();
        }
        int operator*() const { return FEnum.Current(); }
        iterator &operator++()
        {
            FValid = FEnum.MoveNext();
            return *this;
        }
        bool operator!=(const iterator &other) const { return FValid != other.FValid; }

    private:
        static const QList<TRangeItem> &Empty();
        TKVRangeEnumerator FEnum;
        bool FValid = false;
    };
    iterator begin() const { return iterator(&FRanges); }
    iterator end() const { return iterator(nullptr); }

private:
    const QList<TRangeItem> &FRanges;
};

class TGridRangeInfo
{
public:
    TGridRangeInfo() = default;
    TGridRangeInfo(const TGridRangeInfo &) = delete;
    TGridRangeInfo &operator=(const TGridRangeInfo &) = delete;

    void AddRowRange(int RangeStart, int RangeEnd);
    void AddColumnRange(int RangeStart, int RangeEnd);
    int GetNumRowRanges() const { return int(RowRangeList.size()); }
    int GetNumColumnRanges() const { return int(ColumnRangeList.size()); }
    // Index counts from 1; above the count the outputs stay as they were; 0 or below raises
    // EArgumentOutOfRange.
    void GetRowRange(int Index, int &RangeStart, int &RangeEnd) const;
    void GetColumnRange(int Index, int &RangeStart, int &RangeEnd) const;
    // Numbers the enumerators yield (repeats counted); an empty list raises.
    int GetRowCount() const;
    int GetColCount() const;

    TKVRangeEnumFactory ColEnumerator() const { return TKVRangeEnumFactory(ColumnRangeList); }
    TKVRangeEnumFactory RowEnumerator() const { return TKVRangeEnumFactory(RowRangeList); }

private:
    QList<TRangeItem> RowRangeList;
    QList<TRangeItem> ColumnRangeList;
};
