#pragma once

#include "resultgrid/grid/ColumnTextReader.h"
#include "resultgrid/grid/GridColumns.h"
#include "resultgrid/grid/GridDataCache.h"

#include <functional>
#include <memory>

class TKVSimpleDataSet;

// The widget-free state of the result grid: columns, data row count, mode, layout, the record
// in edit, the text cache and the rules that turn grid coordinates into cell texts. The grid
// widget (TDataGrid) owns one and adds drawing, input and selection; tests drive it directly.
//
// Grid coordinates: in the normal layout column 0 holds row numbers and row 0 captions;
// display column c shows the c-th shown column. In the transposed layout the records are the
// columns from 2 and the shown columns are the rows from 1.
class TDataGridModel
{
public:
    // (DataCol, DataRow, Formatted, in-out Value). A null QVariant is a database null.
    using TGetCellData =
        std::function<void(int ADataCol, int ADataRow, bool Formatted, TCellValue &Value)>;

    TGridColumns Columns;
    TGetCellData OnGetCellData;
    // The whole value of a data cell as the cell editor opens with it (no display format
    // that hides part of it); without it the editor gets the shown text.
    std::function<QString(int ADataCol, int ADataRow)> OnGetEditText;
    // Column readers for GetSimpleDS, given by the owner of the data (may be empty).
    TGetColumnReader OnGetColumnReader;
    QString NullText;
    bool ShowRowNumbers = true;

    TGridMode GridMode = gmBrowse;
    bool AlwaysShowEditor = false;
    bool Transposed = false;
    int DataRowCount = 0;
    int EditRecord = -1; // display row of the record in edit
    TEditType EditType = etUpdate;
    bool ErrorInGetData = false;
    int DataUpdateCount = 0;

    int DataColCount() const { return Columns.DisplayCount(); }
    bool RowEditing() const { return EditRecord >= 0; }

    // Grid size for the current layout, mode and counts.
    struct TSize
    {
        int ColCount = 2;
        int RowCount = 2;
        int FixedCols = 1;
    };
    TSize GridSize() const;

    // Texts and values by grid coordinates (see the class comment).
    QString GetCellText(int ACol, int ARow, bool UseNullTextSetting);
    TCellValue GetCellData(int ACol, int ARow, bool Formatted);
    // By data coordinates (both from 1): the cache in cached mode, else the data callback
    // unless the error latch or a data update holds it back. A failing callback latches the
    // error and reads "Error".
    QString GetDataText(int DataCol, int DataRow, bool UseNullText);
    // The text a record edit starts from (OnGetEditText, else the shown text).
    QString GetEditText(int DataCol, int DataRow);
    // The text a copy writes for a cell, which a paste reads back to the same value: a null
    // QString for a null (never for a value, however short), a date or time in its exact text.
    QString GetCopyText(int ACol, int ARow);
    // That rule for a data cell, for the grid and for a copy read beside it: a null (IsNull) as
    // a null QString, a date or time (DateTime) as EditText gives it, else as ShownText does;
    // a value's text is never null.
    template <typename TEditText, typename TShownText>
    static QString CopyText(bool IsNull, bool DateTime, const TEditText &EditText,
                            const TShownText &ShownText)
    {
        if (IsNull)
            return QString();
        QString text = DateTime ? EditText() : ShownText();
        return text.isNull() ? QStringLiteral("") : text;
    }
    TCellValue GetDataValue(int DataCol, int DataRow, bool Formatted);

    // Cached mode.
    bool UsingDataCache() const { return FUseCache; }
    // Copies the shown columns' texts of up to RecordLimit rows (below 0: all) into the cache
    // and switches to it. A limit below the row count keeps one more row reading "Dataset
    // Truncated". Copying stops after TimeLimitMs (0: none); rows not reached stay empty.
    // OnResize runs after the row count changed. Returns the rows copied.
    int CacheData(int RecordLimit, int TimeLimitMs, const std::function<void()> &OnResize);
    // Cached mode over rows the owner keeps (Reader holds them alive): the same rows, texts and
    // notice as CacheData, read on demand instead of copied, so it takes no time and no memory
    // per row.
    void KeepData(int RecordLimit, TKeptCellText Reader, const std::function<void()> &OnResize);
    void DropCache();

    // A copy of every data row in data order, one field per data column named by its caption.
    // TimeOutMs above 0 stops after that long; TimedOut says so (the copy is then short).
    // Columns with a reader (OnGetColumnReader) are read through it, the rest cell by cell.
    std::unique_ptr<TKVSimpleDataSet> GetSimpleDS(int TimeOutMs, bool *TimedOut = nullptr);

    // Turns a value into cell text; a null gives NullText when UseNullText, else empty.
    QString ValueToText(const TCellValue &Value, bool UseNullText) const
    {
        return CellValueText(Value, UseNullText ? &NullText : nullptr);
    }
    // The grid's text of a cell value: NullText (when given) for a null, else empty.
    static QString CellValueText(const TCellValue &Value, const QString *NullText);

private:
    // What a grid cell shows: a data cell (DataCol above 0) or a fixed text.
    struct TCellSource
    {
        int DataCol = 0;
        int DataRow = 0;
        QString Text;
    };
    TCellSource Resolve(int ACol, int ARow, bool ForText) const;
    TCachePlan PlanAndResize(int RecordLimit, const std::function<void()> &OnResize);
    void SetTruncationNotice(const TCachePlan &Plan);

    bool FUseCache = false;
    TGridDataCache FCache;
};
