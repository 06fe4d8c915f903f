#pragma once

#include <QString>

#include <vector>

// The text cache of a result grid whose data set is gone: one text per data cell, row after
// row, in data-column order. The stride is the number of data columns (hidden ones included),
// so hiding or moving columns never makes entries overlap.
class TGridDataCache
{
public:
    void Reset(int DataColCount, int RowCount);
    void Clear() { Reset(0, 0); }
    bool IsEmpty() const { return FEntries.empty(); }
    // Columns and rows from 1; outside the cache: empty text.
    QString Get(int DataCol, int DataRow) const;
    void Set(int DataCol, int DataRow, const QString &Text);

private:
    int64_t IndexOf(int DataCol, int DataRow) const;
    int FCols = 0;
    int FRows = 0;
    std::vector<QString> FEntries;
};

// How CacheData treats its record limit: below 0 is no limit (tested before the count);
// a limit below the row count keeps that many rows plus one more row for the notice.
struct TCachePlan
{
    int RowsToCopy = 0;
    int RowCount = 0; // data rows of the grid afterwards
    bool Truncated = false;
};
TCachePlan PlanCache(int DataRowCount, int RecordLimit);
