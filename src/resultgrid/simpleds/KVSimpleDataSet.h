#pragma once

#include "platform/Exception.h"
#include "resultgrid/simpleds/DSFieldProps.h"
#include "resultgrid/simpleds/DSRecord.h"
#include "resultgrid/simpleds/TextRowStore.h"

#include <QList>

#include <memory>

TAVRIMOOR_EXCEPTION(ESimpleDataSetError, Exception);

// A small table held in memory: field descriptions and records of optional texts (null is
// not the empty text). Filled by its user (FieldCount first, then the fields, then records);
// the result grid copies its contents into one, the scratch window shows it.
//
// Records are packed into a TTextRowStore (no object per cell); writers that produce many rows
// fill Rows() directly, one cell per field and row.
//
// Coordinates are 0-based except in the views: GetGridData has the field names in row 0 and
// record r in row r + 1; GetNormalizedData does the same with columns from 1.
class TKVSimpleDataSet
{
public:
    TKVSimpleDataSet();
    // Frees everything, protected or not, without a message: a destructor shows nothing.
    ~TKVSimpleDataSet();
    TKVSimpleDataSet(const TKVSimpleDataSet &) = delete;
    TKVSimpleDataSet &operator=(const TKVSimpleDataSet &) = delete;

    int FieldCount = 0;
    bool IsProtected = false;

    // Refused while protected: the user is told (through the dialog provider) and nothing
    // changes. Otherwise drops records and fields; FieldCount becomes 0.
    void Clear();
    // Precision and scale both 0 become 38 and 38; alignment U+0000 becomes "L", a lower-case
    // ASCII letter is upper-cased. FieldCount is not changed.
    void AddField(const QString &aName, int aType, int aDBType, int aPrecision, int aScale,
                  QChar aAlign = QChar());
    // Takes the record's values on success (the record is freed); a record whose length is not
    // FieldCount raises ESimpleDataSetError and stays with the caller; nullptr does nothing.
    void AddRecord(std::unique_ptr<TDSRecord> &Rec);
    // FieldCount values: missing ones become empty texts, extra ones are ignored.
    void AddRecordFromValues(const QList<TOptString> &FldVals);
    bool DeleteRecord(int rowNum);
    // 0 while FieldCount is 0.
    int RecordCount() const;

    // Outside the data: an empty text (not null).
    TOptString GetData(int colNum, int rowNum) const;
    TOptString GetDataObject(int colNum, int rowNum) const { return GetData(colNum, rowNum); }
    void SetData(int colNum, int rowNum, const TOptString &Value);
    void UpdateFieldValue(const QString &v, int rowNum, int colNum);
    TOptString GetGridData(int colNum, int rowNum) const;
    TOptString GetNormalizedData(int ColNum, int RowNum) const;

    QString GetFieldName(int index) const;
    // Ignoring ASCII case, over the first FieldCount fields; -1 when none.
    int GetFieldIndex(const QString &FieldName) const;
    // An index outside the field list raises ESimpleDataSetError.
    int GetFieldType(int index) const { return Field(index).FieldType; }
    int GetFieldDBType(int index) const { return Field(index).FieldDBType; }
    int GetFieldPrecision(int index) const { return Field(index).FieldPrecision; }
    int GetFieldScale(int index) const { return Field(index).FieldScale; }
    QChar GetFieldAlign(int index) const { return Field(index).FieldAlign; }
    bool GetFieldHasDataFlag(int index) const { return Field(index).FieldHasData; }
    int FieldDescriptionCount() const { return int(FieldPropertiesList.size()); }

    // The records' store, for writers of many rows (BeginRow, FieldCount cells, EndRow).
    TTextRowStore &Rows() { return FRows; }
    const TTextRowStore &Rows() const { return FRows; }

    // Copies fields and records; protection and widths are not copied or consulted.
    void Assign(const TKVSimpleDataSet &Source);
    // Widest cell per field in UTF-16 units (null counts 0).
    void CalcMaxFieldWidths();
    const QList<int> &MaxFieldWidths() const { return FMaxFieldWidths; }
    // A field has data when some record holds a value not empty after trimming blanks and
    // control characters.
    void FillFieldHasDataFlags();

private:
    const TDSFieldProps &Field(int index) const;
    void FreeAll();

    TTextRowStore FRows;
    QList<TDSFieldProps> FieldPropertiesList;
    QList<int> FMaxFieldWidths;
};
