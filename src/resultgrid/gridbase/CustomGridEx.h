#pragma once

#include "platform/ApplicationExceptions.h"
#include "resultgrid/gridbase/GridAxis.h"
#include "resultgrid/gridbase/GridTypes.h"
#include "resultgrid/gridbase/GridValueList.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QColor>
#include <QElapsedTimer>
#include <QPoint>
#include <QRect>

#include <functional>
#include <map>
#include <memory>

class QPainter;
class QScrollBar;
class TInplaceEdit;

// Geometry of both axes for the current client size and scroll position.
struct TGridDrawInfo
{
    GridAxis Horz;
    GridAxis Vert;
};

// Directions for AutoScrollAnchor.
enum TGridScrollDirection : int
{
    sdLeft = 1,
    sdRight = 2,
    sdUp = 4,
    sdDown = 8
};
using TGridScrollDirections = int;

// The grid base: a scrollable cell grid that owns the layout (counts, fixed cells, widths and
// heights), the current cell, the selection and the scroll position, but no cell data. Cells
// are painted through DrawCell; the in-place editor asks GetEditText / SetEditText.
//
// Client coordinates are the viewport's. Input, paint and timer entries never let an
// exception escape: it goes to ApplicationHandleException.
class TCustomGridEx : public QAbstractScrollArea
{
    Q_OBJECT
    friend class TInplaceEdit;
    friend class TInplaceEditList;

public:
    explicit TCustomGridEx(QWidget *parent = nullptr);
    ~TCustomGridEx() override;

    // Update bracket: while above 0, whole-grid repaints and scroll-range work are skipped.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }

    TGridCoord MouseCoord(int X, int Y) const;
    void MouseToCell(int X, int Y, int &ACol, int &ARow) const;
    int TextWidthToColWidth(int ATextLength, const QString &ACaption, void *AColumnObj = nullptr);
    void GetAnchorAndCurrent(TGridCoord &Anchor, TGridCoord &Current) const;
    QRect CellRect(int ACol, int ARow) const;
    TGridDrawInfo CalcDrawInfo() const;
    // Client rectangle of a cell range (lines included on request); empty when not visible.
    static QRect BoxRect(const TGridDrawInfo &info, const TGridRect &r, bool includeLine);

    // Layout.
    int ColCount() const { return FColCount; }
    void SetColCount(int value);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int value);
    void SetCounts(int NewColCount, int NewRowCount);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int value);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int value);
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int value);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int value);
    QColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(const QColor &value);
    QColor Color() const;
    void SetColor(const QColor &value);
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions value);
    TAlignment DefaultColAlignment() const { return FDefaultColAlignment; }
    void SetDefaultColAlignment(TAlignment value);
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value);
    QColor GradientStartColor() const { return FGradientStartColor; }
    void SetGradientStartColor(const QColor &value);
    QColor GradientEndColor() const { return FGradientEndColor; }
    void SetGradientEndColor(const QColor &value);
    TGridDrawingStyle DrawingStyle() const { return FDrawingStyle; }
    void SetDrawingStyle(TGridDrawingStyle value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);

    int ColWidths(int Index) const;
    void SetColWidths(int Index, int Value);
    int RowHeights(int Index) const;
    void SetRowHeights(int Index, int Value);
    bool TabStops(int Index) const;
    void SetTabStops(int Index, bool Value);
    TAlignment ColAlignments(int Index) const;
    void SetColAlignments(int Index, TAlignment Value);
    TAlignment CellAlignments(int ACol, int ARow) const;
    // Reads a stored list of widths, one per column, as a form description holds it.
    // Lists stored with the control: empty when the list is absent or extents are not saved.
    QList<int> SavedColWidths() const;
    QList<int> SavedRowHeights() const;
    QList<int> SavedColAlignments() const;
    bool SaveCellExtents() const { return FSaveCellExtents; }
    void SetSaveCellExtents(bool value) { FSaveCellExtents = value; }
    void ReadColWidths(const QList<int> &values);
    void ReadRowHeights(const QList<int> &values);
    void ReadColAlignments(const QList<int> &values);

    // Position and selection.
    int Col() const { return FCurrent.X; }
    void SetCol(int value);
    int Row() const { return FCurrent.Y; }
    void SetRow(int value);
    int LeftCol() const { return FTopLeft.X; }
    void SetLeftCol(int value);
    int TopRow() const { return FTopLeft.Y; }
    void SetTopRow(int value);
    TGridRect Selection() const;
    void SetSelection(const TGridRect &value);
    int VisibleColCount() const;
    int VisibleRowCount() const;
    int GridWidth() const;
    int GridHeight() const;
    TGridState GridState() const { return FGridState; }
    // The painter of the paint in progress (cells draw through it), else nullptr.
    QPainter *Canvas() const { return FCanvas; }

    void MoveCurrentCell(int ACol, int ARow, bool MoveAnchor, bool Show);
    void MoveAnchorCell(TGridCoord NewAnchor, bool Show);
    void GoToCell(int ACol, int ARow, bool MoveAnchor);
    void ResetPosition();

    // Scrolling.
    void ScrollCellIntoView(TGridCoord Coord);
    void SetTopLeft(int ALeft, int ATop);
    void SyncScrollRanges();
    void SyncScrollPositions();
    void HandleScrollBar(TScrollBarKind Bar, TScrollCode Code, int Pos, bool UseRightToLeft = true);
    TGridCoord MaxTopLeft() const;
    int ColOffset() const { return FColOffset; }

    // Moving.
    void MoveColumnTo(int FromIndex, int ToIndex);
    void MoveRowTo(int FromIndex, int ToIndex);

    // Editor.
    bool EditorMode() const { return FEditorMode; }
    void SetEditorMode(bool value);
    void EnterEditorMode();
    void LeaveEditorMode();
    void EnterEditorModeWithChar(QChar Ch);
    void RefreshEditor();
    void LoadEditorContents();
    void HideEditorWindow();
    void StoreEditorText();
    TInplaceEdit *InplaceEditor() const { return FInplaceEdit; }
    int InplaceCol() const { return FInplaceCol; }
    int InplaceRow() const { return FInplaceRow; }

    // Repainting single cells, columns, rows or ranges.
    void InvalidateGrid();
    void InvalidateCell(int ACol, int ARow);
    void InvalidateCol(int ACol);
    void InvalidateRow(int ARow);
    void InvalidateRect(const TGridRect &ARect);

    // Reading direction of the canvas; the grid keeps the flag but always lays out left to right.
    void ChangeGridOrientation(bool RightToLeft);
    bool IsRightToLeft() const { return FRightToLeft; }

    // Grid timers by logical identifier (1: the base's own scrolling while selecting or moving).
    void SetGridTimer(int id, int intervalMs);
    void KillGridTimer(int id);
    bool GridTimerActive(int id) const;

    // Cancels a mouse interaction in progress (capture lost, window deactivated).
    void CancelMode();

    virtual void RemoveColumn(int ACol);
    virtual void RemoveRow(int ARow);

    // Events of the control.
    std::function<void(TCustomGridEx *, int &Key, Qt::KeyboardModifiers)> OnKeyDown;
    std::function<void(TCustomGridEx *, QChar &Key)> OnKeyPress;
    std::function<void(TCustomGridEx *)> OnClick;
    std::function<void(TCustomGridEx *)> OnDblClick;
    std::function<bool(TCustomGridEx *, Qt::KeyboardModifiers, QPoint)> OnMouseWheelDown;
    std::function<bool(TCustomGridEx *, Qt::KeyboardModifiers, QPoint)> OnMouseWheelUp;
    std::function<void(TCustomGridEx *, int ACol, int ARow)> OnFixedCellClick;

    TGridCoord FAnchor;
    TGridCoord FCurrent;
    TGridCoord FTopLeft;
    int FEditRecord = -1;
    int FRedrawCount = 0; // nesting of a derived grid's own redraw suspension

public slots:
    // Clipboard commands sent to the grid; the base hands them to an open editor.
    virtual void Copy();
    virtual void Cut();
    virtual void Paste();
    virtual void SelectAll();

protected:
    // Overridable operations, in the order the base introduces them.
    virtual void TimerTick(int TimerId);
    virtual void HitTestSizing(int X, int Y, TGridState &State, int &Index, int &SizingPos,
                               int &SizingOfs, const TGridDrawInfo &Geometry);
    virtual int ColWidthForText(int TextLength, const QString &Caption, void *ColumnObj);
    virtual TInplaceEdit *CreateInplaceEditor();
    virtual TGridRect ExpandCellRect(TGridCoord Coord);
    virtual bool CanShowEditor();
    virtual void InvalidateSelectionChange(const TGridRect &OldSel);
    virtual void DrawCell(int ACol, int ARow, const QRect &ARect, TGridDrawState AState) = 0;
    virtual void PaintCellBackground(const QRect &ARect, const QColor &AColor,
                                     TGridDrawState AState, int ACol, int ARow);
    virtual void PaintCellHighlight(const QRect &ARect, TGridDrawState AState, int ACol, int ARow);
    virtual bool SelectCell(int ACol, int ARow);

    virtual void KeyDown(int &Key, Qt::KeyboardModifiers Shift);
    virtual void KeyPress(QChar &Key);
    virtual void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y,
                           bool DoubleClick);
    virtual void MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    virtual bool DoMouseWheelDown(Qt::KeyboardModifiers Shift, QPoint MousePos);
    virtual bool DoMouseWheelUp(Qt::KeyboardModifiers Shift, QPoint MousePos);
    virtual void Click();
    virtual void DblClick();
    virtual bool EditorAcceptsKey(QChar Key);
    virtual bool GridAcceptsKey(int Key, Qt::KeyboardModifiers Shift);
    virtual bool EditorCanModify();
    virtual QString GetEditMask(int ACol, int ARow);
    virtual QString GetEditText(int ACol, int ARow);
    virtual void SetEditText(int ACol, int ARow, const QString &Value);
    virtual int EditLimit();
    virtual TEditStyle EditStyleFor(int ACol, int ARow);
    virtual void FixedCellClick(int ACol, int ARow);
    virtual void ColumnMoved(int FromIndex, int ToIndex);
    virtual void RowMoved(int FromIndex, int ToIndex);
    virtual void CountsChanged(int OldColCount, int OldRowCount);
    virtual void TopLeftChanged();
    virtual void AutoScrollAnchor(TGridScrollDirections Directions);
    virtual void NotifyColWidthsChanged();
    virtual void NotifyRowHeightsChanged();
    virtual bool StartColumnDrag(int &Origin, int &Destination, QPoint MousePt);
    virtual bool StartRowDrag(int &Origin, int &Destination, QPoint MousePt);
    virtual bool AcceptColumnDrag(int &Origin, int &Destination, QPoint MousePt);
    virtual bool AcceptRowDrag(int &Origin, int &Destination, QPoint MousePt);
    virtual bool FinishColumnDrag(int &Origin, int &Destination, QPoint MousePt);
    virtual bool FinishRowDrag(int &Origin, int &Destination, QPoint MousePt);
    // Focus leaving the grid for another control.
    virtual void DoExit();

    // Paints the visible cells into the canvas, limited to the area to repaint.
    virtual void Paint(const QRect &updateRect);
    void AfterTopLeftMoved(TGridCoord OldTopLeft);
    bool GridHasFocus() const;
    QPoint PointerPos() const; // last pointer position seen, client coordinates
    // Writes a bar the way the platform's scroll-bar info does: range [min, max] with a page.
    void SetScrollBarInfo(TScrollBarKind kind, int min, int max, int page, int pos);
    QScrollBar *Bar(TScrollBarKind kind) const;

    // Qt plumbing.
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;

    // Fields (the layout state; derived grids read several of them directly).
    TBorderStyle FBorderStyle = bsSingle;
    bool FCanEditModify = true;
    int FColCount = 5;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    TGridDrawingStyle FDrawingStyle = gdsThemed;
    int FFixedCols = 1;
    int FFixedRows = 1;
    QColor FFixedColor;
    QColor FGradientEndColor;
    QColor FGradientStartColor;
    int FGridLineWidth = 1;
    TGridOptions FOptions;
    QPoint FPanPoint;
    int FRowCount = 5;
    TScrollStyle FScrollBars = ssBoth;
    int FSizingIndex = -1;
    int FSizingPos = 0;
    int FSizingOfs = 0;
    int FMoveIndex = -1;
    int FMovePos = -1;
    QPoint FHitTest;
    TInplaceEdit *FInplaceEdit = nullptr;
    int FInplaceCol = -1;
    int FInplaceRow = -1;
    int FColOffset = 0;
    bool FDefaultDrawing = true;
    bool FEditorMode = false;
    GridValueList FColWidths;
    GridValueList FRowHeights;
    GridValueList FTabStops;
    GridValueList FColAlignments;
    int FUpdateCount = 0;
    TAlignment FDefaultColAlignment = taLeftJustify;
    bool FEditorModeBeforeMoving = false;
    TGridState FGridState = gsNormal;
    bool FSaveCellExtents = true;
    QColor FInternalColor;
    TGridDrawingStyle FInternalDrawingStyle = gdsThemed;
    THotTrackCellInfo FHotTrackCell;

private:
    void ApplyScrollBarPolicy();
    void OnBarAction(TScrollBarKind kind, int action);
    void HandleColOffsetScroll(TScrollCode Code, int Pos, int factor);
    void UpdateColOffsetBar();
    void ShiftContent(int dx, int dy, const TGridDrawInfo &info);
    void CheckListIndex(int Index, int Count) const;
    void InvalidateClientRect(const QRect &r);
    void InvalidateHotTrack();
    void TrackMove(QPoint P);
    void UpdateGuides();
    QRect GuideRect() const;
    void PaintGuides(QPainter &p);
    void PaintLines(QPainter &p, const TGridDrawInfo &info);
    void PaintBand(QPainter &p, const TGridDrawInfo &info, const QRect &update, int left, int top,
                   int right, int bottom, int firstCol, int firstRow, TGridDrawState baseState,
                   const QColor &color, int lastCol, int lastRow);
    void ResolveColors(QColor &line, QColor &fixedLine, QColor &fixedCell);
    void UpdateCursor(QPoint pos);
    void PanGesture(Qt::GestureState state, QPoint pos);

    QPainter *FCanvas = nullptr;
    QColor FLineColor, FFixedLineColor, FFixedCellColor;
    bool FRightToLeft = false;
    bool FSyncingRanges = false;
    QRect FGuideRect; // area of the sizing or move guide last drawn
    bool FFocusFromEditor = false;
    bool FDestroying = false;
    QPoint FPointer;
    std::map<int, std::unique_ptr<QBasicTimer>> FTimers;
};

// Scoped update bracket of the grid base.
class TGridUpdateGuard
{
public:
    explicit TGridUpdateGuard(TCustomGridEx &grid) : m_grid(grid) { m_grid.BeginUpdate(); }
    ~TGridUpdateGuard()
    {
        try {
            m_grid.EndUpdate();
        } catch (const std::exception &e) {
            ApplicationHandleException(e);
        }
    }
    TGridUpdateGuard(const TGridUpdateGuard &) = delete;
    TGridUpdateGuard &operator=(const TGridUpdateGuard &) = delete;

private:
    TCustomGridEx &m_grid;
};
