#include "GridDataCache.h"

void TGridDataCache::Reset(int DataColCount, int RowCount)
{
    FCols = qMax(0, DataColCount);
    FRows = qMax(0, RowCount);
    FEntries.clear();
    FEntries.shrink_to_fit();
    FEntries.resize(size_t(int64_t(FCols) * FRows));
}

int64_t TGridDataCache::IndexOf(int DataCol, int DataRow) const
{
    if (DataCol < 1 || DataCol > FCols || DataRow < 1 || DataRow > FRows)
        return -1;
    return int64_t(DataRow - 1) * FCols + (DataCol - 1);
}

QString TGridDataCache::Get(int DataCol, int DataRow) const
{
    const int64_t i = IndexOf(DataCol, DataRow);
    return i < 0 ? QString() : FEntries[size_t(i)];
}

void TGridDataCache::Set(int DataCol, int DataRow, const QString &Text)
{
    const int64_t i = IndexOf(DataCol, DataRow);
    if (i >= 0)
        FEntries[size_t(i)] = Text;
}

TCachePlan PlanCache(int DataRowCount, int RecordLimit)
{
    TCachePlan plan;
    plan.RowsToCopy = DataRowCount;
    plan.RowCount = DataRowCount;
    if (RecordLimit >= 0 && RecordLimit < DataRowCount) {
        plan.RowsToCopy = RecordLimit;
        plan.RowCount = RecordLimit + 1;
        plan.Truncated = true;
    }
    return plan;
}
