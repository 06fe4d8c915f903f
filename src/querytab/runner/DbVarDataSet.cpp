/*
 * Lets variable code read a result data set by 0-based field and record; a field that is not there
 * gives an empty text, not an error.
 */
#include "DbVarDataSet.h"

#include "platform/db/DbDataSet.h"

bool TDbVarDataSet::IsOpen() const
{
    return FDataSet.Active();
}
int TDbVarDataSet::FieldCount() const
{
    return FDataSet.FieldCount();
}

QString TDbVarDataSet::FieldName(int Index) const
{
    const TDbField *f = FDataSet.Fields(Index);
    return f ? f->FieldName() : QString();
}

int TDbVarDataSet::RecordCount() const
{
    return FDataSet.RecordCount();
}
bool TDbVarDataSet::MoveTo(int Record)
{
    return MoveDbDataSet(FDataSet, Record);
}

QString TDbVarDataSet::FieldText(int Index) const
{
    const TDbField *f = FDataSet.Fields(Index);
    return f ? f->AsString() : QString();
}

bool MoveDbDataSet(TDbDataSet &DataSet, int Record)
{
    if (Record < 0 || Record >= DataSet.RecordCount())
        return false;
    // SetRecNo counts from 1: of 5 records, Record 4 is the last accepted and becomes 5.
    DataSet.SetRecNo(Record + 1);
    return true;
}
