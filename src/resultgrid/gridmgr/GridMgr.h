#pragma once

#include "resultgrid/grid/DataGrid.h"
#include "platform/db/DbDataSet.h"
#include "resultgrid/gridmgr/DataGridInterface.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class TDbDataSet;
class TDbField;

enum TGmDisplayMode
{
    dmEmpty,
    dmRunning,
    dmDataSet
};

// The COLUMN settings of one result column as the grid manager reads them (the query tab
// adapts its variable manager's settings; switched-off settings are not given).
struct TGridColumnSettings
{
    std::optional<QString> Heading; // none: the field's display name
    QChar Justify;                  // 'L', 'C', 'R'; anything else keeps the default
    QString Format;
    QString NullText;
};

// Stands between a query tab's result grid, which holds no rows, and the data set of the
// statement that ran last: binds the data set (columns, captions, alignments, read-only
// columns, row count), shows the running, empty and disconnected states, formats every cell
// the grid asks for from the row store by record number, and sorts on the client.
// Main thread only; the data set is not owned.
class TGridMgr : public IKVGridInterface
{
public:
    using TStatusMsgEvent = std::function<void(void *Sender, const QString &AMessage)>;
    using TColumnSettingsLookup =
        std::function<std::optional<TGridColumnSettings>(const QString &FieldName)>;

    explicit TGridMgr(TDataGrid *Grid = nullptr);
    ~TGridMgr() override = default;

    TDataGrid *DataGrid = nullptr;
    TColumnSettingsLookup ColumnSettings; // may be empty
    TStatusMsgEvent OnStatusMessage;
    bool AutoAlign = true;
    bool FetchBlobs = false;
    bool BlobsAsHex = true;
    bool ShowSortButtonsOption = true; // the option "ShowSortButtons"
    // Takes the option anew (options or theme applied): the buttons show only on a bound data
    // set in browse mode; a grid showing its own copy, or nothing, keeps its captions clear.
    void ApplyShowSortButtonsOption(bool Value);
    // An export reads the rows on another thread: sorting and record edits are refused.
    bool RowsHeld = false;
    // Runs the ordering of a sort a header click asks for (see TDbDataSet::SetIndexFieldNames);
    // unset: in place.
    TDbDataSet::TSortRun RunSort;
    // Whether a tab runs a script (empty: none does). A record edit that needs the session is
    // refused at once meanwhile and stays in the grid to be posted later (SessionTurn.h).
    std::function<bool()> AnyTabRunning;
    QString DataSetError;

    TGmDisplayMode DisplayMode() const { return FDisplayMode; }
    void SetRunningMode();
    void SetEmptyMode();
    // Binds a data set (nullptr only forgets the bound one). RecLimit 1 or more caps the rows
    // shown; the grid never shows more rows than were fetched.
    // Edit mode is chosen for a data set marked EditRequested whose key is settled and found.
    void SetDataSet(TDbDataSet *Value, int ARecLimit, bool ForceBrowseMode);
    // Why a data set cannot be edited, as the status pane tells it; empty when it can. Never
    // asks the server.
    static QString EditRefusal(const TDbDataSet &DataSet);
    TDbDataSet *GetDataSet() const { return FDataSet; }
    bool HasData() const { return FDataSet != nullptr; }
    bool IsGridRetainingData() const;
    // Cached mode at logout without a copy: the grid keeps showing the bound data set's own
    // rows (first RecordLimit of them, below 0 all, as CacheData cuts them), through Owner,
    // which must be the bound data set; then the manager lets it go as SetDataSet (nullptr)
    // does. The grid frees the rows when it leaves cached mode.
    void KeepDataInGrid(std::shared_ptr<TDbDataSet> Owner, int RecordLimit);

    // One cell in data coordinates (both from 1).
    QVariant GetGridCellData(int DataCol, int DataRow, bool Formatted);
    QString GetGridEditText(int DataCol, int DataRow);
    // A whole-column reader of the bound data set for the grid's copies (GetSimpleDS): the
    // per-cell texts without the per-cell path; none where that path must be taken.
    std::unique_ptr<IColumnTextReader> ColumnTextReader(int DataCol);
    // The current record's value of Field (ColInfo may be null).
    void GetFieldData(TDbField *Field, const TColInfo *ColInfo, bool Formatted, QVariant &Value);
    TDbField *GetCellField(int DisplayCol, int DisplayRow);
    bool IsFieldaDate(int DisplayCol) const;
    bool IsFieldaNumber(int DisplayCol) const;
    void GridStatusMessage(void *Sender, const QString &AMessage);

    // The grid's sort event.
    void SortButtonClicked(Qt::KeyboardModifiers Shift, int ADataCol, TSortDir ASortDir,
                           bool &ClearSelections, bool &Allow);

    // The grid interface (GridMgrInterface.cpp); a column outside the grid answers left,
    // idtString, quoting and empty texts.
    bool IsTransposed() const override;
    QFont GetGridFont() const override;
    int GetRowCount() const override;
    int GetColCount() const override;
    int GetColWidths(int ACol) const override;
    TAlignment GetColAlignment(int ACol) const override;
    QString GetHeading(int DisplayCol) override;
    TAlignment GetHeadingAlignment(int ACol) const override;
    // Decimals and currency answer idtString, as exports expect.
    TKVInterfaceDataType GetColDataType(int DisplayCol) const override;
    bool HasDisplayFormat(int DisplayCol) const override;
    int GetColMaxLength(int ACol, int MaxRowsToCheck) override;
    QVariant GetCellData(int DisplayCol, int DisplayRow, bool Formatted) override;
    QString GetCellText(int DisplayCol, int DisplayRow) override;
    QString GetFieldName(int ACol) override;
    QVariant GetInsertStmtText(int ACol, int ARow, bool &DoQuoting) override;

    // Record edits (GridMgrEdit.cpp): the grid's start and finish events. Values are written
    // through the data set's fields and posted with bound parameters by the driver layer; a
    // failure keeps the record in edit (Allow false) and shows the server's message.
    void StartRecordEdit(TEditType EditType, TEditContext EditContext, int RecordNumber,
                         bool &Allow);
    void FinishRecordEdit(TEditType EditType, TEditContext EditContext, int RecordNumber,
                          const TColInfoList &ColList, bool WasCanceled, bool &Allow);
    // Leaves grid edit mode: ends an open edit, then binds the same rows again for browsing.
    void FinishEditMode();
    void CancelEditing();
    bool IsRowEditing() const { return DataGrid && DataGrid->RowEditing(); }
    int GetEditRow() const { return DataGrid ? DataGrid->GetEditRow() : -1; }

    // Grid commands of the query tab and the main window.
    TAutoSizeType AutoSizeType = astBoth;
    void SetTransposed(bool Value); // the grid switches in browse mode only
    bool GetTransposed() const;
    void Autosize();
    void CopyToClipboard(bool AllFlag, TCopyOptions CopyOptions);
    // "C" centres, "R" right-aligns, anything else left-aligns the selected columns.
    void SetSelectedColAlignment(QChar alignChar);

    // Connects the grid's cell and sort events to this manager.
    void ConnectGrid();

private:
    bool SessionRunning() const;
    void SetupColumns(bool EditMode, int ARecLimit);
    void Status(const QString &Message);

    TGmDisplayMode FDisplayMode = dmEmpty;
    TDbDataSet *FDataSet = nullptr;
};
