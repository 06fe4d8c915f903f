#pragma once

#include "querytab/variables/VarDataSet.h"

class TDbDataSet;

// A result data set as the variable manager reads it (NEW_VALUE columns).
class TDbVarDataSet : public IVarDataSet
{
public:
    explicit TDbVarDataSet(TDbDataSet &DataSet) : FDataSet(DataSet) {}
    bool IsOpen() const override;
    int FieldCount() const override;
    QString FieldName(int Index) const override;
    int RecordCount() const override;
    bool MoveTo(int Record) override;
    QString FieldText(int Index) const override;

private:
    TDbDataSet &FDataSet;
};

// Moves to a record (0-based); false when there is none.
bool MoveDbDataSet(TDbDataSet &DataSet, int Record);
