/*
 * Feeds spool writers from the data set shown in the grid. A writer moves to a record and asks for
 * its fields one by one, or takes a reader for a whole column; both ways look up the same column
 * settings, so that their texts agree. Fields are counted from 0, and one that is not there gives
 * empty text, no number and no reader.
 */
#include "GridSpoolSource.h"

#include "DbVarDataSet.h"

#include "foundation/strings/FloatText.h"
#include "platform/DoubleText.h"
#include "platform/db/DbDataSet.h"
#include "resultgrid/gridmgr/GridColumnReader.h"
#include "resultgrid/gridmgr/GridMgr.h"

bool TGridSpoolSource::IsOpen() const
{
    return FDataSet.Active();
}
int TGridSpoolSource::FieldCount() const
{
    return FDataSet.FieldCount();
}

QString TGridSpoolSource::FieldName(int Field) const
{
    const TDbField *f = FDataSet.Fields(Field);
    return f ? f->DisplayName() : QString();
}

bool TGridSpoolSource::IsNumericField(int Field) const
{
    const TDbField *f = FDataSet.Fields(Field);
    // A missing field counts as not numeric, as does every type not listed below.
    if (!f)
        return false;
    switch (f->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftFloat:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}

int TGridSpoolSource::RecordCount() const
{
    return FDataSet.RecordCount();
}
bool TGridSpoolSource::MoveTo(int Record)
{
    return MoveDbDataSet(FDataSet, Record);
}

const TColInfo *TGridSpoolSource::ColumnSettings(int Field, bool WithColumnSettings) const
{
    // The grid's data columns are numbered one above the fields: field 0 has its settings in
    // column 1. Null also when there is no grid.
    return WithColumnSettings && FGridMgr.DataGrid
               ? FGridMgr.DataGrid->GetColInfo(Field + 1, citData)
               : nullptr;
}

QString TGridSpoolSource::FieldText(int Field, bool WithColumnSettings) const
{
    TDbField *f = FDataSet.Fields(Field);
    if (!f)
        return QString();
    // May be null, which means the text is made without column settings.
    const TColInfo *info = ColumnSettings(Field, WithColumnSettings);
    QVariant value;
    FGridMgr.GetFieldData(f, info, true, value);
    // A double as the server's client shows it: Qt's own text drops the sign of -0 and writes
    // 0.0001 as 1e-04.
    if (value.typeId() == QMetaType::Double)
        return FloatText::ShortestGeneral(value.toDouble());
    // QVariant holds a single as a type of its own, so the test for Double does not catch it.
    if (value.typeId() == QMetaType::Float)
        return SingleGeneralText(value.toFloat());
    return value.toString();
}

std::unique_ptr<IColumnTextReader> TGridSpoolSource::ColumnReader(int Field,
                                                                  bool WithColumnSettings)
{
    // Only where FieldText reads the row store: records being edited read their edit buffer.
    TDbField *f = FDataSet.Fields(Field);
    // Null tells the caller that no column reader can be had in this state.
    if (!f || !FDataSet.Active() || FDataSet.IsResultSetClosed() ||
        FDataSet.State() != TDbDataSetState::Browse)
        return nullptr;
    const TColInfo *info = ColumnSettings(Field, WithColumnSettings);
    // Floats keep their "." as FieldText writes them.
    return MakeGridColumnReader(FDataSet, *f, info ? info->DisplayFormatString : QString(),
                                info ? info->NullString : QString(), FGridMgr.FetchBlobs, false);
}
