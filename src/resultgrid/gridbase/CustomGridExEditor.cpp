// In-place editor handling, overridable hooks and moving rows and columns.
#include "resultgrid/gridbase/CustomGridEx.h"

#include "platform/ApplicationExceptions.h"
#include "resultgrid/gridbase/GridColors.h"
#include "resultgrid/gridbase/GridNavigation.h"
#include "resultgrid/gridbase/GridScrollRoutines.h"
#include "resultgrid/gridbase/InplaceEditList.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPanGesture>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Editor

void TCustomGridEx::SetEditorMode(bool value)
{
    // RefreshEditor leaves the whole text selected, so Deselect runs after EnterEditorMode to undo
    // that. FInplaceEdit can still be null here if the editor was not allowed to show.
    if (value) {
        EnterEditorMode();
        if (FInplaceEdit)
            FInplaceEdit->Deselect();
    } else {
        LeaveEditorMode();
    }
}

// The flag goes up first because CanShowEditor tests it. RefreshEditor clears it again if the
// editor cannot show, so FEditorMode afterwards tells whether the grid is really editing.
void TCustomGridEx::EnterEditorMode()
{
    FEditorMode = true;
    RefreshEditor();
}

void TCustomGridEx::LeaveEditorMode()
{
    // Cleared before hiding, so that a RefreshEditor triggered while SetEditText stores the text
    // does not reopen the editor.
    FEditorMode = false;
    HideEditorWindow();
}

void TCustomGridEx::EnterEditorModeWithChar(QChar Ch)
{
    EnterEditorMode();
    if (FInplaceEdit && FInplaceEdit->Visible()) {
        const int key = Ch == QChar(8) ? int(Qt::Key_Backspace) : 0;
        // Posted, not sent: the editor gets the key once the current key event is done. The event
        // queue takes ownership of the heap-allocated event.
        QCoreApplication::postEvent(
            FInplaceEdit, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(Ch)));
    }
}

bool TCustomGridEx::CanShowEditor()
{
    return FOptions.testFlag(goEditing) && !FOptions.testFlag(goRowSelect) && FEditorMode &&
           testAttribute(Qt::WA_WState_Created) && isVisible() &&
           (FOptions.testFlag(goAlwaysShowEditor) || GridHasFocus());
}

bool TCustomGridEx::GridHasFocus() const
{
    // Asking the window for its focus widget makes a focused child, such as the in-place editor,
    // count as the grid having focus.
    QWidget *w = window();
    if (!w->isActiveWindow())
        return false;
    QWidget *f = w->focusWidget();
    return f && (f == this || isAncestorOf(f));
}

void TCustomGridEx::RefreshEditor()
{
    if (FDestroying || !CanShowEditor()) {
        FEditorMode = false;
        return;
    }
    if (!FInplaceEdit) {
        FInplaceEdit = CreateInplaceEditor();
        FInplaceEdit->SetGrid(this);
        LoadEditorContents();
    } else if (FInplaceCol != FCurrent.X || FInplaceRow != FCurrent.Y) {
        // Stores the old text while FInplaceCol and FInplaceRow still name its cell;
        // LoadEditorContents overwrites both.
        HideEditorWindow();
        LoadEditorContents();
    }
    // Tested again because hiding ran SetEditText, an overridable hook that may have changed the
    // focus, the options or the mode.
    if (CanShowEditor()) {
        FInplaceEdit->Move(CellRect(FCurrent.X, FCurrent.Y));
        FInplaceEdit->selectAll();
    } else {
        FEditorMode = false;
    }
}

void TCustomGridEx::LoadEditorContents()
{
    FInplaceCol = FCurrent.X;
    FInplaceRow = FCurrent.Y;
    FInplaceEdit->LoadContents();
    // A MaxLength of -1 marks the contents as read-only: EditorCanModify then returns false, and
    // Cut and Paste do nothing.
    FCanEditModify = FInplaceEdit->MaxLength() != -1;
    FInplaceEdit->setFont(font());
    FInplaceEdit->SetColor(Color());
    FInplaceEdit->selectAll();
}

void TCustomGridEx::HideEditorWindow()
{
    if (!FInplaceEdit)
        return;
    // Detaching sits in a destructor so that the editor is hidden even if StoreEditorText throws.
    // The cell becomes -1 before Hide, so a nested call finds nothing to store, and the next
    // RefreshEditor loads the contents afresh.
    struct Detach
    {
        TCustomGridEx *g;
        ~Detach()
        {
            g->FInplaceCol = -1;
            g->FInplaceRow = -1;
            g->FInplaceEdit->Hide();
            g->InvalidateGrid();
        }
    } detach{this};
    StoreEditorText();
}

void TCustomGridEx::StoreEditorText()
{
    if (!FInplaceEdit || FInplaceCol == -1 || FInplaceRow == -1)
        return;
    QString text;
    if (auto list = dynamic_cast<TInplaceEditList *>(FInplaceEdit))
        text = list->GetZText();
    else
        text = FInplaceEdit->Text();
    // Writes to the cell the editor was loaded from, not to FCurrent, which may have moved on.
    // There is no check whether the text changed.
    SetEditText(FInplaceCol, FInplaceRow, text);
}

// RefreshEditor calls this while FInplaceEdit is null and uses the result untested, so an override
// has to return an editor.
TInplaceEdit *TCustomGridEx::CreateInplaceEditor()
{
    return new TInplaceEditList(this);
}

bool TCustomGridEx::EditorAcceptsKey(QChar)
{
    return true;
}

bool TCustomGridEx::GridAcceptsKey(int, Qt::KeyboardModifiers)
{
    return true;
}

bool TCustomGridEx::EditorCanModify()
{
    return FCanEditModify;
}

QString TCustomGridEx::GetEditMask(int, int)
{
    return {};
}

QString TCustomGridEx::GetEditText(int, int)
{
    return {};
}

void TCustomGridEx::SetEditText(int, int, const QString &) {}

int TCustomGridEx::EditLimit()
{
    return 0;
}

TEditStyle TCustomGridEx::EditStyleFor(int, int)
{
    return esSimple;
}

void TCustomGridEx::Copy()
{
    if (FInplaceEdit && FInplaceEdit->Visible())
        FInplaceEdit->copy();
}

void TCustomGridEx::Cut()
{
    if (FInplaceEdit && FInplaceEdit->Visible() && EditorCanModify())
        FInplaceEdit->cut();
}

void TCustomGridEx::Paste()
{
    if (FInplaceEdit && FInplaceEdit->Visible() && EditorCanModify())
        FInplaceEdit->paste();
}

void TCustomGridEx::SelectAll()
{
    if (FInplaceEdit && FInplaceEdit->Visible())
        FInplaceEdit->selectAll();
}

// ---------------------------------------------------------------------------------------------
// Notifications and hooks

void TCustomGridEx::FixedCellClick(int ACol, int ARow)
{
    if (OnFixedCellClick)
        OnFixedCellClick(this, ACol, ARow);
}

void TCustomGridEx::ColumnMoved(int, int) {}
void TCustomGridEx::RowMoved(int, int) {}
void TCustomGridEx::CountsChanged(int, int) {}

// MouseMove takes the result as the hot area. An override that returns several cells makes them
// light up as one.
TGridRect TCustomGridEx::ExpandCellRect(TGridCoord Coord)
{
    return {Coord.X, Coord.Y, Coord.X, Coord.Y};
}

void TCustomGridEx::NotifyColWidthsChanged()
{
    SyncScrollRanges();
    RefreshEditor();
}

void TCustomGridEx::NotifyRowHeightsChanged()
{
    SyncScrollRanges();
    RefreshEditor();
}

// The drag hooks get the dragged index and the drop position by reference and may change both.
// False here means that no drag starts, false from an Accept hook keeps the previous drop
// position, and false from a Finish hook drops the move.
bool TCustomGridEx::StartColumnDrag(int &, int &, QPoint)
{
    return true;
}
bool TCustomGridEx::StartRowDrag(int &, int &, QPoint)
{
    return true;
}
bool TCustomGridEx::AcceptColumnDrag(int &, int &, QPoint)
{
    return true;
}
bool TCustomGridEx::AcceptRowDrag(int &, int &, QPoint)
{
    return true;
}
bool TCustomGridEx::FinishColumnDrag(int &, int &, QPoint)
{
    return true;
}
bool TCustomGridEx::FinishRowDrag(int &, int &, QPoint)
{
    return true;
}

void TCustomGridEx::Click()
{
    if (OnClick)
        OnClick(this);
}

void TCustomGridEx::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

// ---------------------------------------------------------------------------------------------
// Moving rows and columns

namespace {

// Gives the new place of an index after a move. Moving 2 to 5 turns 2 into 5 and 3, 4, 5 into 2,
// 3, 4; moving 5 to 2 turns 2, 3, 4 into 3, 4, 5. Indices outside the range stay.
int FollowMove(int index, int from, int to)
{
    if (index == from)
        return to;
    const int lo = std::min(from, to);
    const int hi = std::max(from, to);
    if (index >= lo && index <= hi)
        return index + (to < from ? 1 : -1);
    return index;
}

} // namespace

void TCustomGridEx::MoveColumnTo(int FromIndex, int ToIndex)
{
    if (FromIndex == ToIndex)
        return;
    CheckListIndex(FromIndex, FColCount);
    CheckListIndex(ToIndex, FColCount);
    const bool hadWidths = FColWidths.Exists();
    for (GridValueList *list : {&FColWidths, &FTabStops, &FColAlignments})
        if (list->Exists())
            list->Move(FromIndex, ToIndex);
    FCurrent.X = FollowMove(FCurrent.X, FromIndex, ToIndex);
    FAnchor.X = FollowMove(FAnchor.X, FromIndex, ToIndex);
    // An attached editor follows its column, so its text is later stored in the moved cell and not
    // in the one that took its place.
    if (FInplaceCol != -1)
        FInplaceCol = FollowMove(FInplaceCol, FromIndex, ToIndex);
    // Only columns between the two indices change place. The scrolled rows and the fixed rows need
    // separate rectangles, since FTopLeft.Y may lie far below the header.
    InvalidateRect(
        {std::min(FromIndex, ToIndex), FTopLeft.Y, std::max(FromIndex, ToIndex), FRowCount - 1});
    InvalidateRect({std::min(FromIndex, ToIndex), 0, std::max(FromIndex, ToIndex), FFixedRows});
    ColumnMoved(FromIndex, ToIndex);
    // Without individual widths the move leaves the geometry as it was, so the scroll ranges need
    // no update.
    if (hadWidths)
        NotifyColWidthsChanged();
    RefreshEditor();
}

void TCustomGridEx::MoveRowTo(int FromIndex, int ToIndex)
{
    if (FromIndex == ToIndex)
        return;
    CheckListIndex(FromIndex, FRowCount);
    CheckListIndex(ToIndex, FRowCount);
    const bool hadHeights = FRowHeights.Exists();
    if (hadHeights)
        FRowHeights.Move(FromIndex, ToIndex);
    FCurrent.Y = FollowMove(FCurrent.Y, FromIndex, ToIndex);
    FAnchor.Y = FollowMove(FAnchor.Y, FromIndex, ToIndex);
    if (FInplaceRow != -1)
        FInplaceRow = FollowMove(FInplaceRow, FromIndex, ToIndex);
    RowMoved(FromIndex, ToIndex);
    if (hadHeights)
        NotifyRowHeightsChanged();
    RefreshEditor();
}
