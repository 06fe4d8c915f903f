#pragma once

#include "querytab/spool/SpoolDataSource.h"

class TColInfo;
class TDbDataSet;
class TGridMgr;

// The shown data set as the spool writers read it: texts formatted by the grid manager, with
// the COLUMN settings of the grid column when asked.
class TGridSpoolSource : public ISpoolDataSource
{
public:
    TGridSpoolSource(TGridMgr &GridMgr, TDbDataSet &DataSet) : FGridMgr(GridMgr), FDataSet(DataSet)
    {}
    bool IsOpen() const override;
    int FieldCount() const override;
    QString FieldName(int Field) const override;
    bool IsNumericField(int Field) const override;
    int RecordCount() const override;
    bool MoveTo(int Record) override;
    QString FieldText(int Field, bool WithColumnSettings) const override;
    std::unique_ptr<IColumnTextReader> ColumnReader(int Field, bool WithColumnSettings) override;

private:
    // The grid column's settings of a field when asked for and shown, else none.
    const TColInfo *ColumnSettings(int Field, bool WithColumnSettings) const;

    TGridMgr &FGridMgr;
    TDbDataSet &FDataSet;
};
