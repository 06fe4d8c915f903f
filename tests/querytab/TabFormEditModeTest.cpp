// Record editing in a query tab without a server: the rules table by table, then an offscreen
// tab whose grid is bound in edit mode to an in-memory data set that records its writes.
#include "querytab/tabform/EditModeRules.h"
#include "querytab/tabform/TabForm.h"
#include "querytab/tabform/TabStatusBar.h"

#include "support/FakeTabInfo.h"
#include "support/HostedTab.h"
#include "support/SharedEditorObjectsScope.h"

#include "editoraids/routines/SharedEditorObjects.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "platform/Exception.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbError.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <utility>

namespace {

using TMove = TEditModeRules::TMove;

TEST(EditModeRules, MovesStayInsideDataRowsAndTheInsertRow)
{
    struct Case
    {
        TMove move;
        int current, dataRows, expected;
    };
    // Rows count from 1 and the insert row is dataRows + 1, so with 5 records a target lies
    // between 1 and 6. With no records row 1 is itself the insert row, which is why Last and
    // InsertRow both give 1 there.
    const Case cases[] = {
        {TMove::First, 4, 5, 1},     {TMove::Previous, 3, 5, 2},  {TMove::Previous, 1, 5, 1},
        {TMove::Next, 3, 5, 4},      {TMove::Next, 5, 5, 6}, // the last record goes on to the
                                                             // insert row
        {TMove::Next, 6, 5, 6},                              // the insert row is the end
        {TMove::Last, 2, 5, 5},      {TMove::Last, 1, 0, 1}, // an empty result: row 1
        {TMove::InsertRow, 2, 5, 6}, {TMove::InsertRow, 1, 0, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TEditModeRules::MoveTarget(c.move, c.current, c.dataRows), c.expected)
            << int(c.move) << " from " << c.current << " of " << c.dataRows;
}

TEST(EditModeRules, ToolbarImageSizeByIconSizeOption)
{
    // The option is matched as exact text: " 2" gives 24, not the 32 of "2". An empty, unknown or
    // non-numeric value also falls back to 24.
    const std::pair<const char *, int> cases[] = {{"0", 16}, {"1", 24},     {"2", 32}, {"3", 24},
                                                  {"", 24},  {"large", 24}, {" 2", 24}};
    for (const auto &[option, size] : cases)
        EXPECT_EQ(TEditModeRules::ToolbarImageSize(QString::fromLatin1(option)), size) << option;
}

TEST(EditModeRules, RowsADeleteSelectsBySelectionKind)
{
    struct Case
    {
        TSelectionType type;
        int current, top, bottom, dataRows;
        QVector<int> rows;
    };
    // The result is in ascending order even when the range was drawn upwards (5 to 3 gives 3, 4,
    // 5), and it is clipped to the data rows, so 4 to 6 of 5 gives 4, 5. For stCols the zero top
    // and bottom play no part: all data rows come back. The empty list for stRows does not mean
    // that nothing is deleted.
    const Case cases[] = {
        {stNone, 2, 2, 2, 5, {2}},
        {stNone, 6, 6, 6, 5, {}}, // the insert row is never deleted
        {stNone, 1, 1, 1, 0, {}},
        {stRange, 1, 3, 5, 5, {3, 4, 5}},
        {stRange, 1, 4, 6, 5, {4, 5}}, // a range reaching the insert row
        {stRange, 1, 5, 3, 5, {3, 4, 5}},
        {stCols, 3, 0, 0, 4, {1, 2, 3, 4}},
        {stRows, 3, 0, 0, 4, {}}, // taken as it is
    };
    for (const Case &c : cases)
        EXPECT_EQ(TEditModeRules::RowsToSelect(c.type, c.current, c.top, c.bottom, c.dataRows),
                  c.rows)
            << int(c.type) << " current " << c.current;
    // One record has its own wording without a number; the tests below use the text to tell which
    // question was asked.
    EXPECT_EQ(TEditModeRules::DeleteQuestion(1), QStringLiteral("Delete selected Record?"));
    EXPECT_EQ(TEditModeRules::DeleteQuestion(3), QStringLiteral("Delete 3 selected records?"));
}

TEST(EditModeRules, BlobLoadRefusalsInOrder)
{
    using T = TEditModeRules::TBlobTarget;
    const QString browse =
        QStringLiteral("Query must be run in edit mode before a file can be loaded into a blob.");
    const QString editor =
        QStringLiteral("To load a file into a blob field select that field first.");
    const QString noInfo =
        QStringLiteral("No column information found, please select a blob field first.");
    const QString notBlob = QStringLiteral("Please select a blob field first.");
    // Each target holds the grid mode, a flag that must be false, then two that must be true. An
    // empty message means the load may go ahead, and both edit modes reach that result.
    const std::pair<T, QString> cases[] = {
        // Each case also breaks every later rule: only the first one is told.
        {T{gmBrowse, true, false, false}, browse},
        {T{gmEditInsert, true, false, false}, editor},
        {T{gmEdit, false, false, false}, noInfo},
        {T{gmEditInsert, false, true, false}, notBlob},
        {T{gmEditInsert, false, true, true}, QString()},
        {T{gmEdit, false, true, true}, QString()},
    };
    for (const auto &[target, message] : cases)
        EXPECT_EQ(TEditModeRules::BlobLoadRefusal(target), message) << message.toStdString();
}

// An editable in-memory result that records the rows it deletes and can refuse a write.
class TRecordingDataSet : public TDbDataSet
{
public:
    bool CanModify() const override { return true; }
    QVector<int> Deleted; // store rows, 0-based, in the order they went
    // Text of the error for the next delete; while it is empty, deletes succeed.
    QString FailNext;

protected:
    void WriteDelete(int row) override
    {
        // The exchange empties FailNext before the throw, so exactly one delete fails and the
        // following ones go through. The refused row is not added to Deleted.
        if (!FailNext.isEmpty())
            throw EDbError(std::exchange(FailNext, QString()));
        // The index is the row's position at the moment of the delete. Once lower rows have gone,
        // the same number can stand for another record and appear twice.
        Deleted.append(row);
    }
};

class TabFormEditModeTest : public THostedTabTest
{
protected:
    void SetUp() override
    {
        HostTab();
        tab->TabInitialize();
        // The tests address grid columns by position, counted from 1 in this order: 2 is the
        // string, 3 the blob, 4 the plain bytes and 5 the memo. Inserting or reordering a column
        // here means changing those numbers.
        ds.SetupColumns({{QStringLiteral("id"), ftInteger},
                         {QStringLiteral("name"), ftString},
                         {QStringLiteral("data"), ftBlob},
                         {QStringLiteral("bytes"), ftVarBytes},
                         {QStringLiteral("memo"), ftMemo}});
        // Six records put the insert row at 7, and grid row n is store row n - 1. Row numbers and
        // counts throughout the tests rest on this. The last three columns start out null, so
        // bytes found there later came from a load.
        for (int i = 1; i <= 6; ++i)
            ds.AppendRecord({i, QStringLiteral("r%1").arg(i), QVariant(), QVariant(), QVariant()});
        ds.SetEditRequested(true);
    }
    TDataGrid &Grid() { return tab->ResultsGrid(); }
    void BindForEdit()
    {
        // The last argument chooses the mode: false asks for editing, while tests that need a
        // browsing grid pass true.
        tab->GridManager.SetDataSet(&ds, -1, false);
        // A failed ASSERT leaves only this helper, which has to return void for the macro to
        // compile.
        ASSERT_EQ(Grid().GridMode(), gmEditInsert);
    }
    QString Message() const
    {
        return TTabStatusBar::PaneCaption(tab->StatusBar->ScriptMessagePanel);
    }

    // The grid is given the address of this object, so it has to live as long as the fixture and
    // cannot be a local of a helper.
    TRecordingDataSet ds;
};

} // namespace

TEST_F(TabFormEditModeTest, ToolbarItemsInOrderAndHiddenUntilEditMode)
{
    QToolBar *bar = tab->EditModeSpTBXToolbar;
    // isHidden looks at the toolbar's own state. Checking for not visible would prove less, since
    // a toolbar that is switched on also counts as not visible while its window is not shown.
    EXPECT_TRUE(bar->isHidden());
    QStringList items;
    // The bar is flattened into one list: separators become "|", labels their trimmed text, and
    // other actions "text/tooltip". Comparing it as a single string catches a missing, extra or
    // moved item as well as a changed caption.
    for (QAction *a : bar->actions())
        items << (a->isSeparator() ? QStringLiteral("|")
                  : bar->widgetForAction(a) && qobject_cast<QLabel *>(bar->widgetForAction(a))
                      ? qobject_cast<QLabel *>(bar->widgetForAction(a))->text().trimmed()
                      : a->text() + QLatin1Char('/') + a->toolTip());
    EXPECT_EQ(items.join(", ").toStdString(),
              "First Record/Goto First Record, Previous Record/Goto previous record, "
              "Next Record/Goto next record, Last Record/Goto last record, |, "
              "Add record/Add record, Insert record/Insert record, |, "
              "Delete record/Delete record, |, Accept record/Accept record, "
              "Cancel/Cancel current record changes, |, Done editing/Stop edit mode, |, "
              "Editing:");
    EXPECT_FALSE(bar->isMovable());
}

TEST_F(TabFormEditModeTest, ToolbarMovesTheCurrentRowOnly)
{
    BindForEdit();
    TDataGrid &g = Grid();
    // The column comes before the row in this call: column 2, row 3.
    g.MoveCurrentCell(2, 3, true, true);
    tab->NextRecSpTBXItem->trigger();
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(g.Col(), 2) << "the column stays";
    tab->LastRecSpTBXItem->trigger();
    EXPECT_EQ(g.Row(), 6);
    tab->NextRecSpTBXItem->trigger();
    EXPECT_EQ(g.Row(), 7) << "on to the insert row";
    // A second step from the insert row has nowhere to go, so the row stays at 7.
    tab->NextRecSpTBXItem->trigger();
    EXPECT_EQ(g.Row(), 7);
    tab->FirstRecSpTBXItem->trigger();
    EXPECT_EQ(g.Row(), 1);
    tab->PrevRecSpTBXItem->trigger();
    EXPECT_EQ(g.Row(), 1);
    // Adding starts from row 1 here and jumps straight to 6 + 1 = 7, still in column 2.
    tab->AddRecSpTBXItem->trigger();
    EXPECT_EQ(g.Row(), 7);
    EXPECT_EQ(g.Col(), 2);
}

TEST_F(TabFormEditModeTest, InsertKeyAndInsertRecordOpenARecordOnlyInEditMode)
{
    TDataGrid &g = Grid();
    tab->GridManager.SetDataSet(&ds, -1, true);
    g.MoveCurrentCell(1, 2, true, true);
    // The key is kept in a variable so that the test can see whether the handler changed it to
    // swallow the keystroke.
    int key = Qt::Key_Insert;
    tab->ResultsGridKeyDown(key, Qt::NoModifier);
    EXPECT_FALSE(g.RowEditing()) << "browse mode";
    EXPECT_EQ(key, Qt::Key_Insert);

    BindForEdit();
    g.MoveCurrentCell(1, 2, true, true);
    key = Qt::Key_Insert;
    tab->ResultsGridKeyDown(key, Qt::ShiftModifier);
    EXPECT_TRUE(g.RowEditing());
    EXPECT_EQ(g.GetEditRow(), 2);
    EXPECT_EQ(g.DataRowCount(), 7) << "a new row at the current one";
    EXPECT_EQ(key, Qt::Key_Insert) << "the key goes on to the grid";
    // Cancelling also takes the newly opened row away again, so the count falls from 7 back to 6.
    tab->CancelRecSpTBXItem->trigger();
    EXPECT_FALSE(g.RowEditing());
    EXPECT_EQ(g.DataRowCount(), 6);

    tab->InsertRecSpTBXItem->trigger();
    EXPECT_TRUE(g.RowEditing());
    tab->CancelRecordEditingClick();
}

TEST_F(TabFormEditModeTest, DeleteAsksAndDeletesHighestRowFirst)
{
    BindForEdit();
    TDataGrid &g = Grid();
    // A range over rows 3 to 5 of two columns.
    g.MoveCurrentCell(1, 3, true, true);
    // False as the third argument keeps the earlier cell as the anchor, so the move extends a
    // selection to columns 1 to 2, rows 3 to 5.
    g.MoveCurrentCell(2, 5, false, true);
    ASSERT_EQ(g.GetSelectionType(), stRange);
    // Answers are scripted, so each has to be queued before the click that opens its dialog.
    dialogs.AnswerMessage(mrYes);
    tab->DeleteRecordClick();
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_EQ(dialogs.Messages().at(0).text, QStringLiteral("Delete 3 selected records?"));
    // Going from the highest row down keeps the remaining row numbers valid: had row 3 gone first,
    // the record in row 5 would have moved up to 4. The list holds store rows, one less than the
    // grid rows.
    EXPECT_EQ(ds.Deleted, (QVector<int>{4, 3, 2})) << "rows 5, 4, 3";
    EXPECT_EQ(g.DataRowCount(), 3);
    EXPECT_EQ(Message(), QStringLiteral("EditMode: Deleted 3 records."));
    EXPECT_EQ(tab->LogLines().Lines().last(), QStringLiteral("EditMode: Deleted 3 records."));

    // No selection: the current record, after the one-record question; No keeps it.
    g.MoveCurrentCell(1, 2, true, true);
    dialogs.AnswerMessage(mrNo);
    tab->DeleteRecordClick();
    EXPECT_EQ(dialogs.Messages().last().text, QStringLiteral("Delete selected Record?"));
    EXPECT_EQ(ds.Deleted.size(), 3);
    EXPECT_EQ(g.DataRowCount(), 3);

    // The insert row: no question, nothing deleted.
    g.ClearSelections(true, true, true);
    g.MoveCurrentCell(1, g.DataRowCount() + 1, true, true);
    // The message list keeps growing through the test, so the absence of a question is shown by an
    // unchanged count.
    const auto asked = dialogs.Messages().size();
    tab->DeleteRecordClick();
    EXPECT_EQ(dialogs.Messages().size(), asked);
    EXPECT_EQ(ds.Deleted.size(), 3);

    // Whole columns: every record.
    g.SelectCols(2, false, true, false);
    dialogs.AnswerMessage(mrYes);
    tab->DeleteRecordClick();
    EXPECT_EQ(dialogs.Messages().last().text, QStringLiteral("Delete 3 selected records?"));
    // The last three entries are positions among the three records left after the first deletion,
    // which is why 2 occurs twice.
    EXPECT_EQ(ds.Deleted, (QVector<int>{4, 3, 2, 2, 1, 0}));
    EXPECT_EQ(g.DataRowCount(), 0);
}

TEST_F(TabFormEditModeTest, FailedDeleteIsSkippedAndARaisedOneStillReportsTheCount)
{
    BindForEdit();
    TDataGrid &g = Grid();
    for (int row : {2, 3, 4})
        g.SelectRows(row, true, true, false);
    // The server refuses row 4: its message is shown, the others go.
    ds.FailNext = QStringLiteral("locked");
    // Two answers are needed, in this order: Yes to the question, then OK to the message about the
    // refused row.
    dialogs.AnswerMessage(mrYes);
    dialogs.AnswerMessage(mrOk);
    tab->DeleteRecordClick();
    // Deletion starts at grid row 4, store row 3, so that is the one that uses up FailNext. Rows 3
    // and 2 follow as store rows 2 and 1, and only these two are counted in the message.
    EXPECT_EQ(ds.Deleted, (QVector<int>{2, 1}));
    EXPECT_FALSE(g.RowEditing());
    EXPECT_EQ(Message(), QStringLiteral("EditMode: Deleted 2 records."));
    EXPECT_TRUE(dialogs.MessageTexts().join("\n").contains("locked"));

    // A delete event that raises ends the deletion, after the count so far is told.
    ds.Deleted.clear();
    // A copy of the tab's own handler, needed both to pass calls on and to put it back at the end.
    auto forward = g.OnStartRecordEdit;
    int calls = 0;
    g.OnStartRecordEdit = [&](TDataGrid *s, TEditType t, TEditContext c, int r, bool &allow) {
        // The first call is forwarded and its row goes; the second raises before forwarding, so
        // one record is deleted and the last selected row is never reached. Unlike the EDbError
        // from the data set, this exception leaves DeleteRecordClick.
        if (++calls == 2)
            throw Exception(QStringLiteral("session lost"));
        forward(s, t, c, r, allow);
    };
    g.ClearSelections(true, true, true);
    for (int row : {1, 2, 3})
        g.SelectRows(row, true, true, false);
    dialogs.AnswerMessage(mrYes);
    EXPECT_THROW(tab->DeleteRecordClick(), Exception);
    EXPECT_EQ(ds.Deleted.size(), 1);
    EXPECT_EQ(Message(), QStringLiteral("EditMode: Deleted 1 records."));
    EXPECT_EQ(tab->LogLines().Lines().last(), QStringLiteral("EditMode: Deleted 1 records."));
    // The replacement handler refers to locals of this test, so it must be off the grid before
    // they go out of scope. The checks above are EXPECTs, which do not return early, so this line
    // is still reached when one fails.
    g.OnStartRecordEdit = forward;
}

// While another tab runs, a deletion is refused once for all its rows, before the question,
// and nothing goes; once the run has ended the same rows are deleted.
TEST_F(TabFormEditModeTest, DeleteWhileATabRunsIsRefusedOnceForAllRows)
{
    BindForEdit();
    TDataGrid &g = Grid();
    for (int row : {2, 3, 4})
        g.SelectRows(row, true, true, false);
    info.anyTabBusy = true;
    tab->DeleteRecordClick();
    // No answer was queued: a single message in the list shows that the refusal came without the
    // delete question and was not repeated for each row.
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_EQ(dialogs.Messages().at(0).text,
              QStringLiteral("A tab is currently running a script, please wait for it to finish."));
    EXPECT_TRUE(ds.Deleted.isEmpty());
    EXPECT_EQ(g.DataRowCount(), 6);
    EXPECT_FALSE(g.RowEditing());

    info.anyTabBusy = false;
    dialogs.AnswerMessage(mrYes);
    tab->DeleteRecordClick();
    EXPECT_EQ(dialogs.Messages().last().text, QStringLiteral("Delete 3 selected records?"));
    // The refusal left the selection in place, so the second click needs no new one and takes rows
    // 4, 3 and 2.
    EXPECT_EQ(ds.Deleted, (QVector<int>{3, 2, 1}));
}

TEST_F(TabFormEditModeTest, LoadBlobStartsTheEditOnTheCurrentRecord)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("picture.bin");
    {
        // The inner block closes the file, so its bytes are written out before the tab reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is given because the first byte is zero and would end a C string: 3 escaped
        // bytes plus the 6 of " bytes" make 9. The blank also ends the \x10 escape, which would
        // otherwise take in the hex digit b.
        f.write(QByteArray("\x00\xff\x10 bytes", 9));
    }
    TDataGrid &g = Grid();
    tab->GridManager.SetDataSet(&ds, -1, true);
    g.MoveCurrentCell(3, 2, true, true);
    // Caught by hand rather than with EXPECT_THROW so that the text can be checked too. FAIL
    // returns from the test if nothing is thrown.
    try {
        tab->EditModeLoadBlobToField(file);
        FAIL() << "browse mode";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Query must be run in edit mode before a file "
                                              "can be loaded into a blob."));
    }

    BindForEdit();
    // The name and memo columns both hold text; a refusal must come before the record is put in
    // edit.
    for (int textColumn : {2, 5}) {
        g.MoveCurrentCell(textColumn, 2, true, true);
        EXPECT_THROW(tab->EditModeLoadBlobToField(file), Exception) << "not a binary column";
        EXPECT_FALSE(g.RowEditing());
    }

    g.MoveCurrentCell(3, 2, true, true);
    // The cell is a valid blob field in edit mode, so the unreadable file is the only reason left
    // for the exception.
    EXPECT_THROW(tab->EditModeLoadBlobToField(dir.filePath("missing.bin")), Exception);
    EXPECT_FALSE(g.RowEditing()) << "nothing recorded for a file that cannot be read";

    // The current record is not in edit: it is put in edit and the file recorded.
    tab->EditModeLoadBlobToField(file);
    ASSERT_TRUE(g.RowEditing());
    EXPECT_EQ(g.GetEditRow(), 2);
    TColInfo *col = g.GetColInfo(3, citData);
    // Until the record is accepted the load shows up as a modified column with a file name; the
    // data set is checked for the bytes only after the accept.
    EXPECT_TRUE(col->Modified);
    EXPECT_EQ(col->NewEditFilename, file);
    tab->AcceptRecSpTBXItem->trigger();
    EXPECT_FALSE(g.RowEditing());
    // Record numbers count from 1 like the grid rows, so this is the record just edited.
    ds.SetRecNo(2);
    EXPECT_EQ(ds.FieldByName("data")->AsBytes(), QByteArray("\x00\xff\x10 bytes", 9));

    // A column of plain bytes (how some drivers give a BLOB) takes a file as well.
    g.MoveCurrentCell(4, 3, true, true);
    tab->EditModeLoadBlobToField(file);
    ASSERT_TRUE(g.RowEditing());
    tab->AcceptRecordClick();
    ds.SetRecNo(3);
    EXPECT_EQ(ds.FieldByName("bytes")->AsBytes(), QByteArray("\x00\xff\x10 bytes", 9));

    // Without a name the file dialog asks; cancelling records nothing.
    dialogs.CancelFile();
    tab->EditModeLoadBlobToField(QString());
    EXPECT_FALSE(g.RowEditing());
    // One dialog in the whole test also shows that the earlier calls, which passed a name, did not
    // ask for a file.
    ASSERT_EQ(dialogs.FileDialogs().size(), 1);
    ASSERT_EQ(dialogs.FileDialogs().at(0).filters.size(), 1);
    EXPECT_EQ(dialogs.FileDialogs().at(0).filters.at(0).first, QStringLiteral("All Files (*.*)"));
}

TEST_F(TabFormEditModeTest, StartEditModeRefusesWhatIsNotAnEditableQuery)
{
    // An in-memory result is no server query: nothing changes.
    BindForEdit();
    // The grid is brought back to browse mode first, so that the refusal below is tested from
    // there and not from a grid already being edited.
    tab->FinishEditingClick();
    EXPECT_EQ(Grid().GridMode(), gmBrowse);
    EXPECT_FALSE(tab->EnterEditMode());
    EXPECT_TRUE(tab->EditModeSpTBXToolbar->isHidden());
    EXPECT_EQ(Grid().GridMode(), gmBrowse);
}

// Saves the edit toolbar over a grid in edit mode when TAVRIMOOR_SCREENSHOT_DIR names a folder.
TEST_F(TabFormEditModeTest, Screenshot)
{
    const QString dir = qEnvironmentVariable("TAVRIMOOR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TAVRIMOOR_SCREENSHOT_DIR not set";
    BindForEdit();
    // The grid was bound directly and not through EnterEditMode, so the test shows the toolbar
    // itself.
    tab->EditModeSpTBXToolbar->show();
    host.show();
    QCoreApplication::processEvents();
    Grid().MoveCurrentCell(2, 3, true, true);
    Grid().StartEdit(TEditContext::ecUser);
    tab->AutoSizeResultsGrid();
    // Pending layout and paint events have to run after the resize, or the picture could show the
    // old column widths.
    QCoreApplication::processEvents();
    QDir().mkpath(dir);
    // The save reports failure by its result, so a folder that could not be created ends the test
    // here.
    ASSERT_TRUE(host.grab().save(dir + "/tab-edit-mode.png"));
    ASSERT_TRUE(tab->EditModeSpTBXToolbar->grab().save(dir + "/edit-toolbar.png"));
    // Ends the edit begun for the picture, so the fixture is not torn down with a record still
    // open.
    Grid().EndEdit(true, TEditContext::ecUser);
}
