#pragma once

#include <QString>

#include <functional>
#include <unordered_map>
#include <vector>

// The cell text of kept rows, read where the rows are kept: (DataCol, DataRow), both from 1.
using TKeptCellText = std::function<QString(int DataCol, int DataRow)>;

// The text cache of a result grid whose data set is gone: one text per data cell, row after
// row, in data-column order. The stride is the number of data columns (hidden ones included),
// so hiding or moving columns never makes entries overlap.
// Kept rows instead of copies: the first KeptRows rows of the columns marked shown are read
// through the owner's reader (which holds the rows alive), so no text is copied; only cells
// set afterwards (the truncation notice) are held as texts.
class TGridDataCache
{
public:
    void Reset(int DataColCount, int RowCount);
    void Keep(int DataColCount, int RowCount, int KeptRows, std::vector<bool> ShownDataCols,
              TKeptCellText Reader);
    void Clear() { Reset(0, 0); }
    bool IsEmpty() const { return FEntries.empty() && !FReader; }
    // Columns and rows from 1; outside the cache: empty text.
    QString Get(int DataCol, int DataRow) const;
    void Set(int DataCol, int DataRow, const QString &Text);

private:
    int64_t IndexOf(int DataCol, int DataRow) const;
    int FCols = 0;
    int FRows = 0;
    std::vector<QString> FEntries;
    // Kept rows.
    TKeptCellText FReader;
    int FKeptRows = 0;
    std::vector<bool> FShown; // by data column from 1 (index 0 unused)
    std::unordered_map<int64_t, QString> FSetTexts; // cells set over kept rows (the notice)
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
