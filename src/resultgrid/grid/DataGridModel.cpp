/*
 * Turns result grid coordinates into cell texts and values, taken from the data callback or from a
 * cache. Resolve maps a grid cell to a data column and row or to a fixed text, and GetCellText,
 * GetCellData and GetCopyText build on it. Data cells then go through GetDataValue or GetDataText,
 * which read FCache while FUseCache is set. CacheData and KeepData settle the row count first,
 * fill FCache next and set FUseCache last; DropCache goes back to the callback. GetSimpleDS
 * bypasses Resolve and walks the data columns directly.
 */
#include "DataGridModel.h"

#include "platform/DoubleText.h"
#include "resultgrid/simpleds/KVSimpleDataSet.h"

#include <QElapsedTimer>
#include <QLocale>

#include <algorithm>
#include <exception>
#include <vector>

// The minimums keep one cell beyond the fixed ones even with no data, and Resolve puts the
// no-records text there. With 3 records RowCount is 4 in browse mode and 5 in insert mode. The
// transposed layout adds no column for an insert.
TDataGridModel::TSize TDataGridModel::GridSize() const
{
    TSize s;
    if (!Transposed) {
        s.FixedCols = 1;
        s.ColCount = qMax(1 + DataColCount(), 2);
        s.RowCount = qMax(DataRowCount + (GridMode == gmEditInsert ? 2 : 1), 2);
    } else {
        s.FixedCols = 2;
        s.ColCount = qMax(DataRowCount + 2, 3);
        s.RowCount = qMax(DataColCount() + 1, 2);
    }
    return s;
}

QString TDataGridModel::CellValueText(const TCellValue &Value, const QString *NullText)
{
    // Nulls are tested before the type, since a typed null would otherwise convert to a value such
    // as 0 or False.
    if (Value.isNull())
        return NullText ? *NullText : QString();
    switch (Value.typeId()) {
    case QMetaType::QString:
        return Value.toString();
    case QMetaType::Double:
    // A float has its own formatter because widening it to double first can bring out extra
    // digits: 0.1f becomes 0.10000000149011612.
    case QMetaType::Float: {
        // Every digit of the double, as the exports write it.
        QString t = Value.typeId() == QMetaType::Float ? SingleGeneralText(Value.toFloat())
                                                       : DoubleGeneralText(Value.toDouble());
        // The point gives way to the locale's separator, so 1.5 reads 1,5 where that is a comma.
        const QString point = QLocale().decimalPoint();
        if (point != u".")
            t.replace(u'.', point);
        return t;
    }
    case QMetaType::Bool:
        return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        if (Value.canConvert<QString>())
            return Value.toString();
        return QString::fromLatin1(DataGridTexts::DataError);
    }
}

TCellValue TDataGridModel::GetDataValue(int DataCol, int DataRow, bool Formatted)
{
    if (FUseCache)
        return FCache.Get(DataCol, DataRow);
    // A held-back read returns this empty string, which is still a valid value, so GetCopyText
    // does not take it for a database null.
    TCellValue v = QString();
    if (ErrorInGetData || DataUpdateCount > 0 || !OnGetCellData)
        return v;
    try {
        OnGetCellData(DataCol, DataRow, Formatted, v);
    } catch (const std::exception &) {
        // The latch stops further callbacks: this cell reads as the error text and later ones come
        // back empty until ErrorInGetData is reset.
        ErrorInGetData = true;
        v = QString::fromLatin1(DataGridTexts::CellError);
    }
    return v;
}

QString TDataGridModel::GetDataText(int DataCol, int DataRow, bool UseNullText)
{
    // The cache holds finished texts, so UseNullText has no effect in cached mode.
    if (FUseCache)
        return FCache.Get(DataCol, DataRow);
    return ValueToText(GetDataValue(DataCol, DataRow, true), UseNullText);
}

QString TDataGridModel::GetEditText(int DataCol, int DataRow)
{
    if (FUseCache || !OnGetEditText || ErrorInGetData || DataUpdateCount > 0)
        return GetDataText(DataCol, DataRow, false);
    return OnGetEditText(DataCol, DataRow);
}

namespace {

// The data row shown on a display row: rows below an insert opened inside the data show the
// data row above them.
int dataRowFor(const TDataGridModel &m, int ARow)
{
    // With an insert open at display row 3, display row 4 shows data row 3. Row 3 itself never
    // gets here, because Resolve answers it from the edit values.
    if (m.EditRecord >= 0 && m.EditType == etInsert && m.EditRecord < ARow)
        return ARow - 1;
    return ARow;
}

} // namespace

// The tests run from the most specific cell to the most general, so their order matters. DataCol
// stays 0 for a fixed text, and that is how callers tell the two kinds apart. ForText only affects
// row numbers: GetCellData gets them even when ShowRowNumbers is off.
TDataGridModel::TCellSource TDataGridModel::Resolve(int ACol, int ARow, bool ForText) const
{
    TCellSource src;
    auto fixed = [&](QString text) {
        src.Text = std::move(text);
        return src;
    };
    if (!Transposed) {
        if (ACol == 0 && ARow == 0)
            return fixed(QString());
        if (ARow == 0)
            return fixed(Columns.Display(ACol) ? Columns.Display(ACol)->Caption : QString());
        if (ACol == 0)
            return fixed(ShowRowNumbers || !ForText ? QString::number(ARow) : QString());
        // The record in edit is tested before the data range, so its cells show the pending values
        // instead of the stored ones. A chosen file name takes precedence over a typed value.
        if (ARow == EditRecord) {
            const TColInfo *c = Columns.Display(ACol);
            if (!c)
                return fixed(QString());
            return fixed(c->NewEditFilename.isEmpty()
                             ? c->NewEditValue
                             : QString::fromLatin1(DataGridTexts::Pending) + c->NewEditFilename);
        }
        if (ACol >= 1 && ACol <= DataColCount() && ARow >= 1 && ARow <= DataRowCount) {
            src.DataCol = Columns.Display(ACol)->DataCol();
            src.DataRow = dataRowFor(*this, ARow);
            return src;
        }
        if (GridMode == gmBrowse && ACol == 1 && ARow == 1)
            return fixed(QString::fromLatin1(DataGridTexts::NoRecords));
        return fixed(QString());
    }
    // Transposed: row 0 numbers the records, column 1 holds the captions.
    if (ACol == 0 || (ACol == 1 && ARow == 0))
        return fixed(QString());
    if (ARow == 0)
        return fixed(QString::number(ACol - 1));
    const TColInfo *c = Columns.Display(ARow);
    if (ACol == 1)
        return fixed(c ? c->Caption : QString());
    if (c && ACol - 1 <= DataRowCount) {
        // Two fixed columns come before the records, so grid column 2 is data row 1.
        src.DataCol = c->DataCol();
        src.DataRow = ACol - 1;
        return src;
    }
    if (GridMode == gmBrowse && DataRowCount == 0 && ACol == 2 && c && c->DataCol() == 1)
        return fixed(QString::fromLatin1(DataGridTexts::NoRecords));
    return fixed(QString());
}

QString TDataGridModel::GetCellText(int ACol, int ARow, bool UseNullTextSetting)
{
    const TCellSource src = Resolve(ACol, ARow, true);
    return src.DataCol > 0 ? GetDataText(src.DataCol, src.DataRow, UseNullTextSetting) : src.Text;
}

QString TDataGridModel::GetCopyText(int ACol, int ARow)
{
    const TCellSource src = Resolve(ACol, ARow, true);
    if (src.DataCol <= 0)
        return src.Text;
    const auto shown = [&] { return GetDataText(src.DataCol, src.DataRow, false); };
    // The cache keeps no mark for nulls, so a cached null is copied as an empty, non-null text.
    if (FUseCache)
        return CopyText(false, false, shown, shown);
    const TColInfo *c = Columns.Data(src.DataCol);
    return CopyText(
        !GetDataValue(src.DataCol, src.DataRow, false).isValid(), c && c->IsDateTime(),
        [&] { return GetEditText(src.DataCol, src.DataRow); }, shown);
}

TCellValue TDataGridModel::GetCellData(int ACol, int ARow, bool Formatted)
{
    const TCellSource src = Resolve(ACol, ARow, false);
    return src.DataCol > 0 ? GetDataValue(src.DataCol, src.DataRow, Formatted)
                           : TCellValue(src.Text);
}

void TDataGridModel::DropCache()
{
    FUseCache = false;
    FCache.Clear();
}

TCachePlan TDataGridModel::PlanAndResize(int RecordLimit, const std::function<void()> &OnResize)
{
    // Reads must reach the callback again while a new cache is built, not the texts of the
    // previous one.
    FUseCache = false;
    const TCachePlan plan = PlanCache(DataRowCount, RecordLimit);
    if (plan.Truncated) {
        // The count changes before OnResize runs, so the handler already sees the shortened grid.
        DataRowCount = plan.RowCount;
        if (OnResize)
            OnResize();
    }
    return plan;
}

void TDataGridModel::SetTruncationNotice(const TCachePlan &Plan)
{
    // This must follow FCache.Reset or Keep, which set up the cache it writes to. The notice goes
    // into the first shown column, which need not be data column 1.
    if (Plan.Truncated && Columns.Data(1))
        FCache.Set(Columns.Display(1) ? Columns.Display(1)->DataCol() : 1, Plan.RowCount,
                   QString::fromLatin1(DataGridTexts::DatasetTruncated));
}

int TDataGridModel::CacheData(int RecordLimit, int TimeLimitMs,
                              const std::function<void()> &OnResize)
{
    const TCachePlan plan = PlanAndResize(RecordLimit, OnResize);
    const bool wasTransposed = Transposed;
    // GetCellData below takes grid coordinates, and (c, row) means display column and record only
    // in the normal layout. Both ways out of the loop restore the flag.
    Transposed = false;
    FCache.Reset(Columns.DataCount(), DataRowCount);
    int copied = 0;
    try {
        QElapsedTimer clock;
        clock.start();
        const int shown = DataColCount();
        for (int row = 1; row <= plan.RowsToCopy; ++row) {
            for (int c = 1; c <= shown; ++c) {
                const TCellValue v = GetCellData(c, row, true);
                FCache.Set(Columns.Display(c)->DataCol(), row, ValueToText(v, false));
            }
            copied = row;
            // The clock is checked after a whole row, so even a tiny limit copies one row and no
            // row is left half filled.
            if (TimeLimitMs > 0 && clock.elapsed() > TimeLimitMs)
                break;
        }
    } catch (...) {
        Transposed = wasTransposed;
        throw;
    }
    Transposed = wasTransposed;
    SetTruncationNotice(plan);
    // Set only after the copy, because GetDataValue would otherwise read the cache being filled.
    FUseCache = true;
    return copied;
}

void TDataGridModel::KeepData(int RecordLimit, TKeptCellText Reader,
                              const std::function<void()> &OnResize)
{
    const TCachePlan plan = PlanAndResize(RecordLimit, OnResize);
    // The columns shown now, as CacheData copies them.
    std::vector<bool> shown(size_t(Columns.DataCount()) + 1, false);
    // The flags are indexed by data column, counted from 1, so slot 0 stays unused. Showing data
    // columns 3 and 1 out of 4 sets slots 1 and 3.
    for (int c = 1; c <= DataColCount(); ++c)
        shown[size_t(Columns.Display(c)->DataCol())] = true;
    FCache.Keep(Columns.DataCount(), DataRowCount, plan.RowsToCopy, std::move(shown),
                std::move(Reader));
    SetTruncationNotice(plan);
    FUseCache = true;
}

std::unique_ptr<TKVSimpleDataSet> TDataGridModel::GetSimpleDS(int TimeOutMs, bool *TimedOut)
{
    auto ds = std::make_unique<TKVSimpleDataSet>();
    const int cols = Columns.DataCount();
    ds->FieldCount = cols;
    for (int c = 1; c <= cols; ++c)
        ds->AddField(Columns.Data(c)->Caption, 0, 0, 0, 0, QChar());
    if (TimedOut)
        *TimedOut = false;
    // Readers only where the per-cell path would ask the data callback.
    std::vector<std::unique_ptr<IColumnTextReader>> readers(size_t(std::max(cols, 0)));
    if (!FUseCache && !ErrorInGetData && DataUpdateCount == 0 && OnGetCellData && OnGetColumnReader)
        for (int c = 1; c <= cols; ++c)
            readers[size_t(c - 1)] = OnGetColumnReader(c);
    TTextRowStore &rows = ds->Rows();
    QElapsedTimer clock;
    clock.start();
    for (int row = 1; row <= DataRowCount; ++row) {
        rows.BeginRow();
        for (int c = 1; c <= cols; ++c) {
            IColumnTextReader *reader = readers[size_t(c - 1)].get();
            // A reader that returns true has added the cell itself. On false the cell is read
            // through GetDataValue, so each column still adds one entry to the row.
            if (reader && reader->Read(row, rows))
                continue;
            const TCellValue v = GetDataValue(c, row, true);
            if (v.isNull())
                rows.AddNull();
            else
                rows.AddText(ValueToText(v, false));
            if (ErrorInGetData) // the latch holds back every later cell, as on screen
                for (auto &r : readers)
                    r.reset();
        }
        rows.EndRow();
        // The test follows EndRow, so a short copy ends on a complete row. The last row is exempt:
        // a copy that finishes late is still complete and is not reported as timed out.
        if (TimeOutMs > 0 && row < DataRowCount && clock.elapsed() > TimeOutMs) {
            if (TimedOut)
                *TimedOut = true;
            break;
        }
    }
    return ds;
}
