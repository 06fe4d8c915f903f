#pragma once

#include "resultgrid/grid/CellTextCache.h"
#include "resultgrid/grid/DataGridModel.h"
#include "resultgrid/gridbase/CustomDrawGridEx.h"
#include "resultgrid/gridbase/GridIndexSet.h"

#include <QColor>
#include <QPoint>

#include <functional>
#include <memory>
#include <vector>

struct TCopySource;

class TKVSimpleDataSet;
class QLabel;

// The grid in which a query tab shows a result. It holds no rows: every data cell comes from
// OnGetCellData (or, in cached mode, from its own text cache), read only for the cells being
// drawn, copied or measured. Columns live in two lists over shared TColInfo objects (data
// order and display order), so moving and hiding columns never touches the data.
//
// Redraw bracket: BeginRedraw / EndRedraw (TDataGridRedrawGuard) suspend painting and count
// in the base's FRedrawCount; "unless updating" below always means while that count is 0.
// The base's own BeginUpdate / EndUpdate stays the base's business.
struct TPasteData;

class TDataGrid : public TCustomDrawGridEx
{
    Q_OBJECT

public:
    using TGetCellDataEvent = std::function<void(TDataGrid *Sender, int ADataCol, int ADataRow,
                                                 bool Formatted, TCellValue &Value)>;
    using TStartRecordEditEvent =
        std::function<void(TDataGrid *Sender, TEditType EditType, TEditContext EditContext,
                           int RecordNumber, bool &Allow)>;
    using TFinishRecordEditEvent = std::function<void(
        TDataGrid *Sender, TEditType EditType, TEditContext EditContext, int RecordNumber,
        const TColInfoList &ColList, bool WasCanceled, bool &Allow)>;
    using TSortButtonClickedEvent =
        std::function<void(TDataGrid *Sender, Qt::KeyboardModifiers Shift, int ADataCol,
                           TSortDir ASortDir, bool &ClearSelections, bool &Allow)>;
    using TStatusMsgEvent = std::function<void(TDataGrid *Sender, const QString &AMessage)>;

    struct TGridDisplayState
    {
        int Col = 0, Row = 0, TopRow = 0, LeftCol = 0;
        TSelectionType SelType = stNone;
        QPoint AnchorCell, CurrentCell;
        TSelectionArray SelCols, SelRows;
    };

    explicit TDataGrid(QWidget *parent = nullptr);
    ~TDataGrid() override;

    // Set-up, layout and counts.
    void SetupGrid(int ADataColsCount, int ADataRowsCount, TGridMode AGridMode,
                   bool AClearSelections, bool AAlwaysShowEditor);
    TGridMode GridMode() const { return FModel.GridMode; }
    void SetGridMode(TGridMode Value);
    bool Transposed() const { return FModel.Transposed; }
    void SetTransposed(bool Value);
    int DataRowCount() const { return FModel.DataRowCount; }
    void SetDataRowCount(int Value);
    int DataColCount() const { return FModel.DataColCount(); }
    int GetDataColCount() const { return FModel.DataColCount(); }
    void HideCol(int DisplayCol);
    int GetColCount(TColIndexType Type) const;
    int GetRowCount(TColIndexType Type) const;
    int GetFixedDataCols() const { return FixedCols() - 1; }
    void SetFixedDataCols(int Value) { SetFixedCols(Value + 1); }

    // The redraw bracket (nesting; EndRedraw at 0 repaints and recalculates the bars).
    void BeginRedraw();
    void EndRedraw();
    bool IsRedrawSuspended() const { return FRedrawCount > 0; }
    // While a data update runs no cell is requested (cells read empty).
    void BeginDataUpdate();
    void EndDataUpdate();

    // Columns (index from 1 in the chosen list; out of range: nullptr, empty, left, sdNone).
    TColInfo *GetColInfo(int Index, TColIndexType Type) const;
    QString GetColCaption(int Index, TColIndexType Type) const;
    void SetColCaption(int Index, TColIndexType Type, const QString &Value);
    TAlignment GetColAlignments(int Index, TColIndexType Type) const;
    void SetColAlignments(int Index, TColIndexType Type, TAlignment Value);
    TAlignment GetColCaptionAlignments(int Index, TColIndexType Type) const;
    void SetColCaptionAlignments(int Index, TColIndexType Type, TAlignment Value);
    TSortDir GetColSortIndicator(int Index, TColIndexType Type) const;
    void SetColSortIndicator(int Index, TColIndexType Type, TSortDir Value);

    // Cells by grid coordinates.
    QString GetCellText(int ACol, int ARow, bool UseNullTextSetting);
    TCellValue GetCellData(int ACol, int ARow, bool Formatted);

    void GetGridDisplayState(TGridDisplayState &State);
    void SetGridDisplayState(const TGridDisplayState &State);
    // A copy of all data rows; TimeOut above 0 stops after that many milliseconds and sets
    // *TimedOut (the scratch window says the copy is short).
    std::unique_ptr<TKVSimpleDataSet> GetSimpleDS(int TimeOut, bool *TimedOut = nullptr);

    // Drawing and sizing.
    static void MakeControlCharsVisible(QString &Text);
    bool IsInsertRow(int ARow) const;
    int GetTextWidth(const QString &AText);
    void AutoSize(TAutoSizeType AutoSizeType, TAutoSizeUseRows AutoSizeRecords, int ACol);
    // Widens the columns whose caption no longer fits beside its sort box (the boxes switched
    // on for a result sized without them); narrows none.
    void FitCaptionsBesideSortBoxes();

    // Selection.
    TSelectionType GetSelectionType() const;
    bool IsCellSelected(int ACol, int ARow) const;
    bool IsColSelected(int ADisplayCol) const;
    TSelectionArray GetSelectedCols(bool UseSelectionRange) const;
    TSelectionArray GetSelectedRows(bool UseSelectionRange) const;
    TGridRect GetNormalizedRangeSelection() const;
    void ClearSelections(bool ACols, bool ARows, bool ARange);
    void NormalizeSelections();
    void FixSelections();
    void SelectCols(int ACol, bool Add, bool SetAnchor, bool Toggle);
    void SelectRows(int ARow, bool Add, bool SetAnchor, bool Toggle);
    void SelectAllCells();
    void SortColumn(int DisplayIndex, TSortDir SortDir, bool Toggle, bool AddToSort);
    void ReCalcProportionalScrollbars();

    // Clipboard, cache and record editing.
    QString CopyToString(TCopyOptions CopyOptions);
    // What a copy of the selection reads: its spans and the grid's own cell and caption texts.
    TCopySource CopySource();
    void CopyToClipboard(TCopyOptions CopyOptions);
    // Set by the grid's owner to copy the selection itself (many cells beside the window);
    // unset, the grid copies in place.
    std::function<void(TCopyOptions)> OnCopy;
    void PasteFromClipboard(TPasteOptions PasteOptions);
    // Pastes text (or one file name) as the clipboard would hold it.
    void PasteText(const QString &Text, const QStringList &FileNames, TPasteOptions Options);
    void CacheData(int RecordLimit);
    // Cached mode over rows the caller keeps alive in Reader (see TDataGridModel::KeepData).
    void KeepData(int RecordLimit, TKeptCellText Reader);
    bool UsingDataCache() const { return FModel.UsingDataCache(); }
    bool StartEdit(TEditContext EditContext);
    bool EndEdit(bool Cancel, TEditContext EditContext);
    bool InsertAtCurrent();
    bool DeleteRow(int ARow);
    bool RowEditing() const { return FModel.RowEditing(); }
    int GetEditRow() const { return FModel.EditRecord; }
    void GetPickListItems(int ACol, int ARow, QStringList &Items);
    void EditButtonCLick(QObject *Sender);

    // Properties.
    QString NullText() const { return FModel.NullText; }
    void SetNullText(const QString &v);
    bool ProportionalScrolling = true;
    bool ShowRowNumbers() const { return FModel.ShowRowNumbers; }
    void SetShowRowNumbers(bool v);
    bool ShowSortButtons = true;
    bool ShowCellEllipses = true;
    bool AutoSortButtonHandling = true;
    bool ShowHeaderHints = false;
    bool ShowAltRowColor = false;
    QColor AltRowBackgroundColor = QColor(0xC0, 0xC0, 0xC0);
    int CellMarginHorz = 3;
    int CellMarginVert = 2;
    int SortButtonWidth() const { return FSortButtonWidth; }
    int SortButtonDownCol() const { return FSortButtonDownCol; }
    TDragState DragState() const { return FDragState; }
    // Time limit of CacheData in milliseconds (10 s; tests shorten it).
    int CacheTimeLimitMs = 10000;

    TGetCellDataEvent OnGetCellData;
    // The whole value of a data cell for the cell editor (see TDataGridModel::OnGetEditText).
    std::function<QString(int ADataCol, int ADataRow)> OnGetEditText;
    // Whole-column readers for GetSimpleDS, set with OnGetCellData by the owner of the data.
    TGetColumnReader OnGetColumnReader;
    TStartRecordEditEvent OnStartRecordEdit;
    TFinishRecordEditEvent OnFinishRecordEdit;
    TSortButtonClickedEvent OnSortButtonClickedEvent;
    TStatusMsgEvent OnStatusMessage;

    // The widget-free state (for the grid manager's tests and the grid's own).
    TDataGridModel &Model() { return FModel; }

public slots:
    void Copy() override;
    void Cut() override;
    void Paste() override;
    void SelectAll() override;

protected:
    void TimerTick(int TimerId) override;
    TInplaceEdit *CreateInplaceEditor() override;
    bool CanShowEditor() override;
    void DrawCell(int ACol, int ARow, const QRect &ARect, TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;
    void KeyPress(QChar &Key) override;
    void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y,
                   bool DoubleClick) override;
    void MouseMove(Qt::KeyboardModifiers Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) override;
    bool DoMouseWheelDown(Qt::KeyboardModifiers Shift, QPoint MousePos) override;
    bool DoMouseWheelUp(Qt::KeyboardModifiers Shift, QPoint MousePos) override;
    QString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const QString &Value) override;
    int EditLimit() override;
    TEditStyle EditStyleFor(int ACol, int ARow) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void CountsChanged(int OldColCount, int OldRowCount) override;
    void NotifyColWidthsChanged() override;
    void NotifyRowHeightsChanged() override;
    bool StartColumnDrag(int &Origin, int &Destination, QPoint MousePt) override;
    bool FinishColumnDrag(int &Origin, int &Destination, QPoint MousePt) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void UpdateGridSize();
    void RestoreSpans(const TSelectionArray &Items, bool Cols);
    void SetEditRecord(int Row);
    void RepaintUnlessUpdating();
    void DrawSortButton(QPainter &p, const QRect &R, int ACol, TSortDir Sort);
    void DrawRowMarker(QPainter &p, const QRect &R, int ARow);
    int TextW(const QString &Text) const;
    // The width a column's caption takes, with its sort box when the boxes show.
    int CaptionW(int ACol);
    // The width the widest data cell of display column ACol takes in rows FirstRow..LastRow
    // (at least Width).
    int DataW(int ACol, int FirstRow, int LastRow, int Width);
    // A cell of display column ACol was painted cut: a column sized from its data is widened
    // after the paint (FitColumnsToView).
    void NoteCutCell(int ACol);
    // Widens the noted columns to the widest value now in view, up to the width sizing
    // allowed them.
    void FitColumnsToView();
    void SetSpanSelection(GridIndexSet &Set, int From, int To);
    void DragTick();
    void UpdateHeaderHint(int X, int Y);
    void HideHeaderHint();
    void SetPasteCell(int DisplayCol, const QString &Text);
    // The first pasted cell that a column of bytes cannot take as its value (a placeholder such
    // as "[Blob]", a text that is neither hex nor a file), as a message naming it; empty when
    // every cell can be pasted exactly.
    QString UnpastableCell(const TPasteData &Data, int FirstCol, int FirstRow) const;
    bool ScrollWheel(bool Down, Qt::KeyboardModifiers Shift);
    void Status(const QString &Msg);

    TDataGridModel FModel;
    GridIndexSet FSelectedCols;
    GridIndexSet FSelectedRows;
    bool FIgnoreCellSelect = false;
    std::vector<int> FColsToFit; // display columns painted with a cut cell
    TDragState FDragState = dsNone;
    int FAnchorIndex = -1;
    int FLastDragIndex = -1;
    bool FAllowColMove = false;
    int FSortButtonDownCol = -1;
    int FSortButtonWidth = 14;
    QLabel *FHintWnd = nullptr;
    QPoint FHintCell{-1, -1};
    int FWheelRemainder = 0;
    TCellTextCache FTextCache;
};

// Scoped redraw bracket of the result grid.
class TDataGridRedrawGuard
{
public:
    explicit TDataGridRedrawGuard(TDataGrid &grid) : m_grid(grid) { m_grid.BeginRedraw(); }
    ~TDataGridRedrawGuard();
    TDataGridRedrawGuard(const TDataGridRedrawGuard &) = delete;
    TDataGridRedrawGuard &operator=(const TDataGridRedrawGuard &) = delete;

private:
    TDataGrid &m_grid;
};

// Scoped data-update bracket of the result grid.
class TDataGridDataUpdateGuard
{
public:
    explicit TDataGridDataUpdateGuard(TDataGrid &grid) : m_grid(grid) { m_grid.BeginDataUpdate(); }
    ~TDataGridDataUpdateGuard();
    TDataGridDataUpdateGuard(const TDataGridDataUpdateGuard &) = delete;
    TDataGridDataUpdateGuard &operator=(const TDataGridDataUpdateGuard &) = delete;

private:
    TDataGrid &m_grid;
};
