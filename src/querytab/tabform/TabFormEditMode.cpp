/*
 * Runs the edit mode of a query tab's result grid: its toolbar, the switch into editing, and the
 * moves, inserts, deletes and file loads made there. BuildEditModeToolbar has to run before
 * EnterEditMode, which writes to the label made there. EnterEditMode rebinds the query and lets
 * the grid's resulting mode decide whether the toolbar stays. The button handlers then act on the
 * grid or the grid manager, which share the record in edit. Deleting also takes a turn on the
 * session and gathers its rows into one batch.
 */
#include "EditModeRules.h"
#include "TabForm.h"

#include "foundation/dialogs/Dialogs.h"
#include "foundation/dialogs/OpenFileDialogManager.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/platformutils/TempCursor.h"
#include "platform/ApplicationExceptions.h"
#include "platform/Exception.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTypes.h"
#include "resultgrid/gridbase/InplaceEdit.h"
#include "resultgrid/gridmgr/SessionTurn.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>

namespace {

// The value travels as a plain number in the action's data and is cast back in InkEditModeGlyphs.
enum class TGlyph
{
    First,
    Previous,
    Next,
    Last,
    Add,
    Insert,
    Delete,
    Accept,
    Cancel,
    Done
};

// The edit toolbar's glyphs, drawn in the text colour so they follow the theme. Records run
// down the grid, so the moves point up and down.
QIcon GlyphIcon(TGlyph Glyph, const QColor &Ink)
{
    // All coordinates below are pixels on this 32 by 32 square, whose centre is 16, 16.
    constexpr int kSize = 32;
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Ink, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Ink);
    // Each triangle is 20 wide and 10 high around x = 16. With up set and top 12 the tip is at y =
    // 12 and the base at y = 22; without up, the base is at top and the tip 10 below it.
    auto triangle = [&](bool up, qreal top) {
        QPainterPath path;
        path.moveTo(6, up ? top + 10 : top);
        path.lineTo(26, up ? top + 10 : top);
        path.lineTo(16, up ? top : top + 10);
        path.closeSubpath();
        p.drawPath(path);
    };
    // The arms reach r to each side of the centre: plus(16, 22, 7) spans x from 9 to 23 and y from
    // 15 to 29, just clear of the line at y = 13.
    auto plus = [&](qreal cx, qreal cy, qreal r) {
        p.drawLine(QPointF(cx - r, cy), QPointF(cx + r, cy));
        p.drawLine(QPointF(cx, cy - r), QPointF(cx, cy + r));
    };
    switch (Glyph) {
    case TGlyph::First:
        p.drawLine(QPointF(6, 7), QPointF(26, 7));
        triangle(true, 12);
        break;
    case TGlyph::Previous:
        triangle(true, 11);
        break;
    case TGlyph::Next:
        triangle(false, 11);
        break;
    // The mirror image of First about y = 16: the triangle at 12 to 22 becomes 10 to 20, and the
    // bar at 7 becomes 25.
    case TGlyph::Last:
        triangle(false, 10);
        p.drawLine(QPointF(6, 25), QPointF(26, 25));
        break;
    case TGlyph::Add:
        p.drawLine(QPointF(5, 7), QPointF(27, 7));
        p.drawLine(QPointF(5, 13), QPointF(27, 13));
        plus(16, 22, 7);
        break;
    case TGlyph::Insert:
        p.drawLine(QPointF(5, 7), QPointF(27, 7));
        plus(16, 16, 7);
        p.drawLine(QPointF(5, 25), QPointF(27, 25));
        break;
    case TGlyph::Delete:
        p.drawLine(QPointF(7, 16), QPointF(25, 16));
        // Without this the frame would be filled with the ink and hide the line inside it.
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(4, 9, 24, 14));
        break;
    case TGlyph::Accept:
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(6, 17), QPointF(13, 24), QPointF(26, 8)}));
        break;
    case TGlyph::Cancel:
        p.drawLine(QPointF(8, 8), QPointF(24, 24));
        p.drawLine(QPointF(24, 8), QPointF(8, 24));
        break;
    case TGlyph::Done:
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(6, 6, 20, 20));
        // The brush comes back for the inner square, which is solid inside an empty frame.
        p.setBrush(Ink);
        p.drawRect(QRectF(12, 12, 8, 8));
        break;
    }
    return QIcon(pm);
}

} // namespace

// Meant to run once: a second call would add the buttons again and wrap the key handler around
// itself, so one Insert key would insert twice.
void TTabForm::BuildEditModeToolbar()
{
    QToolBar *bar = EditModeSpTBXToolbar;
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // One row of the table for each button. Slot is the address of the form's own action pointer,
    // filled in the loop, so other code can reach the action by its member.
    struct TItem
    {
        QAction **Slot;
        const char *Name;
        const char *Caption;
        const char *Hint;
        TGlyph Glyph;
        void (TTabForm::*Handler)();
        bool SeparatorBefore;
    };
    // The order here is the order on the bar, and SeparatorBefore starts a new group.
    const TItem items[] = {
        {&FirstRecSpTBXItem, "FirstRecSpTBXItem", "First Record", "Goto First Record",
         TGlyph::First, &TTabForm::FirstRecordClick, false},
        {&PrevRecSpTBXItem, "PrevRecSpTBXItem", "Previous Record", "Goto previous record",
         TGlyph::Previous, &TTabForm::PreviousRecordClick, false},
        {&NextRecSpTBXItem, "NextRecSpTBXItem", "Next Record", "Goto next record", TGlyph::Next,
         &TTabForm::NextRecordClick, false},
        {&LastRecSpTBXItem, "LastRecSpTBXItem", "Last Record", "Goto last record", TGlyph::Last,
         &TTabForm::LastRecordClick, false},
        {&AddRecSpTBXItem, "AddRecSpTBXItem", "Add record", "Add record", TGlyph::Add,
         &TTabForm::InsertRecordClick, true},
        {&InsertRecSpTBXItem, "InsertRecSpTBXItem", "Insert record", "Insert record",
         TGlyph::Insert, &TTabForm::InsertAtPositionButtonClick, false},
        {&DeleteRecSpTBXItem, "DeleteRecSpTBXItem", "Delete record", "Delete record",
         TGlyph::Delete, &TTabForm::DeleteRecordClick, true},
        {&AcceptRecSpTBXItem, "AcceptRecSpTBXItem", "Accept record", "Accept record",
         TGlyph::Accept, &TTabForm::AcceptRecordClick, true},
        {&CancelRecSpTBXItem, "CancelRecSpTBXItem", "Cancel", "Cancel current record changes",
         TGlyph::Cancel, &TTabForm::CancelRecordEditingClick, false},
        {&DoneEditingSpTBXItem, "DoneEditingSpTBXItem", "Done editing", "Stop edit mode",
         TGlyph::Done, &TTabForm::FinishEditingClick, true},
    };
    for (const TItem &item : items) {
        if (item.SeparatorBefore)
            bar->addSeparator();
        QAction *a = bar->addAction(QLatin1String(item.Caption));
        // InkEditModeGlyphs finds the glyph to draw through this number, so it must be set before
        // the first inking below.
        a->setData(int(item.Glyph));
        a->setObjectName(QLatin1String(item.Name));
        a->setToolTip(QLatin1String(item.Hint));
        a->setStatusTip(QLatin1String(item.Hint));
        // What a toolbar button raises goes to the application's handler, as from a menu.
        connect(a, &QAction::triggered, this,
                [this, h = item.Handler] { GuardedCall([&] { (this->*h)(); }); });
        *item.Slot = a;
    }
    // Gives the buttons their first icons; later calls only redraw them in the current colour.
    InkEditModeGlyphs();
    bar->addSeparator();
    EditToolbarLabelItem = new QLabel(QStringLiteral(" Editing:"), bar);
    EditToolbarLabelItem->setObjectName(QStringLiteral("EditToolbarLabelItem"));
    bar->addWidget(EditToolbarLabelItem);

    // The Insert key; a handler set before keeps getting every key after this one.
    auto previous = FResultsGrid->OnKeyDown;
    // The earlier handler is held by value in the new one. It runs second and gets the key as
    // ResultsGridKeyDown leaves it.
    FResultsGrid->OnKeyDown = [this, previous](TCustomGridEx *Grid, int &Key,
                                               Qt::KeyboardModifiers Shift) {
        ResultsGridKeyDown(Key, Shift);
        if (previous)
            previous(Grid, Key, Shift);
    };
}

void TTabForm::InkEditModeGlyphs()
{
    // The theme's text colour, as the grid's fixed cells take its face colour (every options
    // pull, so a theme change reaches open tabs).
    const QColor ink = QApplication::palette().color(QPalette::ButtonText);
    // Separators, and the label's action, which carries no number, are passed over.
    for (QAction *a : EditModeSpTBXToolbar->actions())
        if (!a->isSeparator() && a->data().isValid())
            a->setIcon(GlyphIcon(TGlyph(a->data().toInt()), ink));
}

// True only when the grid has really left browse mode; with false, editing did not start.
bool TTabForm::EnterEditMode()
{
    // No data set, or one that is not a TDbQuery, cannot be edited here; the toolbar is left as it
    // was.
    auto *query = dynamic_cast<TDbQuery *>(GridManager.GetDataSet());
    if (!query)
        return false;
    // An empty text means no objection. A query not run for editing gets its own message and is
    // not asked for further reasons.
    const QString refusal =
        query->EditRequested()
            ? TGridMgr::EditRefusal(*query)
            : QStringLiteral("The result cannot be modified: it was not run for editing.");
    if (!refusal.isEmpty()) {
        // The end of the run wrote its summary over the binding's message: say it again.
        SpreadStatusMessage(this, QStringLiteral("EditMode: ") + refusal);
        EditModeSpTBXToolbar->hide();
        return false;
    }
    const int size =
        TEditModeRules::ToolbarImageSize(GetOptionHandler()->GetOption(QStringLiteral("IconSize")));
    EditModeSpTBXToolbar->setIconSize(QSize(size, size));
    EditModeSpTBXToolbar->show();
    // A tab in the background must not take the keyboard from the one in use.
    if (IsActiveTab()) {
        FResultsGrid->setFocus();
        FResultsGrid->viewport()->update();
    }
    // Binding the same query again is what may put the grid into an edit mode, so the mode is read
    // only after this call. If it is still browse, the toolbar shown above is hidden again.
    GridManager.SetDataSet(query, -1, false);
    if (FResultsGrid->GridMode() == gmBrowse) {
        EditModeSpTBXToolbar->hide();
        return false;
    }
    EditToolbarLabelItem->setText(QStringLiteral(" Editing: ") + query->EditedTable());
    return true;
}

// MoveTarget works out the row from the current row and the number of data rows. The result is
// used only when it differs from the current row and lies between the fixed rows and the end: with
// 1 fixed row and a RowCount of 6, targets 1 to 5 are taken and 6 is ignored.
void TTabForm::MoveInEditMode(int Move)
{
    TDataGrid &g = *FResultsGrid;
    g.setFocus();
    const int target =
        TEditModeRules::MoveTarget(TEditModeRules::TMove(Move), g.Row(), g.DataRowCount());
    if (target != g.Row() && target >= g.FixedRows() && target < g.RowCount())
        g.SetRow(target);
}

void TTabForm::FirstRecordClick()
{
    MoveInEditMode(int(TEditModeRules::TMove::First));
}

void TTabForm::PreviousRecordClick()
{
    MoveInEditMode(int(TEditModeRules::TMove::Previous));
}

void TTabForm::NextRecordClick()
{
    MoveInEditMode(int(TEditModeRules::TMove::Next));
}

void TTabForm::LastRecordClick()
{
    MoveInEditMode(int(TEditModeRules::TMove::Last));
}

// Only moves, to the target MoveTarget gives for InsertRow; it makes no insert call of its own,
// unlike InsertAtPositionButtonClick.
void TTabForm::InsertRecordClick()
{
    MoveInEditMode(int(TEditModeRules::TMove::InsertRow));
}

// Acts only when the grid's mode allows inserts; in other modes the click just moves the focus.
void TTabForm::InsertAtPositionButtonClick()
{
    FResultsGrid->setFocus();
    if (FResultsGrid->GridMode() == gmEditInsert)
        FResultsGrid->InsertAtCurrent();
}

// The result is not looked at here, whereas DeleteRecordClick stops when ending the edit is
// refused.
void TTabForm::AcceptRecordClick()
{
    FResultsGrid->EndEdit(false, TEditContext::ecUser);
}

void TTabForm::CancelRecordEditingClick()
{
    GridManager.CancelEditing();
}

// Key is left as it is after an insert, so the handler that was set before still receives it.
void TTabForm::ResultsGridKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    Q_UNUSED(Shift);
    if (Key == Qt::Key_Insert && FResultsGrid->GridMode() == gmEditInsert)
        FResultsGrid->InsertAtCurrent();
}

// Turns the current selection into whole rows, asks once, then deletes them as one batch and
// reports how many went.
void TTabForm::DeleteRecordClick()
{
    TDataGrid &g = *FResultsGrid;
    // RowsHeld is set while an export or a sort reads the rows, and the window still takes input
    // then, so this check keeps rows from vanishing under that work.
    if (g.GridMode() == gmBrowse || GridManager.RowsHeld)
        return;
    // A record in edit (an editor a click opened) takes no row selection: it is ended first,
    // as leaving its row would end it (one only looked at writes nothing).
    if (g.RowEditing() && !g.EndEdit(false, TEditContext::ecUser))
        return;
    // Read only after the edit has ended, as the selection could not be changed before that.
    const TGridRect range = g.GetNormalizedRangeSelection();
    for (int row : TEditModeRules::RowsToSelect(g.GetSelectionType(), g.Row(), range.Top,
                                                range.Bottom, g.DataRowCount()))
        g.SelectRows(row, true, true, false);
    if (g.GetSelectionType() != stRows)
        return;
    // The list is taken before the question, so the number asked about and the rows deleted are
    // the same.
    const TSelectionArray rows = g.GetSelectedRows(false);
    // A busy session refuses once for all the rows, before the question and after it (a run
    // may have started meanwhile); the turn is held until the last row is gone.
    const auto refused = [this](const TSessionTurn &turn) {
        if (!turn.Held())
            ShowMessageDialog(turn.Refusal(), mtInformation, {mbOK}, mbOK, this);
        return !turn.Held();
    };
    // This turn is a temporary and is gone when the condition has been evaluated, so the session
    // is not held while the user thinks. With no rows selected, no turn is asked for.
    if (rows.empty() || refused(TSessionTurn(GridManager.GetDataSet(), IsAnyTabBusy())))
        return;
    if (ShowMessageDialog(TEditModeRules::DeleteQuestion(int(rows.size())), mtConfirmation,
                          {mbYes, mbNo}, mbYes, this) != mrYes)
        return;
    // A named turn, taken anew after the answer; it lives to the end of the function and so covers
    // the whole batch.
    const TSessionTurn turn(GridManager.GetDataSet(), IsAnyTabBusy());
    if (refused(turn))
        return;
    int deleted = 0;
    // The deletes go to the server together; a row that fails is still skipped alone.
    TDbDataSet *ds = GridManager.GetDataSet();
    // Does nothing without a data set. Otherwise it closes the batch, and a failure there takes
    // the count back to 0 before the error goes on.
    auto keepDeleted = [&] {
        if (!ds)
            return;
        try {
            ds->EndEditBatch();
        } catch (...) {
            deleted = 0; // nothing of the batch was kept
            throw;
        }
    };
    try {
        // The wait cursor and the redraw guard belong to the try block, so both are undone before
        // a message is set or an error leaves.
        const auto cursor = CreateTempCursor(Qt::WaitCursor);
        TDataGridRedrawGuard update(g);
        if (ds)
            ds->BeginEditBatch();
        // Highest first, so the rows still to go keep their numbers.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            // A row that is refused has its edit cancelled, so the next can be tried, and is not
            // counted: with rows 3, 5 and 8 and row 5 refused, deleted ends at 2.
            if (g.DeleteRow(*it))
                ++deleted;
            else
                GridManager.CancelEditing();
        }
        keepDeleted();
    } catch (...) {
        // An error in the loop leaves the batch open, so it is closed here too, which keeps the
        // rows that had gone by then.
        try {
            keepDeleted();
        } catch (...) {
            // The first error is the one reported.
        }
        // The rows already gone are gone on the server: say so before the error is shown.
        SetStatusBarMessageText(TEditModeRules::DeletedMessage(deleted), true);
        throw;
    }
    SetStatusBarMessageText(TEditModeRules::DeletedMessage(deleted), true);
}

// Only notes the file name on the current column; an empty Filename asks the user for one, and
// Cancel changes nothing.
void TTabForm::EditModeLoadBlobToField(const QString &Filename)
{
    TDataGrid &g = *FResultsGrid;
    TEditModeRules::TBlobTarget target;
    target.Mode = g.GridMode();
    target.EditorShowing = g.InplaceEditor() && g.InplaceEditor()->Visible();
    TColInfo *col = g.GetColInfo(g.Col(), citDisplay);
    // col is used without a check further down, so BlobLoadRefusal has to refuse a target that has
    // no column info.
    target.HasColInfo = col != nullptr;
    // Some drivers (SQLite through ODBC) give a BLOB column as plain bytes: it takes a file too.
    target.IsBlob =
        col && (col->IsBlob() || col->DataType == int(ftBytes) || col->DataType == int(ftVarBytes));
    const QString refusal = TEditModeRules::BlobLoadRefusal(target);
    if (!refusal.isEmpty())
        throw Exception(refusal);

    // Taken before the dialog opens, so the edit check further down is made against the row the
    // call started on.
    const int row = g.Row();
    QString fileName = Filename;
    if (fileName.isEmpty()) {
        TOpenFileDialogManager dialog;
        dialog.SetFileTypeList(QStringLiteral("All Files (*.*)|*.*"));
        dialog.SetDefaultExtension(QStringLiteral("jpg"));
        dialog.UseEncoding = false;
        if (!dialog.Execute(this))
            return;
        fileName = dialog.FileName();
    }
    if (fileName.isEmpty())
        return;
    const QFileInfo info(fileName);
    // Checked now so that a wrong name is reported here and not first when the record is posted.
    if (!info.isFile() || !info.isReadable())
        throw Exception(QStringLiteral("Cannot read the file \"%1\".").arg(fileName));
    // The file is read when the record is posted: the current record must be the one in edit.
    if (GridManager.GetEditRow() != row) {
        // Another record in edit is not ended on the user's behalf; with none in edit, the current
        // one is put in edit.
        if (g.RowEditing())
            throw Exception(QStringLiteral("Please finish or cancel the edit of the current "
                                           "record before loading a file into another one."));
        if (!g.StartEdit(TEditContext::ecUser))
            throw Exception(QStringLiteral("The record could not be put in edit, so the file "
                                           "was not loaded."));
    }
    // The same two fields that ShowTextEditor sets for a large object.
    col->Modified = true;
    col->NewEditFilename = fileName;
    g.viewport()->update();
}
