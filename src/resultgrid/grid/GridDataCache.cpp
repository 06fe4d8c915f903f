/*
 * Serves cell texts from one of two stores: a flat vector sized by Reset and filled by Set, or,
 * after Keep, a reader over rows held elsewhere with a map of texts set on top. Whether FReader is
 * set picks the store in both Get and Set. PlanCache keeps no state and only works out row counts.
 */
#include "GridDataCache.h"

void TGridDataCache::Reset(int DataColCount, int RowCount)
{
    FReader = nullptr; // releases the kept rows
    FKeptRows = 0;
    FShown.clear();
    FSetTexts.clear();
    FCols = qMax(0, DataColCount);
    FRows = qMax(0, RowCount);
    FEntries.clear();
    FEntries.shrink_to_fit();
    FEntries.resize(size_t(int64_t(FCols) * FRows));
}

void TGridDataCache::Keep(int DataColCount, int RowCount, int KeptRows,
                          std::vector<bool> ShownDataCols, TKeptCellText Reader)
{
    Reset(0, 0);
    FCols = qMax(0, DataColCount);
    FRows = qMax(0, RowCount);
    FKeptRows = qBound(0, KeptRows, FRows);
    FShown = std::move(ShownDataCols);
    // Get indexes this with data columns from 1, hence the extra entry; columns the caller left
    // out count as not shown.
    FShown.resize(size_t(FCols) + 1, false);
    FReader = std::move(Reader);
}

int64_t TGridDataCache::IndexOf(int DataCol, int DataRow) const
{
    if (DataCol < 1 || DataCol > FCols || DataRow < 1 || DataRow > FRows)
        return -1;
    // With 5 columns, column 2 of row 3 is (3 - 1) * 5 + (2 - 1) = 11.
    return int64_t(DataRow - 1) * FCols + (DataCol - 1);
}

QString TGridDataCache::Get(int DataCol, int DataRow) const
{
    const int64_t i = IndexOf(DataCol, DataRow);
    if (i < 0)
        return QString();
    if (!FReader)
        return FEntries[size_t(i)];
    // A set text wins over the kept row, even where the reader could supply the cell.
    if (const auto set = FSetTexts.find(i); set != FSetTexts.end())
        return set->second;
    if (DataRow <= FKeptRows && FShown[size_t(DataCol)])
        return FReader(DataCol, DataRow);
    return QString();
}

void TGridDataCache::Set(int DataCol, int DataRow, const QString &Text)
{
    const int64_t i = IndexOf(DataCol, DataRow);
    if (i < 0)
        return;
    if (!FReader) {
        FEntries[size_t(i)] = Text;
        return;
    }
    FSetTexts[i] = Text;
}

TCachePlan PlanCache(int DataRowCount, int RecordLimit)
{
    TCachePlan plan;
    plan.RowsToCopy = DataRowCount;
    plan.RowCount = DataRowCount;
    // For 100 rows, a limit of 10 gives 10 rows to copy and 11 in all; a limit of 100 truncates
    // nothing.
    if (RecordLimit >= 0 && RecordLimit < DataRowCount) {
        plan.RowsToCopy = RecordLimit;
        plan.RowCount = RecordLimit + 1;
        plan.Truncated = true;
    }
    return plan;
}
