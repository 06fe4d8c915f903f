/*
 * Keeps a small table in memory: field descriptions in FieldPropertiesList and cell texts in the
 * row store FRows. FieldCount, kept apart from the description list, decides how many cells a new
 * row gets and which columns can be read. Rows are written between BeginRow and a closing EndRow
 * or EndRowReplace. Data access counts from 0, while the grid access methods put the field names
 * in row 0 and shift the records down by one.
 */
#include "KVSimpleDataSet.h"

#include "foundation/dialogs/Dialogs.h"
#include "foundation/strings/StringCase.h"

namespace {

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 32;
}

// Null, empty and blank-only texts all count as no text.
bool hasText(const TOptString &v)
{
    if (!v)
        return false;
    for (QChar c : *v) {
        if (!isBlankOrControl(c))
            return true;
    }
    return false;
}

} // namespace

TKVSimpleDataSet::TKVSimpleDataSet() = default;

TKVSimpleDataSet::~TKVSimpleDataSet() = default;

void TKVSimpleDataSet::FreeAll()
{
    FRows.Clear();
    FieldPropertiesList.clear();
    FieldCount = 0;
}

void TKVSimpleDataSet::Clear()
{
    // A protected data set keeps its content and tells the user; FreeAll itself makes no such
    // check.
    if (IsProtected) {
        ShowMessageDialog(QStringLiteral("Trying to clear a protected dataset."), mtCustom,
                          TMsgDlgButtons{mbOK});
        return;
    }
    FreeAll();
}

// Appends a description only; FieldCount is not raised here.
void TKVSimpleDataSet::AddField(const QString &aName, int aType, int aDBType, int aPrecision,
                                int aScale, QChar aAlign)
{
    TDSFieldProps f;
    f.FieldName = aName;
    f.FieldType = aType;
    f.FieldDBType = aDBType;
    // Only when both are 0 do they become 38: precision 10 with scale 0 stays 10 and 0.
    if (aPrecision == 0 && aScale == 0) {
        f.FieldPrecision = 38;
        f.FieldScale = 38;
    } else {
        f.FieldPrecision = aPrecision;
        f.FieldScale = aScale;
    }
    // A null character falls back to left; a lower-case letter is raised, so 'r' (114) becomes 'R'
    // (82).
    if (aAlign.unicode() == 0)
        f.FieldAlign = u'L';
    else if (aAlign >= u'a' && aAlign <= u'z')
        f.FieldAlign = QChar(aAlign.unicode() - 32);
    else
        f.FieldAlign = aAlign;
    FieldPropertiesList.append(f);
}

// Takes the record over: its cells are copied into the row store, then it is freed and the
// caller's pointer becomes null. When the field count differs, the exception leaves the record
// with the caller.
void TKVSimpleDataSet::AddRecord(std::unique_ptr<TDSRecord> &Rec)
{
    if (!Rec)
        return;
    if (Rec->Count() != FieldCount)
        throw ESimpleDataSetError(QStringLiteral("Record to add has incorrect number of fields"));
    FRows.BeginRow();
    for (int i = 0; i < FieldCount; ++i)
        FRows.Add(Rec->GetFieldValue(i));
    FRows.EndRow();
    Rec.reset();
}

void TKVSimpleDataSet::AddRecordFromValues(const QList<TOptString> &FldVals)
{
    FRows.BeginRow();
    // Missing values become empty texts, not nulls, and surplus values are ignored: with three
    // fields and two values, the third cell is empty.
    for (int i = 0; i < FieldCount; ++i)
        FRows.Add(i < FldVals.size() ? FldVals.at(i) : TOptString(QString()));
    FRows.EndRow();
}

bool TKVSimpleDataSet::DeleteRecord(int rowNum)
{
    if (rowNum >= 0 && rowNum < FRows.RowCount())
        FRows.DeleteRow(rowNum);
    // True is returned for a row out of range as well.
    return true;
}

int TKVSimpleDataSet::RecordCount() const
{
    // Without fields there are no records, whatever the row store holds.
    return FieldCount == 0 ? 0 : FRows.RowCount();
}

TOptString TKVSimpleDataSet::GetData(int colNum, int rowNum) const
{
    if (colNum >= 0 && colNum < FieldCount && rowNum >= 0 && rowNum < FRows.RowCount())
        return FRows.Get(rowNum, colNum);
    // Outside the table the answer is an empty text, so it cannot be told from an empty cell, only
    // from a null.
    return QString();
}

void TKVSimpleDataSet::SetData(int colNum, int rowNum, const TOptString &Value)
{
    if (colNum < 0 || colNum >= FieldCount || rowNum < 0 || rowNum >= FRows.RowCount())
        return;
    // The row is written again with the one cell changed.
    const int cells = FRows.CellCount(rowNum);
    // A stored row can hold fewer cells than FieldCount; it is not widened.
    if (colNum >= cells)
        return;
    // The old cells are read out in full before the new row is begun.
    QList<TOptString> values;
    values.reserve(cells);
    for (int i = 0; i < cells; ++i)
        values.append(i == colNum ? Value : FRows.Get(rowNum, i));
    FRows.BeginRow();
    for (const TOptString &v : values)
        FRows.Add(v);
    FRows.EndRowReplace(rowNum);
}

void TKVSimpleDataSet::UpdateFieldValue(const QString &v, int rowNum, int colNum)
{
    SetData(colNum, rowNum, v);
}

TOptString TKVSimpleDataSet::GetGridData(int colNum, int rowNum) const
{
    if (rowNum == 0) {
        if (colNum >= 0 && colNum < FieldPropertiesList.size())
            return FieldPropertiesList.at(colNum).FieldName;
        return QString();
    }
    // Grid row 1 is record 0.
    return GetData(colNum, rowNum - 1);
}

TOptString TKVSimpleDataSet::GetNormalizedData(int ColNum, int RowNum) const
{
    // Columns count from 1 here: column 1, row 1 is the first field of record 0.
    return GetGridData(ColNum - 1, RowNum);
}

QString TKVSimpleDataSet::GetFieldName(int index) const
{
    if (index >= 0 && index < FieldCount && index < FieldPropertiesList.size())
        return FieldPropertiesList.at(index).FieldName;
    return QString();
}

int TKVSimpleDataSet::GetFieldIndex(const QString &FieldName) const
{
    // The count and the description list can differ in length, so the shorter one bounds the
    // search. Of equal names the first wins.
    const int n = qMin(FieldCount, int(FieldPropertiesList.size()));
    for (int i = 0; i < n; ++i) {
        if (SameTextAscii(FieldPropertiesList.at(i).FieldName, FieldName))
            return i;
    }
    return -1;
}

const TDSFieldProps &TKVSimpleDataSet::Field(int index) const
{
    if (index < 0 || index >= FieldPropertiesList.size())
        throw ESimpleDataSetError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FieldPropertiesList.at(index);
}

void TKVSimpleDataSet::Assign(const TKVSimpleDataSet &Source)
{
    // Assigning to itself would clear the rows before they could be copied.
    if (&Source == this)
        return;
    FieldCount = Source.FieldCount;
    FieldPropertiesList = Source.FieldPropertiesList;
    FRows.Clear();
    for (int r = 0; r < Source.FRows.RowCount(); ++r)
        FRows.AppendRowOf(Source.FRows, r);
}

void TKVSimpleDataSet::CalcMaxFieldWidths()
{
    // Starts again from zero, so widths do not linger from earlier rows. Lengths are in characters
    // of the cell text; nulls count as 0 and field names are not measured.
    FMaxFieldWidths = QList<int>(qMax(0, FieldCount), 0);
    for (int r = 0; r < FRows.RowCount(); ++r) {
        for (int i = 0; i < FieldCount; ++i) {
            const TOptString v = FRows.Get(r, i);
            const int len = v ? int(v->size()) : 0;
            if (len > FMaxFieldWidths[i])
                FMaxFieldWidths[i] = len;
        }
    }
}

// The flags describe the rows at the time of the call; later changes to the rows do not update
// them.
void TKVSimpleDataSet::FillFieldHasDataFlags()
{
    for (int i = 0; i < FieldPropertiesList.size(); ++i) {
        bool has = false;
        for (int r = 0; r < FRows.RowCount(); ++r) {
            if (hasText(FRows.Get(r, i))) {
                has = true;
                break;
            }
        }
        FieldPropertiesList[i].FieldHasData = has;
    }
}
