/*
 * Drives a query tab's results grid through the tab's commands and checks the cursor, cell texts,
 * dialog messages, log and clipboard that follow. The fixtures host a tab, fill an in-memory data
 * set and hand its address to the tab's grid manager, so tests can act on the tab, the grid or the
 * set. Answers to message boxes and input boxes are queued in dialogs before the command that asks
 * for them. The six-row fixture gives exact positions, while the two large ones keep a job running
 * long enough for a timer to turn during it and press Stop. The option handler is reached through
 * a global function, so the tests that change it put a value back at their end.
 */
#include "querytab/tabform/GridContextPopup.h"
#include "querytab/tabform/TabForm.h"
#include "support/FakeTabInfo.h"
#include "support/HostedTab.h"
#include "support/SharedEditorObjectsScope.h"
#include "../support/WindowShot.h"

#include "editoraids/routines/SharedEditorObjects.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "platform/Exception.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbField.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// An editable in-memory result that records the ids of the rows it deletes.
class TIdRecordingSet : public TDbDataSet
{
public:
    // Reports the set as modifiable; the tests that request editing and the one that deletes a row
    // work on this set.
    bool CanModify() const override { return true; }
    QList<int> DeletedIds;

protected:
    // The id is read from the store by the row handed in, and column 0 is the id because SetUp
    // declares it first. What is recorded is therefore the row's own id, not its position in a
    // filtered view.
    void WriteDelete(int row) override { DeletedIds << Store().GetInt32(row, 0); }
};

// Rows (id, name, grp): the names hold "cat" in rows 2, 3 and 5; grp alternates x, y.
class TabFormResultsTest : public THostedTabTest
{
protected:
    void SetUp() override
    {
        HostTab();
        tab->TabInitialize();
        ds.SetupColumns({{QStringLiteral("id"), ftInteger},
                         {QStringLiteral("name"), ftString},
                         {QStringLiteral("grp"), ftString}});
        // "Cat", "bobcat" and "CAT" differ in case and in whether the text fills the cell, so one
        // search text serves both the loose and the exact searches.
        const char *names[] = {"dog", "Cat", "bobcat", "emu", "CAT", "owl"};
        // Ids count from 1 while the array counts from 0, hence i - 1. Odd ids get "x" and even
        // ids "y", three rows of each.
        for (int i = 1; i <= 6; ++i)
            ds.AppendRecord({i, QString::fromLatin1(names[i - 1]),
                             i % 2 ? QStringLiteral("x") : QStringLiteral("y")});
        // The manager receives the address of the fixture's own set, so a test can later change ds
        // directly and look at the result through the grid.
        tab->GridManager.SetDataSet(&ds, -1, false);
    }
    TDataGrid &Grid() { return tab->ResultsGrid(); }
    // Column goes in x and row in y: QPoint(2, 5) is the name in the fifth row. Data rows and
    // columns count from 1, and row 0 holds the captions.
    QPoint Current() { return QPoint(Grid().Col(), Grid().Row()); }
    QString LastMessage() const
    {
        // last() must not be called on an empty list, so a run without messages gives an empty
        // text.
        return dialogs.Messages().isEmpty() ? QString() : dialogs.Messages().last().text;
    }

    TIdRecordingSet ds;
};

} // namespace

TEST_F(TabFormResultsTest, FindNextMovesOnAndOffersOneRetry)
{
    // With case and whole cell off, "cat" matches rows 2, 3 and 5. The closing true starts the
    // search afresh, and the false in the later calls goes on from the last match.
    tab->FindNextInGrid("cat", figSearchByColumns, false, false, true);
    EXPECT_EQ(Current(), QPoint(2, 2));
    tab->FindNextInGrid("cat", figSearchByColumns, false, false, false);
    EXPECT_EQ(Current(), QPoint(2, 3)) << "the last match is skipped";
    tab->FindNextInGrid("cat", figSearchByColumns, false, false, false);
    EXPECT_EQ(Current(), QPoint(2, 5));

    // Past the last match: the retry from the top finds the first one again.
    dialogs.AnswerMessage(mrOk);
    tab->FindNextInGrid("cat", figSearchByColumns, false, false, false);
    EXPECT_EQ(LastMessage(), "Search string not found.  Retry from top?");
    EXPECT_EQ(Current(), QPoint(2, 2));

    // A text held nowhere: one offer, then the plain message, no second offer.
    const int before = dialogs.Messages().size();
    // Two answers are needed: one accepts the retry, the other closes the final message.
    dialogs.AnswerMessage(mrOk);
    dialogs.AnswerMessage(mrOk);
    tab->FindNextInGrid("zebra", figSearchByColumns, false, false, false);
    // Stops the test here if a message is missing, because the next line indexes the list at
    // before.
    ASSERT_EQ(dialogs.Messages().size(), before + 2);
    EXPECT_EQ(dialogs.Messages()[before].text, "Search string not found.  Retry from top?");
    EXPECT_EQ(LastMessage(), "Search string not found.");
    // Zero means that no match is remembered, as the columns of real matches count from 1.
    EXPECT_EQ(tab->GridLastFoundDisplayCol, 0);
}

TEST_F(TabFormResultsTest, AUserMoveForgetsTheLastMatchAndCaseAndWholeCellApply)
{
    // With both flags on, row 5 is the one match: "Cat" fails on case and "bobcat" on both counts.
    tab->FindNextInGrid("CAT", figSearchByRows, true, true, true);
    EXPECT_EQ(Current(), QPoint(2, 5));
    // The user moves onto the match: the search then tests that cell itself.
    Grid().MoveCurrentCell(1, 1, true, true);
    // The cursor already stood on this cell after the search, so it was first sent to (1, 1) to
    // make coming back a real move.
    Grid().MoveCurrentCell(2, 5, true, true);
    // Zero says the remembered match is gone. Were it still held, the next call would skip (2, 5)
    // as in the test above, and no other cell matches exactly.
    EXPECT_EQ(tab->GridLastFoundDisplayRow, 0);
    tab->FindNextInGrid("CAT", figSearchByRows, true, true, false);
    EXPECT_EQ(Current(), QPoint(2, 5));
}

// Find First in the current column only searches that column from its top, as Find Next from
// the same cell does from there.
TEST_F(TabFormResultsTest, FindFirstInTheCurrentColumnOnly)
{
    // Row 6 itself holds "y". Landing on row 2 shows that the search began at the top of the
    // column and not at the cursor.
    Grid().MoveCurrentCell(3, 6, true, true);
    tab->FindNextInGrid("y", figSearchCurrentColOnly, false, false, true);
    EXPECT_EQ(Current(), QPoint(3, 2));
    Grid().MoveCurrentCell(2, 6, true, true);
    tab->FindNextInGrid("cat", figSearchCurrentColOnly, false, false, true);
    EXPECT_EQ(Current(), QPoint(2, 2));
    // Goes on below the match in row 2, so the answer is row 3 and not row 2 again.
    tab->FindNextInGrid("cat", figSearchCurrentColOnly, false, false, false);
    EXPECT_EQ(Current(), QPoint(2, 3));
}

TEST_F(TabFormResultsTest, GotoRecordClampsAndRefusesText)
{
    // row is the current row expected after the command, and an empty message means that no dialog
    // may appear.
    struct Case
    {
        QString text;
        int row;
        QString message;
    };
    // The cases run in order on one grid of six rows, and the last one depends on the row the one
    // before leaves. "0" and "-7" clamp to row 1 without a word, while "60" clamps to row 6 with a
    // message.
    const Case cases[] = {
        {"4", 4, ""},
        {"0", 1, ""},
        {"-7", 1, ""},
        {"60", 6, "Number higher than number of records, setting location to last record in grid."},
        {"six", 6, "Must be a number."}, // unchanged from the case before
    };
    for (const Case &c : cases) {
        const int before = dialogs.Messages().size();
        dialogs.AnswerInput(c.text);
        // An answer is queued just for the cases that expect a message, so that none is left over
        // for a later case.
        if (!c.message.isEmpty())
            dialogs.AnswerMessage(mrOk);
        tab->GotoRecordNumber();
        EXPECT_EQ(Grid().Row(), c.row) << c.text.toStdString();
        // The last message counts when the list has grown during this case. Otherwise an older
        // message could be taken for this one's.
        EXPECT_EQ(dialogs.Messages().size() > before ? LastMessage() : QString(), c.message);
    }
    // The number is kept as it was typed, "60", although the row was clamped to 6.
    EXPECT_EQ(tab->GotoRecNumString, "60") << "a refused text is not remembered";
}

TEST_F(TabFormResultsTest, FilterLikeCellThenDeleteRemovesOnlyTheShownRow)
{
    Grid().MoveCurrentCell(3, 2, true, true); // grp "y": ids 2, 4, 6
    // An argument of 1 builds the filter from the current cell, here column grp with the value
    // "y", and 0 clears it.
    tab->FilterGrid(1);
    EXPECT_EQ(tab->GridFilterText, "grp = 'y'");
    ASSERT_EQ(Grid().DataRowCount(), 3);
    EXPECT_EQ(Grid().GetCellText(1, 2, false), "4");

    // Record numbers count the filtered rows 2, 4, 6, so record 2 is id 4. Counted without the
    // filter it would be id 2, which the recorded ids would reveal.
    ds.SetRecNo(2);
    ds.Delete();
    EXPECT_EQ(ds.DeletedIds, QList<int>({4}));
    tab->FilterGrid(0);
    EXPECT_EQ(tab->GridFilterText, "");
    EXPECT_EQ(Grid().DataRowCount(), 5);
    // Joining the ids checks at once that the hidden rows survived, that id 4 is gone and that the
    // order is unchanged.
    QStringList ids;
    for (int r = 1; r <= 5; ++r)
        ids << Grid().GetCellText(1, r, false);
    EXPECT_EQ(ids.join(','), "1,2,3,5,6");
}

// A column moved and widened by the user stays where it was put, as wide, through a filter
// and Clear Filter, as through a sort.
TEST_F(TabFormResultsTest, FilterAndClearFilterKeepTheColumnLayout)
{
    // Widths go by display position after the move, so 151 belongs to grp and 77 to name.
    Grid().MoveColumnTo(3, 1); // grp, id, name
    Grid().SetColWidths(1, 151);
    Grid().SetColWidths(3, 77);
    // Describes the columns from left to right as "caption:width", so a change in either order or
    // width alters the text. It starts "grp:151 id:" and ends "name:77".
    const auto layout = [this] {
        QStringList shown;
        for (int d = 1; d <= Grid().GetColCount(citDisplay); ++d)
            shown << Grid().GetColCaption(d, citDisplay) + ':' +
                         QString::number(Grid().ColWidths(d));
        return shown.join(' ').toStdString();
    };
    const std::string before = layout();
    // Makes sure that the move and the new width took effect first; otherwise the comparisons
    // below could pass on an untouched layout.
    ASSERT_EQ(before.substr(0, 8), "grp:151 ");
    // Column 1 is now grp, so the filter must take its field from the moved column and not from
    // the original first one.
    Grid().MoveCurrentCell(1, 2, true, true); // grp "y"
    tab->FilterGrid(1);
    ASSERT_EQ(tab->GridFilterText, "grp = 'y'");
    EXPECT_EQ(layout(), before) << "filtered";
    tab->FilterGrid(0);
    EXPECT_EQ(layout(), before) << "filter cleared";
}

// A click on a caption's sort button, then a filter and Clear Filter: the rows keep the order
// and the caption keeps the arrow that says so.
TEST_F(TabFormResultsTest, ClearFilterKeepsTheSortAndItsArrow)
{
    // Lists the ids in the order in which the grid shows them, with as many rows as the filter
    // leaves.
    const auto ids = [this] {
        QStringList shown;
        for (int r = 1; r <= Grid().DataRowCount(); ++r)
            shown << Grid().GetCellText(1, r, false);
        return shown.join(',');
    };
    // The window is shown and its events are run first, so that the caption rectangle and the
    // click refer to a laid-out grid.
    host.show();
    QApplication::processEvents();
    const QRect caption = Grid().CellRect(2, 0); // "name"
    // Aims at the middle of the sort button: from the caption's right edge back over the margin
    // and half the button. With a right edge at 200, a margin of 3 and a button of 12, x would be
    // 191.
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {},
                      QPoint(caption.right() - Grid().CellMarginHorz - Grid().SortButtonWidth() / 2,
                             caption.center().y()));
    ASSERT_EQ(Grid().GetColSortIndicator(2, citDisplay), sdAsc);
    const QString sorted = ids();
    // The sorted order has to differ from the id order, or a lost sort would look like a kept one.
    // It does, since "dog" of id 1 sorts after "bobcat" of id 3.
    ASSERT_NE(sorted, "1,2,3,4,5,6");

    // Whichever group the first sorted row belongs to, the filter leaves three rows, as x and y
    // have three each.
    Grid().MoveCurrentCell(3, 1, true, true);
    tab->FilterGrid(1);
    ASSERT_EQ(Grid().DataRowCount(), 3);
    EXPECT_EQ(Grid().GetColSortIndicator(2, citDisplay), sdAsc) << "filtered";
    tab->FilterGrid(0);
    EXPECT_EQ(ids(), sorted);
    EXPECT_EQ(Grid().GetColSortIndicator(2, citDisplay), sdAsc) << "filter cleared";
    // The arrow belongs to name alone; id and grp must not have gained one while the filter came
    // and went.
    for (int c : {1, 3})
        EXPECT_EQ(Grid().GetColSortIndicator(c, citDisplay), sdNone);
    SaveWindowShot(host, "clear-filter-sorted.png");
}

TEST_F(TabFormResultsTest, FilterRefusesTransposedData)
{
    // The same command turns the data and turns it back, which the end of the test uses.
    tab->TransposeColumnsRecords();
    ASSERT_TRUE(Grid().Transposed());
    dialogs.AnswerMessage(mrOk);
    tab->FilterGrid(1);
    EXPECT_EQ(LastMessage(), "Can't filter transposed data.");
    // The set itself is asked as well, since a refusal message alone would not prove that no
    // filter was applied.
    EXPECT_FALSE(ds.RowFiltered());
    tab->TransposeColumnsRecords();
    EXPECT_FALSE(Grid().Transposed());
}

TEST_F(TabFormResultsTest, ClearSpreadsheetRefusedWhileARecordIsInEdit)
{
    // The request is made before the set is given to the grid again, and the check on the grid
    // mode confirms that it arrived.
    ds.SetEditRequested(true);
    tab->GridManager.SetDataSet(&ds, -1, false);
    ASSERT_NE(Grid().GridMode(), gmBrowse);
    Grid().MoveCurrentCell(2, 2, true, true);
    ASSERT_TRUE(Grid().StartEdit(TEditContext::ecUser));
    // The refusal comes as an exception, and both the open edit and the data must outlast it.
    EXPECT_THROW(tab->ClearSpreadsheet(), Exception);
    EXPECT_TRUE(Grid().RowEditing()) << "nothing lost";
    EXPECT_TRUE(tab->GridManager.HasData());
    // Ending the edit removes the ground for the refusal, so the same call goes through below.
    Grid().EndEdit(true, TEditContext::ecUser);

    tab->ClearSpreadsheet();
    EXPECT_FALSE(tab->GridManager.HasData());
    // A grid without data still has a first cell, and that cell carries the notice.
    EXPECT_EQ(Grid().GetCellText(1, 1, false), "No records");
    // isHidden asks for the toolbar's own state, so the answer does not hang on whether the window
    // around it is showing.
    EXPECT_TRUE(tab->EditModeSpTBXToolbar->isHidden());
}

TEST_F(TabFormResultsTest, ContextMenuShowsColumnItemsOnlyOnACaptionAndNothingWhileEditing)
{
    // Two actions stand in for the whole menu: one that belongs to columns and one that is offered
    // everywhere. The checks tell them apart by object name.
    QMenu menu;
    for (const char *name : {"GridAlignLeftAction", "GridFilterLikeCurrentAction"})
        menu.addAction(QString::fromLatin1(name))->setObjectName(QString::fromLatin1(name));
    // The handler will point to a menu local to this test, so the old pointer is kept and put back
    // on the last line.
    QMenu *saved = GetOptionHandler()->GridPopupMenu;
    GetOptionHandler()->GridPopupMenu = &menu;
    TGridContextPopup *popup = nullptr;
    // The popup object is found among the grid's children, and the assertion below stops the test
    // before a null pointer could be used.
    for (QObject *child : Grid().children())
        if (auto *p = dynamic_cast<TGridContextPopup *>(child))
            popup = p;
    ASSERT_TRUE(popup);
    QStringList shown;
    int shows = 0;
    // Records the menu instead of showing it. Visibility has to be read during this call, because
    // Popup restores it afterwards, as the check further down expects.
    popup->ShowMenu = [&](QMenu *m, QPoint) {
        ++shows;
        shown.clear();
        for (QAction *a : m->actions())
            if (a->isVisible())
                shown << a->objectName();
    };
    const int captionY = Grid().RowHeights(0) / 2;
    // Half of column 2 past columns 0 and 1 is the middle of the name column.
    const int colX = Grid().ColWidths(0) + Grid().ColWidths(1) + Grid().ColWidths(2) / 2;
    struct Case
    {
        QPoint pos;
        QStringList expected;
    };
    // The points are the name caption, the caption row above column 0, a data cell just below the
    // captions, and a point outside the grid. The column item may appear for the first one alone.
    const Case cases[] = {
        {{colX, captionY}, {"GridAlignLeftAction", "GridFilterLikeCurrentAction"}},
        {{2, captionY}, {"GridFilterLikeCurrentAction"}},
        {{colX, Grid().RowHeights(0) + 5}, {"GridFilterLikeCurrentAction"}},
        {{-1, -1}, {"GridFilterLikeCurrentAction"}},
    };
    for (const Case &c : cases) {
        popup->Popup(c.pos);
        EXPECT_EQ(shown, c.expected) << c.pos.x() << "," << c.pos.y();
    }
    // Checked after all four cases, so it also shows that the later popups left the selection made
    // by the first one alone.
    EXPECT_EQ(Grid().GetSelectionType(), stCols) << "the caption click selected its column";
    EXPECT_TRUE(Grid().IsColSelected(2));
    for (QAction *a : menu.actions())
        EXPECT_TRUE(a->isVisible()) << "visibility restored for the main menus";

    ds.SetEditRequested(true);
    tab->GridManager.SetDataSet(&ds, -1, false);
    ASSERT_NE(Grid().GridMode(), gmBrowse);
    // The four cases above have raised the counter, so it starts again. The next popup is at the
    // spot that offered both items before.
    shows = 0;
    popup->Popup({colX, captionY});
    EXPECT_EQ(shows, 0);
    GetOptionHandler()->GridPopupMenu = saved;
}

TEST_F(TabFormResultsTest, RecordLimitKeepsTheOldValueOnText)
{
    // A valid number comes first, so that 250 is a known value for the refused text to leave in
    // place.
    dialogs.AnswerInput(QString("250"));
    tab->ScriptRecordsAffectedPanelClick();
    EXPECT_EQ(tab->State.QuerySelectLimit, 250);
    dialogs.AnswerInput(QString("lots"));
    dialogs.AnswerMessage(mrOk);
    tab->ScriptRecordsAffectedPanelClick();
    EXPECT_EQ(LastMessage(), "Must be a number, record limit not changed.");
    EXPECT_EQ(tab->State.QuerySelectLimit, 250);
}

TEST_F(TabFormResultsTest, CachedModeKeepsTheTextsWithoutTheDataSet)
{
    // Four of the six rows are to be kept, which with the closing line makes the five rows checked
    // below.
    GetOptionHandler()->SetOption(QStringLiteral("DataGridRetainDataSize"), QStringLiteral("4"));
    tab->PutDataGridInCachedMode();
    EXPECT_FALSE(tab->GridManager.HasData());
    EXPECT_TRUE(Grid().UsingDataCache());
    EXPECT_EQ(Grid().DataRowCount(), 5) << "four rows and the line that says the rest went";
    // Row 3 is among the four kept rows, so its text is still there although the manager has let
    // the data go.
    EXPECT_EQ(Grid().GetCellText(2, 3, false), "bobcat");
    dialogs.AnswerMessage(mrOk);
    tab->FilterGrid(1);
    EXPECT_EQ(LastMessage(), "Can't filter cached data.");
    // Later tests share the option handler, so the small size must not stay in force.
    GetOptionHandler()->SetOption(QStringLiteral("DataGridRetainDataSize"), QStringLiteral("100"));
}

namespace {

// Many rows: a search of every cell takes long enough to be watched and stopped.
class TabFormLongJobTest : public THostedTabTest
{
protected:
    static constexpr int kRows = 200000;

    void SetUp() override
    {
        HostTab();
        tab->TabInitialize();
        ds.SetupColumns({{QStringLiteral("id"), ftInteger},
                         {QStringLiteral("name"), ftString},
                         {QStringLiteral("at"), ftDateTime}});
        // Row 1 falls on 23:59:59.125 of the leap day and row 2 on 00:00:00.125 of 2024-03-01, so
        // the copied dates cross a month and carry milliseconds.
        const QDateTime start(QDate(2024, 2, 29), QTime(23, 59, 58, 125));
        // The needle is in the last row alone, so finding it means passing all the others. Each
        // seventh row has a null date.
        for (int i = 1; i <= kRows; ++i)
            ds.AppendRecord({i, i == kRows ? QStringLiteral("needle") : QStringLiteral("hay %1").arg(i),
                             i % 7 ? QVariant(start.addSecs(i)) : QVariant()});
        tab->GridManager.SetDataSet(&ds, -1, false);
    }

    // Runs Job while a 10 ms timer counts its turns; Stop is pressed on turn StopAt.
    int CountingTicks(const std::function<void()> &Job, int StopAt)
    {
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // Turns outside the job are not counted, so a job that never puts the tab in this
            // state gives 0.
            if (!tab->isExporting())
                return;
            // Counting starts at 1, so a StopAt of 0 never matches and the job runs to its end.
            // Testing for equality presses Stop once and not on each later turn.
            if (++ticks == StopAt)
                tab->SQLBreak(); // what the Stop command does
        });
        timer.start(10);
        // The timer lives on this thread, so it can turn during Job only if the job lets events be
        // handled.
        Job();
        return ticks;
    }
    int FindCountingTicks(const QString &Text, int StopAt)
    {
        // Starts each search from the top, so the cursor left by an earlier one does not shorten
        // it.
        return CountingTicks(
            [&] { tab->FindNextInGrid(Text, figSearchByRows, false, false, true); }, StopAt);
    }

    TDbDataSet ds;
};

} // namespace

TEST_F(TabFormLongJobTest, TheWindowAnswersWhileSearchingAndStopEndsTheSearch)
{
    const int ticks = FindCountingTicks(QStringLiteral("needle"), 0);
    EXPECT_EQ(QPoint(tab->ResultsGrid().Col(), tab->ResultsGrid().Row()), QPoint(2, kRows));
    EXPECT_GE(ticks, 3) << "the timer turns while the rows are searched";
    EXPECT_TRUE(dialogs.Messages().isEmpty());

    // Stopped: no match, no "not found" message, the cursor stays, the tab is free again.
    tab->ResultsGrid().MoveCurrentCell(1, 1, true, true);
    EXPECT_GE(FindCountingTicks(QStringLiteral("no such text"), 3), 3); // Stop on the third turn
    EXPECT_EQ(QPoint(tab->ResultsGrid().Col(), tab->ResultsGrid().Row()), QPoint(1, 1));
    EXPECT_TRUE(dialogs.Messages().isEmpty());
    EXPECT_FALSE(tab->isExporting());
    EXPECT_FALSE(tab->isBusy());
    EXPECT_TRUE(tab->LogLines().Lines().contains(QStringLiteral("Search stopped.")));

    // The next search is not stopped by the last Stop.
    dialogs.AnswerMessage(mrOk);
    // A search from the top has nothing left to retry, so the plain message is the one to expect
    // and one answer is enough.
    FindCountingTicks(QStringLiteral("no such text"), 0);
    ASSERT_FALSE(dialogs.Messages().isEmpty());
    EXPECT_EQ(dialogs.Messages().last().text, "Search string not found.");
}

TEST_F(TabFormLongJobTest, CopyAllReadsBesideTheWindowAsTheGridCopiesAndStops)
{
    // What the grid's own copy on the main thread gives, nulls and fractions of a second in.
    tab->ResultsGrid().SelectAllCells();
    // This text is the reference for the worker's copy and has to be taken before the clipboard is
    // touched.
    const QString expected = tab->ResultsGrid().CopyToString(coData | coTitles);
    ASSERT_TRUE(expected.contains(QStringLiteral("2024-03-01"))) << expected.left(300).toStdString();
    // An empty clipboard rules out that an older text passes for the new copy.
    QApplication::clipboard()->clear();

    const int ticks = CountingTicks([&] { tab->CopyResults(true, coData | coTitles); }, 0);
    EXPECT_GE(ticks, 3) << "the timer turns while the rows are copied";
    const QString copied = QApplication::clipboard()->text();
    qsizetype at = 0;
    // Finds the first differing character, so that a failure can show that place instead of 200000
    // rows.
    while (at < std::min(copied.size(), expected.size()) && copied[at] == expected[at])
        ++at;
    // Shows 120 characters from 60 before the difference: a difference at 1000 gives 940 to 1059,
    // and one at 20 starts at 0 because of the max.
    EXPECT_EQ(copied.mid(std::max<qsizetype>(at - 60, 0), 120), expected.mid(std::max<qsizetype>(at - 60, 0), 120));
    // Compares inside EXPECT_TRUE, since EXPECT_EQ would print both huge texts on failure.
    EXPECT_TRUE(copied == expected);

    // Stopped: the clipboard keeps what it held, the tab is free again.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    EXPECT_GE(CountingTicks([&] { tab->CopyResults(true, coData); }, 3), 3);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_FALSE(tab->isExporting());
    EXPECT_FALSE(tab->isBusy());
    EXPECT_TRUE(tab->LogLines().Lines().contains(QStringLiteral("Copy stopped.")));
}

// Ctrl+C (and Cut, which copies in browse mode) of a selection of many rows reads them beside
// the window as Copy Results does, and is stopped alike; a few cells are copied at once.
TEST_F(TabFormLongJobTest, CtrlCOfManyRowsCopiesBesideTheWindowAndStops)
{
    TDataGrid &grid = tab->ResultsGrid();
    // The rectangle is left, top, right, bottom: columns 1 to 3, rows 2 to 199999. The first row
    // and the needle row stay outside, so copying everything would not match.
    grid.SetSelection(TGridRect{1, 2, 3, kRows - 1});
    const QString expected = grid.CopyToString(coData);
    ASSERT_TRUE(expected.startsWith(QStringLiteral("2\thay 2\t")) &&
                expected.contains(QStringLiteral("hay %1\t").arg(kRows - 1)))
        << expected.right(200).toStdString();
    QApplication::clipboard()->clear();
    EXPECT_GE(CountingTicks([&] { grid.Copy(); }, 0), 3) << "the timer turns while the rows are copied";
    EXPECT_TRUE(QApplication::clipboard()->text() == expected);

    QApplication::clipboard()->setText(QStringLiteral("kept"));
    // Stop on the third turn must leave "kept" on the clipboard for Cut just as for Copy.
    EXPECT_GE(CountingTicks([&] { grid.Cut(); }, 3), 3);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_FALSE(tab->isExporting());
    EXPECT_FALSE(tab->isBusy());
    EXPECT_TRUE(tab->LogLines().Lines().contains(QStringLiteral("Copy stopped.")));

    // Column 2, rows 5 to 7: three cells, "hay 5" to "hay 7".
    grid.SetSelection(TGridRect{2, 5, 2, 7});
    const QString few = grid.CopyToString(coData);
    // Zero turns means that the timer never found the tab in its exporting state.
    EXPECT_EQ(CountingTicks([&] { grid.Copy(); }, 0), 0) << "a few cells never wait for a worker";
    EXPECT_TRUE(few.startsWith(QStringLiteral("hay 5"))) << few.toStdString();
    EXPECT_EQ(QApplication::clipboard()->text(), few);
}

namespace {

// A million texts in a scattered order: a sort by a header click takes long enough to watch.
class TabFormLongSortTest : public THostedTabTest
{
protected:
    static constexpr int kRows = 1000000;

    void SetUp() override
    {
        HostTab();
        tab->TabInitialize();
        ds.SetupColumns({{QStringLiteral("name"), ftString}});
        // 7919 shares no factor with 1000000, so each number from 0 to 999999 occurs once: i = 1
        // gives n0007919 and i = 127 gives n0005713. The product reaches about 7.9 billion, beyond
        // 32 bits, hence qint64. Padding to seven digits makes text order equal number order.
        for (int i = 0; i < kRows; ++i)
            ds.AppendRecord({QStringLiteral("n%1").arg(qint64(i) * 7919 % kRows, 7, 10, QLatin1Char('0'))});
        tab->GridManager.SetDataSet(&ds, -1, false);
        host.show();
        QApplication::processEvents();
    }

    // Clicks the header's sort button while a 10 ms timer counts its turns; Stop on StopAt.
    int SortCountingTicks(int StopAt)
    {
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // The count rises just while the tab is at work, because && skips the increment
            // otherwise. With StopAt 0 Stop is not pressed.
            if (tab->isExporting() && ++ticks == StopAt)
                tab->SQLBreak();
        });
        timer.start(10);
        TDataGrid &grid = tab->ResultsGrid();
        const QRect caption = grid.CellRect(1, 0);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          QPoint(caption.right() - grid.CellMarginHorz - grid.SortButtonWidth() / 2,
                                 caption.center().y()));
        // The sort runs within the click, so the count is complete once mouseClick has returned.
        return ticks;
    }
    QString Text(int Row) { return tab->ResultsGrid().GetCellText(1, Row, false); }

    TDbDataSet ds;
};

} // namespace

TEST_F(TabFormLongSortTest, StopKeepsTheOrderAndTheWindowAnswersWhileTheRowsAreSorted)
{
    // The first row is n0000000 both before and after an ascending sort. The last row tells them
    // apart: n0992081 as loaded, n0999999 once sorted.
    const QString first = Text(1), last = Text(kRows);
    EXPECT_GE(SortCountingTicks(3), 3); // Stop pressed on the third turn
    EXPECT_EQ(tab->ResultsGrid().GetColSortIndicator(1, citDisplay), sdNone);
    EXPECT_EQ(Text(1), first);
    EXPECT_EQ(Text(kRows), last);
    EXPECT_FALSE(tab->isBusy());
    EXPECT_TRUE(tab->LogLines().Lines().contains(QStringLiteral("Sort stopped.")));

    EXPECT_GE(SortCountingTicks(0), 3) << "the timer turns while the rows are sorted";
    EXPECT_EQ(tab->ResultsGrid().GetColSortIndicator(1, citDisplay), sdAsc);
    // Samples about a thousand rows in place of a million. Row r must hold r - 1, so row 998 is
    // n0000997; the last row is checked on its own below.
    for (int r = 1; r < kRows; r += 997)
        ASSERT_EQ(Text(r), QStringLiteral("n%1").arg(r - 1, 7, 10, QLatin1Char('0')));
    EXPECT_EQ(Text(kRows), QStringLiteral("n%1").arg(kRows - 1, 7, 10, QLatin1Char('0')));

    // The next click (descending) stopped: the rows stay ascending.
    EXPECT_GE(SortCountingTicks(3), 3); // Stop pressed on the third turn
    // The arrow must still match the rows: a completed descending sort would put n0999999 in row
    // 1.
    EXPECT_EQ(tab->ResultsGrid().GetColSortIndicator(1, citDisplay), sdAsc);
    EXPECT_EQ(Text(1), QStringLiteral("n0000000"));
    EXPECT_EQ(Text(kRows), QStringLiteral("n%1").arg(kRows - 1, 7, 10, QLatin1Char('0')));
}
