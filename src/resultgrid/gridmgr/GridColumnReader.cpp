/*
 * Writes the cells of one column as text into a sink, for copies of whole results.
 * MakeGridColumnReader chooses a TKind once from the field's type, storage and format, and Read
 * then switches on it for each row. Simple kinds take their value straight from the row store;
 * Date and DisplayText move the data set to the record and ask the field. A false result leaves
 * the cell to the caller's per-cell path.
 */
#include "GridColumnReader.h"

#include "GridCellValue.h"
#include "GridFieldKinds.h"
#include "platform/DoubleText.h"
#include "platform/db/DbDataSet.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <charconv>

namespace {

// Int32, Int64 and Double are also the kinds whose cells may hold the server's exact text, which
// Read then writes as Decimal does.
enum class TKind
{
    Int32,
    Int64,
    Double,
    Utf8,
    Decimal, // exact decimal text, shown with the locale's decimal separator
    Bool,
    Constant,
    Date,
    DisplayText
};

// Holds references to the data set, the field and the row store, so all three must outlive the
// reader. One reader must not serve two threads at once: it fills its date cache and moves the
// data set while reading.
class TGridColumnReader : public IColumnTextReader
{
public:
    TGridColumnReader(TDbDataSet &ds, TDbField &field, TKind kind, QString nullText,
                      QString constant, bool localFloatPoint)
        : FDataSet(ds), FField(field), FStore(ds.Store()), FCol(field.Index()), FKind(kind),
          FNullText(std::move(nullText)), FConstant(std::move(constant)),
          FLocalFloatPoint(localFloatPoint)
    {
        // Asked once per reader rather than per cell; an empty FPoint means that no replacement is
        // needed.
        const QString point = QLocale().decimalPoint();
        FPoint = point == QLatin1String(".") ? QString() : point;
    }

    bool Read(int DataRow, ICellTextSink &To) override
    {
        const int n = FStore.RowCount();
        if (n == 0)
            return false;
        // DataRow counts from 1 and the store from 0. With 5 rows, DataRow 1 reads row 0, and 9 is
        // held to row 4.
        const int row = std::clamp(DataRow, 1, n) - 1;
        // Comes before the kinds, so a null blob is written as null and not as "[Blob]".
        if (FStore.IsNull(row, FCol)) {
            if (FNullText.isEmpty())
                To.AddNull();
            else
                To.AddText(FNullText);
            return true;
        }
        if (FKind != TKind::Utf8 && FKind != TKind::Decimal && FKind != TKind::Constant &&
            FStore.IsExactText(row, FCol)) {
            // Numbers keep the server's exact text, its point the locale's, as the per-cell
            // path shows it; anything else (dates and times, a zoned time stamp whose text is
            // written when read) reads it through the field.
            if (FKind == TKind::Int32 || FKind == TKind::Int64 || FKind == TKind::Double)
                return Decimal(row, To);
            return DisplayText(DataRow, To);
        }
        switch (FKind) {
        case TKind::Int32:
            return Number(FStore.GetInt32(row, FCol), To);
        case TKind::Int64:
            return Number(FStore.GetInt64(row, FCol), To);
        case TKind::Double: {
            const double d = FStore.GetDouble(row, FCol);
            QString t = FField.IsSingle() ? SingleGeneralText(float(d)) : DoubleGeneralText(d);
            // FLocalFloatPoint governs floats alone; exact decimal text takes the locale's point
            // whatever it says.
            if (FLocalFloatPoint && !FPoint.isEmpty())
                t.replace(QLatin1Char('.'), FPoint);
            To.AddText(t);
            return true;
        }
        case TKind::Utf8:
            return Utf8(row, To);
        case TKind::Decimal:
            return Decimal(row, To);
        case TKind::Bool:
            if (FStore.GetBool(row, FCol))
                To.AddUtf8("True", 4);
            else
                To.AddUtf8("False", 5);
            return true;
        case TKind::Constant:
            To.AddText(FConstant);
            return true;
        case TKind::Date:
            return Date(DataRow, row, To);
        case TKind::DisplayText:
            return DisplayText(DataRow, To);
        }
        return false;
    }

private:
    template <class T> bool Number(T v, ICellTextSink &To)
    {
        // The longest 64-bit value, "-9223372036854775808", takes 20 characters. to_chars writes
        // no terminator, so the length comes from the end pointer.
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        To.AddUtf8(buf, r.ptr - buf);
        return true;
    }
    bool Utf8(int row, ICellTextSink &To)
    {
        int len = 0;
        const char *p = FStore.GetData(row, FCol, &len);
        To.AddUtf8(p, len);
        return true;
    }
    bool Decimal(int row, ICellTextSink &To)
    {
        // With "." as the locale's point the stored bytes are already right and need no QString.
        if (FPoint.isEmpty())
            return Utf8(row, To);
        int len = 0;
        const char *p = FStore.GetData(row, FCol, &len);
        To.AddText(LocalDecimalText(QString::fromUtf8(p, len)));
        return true;
    }
    // The field's display text at that record, as the per-cell path reads it; a failing one
    // is left to that path, which shows the error.
    bool DisplayText(int DataRow, ICellTextSink &To)
    {
        try {
            // The field reads the current record, so the move has to come first.
            FDataSet.SetRecNo(DataRow);
            To.AddText(FField.DisplayText());
            return true;
        } catch (...) {
            return false;
        }
    }
    // Results repeat their dates: each distinct day is formatted once.
    bool Date(int DataRow, int row, ICellTextSink &To)
    {
        const int32_t day = FStore.GetDate(row, FCol);
        // Day 20000 falls into slot 544, and so does 18976; the later one replaces the earlier,
        // which costs a new formatting but never a wrong text, as the day is compared. The
        // unsigned cast keeps days below zero in range: -1 gives slot 1023.
        TDateSlot &slot = FDates[size_t(uint32_t(day) % FDates.size())];
        if (!slot.used || slot.day != day) {
            try {
                FDataSet.SetRecNo(DataRow);
                slot.text = FField.DisplayText();
            } catch (...) {
                // A day that failed is not kept, so the next row with it tries again.
                slot.used = false;
                return false;
            }
            slot.day = day;
            slot.used = true;
        }
        To.AddText(slot.text);
        return true;
    }

    struct TDateSlot
    {
        int32_t day = 0;
        // Day 0 is also the default of an unused slot, so the day alone cannot tell whether the
        // text was filled.
        bool used = false;
        QString text;
    };

    TDbDataSet &FDataSet;
    TDbField &FField;
    const TDbRowStore &FStore;
    int FCol;
    TKind FKind;
    QString FNullText;
    QString FConstant;
    bool FLocalFloatPoint;
    QString FPoint; // the locale's decimal point when it is not "."
    std::array<TDateSlot, 1024> FDates;
};

} // namespace

std::unique_ptr<IColumnTextReader> MakeGridColumnReader(TDbDataSet &DataSet, TDbField &Field,
                                                        const QString &DisplayFormat,
                                                        const QString &NullText, bool FetchBlobs,
                                                        bool LocalFloatPoint)
{
    const TFieldType type = Field.DataType();
    const TDbStorage storage = DataSet.Store().ColumnStorage(Field.Index());
    auto make = [&](TKind kind, QString constant = QString()) {
        return std::make_unique<TGridColumnReader>(DataSet, Field, kind, NullText,
                                                   std::move(constant), LocalFloatPoint);
    };
    // The branches follow the grid manager's per-cell reading (GetFieldData, formatted).
    if (Field.IsNumeric()) {
        if (!DisplayFormat.isEmpty()) {
            // The DisplayText kind formats through the field, so the column's mask has to be
            // stored there; it stays set after the reader is gone.
            Field.SetDisplayFormat(DisplayFormat);
            return make(TKind::DisplayText);
        }
        switch (storage) {
        case TDbStorage::Int32:
            return make(TKind::Int32);
        case TDbStorage::Int64:
            return make(TKind::Int64);
        case TDbStorage::Double:
            return make(TKind::Double);
        case TDbStorage::Text:
            return make(TKind::Decimal);
        default:
            return nullptr;
        }
    }
    if (IsGridDateTimeField(type)) {
        // Set even when empty, which clears a mask left from earlier.
        Field.SetDisplayFormat(DisplayFormat);
        // Text can be cached by day only where the storage holds nothing but the day; values with
        // a time are formatted row by row.
        return make(storage == TDbStorage::Date ? TKind::Date : TKind::DisplayText);
    }
    if (IsGridMemoField(type))
        return storage == TDbStorage::Text ? make(TKind::Utf8) : nullptr;
    if (Field.IsBlob())
        return FetchBlobs ? nullptr : make(TKind::Constant, QStringLiteral("[Blob]"));
    // Hexadecimal text is left to the per-cell path, as for fetched blobs above.
    if (type == ftBytes || type == ftVarBytes)
        return nullptr;
    // A field with its own display format must not take the two direct kinds below, which would
    // ignore it.
    if (Field.DisplayFormat().isEmpty() && storage == TDbStorage::Text)
        return make(TKind::Utf8);
    if (Field.DisplayFormat().isEmpty() && storage == TDbStorage::Bool && type == ftBoolean)
        return make(TKind::Bool);
    return make(TKind::DisplayText);
}
