// Clipboard, text cache and record editing of the result grid.
#include "DataGrid.h"

#include "foundation/dialogs/Dialogs.h"
#include "foundation/platformutils/TempCursor.h"
#include "resultgrid/grid/GridCopyFormatter.h"
#include "resultgrid/gridbase/InplaceEdit.h"
#include "resultgrid/gridbase/InplaceEditList.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace {

const char *const MsgOneFile = "Only one file can be copied from Explorer at a time.  Please see "
                               "the help file under \"How to paste files\".";
const char *const MsgColumnCounts =
    "The clipboard records don't all have the same number of columns.  This can happen if the "
    "data contains tabs or CRLF's.  Please see the help file under \"How to paste records\".";
const char *const MsgNoFit = "Paste will not fit in the grid starting at the currently selected "
                             "cell.";
const char *const MsgInsertRowInside =
    "Can not paste multiple records into this insert row.  Please paste them into the insert "
    "row at the bottom of the datagrid.";
const char *const MsgInsertMany =
    "You are about to insert %1 records starting with the selected field.  Continue?";
const char *const MsgUpdateNoFit =
    "Paste will not fit in the grid starting at the currently selected cell.  Note that you "
    "must do updates and inserts as separate pastes.";
const char *const MsgUpdateMany = "You are about to update %1 records.  Continue?";
// %1 takes the records and %2 the columns; the line goes in front of the messages about fit and
// the questions before a large paste.
const char *const InfoText = "Clipboard contains %1 records with %2 columns.";

} // namespace

// ---------------------------------------------------------------------------------------------
// Copy

QString TDataGrid::CopyToString(TCopyOptions CopyOptions)
{
    // CopySource settles what is selected and FormatCopy turns it into text, so the same source
    // can also be formatted elsewhere.
    return FormatCopy(CopySource(), CopyOptions);
}

TCopySource TDataGrid::CopySource()
{
    // The spans are a snapshot, but the texts are closures over this grid: cells are read while
    // the copy is formatted, so the grid must outlive the source.
    TCopySource src;
    src.Transposed = FModel.Transposed;
    src.CellText = [this](int c, int r) { return FModel.GetCopyText(c, r); };
    src.Caption = [this](int i) { return GetColCaption(i, citDisplay); };
    switch (GetSelectionType()) {
    case stCols:
        src.ColSpans = FSelectedCols.Spans();
        // Whole columns run from the first row below the captions to the last grid row, both ends
        // included; an insert row among them is cut off below.
        src.RowSpans = {{FixedRows(), RowCount() - 1}};
        break;
    case stRows:
        src.ColSpans = {{FixedCols(), ColCount() - 1}};
        src.RowSpans = FSelectedRows.Spans();
        break;
    // A range and no selection at all both end up here. Normalizing puts the smaller index first,
    // which a span needs however the range was drawn.
    default: {
        const TGridRect r = GetNormalizedRangeSelection();
        src.ColSpans = {{r.Left, r.Right}};
        src.RowSpans = {{r.Top, r.Bottom}};
        break;
    }
    }
    // The empty insert row below the records is no record: copies leave it out, as exports do.
    if (FModel.GridMode == gmEditInsert && !FModel.Transposed) {
        // The insert row is RowCount() - 1, so the last record is one above it. With 11 grid rows
        // last is 9: a span 8..10 becomes 8..9, and a span 10..10 is dropped, which can leave no
        // rows at all.
        const int last = RowCount() - 2;
        std::vector<std::pair<int, int>> rows;
        for (auto [first, end] : src.RowSpans)
            if (first <= last)
                rows.emplace_back(first, std::min(end, last));
        src.RowSpans = std::move(rows);
    }
    return src;
}

void TDataGrid::CopyToClipboard(TCopyOptions CopyOptions)
{
    if (OnCopy)
        return OnCopy(CopyOptions);
    QApplication::clipboard()->setText(CopyToString(CopyOptions));
}

void TDataGrid::Copy()
{
    // With the in-place editor open the command is meant for its text, so the base handles it; the
    // same test opens Cut, Paste and SelectAll.
    if (FInplaceEdit && FInplaceEdit->Visible())
        TCustomDrawGridEx::Copy();
    else
        CopyToClipboard(coData);
}

void TDataGrid::Cut()
{
    // Without an open editor a cut only copies: no cell is emptied.
    if (FInplaceEdit && FInplaceEdit->Visible())
        TCustomDrawGridEx::Cut();
    else
        CopyToClipboard(coData);
}

void TDataGrid::Paste()
{
    if (FInplaceEdit && FInplaceEdit->Visible())
        TCustomDrawGridEx::Paste();
    else
        PasteFromClipboard(TPasteOptions());
}

void TDataGrid::SelectAll()
{
    if (FInplaceEdit && FInplaceEdit->Visible())
        TCustomDrawGridEx::SelectAll();
    else
        SelectAllCells();
}

// ---------------------------------------------------------------------------------------------
// Paste

void TDataGrid::PasteFromClipboard(TPasteOptions PasteOptions)
{
    if (FModel.GridMode == gmBrowse)
        return;
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    QStringList files;
    QString text;
    if (mime && mime->hasUrls()) {
        // Only local files count as files. A copied web address yields none, so it is pasted as
        // its text below.
        for (const QUrl &u : mime->urls()) {
            if (u.isLocalFile())
                files.append(u.toLocalFile());
        }
    }
    if (files.isEmpty() && mime)
        text = mime->text();
    PasteText(text, files, PasteOptions);
}

namespace {

// The name a pasted cell gives a file: the text without one pair of surrounding double quotes.
QString PastedFileName(const QString &Text)
{
    // The size test keeps a single quote mark from matching as both the opening and the closing
    // one.
    if (Text.size() >= 2 && Text.startsWith(u'"') && Text.endsWith(u'"'))
        return Text.mid(1, Text.size() - 2);
    return Text;
}

// Bytes as the grid shows and copies them: hex digits in pairs.
bool IsHexBytes(const QString &Text)
{
    // "AB0F" passes and "AB0" fails for its odd length. An empty text passes too, so an empty cell
    // that is not null stands for zero bytes.
    if (Text.size() % 2 != 0)
        return false;
    return std::all_of(Text.begin(), Text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

} // namespace

// PasteText calls this before it touches a record, so one bad cell stops the whole paste while
// nothing has changed yet.
QString TDataGrid::UnpastableCell(const TPasteData &Data, int FirstCol, int FirstRow) const
{
    for (size_t i = 0; i < Data.Lines.size(); ++i) {
        const QStringList &cells = Data.Lines[i];
        for (qsizetype k = 0; k < cells.size(); ++k) {
            const TColInfo *c = GetColInfo(FirstCol + int(k), citDisplay);
            const QString &text = cells.at(k);
            // Passed over are cells that SetPasteCell will not write, columns that take plain
            // text, nulls and proper hex. The name of an existing file is accepted for large
            // objects only; in a column of fixed or varying bytes it is refused.
            if (!c || c->IsReadOnly() || !c->IsBinary() || text.isNull() || IsHexBytes(text) ||
                (c->IsBlob() && QFileInfo(PastedFileName(text)).isFile()))
                continue;
            return QStringLiteral("Line %1, column \"%2\" of the clipboard holds \"%3\", "
                                  "which is not the hex of bytes nor a file: column \"%2\" "
                                  "cannot take it as its value. Nothing was pasted.")
                .arg(FirstRow + int(i))
                .arg(c->Caption.isEmpty() ? c->FieldName : c->Caption)
                .arg(text.left(40));
        }
    }
    return QString();
}

void TDataGrid::SetPasteCell(int DisplayCol, const QString &Text)
{
    TColInfo *c = GetColInfo(DisplayCol, citDisplay);
    // A read-only column is skipped without a message, so a pasted record keeps that column's old
    // value while its neighbours change.
    if (!c || c->IsReadOnly())
        return;
    // The marks of an earlier edit or paste go first; otherwise a cell once pasted as null, hex or
    // a file would still carry that mark beside its new text.
    c->NewEditNull = false;
    c->NewEditHex = false;
    c->NewEditFilename.clear();
    c->Modified = true;
    // An empty cell that was not quoted is a null, as a copy writes one.
    if (Text.isNull()) {
        c->NewEditValue.clear();
        c->NewEditNull = true;
        return;
    }
    if (c->IsBinary()) {
        // Checked before the paste began (UnpastableCell): a file of a large object, else hex.
        const QString name = PastedFileName(Text);
        // Hex wins over a file name: "ABCD" is taken as two bytes even when a file of that name
        // exists.
        if (c->IsBlob() && !IsHexBytes(Text) && QFileInfo(name).isFile()) {
            c->NewEditFilename = name;
        } else {
            c->NewEditValue = Text;
            c->NewEditHex = true;
        }
        return;
    }
    c->NewEditValue = Text;
}

void TDataGrid::PasteText(const QString &Text, const QStringList &FileNames, TPasteOptions Options)
{
    if (FModel.GridMode == gmBrowse)
        return;
    auto warn = [this](const QString &msg, TMsgDlgType type) {
        ShowMessageDialog(msg, type, TMsgDlgButtons{mbCancel}, mbOK, this);
    };
    TPasteData data;
    if (!FileNames.isEmpty()) {
        if (FileNames.size() > 1) {
            warn(QString::fromLatin1(MsgOneFile), mtWarning);
            return;
        }
        // A file becomes one record of one cell holding its path. The column then decides: a large
        // object takes the file, while a text column takes the path itself as its text.
        data.Lines.push_back(QStringList{FileNames.front()});
    } else {
        if (Text.isEmpty())
            return;
        // The wait cursor lasts for the splitting only, as this scope ends before a message can be
        // shown.
        auto cursor = CreateTempCursor(Qt::WaitCursor);
        data = SplitPasteText(Text, Options);
    }
    const int R = data.RecordCount();
    const int C = data.ColumnCount();
    if (R == 0)
        return;
    const QString info = QString::fromLatin1(InfoText).arg(R).arg(C) + QStringLiteral("\r\n");
    // Each record is written with C cells read by index, so a shorter record would be read past
    // its end.
    if (!data.SameColumnCount()) {
        warn(QString::fromLatin1(MsgColumnCounts), mtWarning);
        return;
    }
    // The paste starts at the current cell as it stands once the selection is normalized.
    NormalizeSelections();
    const int SR = Row();
    const int SC = Col();
    // Pasting 4 columns from column 3 needs 3..6; with ColCount() 6 the last column is 5, so it is
    // refused.
    if (SC + C - 1 > ColCount() - 1) {
        warn(info + QString::fromLatin1(MsgNoFit), mtWarning);
        return;
    }
    if (FileNames.isEmpty()) {
        const QString refused = UnpastableCell(data, SC, 1);
        if (!refused.isEmpty()) {
            warn(refused, mtError);
            return;
        }
    }
    // The record count already includes a row being inserted, so an edit row below the count is an
    // insert with records after it. It can take one record but not several.
    if (RowEditing() && FModel.EditType == etInsert && FModel.EditRecord < FModel.DataRowCount &&
        R > 1) {
        warn(QString::fromLatin1(MsgInsertRowInside), mtError);
        return;
    }
    TEditContext context = TEditContext::ecUser;
    int done = 0;
    // The current row lies below the last record, on the empty insert row: with 10 records that is
    // row 11.
    const bool inserting = SR > FModel.DataRowCount;
    // Updates need an existing record for each pasted one. From row 8 of 10 records three fit
    // (8..10) and four are refused.
    if (!inserting && SR + R - 1 > FModel.DataRowCount) {
        warn(info + QString::fromLatin1(MsgUpdateNoFit), mtError);
        return;
    }
    // Several records are posted one after another, which cannot be undone by cancelling one edit,
    // so the user is asked first. A single record stays in edit and can still be cancelled.
    if (R > 1) {
        const QString question = inserting ? QString::fromLatin1(MsgInsertMany).arg(R)
                                           : QString::fromLatin1(MsgUpdateMany).arg(R);
        if (ShowMessageDialog(info + question, mtConfirmation, TMsgDlgButtons{mbYes, mbNo},
                              inserting ? mbOK : mbYes, this) != mrYes)
            return;
        context = TEditContext::ecPaste;
        Status(inserting ? QStringLiteral("EditMode: Inserting %1 records...").arg(R)
                         : QStringLiteral("EditMode: Updating %1 records...").arg(R));
    }
    InvalidateGrid();
    {
        // Moves and edits below would each repaint; the bracket leaves one repaint for the end.
        // The braces close it, and the wait cursor, before the final status and move.
        TDataGridRedrawGuard redraw(*this);
        auto cursor = CreateTempCursor(Qt::WaitCursor);
        for (int i = 0; i < R; ++i) {
            const QStringList &cells = data.Lines[size_t(i)];
            if (inserting) {
                if (i > 0 || !RowEditing()) {
                    // StartEdit makes an insert of the last grid row only, so each new record
                    // begins there. Starting it enlarges the grid, which gives the next record an
                    // empty row of its own.
                    MoveCurrentCell(Col(), RowCount() - 1, true, false);
                    if (!StartEdit(context))
                        break; // the refusal was reported; nothing more is pasted
                }
            } else {
                if (Row() != SR + i)
                    MoveCurrentCell(Col(), SR + i, true, false);
                // The row is asked for again because a move can be refused; writing on regardless
                // would put this record's cells into another one.
                if (Row() != SR + i)
                    break; // the previous record could not be ended
                if ((i > 0 || !RowEditing()) && !StartEdit(context))
                    break;
            }
            for (int k = 0; k < C; ++k) {
                if (Col() != SC + k)
                    MoveCurrentCell(SC + k, Row(), true, false);
                SetPasteCell(SC + k, cells.at(k));
            }
            // Back to the first pasted column, since the move to the next record keeps the column
            // it starts from.
            if (Col() != SC)
                MoveCurrentCell(SC, Row(), true, false);
            // Ending each record posts it under the paste context, and a refusal stops the loop.
            // done therefore counts only records that were accepted, except for a single one,
            // which is left in edit.
            if (R > 1 && !EndEdit(false, context))
                break;
            ++done;
        }
    }
    if (R > 1)
        Status(inserting ? QStringLiteral("EditMode: Paste inserted %1 records.").arg(done)
                         : QStringLiteral("EditMode: Paste updated %1 records.").arg(done));
    // A record of several that could not be ended stays current and in edit, its failure
    // reported once: moving off it would post it again and report the same failure again.
    const bool failedInEdit = R > 1 && RowEditing();
    // The last record pasted becomes current: starting at row 5 with 3 done gives 5 + 3 - 1 = 7.
    // With none done it is the starting row.
    const int target = done > 0 ? SR + done - 1 : SR;
    if (!failedInEdit && target >= FixedRows() && target < RowCount() && target != Row())
        MoveCurrentCell(Col(), target, true, true);
    InvalidateGrid();
}

// ---------------------------------------------------------------------------------------------
// Cache

void TDataGrid::CacheData(int RecordLimit)
{
    // The model knows no widgets, so it is handed the resizing of the grid as a callback.
    FModel.CacheData(RecordLimit, CacheTimeLimitMs, [this] { UpdateGridSize(); });
    InvalidateGrid();
}

void TDataGrid::KeepData(int RecordLimit, TKeptCellText Reader)
{
    FModel.KeepData(RecordLimit, std::move(Reader), [this] { UpdateGridSize(); });
    InvalidateGrid();
}

// ---------------------------------------------------------------------------------------------
// Record editing

bool TDataGrid::StartEdit(TEditContext EditContext)
{
    // The assertion stops a debug build; where assertions are compiled out, an edit already open
    // counts as started.
    Q_ASSERT_X(!RowEditing(), "TDataGrid::StartEdit", "StartEdit with existing edit!");
    if (RowEditing())
        return true;
    ClearSelections(true, true, true);
    // The last grid row is the insert row only in this mode; in the others it is a record and gets
    // updated. The type is set before the event, which passes it on.
    FModel.EditType =
        (FModel.GridMode == gmEditInsert && Row() == RowCount() - 1) ? etInsert : etUpdate;
    // No handler means permission. A handler refuses through allow or by throwing; the exception
    // is shown here and turned into a refusal, so callers such as the paste loop have just the
    // result to check.
    bool allow = true;
    if (OnStartRecordEdit) {
        try {
            OnStartRecordEdit(this, FModel.EditType, EditContext, Row(), allow);
        } catch (const std::exception &e) {
            LeaveEditorMode();
            const QString msg = QString::fromUtf8(e.what());
            ShowMessageDialog(QStringLiteral("Start of record edit returned an error: ") + msg,
                              mtError, TMsgDlgButtons{mbOK}, mbOK, this);
            allow = false;
        }
    }
    if (!allow) {
        LeaveEditorMode();
        return false;
    }
    const int row = Row();
    const bool insert = FModel.EditType == etInsert;
    // The old texts are read before the row becomes the record in edit.
    const int n = FModel.Columns.DataCount();
    for (int c = 1; c <= n; ++c) {
        TColInfo *col = FModel.Columns.Data(c);
        col->OldEditValue = insert ? QString() : FModel.GetEditText(c, row);
        // Both texts start equal, so a column nobody touches stays unmodified and SetEditText can
        // tell a real change by comparing.
        col->NewEditValue = col->OldEditValue;
        col->NewEditFilename.clear();
        col->NewEditNull = false;
        col->NewEditHex = false;
        col->Modified = false;
    }
    SetEditRecord(row);
    InvalidateRow(row);
    // The empty row now counts as a record. EndEdit takes it off the count again if the insert is
    // cancelled and leaves it there if it is accepted.
    if (insert) {
        ++FModel.DataRowCount;
        UpdateGridSize();
    }
    return true;
}

// Ends the record edit that StartEdit, InsertAtCurrent or DeleteRow began, telling the finish
// handler. False means that the handler refused and the record is still in edit; with no edit open
// it succeeds at once.
bool TDataGrid::EndEdit(bool Cancel, TEditContext EditContext)
{
    if (!RowEditing())
        return true;
    // An editor that closes reports its text to SetEditText, so it has to close before the columns
    // are copied for the handler.
    if (!Options().testFlag(goAlwaysShowEditor))
        LeaveEditorMode();
    // The handler works on copies, taken while the columns still hold their old and new texts.
    const TColInfoList copy = FModel.Columns.CopyDataColumns();
    const int row = FModel.EditRecord;
    bool allow = true;
    if (Cancel) {
        // A cancel cannot be refused: allow is passed but not looked at afterwards.
        if (OnFinishRecordEdit)
            OnFinishRecordEdit(this, FModel.EditType, EditContext, row, copy, true, allow);
        FModel.Columns.ForEachData([](TColInfo &c) { c.ClearEdit(); });
        SetEditRecord(-1);
        if (FModel.EditType == etInsert) {
            --FModel.DataRowCount;
            UpdateGridSize();
        }
        InvalidateRow(row);
        InvalidateGrid();
        return true;
    }
    if (OnFinishRecordEdit)
        OnFinishRecordEdit(this, FModel.EditType, EditContext, row, copy, false, allow);
    // The edit record and its texts stay as they are, so the user can correct them and try again.
    if (!allow)
        return false;
    SetEditRecord(-1);
    // A deleted record leaves the count only here, once the handler has accepted it. An accepted
    // insert was counted when it began, and an update changes no count.
    if (FModel.EditType == etDelete) {
        --FModel.DataRowCount;
        UpdateGridSize();
    }
    InvalidateRow(row);
    return true;
}

// Unlike StartEdit, which inserts on the last row only, this begins a new record at the current
// row, wherever that is. PasteText refuses to put more than one record into such a row.
bool TDataGrid::InsertAtCurrent()
{
    if (FModel.GridMode != gmEditInsert || RowEditing())
        return false;
    ClearSelections(true, true, true);
    FModel.EditType = etInsert;
    bool allow = true;
    if (OnStartRecordEdit) {
        try {
            OnStartRecordEdit(this, etInsert, TEditContext::ecUser, Row(), allow);
        } catch (const std::exception &e) {
            LeaveEditorMode();
            ShowMessageDialog(QStringLiteral("Insert at current record returned an error: ") +
                                  QString::fromUtf8(e.what()),
                              mtError, TMsgDlgButtons{mbOK}, mbOK, this);
            allow = false;
        }
    }
    if (!allow) {
        LeaveEditorMode();
        return false;
    }
    // The columns start empty with no old texts, as a new record has none, and the row count grows
    // by the row that a cancel takes back.
    SetEditRecord(Row());
    FModel.Columns.ForEachData([](TColInfo &c) { c.ClearEdit(); });
    ++FModel.DataRowCount;
    UpdateGridSize();
    RepaintUnlessUpdating();
    return true;
}

// Runs a deletion as a record edit that is started and ended at once, so the owner gets the same
// start and finish events as for an update. The insert row is no record and throws.
bool TDataGrid::DeleteRow(int ARow)
{
    if (ARow < 1 || ARow > FModel.DataRowCount)
        throw Exception(QString::fromLatin1(DataGridTexts::DeleteInsertRow));
    if (FModel.GridMode == gmBrowse || RowEditing())
        return false; // nothing was deleted
    bool allow = true;
    FModel.EditType = etDelete;
    if (OnStartRecordEdit)
        OnStartRecordEdit(this, etDelete, TEditContext::ecUser, ARow, allow);
    if (!allow)
        return false;
    const int n = FModel.Columns.DataCount();
    // The record's texts are put into the columns so that the copies handed to the finish handler
    // describe what is being deleted.
    for (int c = 1; c <= n; ++c) {
        TColInfo *col = FModel.Columns.Data(c);
        col->OldEditValue = FModel.GetDataText(c, ARow, false);
        col->NewEditValue = col->OldEditValue;
        col->NewEditFilename.clear();
        col->NewEditNull = false;
        col->NewEditHex = false;
        col->Modified = false;
    }
    SetEditRecord(ARow);
    InvalidateRow(ARow);
    // A refused deletion leaves the selection alone, since no row has moved.
    if (!EndEdit(false, TEditContext::ecUser))
        return false;
    // Selected rows after the deleted one move up; the deleted one leaves the selection.
    GridIndexSet moved;
    for (auto [first, last] : FSelectedRows.Spans()) {
        // Each span is split around the deleted row and its second part moved up by one. Deleting
        // row 5 turns 3..8 into 3..4 and 5..7, and 7..9 into 6..8; for 5..5 both parts come out as
        // 5..4 and are dropped.
        for (auto [a, b] : {std::pair{first, std::min(last, ARow - 1)},
                            std::pair{std::max(first, ARow + 1) - 1, last - 1}}) {
            if (a <= b)
                moved.AddRange(a, b);
        }
    }
    FSelectedRows = moved;
    InvalidateGrid();
    return true;
}

// ---------------------------------------------------------------------------------------------
// In-place editor hooks

TInplaceEdit *TDataGrid::CreateInplaceEditor()
{
    TInplaceEdit *editor = TCustomDrawGridEx::CreateInplaceEditor();
    // Only a list editor has a pick list and a button to hook up; any other editor is used as it
    // comes.
    if (auto *list = qobject_cast<TInplaceEditList *>(editor)) {
        list->OnGetPickListitems = [this](int c, int r, QStringList &items) {
            GetPickListItems(c, r, items);
        };
        list->OnEditButtonClick = [this](QObject *sender) { EditButtonCLick(sender); };
    }
    // The editor takes the cell margins so that its text lines up with the cell's.
    editor->SetMargins(CellMarginHorz, CellMarginVert);
    return editor;
}

bool TDataGrid::CanShowEditor()
{
    // The base decides first and the tests below can only turn its yes into a no.
    bool result = TCustomDrawGridEx::CanShowEditor();
    const TColInfo *c = GetColInfo(Col(), citDisplay);
    // A large object can take a paste but no typed text.
    if (c && (c->IsReadOnly() || c->IsBlob()))
        result = false;
    // With several cells selected (Select All puts the current cell on the first record) a
    // typed key would land in a cell the user never chose: it opens no editor.
    if (GetSelectionType() != stNone)
        result = false;
    if (result && c && FInplaceEdit) {
        // The editor is reused from cell to cell, so its alignment and background are set for the
        // current cell each time. Columns with a button are aligned left, and even rows get the
        // alternate colour when that is switched on.
        FInplaceEdit->SetAlignment(c->ButtonStyle == cbsNone ? c->Alignment : taLeftJustify);
        QPalette pal = FInplaceEdit->palette();
        pal.setColor(QPalette::Base, ShowAltRowColor && Row() % 2 == 0
                                         ? AltRowBackgroundColor
                                         : palette().color(QPalette::Base));
        FInplaceEdit->setPalette(pal);
    }
    return result;
}

QString TDataGrid::GetEditText(int ACol, int ARow)
{
    // Opening the editor on an idle grid is what starts the record edit, and StartEdit fills
    // NewEditValue with the text returned here. If it is refused, the editor is taken down again.
    if (RowEditing() || StartEdit(TEditContext::ecUser)) {
        const TColInfo *c = GetColInfo(ACol, citDisplay);
        return c ? c->NewEditValue : QString();
    }
    HideEditorWindow();
    LeaveEditorMode();
    EndEdit(true, TEditContext::ecUser);
    return QString();
}

void TDataGrid::SetEditText(int ACol, int ARow, const QString &Value)
{
    // A text is accepted only for the record in edit and from a visible editor, so a late report
    // cannot change another record.
    if (ARow != FModel.EditRecord || !FInplaceEdit || !FInplaceEdit->Visible())
        return;
    TColInfo *c = GetColInfo(ACol, citDisplay);
    // The editor reports its text when it closes, typed in or not: only a text that differs
    // from the one it was given changes the column, so a cell opened and left is never
    // written back from its display text.
    if (!c || Value == c->NewEditValue)
        return;
    c->NewEditValue = Value;
    // A typed text replaces whatever was pasted before, be it a file, a null or hex.
    c->NewEditFilename.clear();
    c->NewEditNull = false;
    c->NewEditHex = false;
    // Typing the original text back undoes the change: with old text "a", entering "b" sets the
    // mark and entering "a" again clears it.
    c->Modified = Value != c->OldEditValue;
}

int TDataGrid::EditLimit()
{
    const TColInfo *c = GetColInfo(Col(), citDisplay);
    return c ? c->FieldCharLength : 0;
}

TEditStyle TDataGrid::EditStyleFor(int ACol, int ARow)
{
    const TColInfo *c = GetColInfo(ACol, citDisplay);
    if (!c)
        return esSimple;
    switch (c->ButtonStyle) {
    case cbsEllipsis:
        return esEllipsis;
    case cbsList:
        // With no lookup list there is nothing to pick from, so the cell gets the plain editor.
        return c->LookupList ? esPickList : esSimple;
    case cbsListForce:
        return c->LookupList ? esPickListForce : esSimple;
    default:
        return esSimple;
    }
}

void TDataGrid::GetPickListItems(int ACol, int ARow, QStringList &Items)
{
    const TColInfo *c = GetColInfo(ACol, citDisplay);
    // The items are handed over by value, so changing them leaves the column's list, which the
    // grid does not own, as it is.
    Items = c && c->LookupList ? *c->LookupList : QStringList();
}

void TDataGrid::EditButtonCLick(QObject *Sender)
{
    // The button always belongs to the current column, so that column's handler is called, with
    // the grid as its sender and not the button.
    Q_UNUSED(Sender);
    const TColInfo *c = GetColInfo(Col(), citDisplay);
    if (c && c->OnEllipsisClick)
        c->OnEllipsisClick(this);
}
