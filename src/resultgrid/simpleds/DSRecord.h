#pragma once

#include <QList>
#include <QString>

#include <optional>

// A cell of the simple data set: null (no value) or a text, which may be empty.
using TOptString = std::optional<QString>;

// One row of a TKVSimpleDataSet: one optional text per field, all null when created.
class TDSRecord
{
public:
    explicit TDSRecord(int AFieldCount = 0) : FieldList(qMax(0, AFieldCount)) {}

    void Assign(const TDSRecord &Source) { FieldList = Source.FieldList; }
    void Clear() { FieldList.clear(); }
    int Count() const { return int(FieldList.size()); }
    // Outside the record: an empty text, not null.
    TOptString GetFieldValue(int i) const
    {
        return i >= 0 && i < FieldList.size() ? FieldList.at(i) : TOptString(QString());
    }
    TOptString GetField(int i) const { return GetFieldValue(i); }
    // Outside the record: ignored.
    void SetFieldValue(int i, const TOptString &Value)
    {
        if (i >= 0 && i < FieldList.size())
            FieldList[i] = Value;
    }

private:
    QList<TOptString> FieldList;
};
