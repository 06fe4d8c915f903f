#pragma once

#include "resultgrid/grid/ColumnTextReader.h"

#include <QString>

#include <memory>

// What the text writers read of a result: its fields and, per record, the grid manager's
// formatted text of each field. The tab adapts its grid manager and data set to this.
class ISpoolDataSource
{
public:
    virtual ~ISpoolDataSource() = default;
    virtual bool IsOpen() const = 0;
    virtual int FieldCount() const = 0;
    virtual QString FieldName(int Field) const = 0;
    // Small integer, integer, float and large integer fields: their texts are right-aligned.
    virtual bool IsNumericField(int Field) const = 0;
    virtual int RecordCount() const = 0;
    // Moves to a record (0-based); false when there is none.
    virtual bool MoveTo(int Record) = 0;
    // The current record's text of a field, formatted by the grid manager; with
    // WithColumnSettings, through the COLUMN settings of the grid column at that position.
    virtual QString FieldText(int Field, bool WithColumnSettings) const = 0;
    // A reader of a field's texts straight from where the data lives, equal to FieldText's
    // (record r is its row r + 1); none where FieldText is asked cell by cell. The field's
    // settings may follow the reader made last: make a field's readers one after the other.
    virtual std::unique_ptr<IColumnTextReader> ColumnReader(int Field, bool WithColumnSettings)
    {
        return nullptr;
    }
};
