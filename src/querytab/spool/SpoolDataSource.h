#pragma once

#include <QString>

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
};
