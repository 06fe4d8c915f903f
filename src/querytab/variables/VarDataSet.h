#pragma once

#include <QString>

// What the variable manager and the spool writers read of a result data set: its fields and a
// cursor over its records. The tab adapts its query objects to this; tests use small fakes.
class IVarDataSet
{
public:
    virtual ~IVarDataSet() = default;

    virtual bool IsOpen() const { return true; }
    virtual int FieldCount() const = 0;
    virtual QString FieldName(int Index) const = 0;
    // Index of the field of that name (ASCII case ignored), -1 when there is none.
    virtual int FindField(const QString &Name) const;
    virtual int RecordCount() const = 0;
    // Moves to a record (0-based); false when there is none.
    virtual bool MoveTo(int Record) = 0;
    // The current record's value of a field as text.
    virtual QString FieldText(int Index) const = 0;
};
