/*
 * Formats cells of a detached result: the constructor copies each column's display format and null
 * text, and the call operator combines them with the stored value at the given row and column.
 */
#include "KeptResultText.h"

#include "platform/db/DbDataSet.h"
#include "resultgrid/grid/DataGrid.h"
#include "resultgrid/gridmgr/GridCellValue.h"

TKeptResultText::TKeptResultText(std::shared_ptr<const TDbDataSet> DataSet,
                                 const TDataGrid &Grid, bool FetchBlobs)
    : FDataSet(std::move(DataSet)), FFetchBlobs(FetchBlobs)
{
    const int fields = FDataSet ? FDataSet->FieldCount() : 0;
    // One slot more than there are fields, so a data column from 1 is its own index; field c - 1
    // belongs to slot c.
    FColumns.resize(size_t(fields) + 1);
    for (int c = 1; c <= fields; ++c) {
        TColumn &col = FColumns[size_t(c)];
        col.Field = FDataSet->Fields(c - 1);
        if (const TColInfo *ci = Grid.GetColInfo(c, citData)) {
            col.Format = ci->DisplayFormatString;
            col.NullText = ci->NullString;
        }
    }
}

QString TKeptResultText::operator()(int DataCol, int DataRow) const
{
    if (!FDataSet || DataCol < 1 || DataCol >= int(FColumns.size()) ||
        DataRow > FDataSet->RecordCount())
        return QString();
    const TColumn &col = FColumns[size_t(DataCol)];
    const bool isNull = FDataSet->StoredIsNull(DataRow, DataCol - 1);
    // The stored value is read only for a cell that is not null.
    const QVariant value =
        GridCellValue(*col.Field, isNull ? QVariant() : FDataSet->StoredValue(DataRow, DataCol - 1),
                      isNull, col.Format, col.NullText, true, FFetchBlobs, nullptr);
    return TDataGridModel::CellValueText(value, nullptr);
}
