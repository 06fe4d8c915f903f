#pragma once

#include "platform/Exception.h"
#include "platform/sync/ManualResetEvent.h"
#include "resultgrid/gridmgr/DataGridInterface.h"

#include <memory>
#include <vector>

class TDbDataSet;
class TDbField;
class TGridMgr;

// An export was stopped by the user; nothing it wrote is kept.
TAVRIMOOR_EXCEPTION(EExportStopped, Exception);

// The grid as an export on another thread reads it: captions, alignments, widths and column
// formats taken from the widgets on the main thread when it is made, and every cell read
// straight from the data set by record number, through the grid's own value rules, without
// moving the data set's current record or touching a widget. The rows are not copied; the
// owner keeps them unchanged while the export runs. Each cell read checks the stop event and
// throws EExportStopped once it is set.
class TExportGridView : public IKVGridInterface
{
public:
    // None when the grid shows anything but browsed rows of a live data set in display order
    // (turned, a record in edit, its own cached copy, a closed result): the export then reads
    // the grid on the main thread as before.
    static std::unique_ptr<TExportGridView> Capture(TGridMgr &GridMgr, TCancelEvent Stop);

    // Large objects as hexadecimal text (the text formats), as the grid shows them with
    // FetchBlobs; otherwise as the grid manager's own setting.
    void SetFetchBlobs(bool Value) { FFetchBlobs = Value; }
    // Unformatted reads give a date or time a session wrote in a DateStyle other than ISO as
    // the value the ISO text is (workbooks take it as a date); the grid shows the style.
    void SetDatesAsValues(bool Value) { FDatesAsValues = Value; }
    bool IsBinaryColumn(int DisplayCol) const;
    // True for time stamps with a time zone (their values are the session's wall-clock times).
    bool IsZonedColumn(int DisplayCol) const;
    static bool IsZonedField(const TDbField *Field);
    // True for single-precision floating point (its doubles hold a single's value).
    static bool IsSingleField(const TDbField *Field);
    // True for MySQL's BIT (its values are numbers).
    static bool IsBitField(const TDbField *Field);
    // The field behind a column, none for a column without one.
    const TDbField *ColumnField(int DisplayCol) const;
    // The stored value of a cell, null kept (INSERT scripts).
    QVariant RawValue(int DisplayCol, int DisplayRow);
    // The storage class of a cell where the server keeps one a value (SQLite), else 0.
    char ValueClass(int DisplayCol, int DisplayRow) const;
    // The first value that could not be shown, as the grid manager keeps it.
    const QString &FirstError() const { return FFirstError; }

    bool IsTransposed() const override { return false; }
    QFont GetGridFont() const override { return FFont; }
    int GetRowCount() const override { return FRowCount; }
    int GetColCount() const override { return int(FCols.size()) - 1; }
    int GetColWidths(int ACol) const override;
    TAlignment GetColAlignment(int ACol) const override;
    QString GetHeading(int DisplayCol) override;
    TAlignment GetHeadingAlignment(int ACol) const override;
    TKVInterfaceDataType GetColDataType(int DisplayCol) const override;
    bool HasDisplayFormat(int DisplayCol) const override;
    int GetColMaxLength(int ACol, int MaxRowsToCheck) override;
    QVariant GetCellData(int DisplayCol, int DisplayRow, bool Formatted) override;
    QString GetCellText(int DisplayCol, int DisplayRow) override;
    // The text the grid shows in a cell, a null as empty (what Find in Results compares).
    QString GetShownText(int DisplayCol, int DisplayRow);
    // The text a grid copy puts on the clipboard for a cell (dates and times whole, as the
    // cell editor opens them; a null as a null text).
    QString GetCopyText(int DisplayCol, int DisplayRow);
    QString GetFieldName(int ACol) override { return GetHeading(ACol); }
    QVariant GetInsertStmtText(int ACol, int ARow, bool &DoQuoting) override;

private:
    struct TColumn
    {
        TDbField *Field = nullptr; // none: no data column shows here
        int DataType = -1;
        bool DateTime = false;
        int Width = 0;
        TAlignment Alignment = taLeftJustify;
        TAlignment HeadingAlignment = taLeftJustify;
        QString Heading;
        QString Format;
        QString NullText;
    };
    TExportGridView() = default;
    const TColumn *Column(int DisplayCol) const;
    void CheckStop();

    std::vector<TColumn> FCols; // by display column; 0 is the row numbers
    int FRowCount = 0;          // display rows
    int FDataRows = 0;          // rows of the data set the grid shows
    bool FBrowse = true;
    bool FFetchBlobs = false;
    bool FDatesAsValues = false;
    QFont FFont;
    QString FGridNullText;
    TCancelEvent FStop;
    unsigned FReads = 0;
    bool FStopped = false;
    QString FFirstError;
};
