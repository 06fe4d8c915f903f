// The result grid widget, offscreen: selection by mouse, sorting, keys, record edits and
// paste, with a fake cell callback and scripted dialogs.
#include "DataGridTestGrid.h"

#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "resultgrid/gridbase/InplaceEdit.h"

#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

using Sel = TSelectionArray;

TEST(DataGridWidget, NewGridAndSetUp)
{
    // With no records the grid still has two rows: caption row 0 and a placeholder row that
    // carries the message and is numbered 1.
    DataGridTestGrid g(3, 0);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.GetCellText(1, 1, true), "** No Records **");
    EXPECT_EQ(g.GetCellText(0, 1, true), "1");
    EXPECT_EQ(uint32_t(g.Options().toInt()), 0x4ABFu);

    // Five rows are the caption row, three records and the insert row at index 4, whose cells read
    // as empty text.
    g.Setup(3, 3, gmEditInsert);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_TRUE(g.IsInsertRow(4));
    EXPECT_EQ(g.GetCellText(1, 4, true), "");

    // Hiding changes the display numbering but not the data numbering: citData still counts 3
    // columns, while ColCount is the row number column plus the two shown. Display column 2 now
    // reads data column 3, hence "c3r1".
    g.HideCol(2);
    EXPECT_EQ(g.GetColCount(citData), 3);
    EXPECT_EQ(g.DataColCount(), 2);
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_EQ(g.GetCellText(2, 1, true), "c3r1");

    g.Setup(3, 2, gmEdit);
    g.SetTransposed(true); // only in browse
    EXPECT_FALSE(g.Transposed());
    // Setup brings the hidden column back and leaves the edit mode, so the same call now
    // transposes. The 4 columns are 2 fixed ones plus 2 records, the 4 rows are the number row
    // plus 3 data columns. Record numbers stand in row 0 and captions in column 1.
    g.Setup(3, 2, gmBrowse);
    g.SetTransposed(true);
    EXPECT_TRUE(g.Transposed());
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.FixedCols(), 2);
    EXPECT_EQ(g.GetCellText(2, 0, true), "1");
    EXPECT_EQ(g.GetCellText(1, 2, true), "Col2");
}

TEST(DataGridWidget, CaptionAndRowNumberClicks)
{
    DataGridTestGrid g;
    g.ShowFocused();
    // A plain click starts the selection with 3, Ctrl adds 5, and Ctrl on the selected 3 takes it
    // out again, which leaves 5.
    g.ClickAt(g.CaptionPoint(3));
    g.ClickAt(g.CaptionPoint(5), Qt::ControlModifier);
    g.ClickAt(g.CaptionPoint(3), Qt::ControlModifier);
    EXPECT_EQ(g.GetSelectionType(), stCols);
    EXPECT_EQ(g.GetSelectedCols(false), (Sel{5}));

    // Column 0 selects rows. Shift extends upwards from the anchor row 4 to 2, and the result
    // still comes back in ascending order.
    g.ClickAt(g.CellCenter(0, 4));
    g.ClickAt(g.CellCenter(0, 2), Qt::ShiftModifier);
    EXPECT_EQ(g.GetSelectionType(), stRows);
    EXPECT_EQ(g.GetSelectedRows(false), (Sel{2, 3, 4}));
    // With rows selected, passing true reports all six columns the selection covers, while false
    // reports columns selected as such, of which there are none.
    EXPECT_EQ(g.GetSelectedCols(true), (Sel{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(g.GetSelectedCols(false).empty());
    // Each of the three copied rows ends in a line break, the last one too.
    EXPECT_EQ(g.CopyToString(coData).count(QStringLiteral("\r\n")), 3);

    // Shift-click on a caption extends from the current column.
    g.ClickAt(g.CaptionPoint(2));
    g.ClickAt(g.CaptionPoint(4), Qt::ShiftModifier);
    EXPECT_EQ(g.GetSelectedCols(false), (Sel{2, 3, 4}));

    // Moving the current cell with the keyboard drops a column selection ...
    g.Key(Qt::Key_Down);
    EXPECT_EQ(g.GetSelectionType(), stNone);
    // ... but keeps a range.
    g.Key(Qt::Key_Right, Qt::ShiftModifier);
    g.Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(g.GetSelectionType(), stRange);

    // Pressing a caption within 5 pixels of its right edge neither selects nor sorts.
    const QRect cap = g.CellRect(3, 0);
    g.ClickAt(QPoint(cap.right() - 2, cap.center().y()));
    EXPECT_NE(g.GetSelectionType(), stCols);
    EXPECT_EQ(g.GetColSortIndicator(3, citDisplay), sdNone);
}

TEST(DataGridWidget, ManyRowsSpanSelectionIsOneStep)
{
    DataGridTestGrid g(3, 5000000);
    g.ShowFocused();
    g.ClickAt(g.CellCenter(0, 1));
    // Scrolling brings the last row into view so that it can be clicked, and must leave the anchor
    // set at row 1 alone for the Shift-click to span all five million rows.
    g.SetTopRow(4999990);
    g.ClickAt(g.CellCenter(0, 5000000), Qt::ShiftModifier);
    EXPECT_EQ(g.GetSelectionType(), stRows);
    EXPECT_TRUE(g.IsCellSelected(2, 2500000));
    EXPECT_EQ(g.GetRowCount(citDisplay), 5000000);
    EXPECT_EQ(g.requests > 0, true);
    // Membership is answered without walking the rows.
    EXPECT_TRUE(g.IsCellSelected(1, 5000000));
    // Row 0 is the caption row and stays outside a selection of all records.
    EXPECT_FALSE(g.IsCellSelected(1, 0));
}

TEST(DataGridWidget, TopLeftCellSelectsAllCollapsesAndTransposes)
{
    DataGridTestGrid g(3, 4);
    g.ShowFocused();
    // A data cell is made current first, so that the next click on the top left cell has a
    // position to extend or collapse from.
    g.ClickAt(g.CellCenter(2, 2));
    g.ClickAt(g.CellCenter(0, 0));
    // Select all is a range, not a row or column selection: columns 1 to 3 and rows 1 to 4,
    // without the fixed cells. A second click on the same cell undoes it.
    EXPECT_EQ(g.GetNormalizedRangeSelection(), (TGridRect{1, 1, 3, 4}));
    g.ClickAt(g.CellCenter(0, 0));
    EXPECT_EQ(g.GetSelectionType(), stNone);
    g.ClickAt(g.CellCenter(0, 0), Qt::ControlModifier);
    EXPECT_TRUE(g.Transposed());
    // A transposed grid has two fixed columns, so 2 is the leftmost column the current cell can be
    // in.
    EXPECT_EQ(g.Col(), 2);
    g.ClickAt(g.CellCenter(0, 0), Qt::ControlModifier);
    EXPECT_FALSE(g.Transposed());
}

TEST(DataGridWidget, SortButtonPressAndRelease)
{
    DataGridTestGrid g(4, 3);
    std::vector<std::pair<int, TSortDir>> sorts;
    g.OnSortButtonClickedEvent = [&](TDataGrid *, Qt::KeyboardModifiers, int dataCol, TSortDir d,
                                     bool &, bool &) { sorts.emplace_back(dataCol, d); };
    g.ShowFocused();
    // Column 1 starts with an indicator so that the loop can show that sorting by column 2 clears
    // it.
    g.SetColSortIndicator(1, citDisplay, sdDesc);
    // The first click on an unsorted column gives ascending, and further clicks switch between
    // descending and ascending without going back to unsorted.
    for (TSortDir expected : {sdAsc, sdDesc, sdAsc}) {
        g.ClickAt(g.SortButtonPoint(2));
        EXPECT_EQ(g.GetColSortIndicator(2, citDisplay), expected);
        EXPECT_EQ(g.GetColSortIndicator(1, citDisplay), sdNone);
        // -1 means that no sort button is held down; the release must reset it.
        EXPECT_EQ(g.SortButtonDownCol(), -1);
    }
    EXPECT_EQ(sorts.size(), 3u);
    EXPECT_EQ(sorts.front(), std::make_pair(2, sdAsc));

    // Pressing on one button and releasing over another column does nothing.
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, g.SortButtonPoint(3));
    // The press alone marks the button as down. The sort is decided at the release, which here
    // lands on column 4, so the handler isn't called and the count stays 3.
    EXPECT_EQ(g.SortButtonDownCol(), 3);
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, g.SortButtonPoint(4));
    EXPECT_EQ(g.GetColSortIndicator(3, citDisplay), sdNone);
    EXPECT_EQ(g.SortButtonDownCol(), -1);
    EXPECT_EQ(sorts.size(), 3u);

    // A refusing handler leaves the indicators alone.
    g.OnSortButtonClickedEvent = [](TDataGrid *, Qt::KeyboardModifiers, int, TSortDir, bool &,
                                    bool &allow) { allow = false; };
    g.ClickAt(g.SortButtonPoint(4));
    EXPECT_EQ(g.GetColSortIndicator(4, citDisplay), sdNone);
    // Column 2 still has the ascending order from the third click of the loop: the old indicator
    // may be cleared only once the handler has allowed the new sort.
    EXPECT_EQ(g.GetColSortIndicator(2, citDisplay), sdAsc);
    // A sort by command asks the same handler as a click, so it is refused as well.
    g.SortColumn(4, sdDesc, false, false);
    EXPECT_EQ(g.GetColSortIndicator(4, citDisplay), sdNone);
}

// A handler that rebinds the grid (a new result arriving while its message box runs the event
// loop) leaves no column behind that the click still writes to.
TEST(DataGridWidget, ASortHandlerThatRebindsTheColumnsIsSurvived)
{
    DataGridTestGrid g(4, 3);
    g.ShowFocused();
    // A click: the handler allows the sort, the columns it clicked are gone.
    g.OnSortButtonClickedEvent = [&g](TDataGrid *, Qt::KeyboardModifiers, int, TSortDir, bool &,
                                      bool &) { g.Setup(2, 2, gmBrowse); };
    // Column 4 is clicked, but when the handler returns the grid has just two columns. Anything
    // done after the handler has to look the column up again instead of using what it held before.
    g.ClickAt(g.SortButtonPoint(4));
    EXPECT_EQ(g.GetColCount(citDisplay), 2);
    EXPECT_EQ(g.SortButtonDownCol(), -1);

    // A sort by command the handler refuses after rebinding.
    g.Setup(4, 3, gmBrowse);
    g.OnSortButtonClickedEvent = [&g](TDataGrid *, Qt::KeyboardModifiers, int, TSortDir, bool &,
                                      bool &allow) {
        g.Setup(1, 2, gmBrowse);
        allow = false;
    };
    // Refusing takes another path than allowing: here the grid has one column left when the call
    // for column 3 comes back to the refusal.
    g.SortColumn(3, sdDesc, false, false);
    EXPECT_EQ(g.GetColCount(citDisplay), 1);
}

TEST(DataGridWidget, EnterMovesLikeTab)
{
    DataGridTestGrid g(3, 3);
    g.ShowFocused();
    EXPECT_EQ(g.Col(), 1);
    // In browse mode Enter moves one column to the right and must not open an editor on the way.
    g.Key(Qt::Key_Return);
    EXPECT_EQ(g.Col(), 2);
    EXPECT_FALSE(g.EditorMode());
}

TEST(DataGridWidget, EnterInTheEditorMovesOnKeepingTheRecordInEdit)
{
    DataGridTestGrid g(3, 3, gmEdit);
    g.ShowFocused();
    // F2 opens the editor and starts the record edit in one step.
    g.Key(Qt::Key_F2);
    g.Type(QStringLiteral("new"));
    g.Key(Qt::Key_Return);
    EXPECT_EQ(g.Col(), 2);
    // The column changes but the row doesn't, which is why the record stays in edit: the edit
    // belongs to the row, not to the cell.
    EXPECT_EQ(g.Row(), 1);
    EXPECT_TRUE(g.RowEditing());
    EXPECT_EQ(g.GetCellText(1, 1, true), "c1r1new"); // F2 opens with the caret at the end
    EXPECT_FALSE(g.GetCellText(1, 1, true).contains(u'\r'));
    g.Key(Qt::Key_Down); // leaving the row ends the record, keeping its changes
    EXPECT_FALSE(g.RowEditing());
    ASSERT_EQ(g.finishes.size(), 1u);
    EXPECT_FALSE(g.finishes[0].canceled);
    // The finish carries one value per column, with "-" for a column that wasn't modified.
    EXPECT_EQ(g.finishes[0].values, (QStringList{"c1r1new", "-", "-"}));
}

TEST(DataGridWidget, WheelScrollsByLinesUnlessAKeyIsHeld)
{
    DataGridTestGrid g(3, 200);
    g.ShowFocused();
    auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
        const QPointF at(50, 50);
        // Qt reports wheel movement in eighths of a degree, so 120 is one notch of a usual wheel,
        // and a negative value scrolls down.
        QWheelEvent e(at, g.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(g.viewport(), &e);
    };
    // One notch moves by the system's line count, but by no more than a page, so the expected
    // value is capped by the rows in view.
    const int lines = std::min(QApplication::wheelScrollLines(), g.VisibleRowCount());
    wheel(-120, Qt::NoModifier);
    // The top row starts at 1 because the caption row is fixed and doesn't scroll.
    EXPECT_EQ(g.TopRow(), 1 + lines);
    wheel(120, Qt::NoModifier);
    EXPECT_EQ(g.TopRow(), 1);
    wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(g.TopRow(), 1);
}

TEST(DataGridWidget, EscapeRestoresTheCellAndCancelsAnUnchangedRecord)
{
    DataGridTestGrid g(3, 3, gmEdit);
    g.ShowFocused();
    g.Key(Qt::Key_F2);
    ASSERT_TRUE(g.RowEditing());
    g.Type(QStringLiteral("xyz"));
    // The column counts as modified while the editor is still open, so leaving the editor isn't
    // what sets the flag.
    EXPECT_TRUE(g.GetColInfo(1, citDisplay)->Modified);
    // A single Escape does two things here: it takes back the typed text and, as no other column
    // is changed, cancels the record as well. EscapeKeepsTheRecordWhileAnotherColumnIsChanged
    // covers the other case.
    g.Key(Qt::Key_Escape);
    EXPECT_FALSE(g.RowEditing());
    EXPECT_EQ(g.GetColInfo(1, citDisplay)->NewEditValue, "");
    ASSERT_EQ(g.finishes.size(), 1u);
    EXPECT_TRUE(g.finishes[0].canceled);
    EXPECT_EQ(g.GetCellText(1, 1, true), "c1r1");
}

TEST(DataGridWidget, PasteThreeLinesOnTheInsertRowAddsThreeRecords)
{
    DataGridTestGrid g(3, 2, gmEditInsert);
    g.ShowFocused();
    std::vector<QString> status;
    g.OnStatusMessage = [&](TDataGrid *, const QString &m) { status.push_back(m); };
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    // The answer has to be queued beforehand, because PasteText asks its question before it
    // returns.
    dialogs.AnswerMessage(mrYes);
    // With two records in rows 1 and 2, row 3 is the insert row. Starting there makes the paste
    // insert records instead of updating them.
    g.MoveCurrentCell(1, 3, true, true);
    // The line break at the end closes the third record and doesn't begin a fourth.
    g.PasteText(QStringLiteral("a\tb\r\nc\td\r\ne\tf\r\n"), {}, {});
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_TRUE(dialogs.Messages()[0].text.startsWith(
        "Clipboard contains 3 records with 2 columns.\r\nYou are about to insert 3 records"));
    ASSERT_EQ(g.finishes.size(), 3u);
    // Two pasted cells fill columns 1 and 2; the third column isn't touched and stays unmodified.
    EXPECT_EQ(g.finishes[2].values, (QStringList{"e", "f", "-"}));
    EXPECT_EQ(g.DataRowCount(), 5);
    EXPECT_FALSE(g.RowEditing());
    EXPECT_EQ(status.back(), "EditMode: Paste inserted 3 records.");
    // Records started by a paste of several lines carry the paste context, unlike the single line
    // in PasteOneLineStaysInEdit, which counts as an edit by the user.
    for (const auto &s : g.starts)
        EXPECT_EQ(s.context, TEditContext::ecPaste);
}

TEST(DataGridWidget, PasteOneLineStaysInEdit)
{
    DataGridTestGrid g(3, 2, gmEditInsert);
    g.ShowFocused();
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    // The paste begins in column 2, so its two cells go to columns 2 and 3 and just fit.
    g.MoveCurrentCell(2, 3, true, true);
    g.PasteText(QStringLiteral("p\tq"), {}, {});
    EXPECT_TRUE(dialogs.Messages().isEmpty());
    // A single line is written into the open record without a question, and the record isn't
    // finished: the user can still change or cancel it.
    EXPECT_TRUE(g.RowEditing());
    EXPECT_EQ(g.GetEditRow(), 3);
    EXPECT_TRUE(g.finishes.empty());
    EXPECT_EQ(g.GetCellText(2, 3, true), "p");
    EXPECT_EQ(g.GetCellText(3, 3, true), "q");
    EXPECT_EQ(g.starts.at(0).context, TEditContext::ecUser);
}

TEST(DataGridWidget, PasteChecksAndRefusals)
{
    struct Case
    {
        const char *what;
        // Row comes before column here, while MoveCurrentCell takes the column first.
        int row, col;
        QString text;
        QString message; // start of the box text
    };
    // Three ways not to fit: lines of two cells and one cell; two cells starting in column 3 of 3;
    // and two records starting in row 5 of 5, where edit mode has no insert row to take the
    // second.
    const Case cases[] = {
        {"column counts differ", 1, 1, "a\tb\r\nc", "The clipboard records don't all"},
        {"too many columns", 1, 3, "a\tb",
         "Clipboard contains 1 records with 2 columns."
         "\r\nPaste will not fit in the grid"},
        {"updates past the data", 5, 1, "a\r\nb",
         "Clipboard contains 2 records with 1 columns."
         "\r\nPaste will not fit in the grid starting "
         "at the currently selected cell.  Note"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DataGridTestGrid g(3, 5, gmEdit);
        g.ShowFocused();
        TScriptedDialogProvider dialogs;
        TDialogProviderScope scope(dialogs);
        g.MoveCurrentCell(c.col, c.row, true, true);
        g.PasteText(c.text, {}, {});
        ASSERT_EQ(dialogs.Messages().size(), 1);
        EXPECT_TRUE(dialogs.Messages()[0].text.startsWith(c.message))
            << dialogs.Messages()[0].text.toStdString();
        // All checks come before the first record is started, so a refused paste leaves no record
        // half changed.
        EXPECT_TRUE(g.starts.empty());
        EXPECT_FALSE(g.RowEditing());
    }

    // A refused start stops the paste with its message; nothing is counted or changed.
    DataGridTestGrid g(3, 5, gmEdit);
    g.ShowFocused();
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    std::vector<QString> status;
    g.OnStatusMessage = [&](TDataGrid *, const QString &m) { status.push_back(m); };
    // This answers the question before the paste. The second box is the error from the start of
    // the first record, which ends the paste before the second line is tried.
    dialogs.AnswerMessage(mrYes);
    g.throwOnStart = true;
    g.MoveCurrentCell(1, 2, true, true);
    g.PasteText(QStringLiteral("a\r\nb"), {}, {});
    ASSERT_EQ(dialogs.Messages().size(), 2);
    EXPECT_EQ(dialogs.Messages()[1].text,
              "Start of record edit returned an error: locked by another session");
    // The closing status is sent after a failure too, with the number of records really updated.
    EXPECT_EQ(status.back(), "EditMode: Paste updated 0 records.");
    EXPECT_TRUE(g.finishes.empty());
    EXPECT_EQ(g.GetColInfo(1, citDisplay)->NewEditValue, "");
}

TEST(DataGridWidget, PastedFileNameGoesToALargeObjectColumn)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pic.png"));
    // Creates an empty file, so that the pasted name belongs to a file that exists.
    QFile(file).open(QIODevice::WriteOnly);
    DataGridTestGrid g(2, 3, gmEdit);
    g.ShowFocused();
    g.GetColInfo(1, citData)->DataType = 15;
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    g.PasteText(QString(), {file}, {});
    EXPECT_TRUE(g.RowEditing());
    // The cell shows the path as pending while the record is still in edit.
    EXPECT_EQ(g.GetCellText(1, 1, true), "Pending: " + file);
    // Ends the first record so that the paste of two files starts from a grid without an open
    // edit. That paste is refused with a message.
    g.EndEdit(true, TEditContext::ecUser);
    g.PasteText(QString(), {file, file}, {});
    EXPECT_TRUE(dialogs.Messages().back().text.startsWith("Only one file can be copied"));
}

TEST(DataGridWidget, ErrorLatchStopsRequestsUntilSetUp)
{
    DataGridTestGrid g(3, 5);
    // The fake callback fails for row 2, which the first paint reaches.
    g.failRow = 2;
    g.ShowFocused();
    g.viewport()->repaint();
    EXPECT_TRUE(g.Model().ErrorInGetData);
    // The count is taken after the failure. An equal count after another paint shows that the
    // latch keeps the grid from asking again with each repaint.
    const int before = g.requests;
    g.viewport()->repaint();
    EXPECT_EQ(g.requests, before);
    // Row 1 could be read, but under the latch its cells come back empty too.
    EXPECT_EQ(g.GetCellText(1, 1, true), "");
    // The failure has to be switched off before Setup clears the latch, or painting row 2 would
    // set it again.
    g.failRow = -1;
    g.Setup(3, 5, gmBrowse);
    EXPECT_EQ(g.GetCellText(1, 1, true), "c1r1");
}

TEST(DataGridWidget, DisplayStateRestoredAfterReload)
{
    DataGridTestGrid g(5, 50);
    g.ShowFocused();
    g.ClickAt(g.CaptionPoint(2));
    g.ClickAt(g.CaptionPoint(4), Qt::ControlModifier);
    TDataGrid::TGridDisplayState state;
    g.GetGridDisplayState(state);
    // Setup drops the selection even when the size stays the same, so the state has to be saved
    // before it and put back after it.
    g.Setup(5, 50, gmBrowse);
    EXPECT_EQ(g.GetSelectionType(), stNone);
    g.SetGridDisplayState(state);
    EXPECT_EQ(g.GetSelectedCols(false), (Sel{2, 4}));

    g.ClearSelections(true, true, true);
    g.MoveCurrentCell(3, 30, true, true);
    // Passing false keeps the anchor at column 3, row 30, and extends the range to column 4, row
    // 32, which also becomes the current cell.
    g.MoveCurrentCell(4, 32, false, true);
    g.GetGridDisplayState(state);
    g.Setup(5, 10, gmBrowse); // fewer rows: the saved cells are outside
    g.SetGridDisplayState(state);
    EXPECT_EQ(g.GetSelectionType(), stNone);
    g.Setup(5, 50, gmBrowse);
    // The same saved state is used again: a restore that didn't fit must not have altered it.
    g.SetGridDisplayState(state);
    EXPECT_EQ(g.GetNormalizedRangeSelection(), (TGridRect{3, 30, 4, 32}));
    EXPECT_EQ(g.Col(), 4);
    EXPECT_EQ(g.Row(), 32);
}

TEST(DataGridWidget, SelectedColumnsDraggedTogether)
{
    DataGridTestGrid g(9, 3);
    g.ShowFocused();
    // The second argument adds to the selection instead of replacing it, so the loop ends with 2,
    // 3 and 6 selected.
    for (int c : {2, 3, 6})
        g.SelectCols(c, true, true, false);
    int from = 2, to = 8;
    // The call returns false although the columns have moved. Taking 2, 3 and 6 out of 1 to 9
    // leaves 1 4 5 7 8 9; put back so that the block ends at position 8 this gives 1 4 5 7 8 2 3 6
    // 9.
    EXPECT_FALSE(g.FinishColumnDrag(from, to, QPoint()));
    // The selection follows the moved columns to their new positions, where they now stand side by
    // side in their old order.
    EXPECT_EQ(g.GetSelectedCols(false), (Sel{6, 7, 8}));
    EXPECT_EQ(g.GetColInfo(6, citDisplay)->DataCol(), 2);
    EXPECT_EQ(g.GetColInfo(7, citDisplay)->DataCol(), 3);
    EXPECT_EQ(g.GetColInfo(8, citDisplay)->DataCol(), 6);
    EXPECT_EQ(g.GetColInfo(2, citDisplay)->DataCol(), 4);
    EXPECT_EQ(g.GetCellText(6, 1, true), "c2r1");
}

TEST(DataGridWidget, DeleteRowShiftsTheRowSelection)
{
    DataGridTestGrid g(2, 8, gmEdit);
    g.ShowFocused();
    for (int r : {3, 5, 7})
        g.SelectRows(r, true, true, false);
    EXPECT_TRUE(g.DeleteRow(3));
    EXPECT_EQ(g.DataRowCount(), 7);
    // The deleted row 3 leaves the selection and the rows below move up by one, so 5 becomes 4 and
    // 7 becomes 6. Without the shift other records would end up selected.
    EXPECT_EQ(g.GetSelectedRows(false), (Sel{4, 6}));
    EXPECT_EQ(g.finishes.back().type, etDelete);
    // Seven records are left, so row 8 is out of range. That throws, while a deletion that is
    // merely refused returns false.
    EXPECT_THROW(g.DeleteRow(8), Exception);

    // Nothing deleted: false (browse mode, a refusal, a record in edit).
    g.allowFinish = false;
    EXPECT_FALSE(g.DeleteRow(2));
    EXPECT_EQ(g.DataRowCount(), 7);
    DataGridTestGrid browse(2, 3);
    EXPECT_FALSE(browse.DeleteRow(1));
}

TEST(DataGridWidget, RecordEditStatesAndModeChangeRefusal)
{
    DataGridTestGrid g(2, 3, gmEditInsert);
    g.ShowFocused();
    g.MoveCurrentCell(1, 4, true, true);
    // Starting an edit on insert row 4 turns it into a fourth record, and a new insert row appears
    // below it at 5.
    ASSERT_TRUE(g.StartEdit(TEditContext::ecUser));
    EXPECT_EQ(g.starts.back().type, etInsert);
    EXPECT_EQ(g.DataRowCount(), 4);
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_TRUE(g.IsInsertRow(5));
    // Passing true drops the record just begun, so the count falls back to 3.
    EXPECT_TRUE(g.EndEdit(true, TEditContext::ecUser));
    EXPECT_EQ(g.DataRowCount(), 3);

    g.MoveCurrentCell(1, 2, true, true);
    ASSERT_TRUE(g.InsertAtCurrent());
    // The new record takes row 2, and the record that was there moves down to row 3.
    EXPECT_EQ(g.GetCellText(1, 3, true), "c1r2");
    g.allowFinish = false;
    // Changing the mode has to end the open record first. As that end is refused, the call throws
    // and the old mode stays.
    EXPECT_THROW(g.SetGridMode(gmBrowse), Exception);
    EXPECT_EQ(g.GridMode(), gmEditInsert);
    // Leaving the row keeps the record when its end is refused.
    g.Key(Qt::Key_Down);
    // The current cell may leave the row only if the record ends, so a refused end holds it on row
    // 2. Once ending is allowed the same key moves on.
    EXPECT_EQ(g.Row(), 2);
    g.allowFinish = true;
    g.Key(Qt::Key_Down);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_FALSE(g.RowEditing());

    g.allowStart = false;
    EXPECT_FALSE(g.StartEdit(TEditContext::ecUser));
    EXPECT_FALSE(g.RowEditing());
}

TEST(DataGridWidget, CacheKeepsTextsAfterTheDataIsGone)
{
    DataGridTestGrid g(3, 250);
    g.HideCol(2);
    g.CacheData(100);
    // Without the callback, texts can come from nowhere but the cache.
    g.OnGetCellData = nullptr;
    // The cache holds 100 of the 250 rows, plus one row with the note that the data was cut off.
    EXPECT_EQ(g.DataRowCount(), 101);
    // Column 2 is hidden, so display column 2 is data column 3 in the cache as well.
    EXPECT_EQ(g.GetCellText(2, 100, true), "c3r100");
    EXPECT_EQ(g.GetCellText(1, 101, true), "Dataset Truncated");
    EXPECT_TRUE(g.UsingDataCache());
    g.Setup(3, 2, gmBrowse);
    EXPECT_FALSE(g.UsingDataCache());
}

TEST(DataGridWidget, ClipboardCopyOfARangeWithTitles)
{
    DataGridTestGrid g(3, 3);
    g.ShowFocused();
    g.MoveCurrentCell(2, 2, true, true);
    g.MoveCurrentCell(3, 3, false, true);
    g.CopyToClipboard(coData | coTitles);
    // A range of several rows has a line break after each line, whereas a single cell, copied
    // below, is the bare text without one.
    EXPECT_EQ(QApplication::clipboard()->text(), "Col2\tCol3\r\nc2r2\tc3r2\r\nc2r3\tc3r3\r\n");
    g.MoveCurrentCell(1, 1, true, true);
    g.Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "c1r1");
}

// Not a check: renders each mode to TAVRIMOOR_SCREENSHOT_DIR when set, to be looked at.
TEST(DataGridWidget, ScreenshotsWhenAsked)
{
    const QString dir = qEnvironmentVariable("TAVRIMOOR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TAVRIMOOR_SCREENSHOT_DIR not set";
    struct Shot
    {
        const char *name;
        TGridMode mode;
        bool transposed;
    };
    for (const Shot &s :
         {Shot{"browse", gmBrowse, false}, Shot{"edit", gmEdit, false},
          Shot{"insert", gmEditInsert, false}, Shot{"transposed", gmBrowse, true}}) {
        DataGridTestGrid g(5, 30, s.mode, {640, 300});
        g.GetColInfo(2, citData)->SetReadOnly(true);
        g.SetColSortIndicator(1, citData, sdAsc);
        g.SetColSortIndicator(3, citData, sdDesc);
        g.ShowAltRowColor = true;
        // Replaces the fake data with harder cases: a null in every third row of column 4, and
        // tabs, line breaks and a long text in column 5.
        g.OnGetCellData = [](TDataGrid *, int c, int r, bool, TCellValue &v) {
            if (c == 4 && r % 3 == 0)
                v = QVariant();
            else if (c == 5)
                v = QStringLiteral("a\tb\r\nc %1 with a long tail of text").arg(r);
            else
                v = QStringLiteral("c%1r%2").arg(c).arg(r);
        };
        g.SetNullText(QStringLiteral("[null]"));
        g.ShowFocused();
        g.AutoSize(astBoth, asrVisible, -1);
        if (s.transposed)
            g.SetTransposed(true);
        // The last grid row is the insert row in this mode.
        if (s.mode == gmEditInsert)
            g.MoveCurrentCell(1, g.RowCount() - 1, true, true);
        if (s.mode == gmEdit) {
            g.MoveCurrentCell(2, 3, true, true);
            g.StartEdit(TEditContext::ecUser);
        }
        if (s.mode == gmBrowse && !s.transposed) {
            g.SelectCols(3, false, true, false);
        }
        // QPixmap::save doesn't create directories, so the directory named in the variable has to
        // exist already.
        g.grab().save(QDir(dir).filePath(QStringLiteral("datagrid-%1.png").arg(s.name)));
    }
}

TEST(DataGridWidget, DragAlongRowNumbersExtendsWithTheTimer)
{
    DataGridTestGrid g(3, 200);
    g.ShowFocused();
    // The button stays down until the release at the end, and timer 2 runs for as long as the drag
    // does.
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, g.CellCenter(0, 3));
    EXPECT_EQ(g.DragState(), dsRows);
    EXPECT_TRUE(g.GridTimerActive(2));
    QTest::mouseMove(g.viewport(), g.CellCenter(0, 6));
    // Runs one step of the drag by hand, so the test doesn't have to wait for the timer.
    g.TickDrag();
    EXPECT_EQ(g.GetSelectedRows(false), (Sel{3, 4, 5, 6}));
    // Below the client area the grid scrolls and the selection follows.
    QTest::mouseMove(g.viewport(), QPoint(5, g.viewport()->height() + 10));
    // Read before the step, to show that one tick scrolls by exactly one row.
    const int top = g.TopRow();
    g.TickDrag();
    EXPECT_EQ(g.TopRow(), top + 1);
    EXPECT_EQ(g.GetSelectedRows(false).back(), g.TopRow() + g.VisibleRowCount() + 1);
    // The release arrives outside the viewport's area and must still end the drag and stop the
    // timer, or the grid would go on scrolling.
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, QPoint(5, g.viewport()->height() + 10));
    EXPECT_EQ(g.DragState(), dsNone);
    EXPECT_FALSE(g.GridTimerActive(2));
}

TEST(DataGridWidget, CaptionHintForCutCaptions)
{
    DataGridTestGrid g(3, 3);
    g.ShowHeaderHints = true;
    g.SetColCaption(2, citData, QStringLiteral("A caption far too long for its column"));
    g.ShowFocused();
    QTest::mouseMove(g.viewport(), g.CaptionPoint(1));
    QLabel *hint = g.findChild<QLabel *>(QStringLiteral("DataGridHeaderHint"));
    // The short caption of column 1 fits, so the hint label may be missing or hidden; both count
    // as no hint.
    EXPECT_TRUE(hint == nullptr || !hint->isVisible());
    QTest::mouseMove(g.viewport(), g.CaptionPoint(2));
    // Looked up again, because the label may not have existed at the first search.
    hint = g.findChild<QLabel *>(QStringLiteral("DataGridHeaderHint"));
    if (QApplication::applicationState() != Qt::ApplicationActive)
        GTEST_SKIP() << "the offscreen platform does not report an active application";
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), "A caption far too long for its column");
    QTest::mouseMove(g.viewport(), g.CellCenter(2, 2));
    EXPECT_FALSE(hint->isVisible());
}

TEST(DataGridWidget, CopyFollowsTheSelectionKind)
{
    DataGridTestGrid g(3, 2);
    g.ShowFocused();
    g.SelectCols(1, false, true, false);
    // True as second argument keeps column 1 selected, so the copy holds columns 1 and 3 and
    // leaves out 2.
    g.SelectCols(3, true, false, false);
    EXPECT_EQ(g.CopyToString(coData | coTitles), "Col1\tCol3\r\nc1r1\tc3r1\r\nc1r2\tc3r2\r\n");
    // False replaces the column selection by row 2. A copy of one row has no line break at its
    // end.
    g.SelectRows(2, false, true, false);
    EXPECT_EQ(g.CopyToString(coData), "c1r2\tc2r2\tc3r2");
    g.ClearSelections(true, true, true);
    g.SetTransposed(true);
    // In the transposed grid columns 2 and 3 are records 1 and 2, and rows 1 and 2 are data
    // columns 1 and 2.
    g.MoveCurrentCell(2, 1, true, true);
    g.MoveCurrentCell(3, 2, false, true);
    // Transposed: records are columns, each line starts with its row's caption.
    EXPECT_EQ(g.CopyToString(coData | coTitles), "Col1\tc1r1\tc1r2\r\nCol2\tc2r1\tc2r2\r\n");
    EXPECT_EQ(g.CopyToString(coTitles), "Col1\r\nCol2\r\n");
}

TEST(DataGridWidget, EscapeKeepsTheRecordWhileAnotherColumnIsChanged)
{
    DataGridTestGrid g(3, 3, gmEdit);
    g.ShowFocused();
    g.Key(Qt::Key_F2);
    g.Type(QStringLiteral("1"));
    // Tab takes the text over into column 1 and moves on within the same record, which gives
    // "c1r11": the old text with the typed 1 after it.
    g.Key(Qt::Key_Tab);
    g.Key(Qt::Key_F2);
    g.Type(QStringLiteral("2"));
    // This Escape takes back column 2 alone. Column 1 is still modified, so cancelling the record
    // here would lose that change.
    g.Key(Qt::Key_Escape);
    EXPECT_TRUE(g.RowEditing());
    EXPECT_EQ(g.GetCellText(2, 1, true), "c2r1");
    EXPECT_EQ(g.GetCellText(1, 1, true), "c1r11");
    g.Key(Qt::Key_Escape); // editor closed: the record edit is cancelled
    EXPECT_FALSE(g.RowEditing());
    EXPECT_EQ(g.GetCellText(1, 1, true), "c1r1");
}

TEST(DataGridWidget, LargeRowSelectionRestoredInRuns)
{
    DataGridTestGrid g(2, 3000000);
    g.ShowFocused();
    g.SelectRows(5, false, true, false);
    g.ClickAt(g.CellCenter(0, 5));
    g.SetTopRow(2000000);
    // The click set the anchor at row 5, so the selection becomes rows 5 to 2,000,000. The next
    // call adds 2,500,000 as a row apart from that run.
    g.ClickAt(g.CellCenter(0, 2000000), Qt::ShiftModifier);
    g.SelectRows(2500000, true, false, false);
    TDataGrid::TGridDisplayState state;
    g.GetGridDisplayState(state);
    // 1,999,996 rows in the run plus the single one make 1,999,997 saved rows.
    ASSERT_EQ(state.SelRows.size(), size_t(2000000 - 5 + 1 + 1));
    g.Setup(2, 2200000, gmBrowse); // the last saved row is gone now
    // Rows that no longer exist are left out of the restore, not the whole selection as with the
    // range in DisplayStateRestoredAfterReload. The run fits into 2,200,000 rows and comes back
    // complete.
    g.SetGridDisplayState(state);
    EXPECT_EQ(g.GetSelectionType(), stRows);
    EXPECT_TRUE(g.IsCellSelected(1, 5));
    EXPECT_TRUE(g.IsCellSelected(1, 1234567));
    EXPECT_FALSE(g.IsCellSelected(1, 4));
    EXPECT_FALSE(g.IsCellSelected(1, 2000001));
    EXPECT_EQ(g.GetSelectedRows(false).size(), size_t(2000000 - 5 + 1));
}

TEST(DataGridWidget, ProportionalBarShowsTheVisibleShare)
{
    DataGridTestGrid g(3, 1000);
    g.SetScrollBars(ssBoth);
    g.ShowFocused();
    // Twice as many rows as fit below the caption row.
    const int visible = g.VisibleRowCount();
    g.Setup(3, 2 * visible, gmBrowse);
    QApplication::processEvents();
    QScrollBar *bar = g.verticalScrollBar();
    // The slider's share of the bar in Qt is the page step divided by range plus page step. With
    // half of the rows in view it should be near 0.5; the tolerance allows for rounding to whole
    // rows.
    const double share =
        double(bar->pageStep()) / (bar->maximum() - bar->minimum() + bar->pageStep());
    EXPECT_NEAR(share, 0.5, 0.08);
    g.ProportionalScrolling = false;
    // The flag is a plain member, so the bars are recalculated by an explicit call after it
    // changes.
    g.ReCalcProportionalScrollbars();
    EXPECT_EQ(bar->maximum(), 127);
    EXPECT_EQ(bar->pageStep(), 0);
}

TEST(DataGridWidget, OnlyATextThatDiffersFromTheShownOneChangesAColumn)
{
    struct Case
    {
        const char *name;
        TGridMode mode;
        QString typed;
        int backspaces;
        int leave;
        QStringList values; // as the finished record carries them ("-": not modified)
    };
    // What counts is the text at the end, not whether a key was pressed: "c1r1" plus x and one
    // backspace is "c1r1" again, so nothing is modified. The new record is left with Up, to the
    // last existing record.
    const Case cases[] = {
        {"opened and left", gmEdit, QString(), 0, Qt::Key_Down, {"-", "-", "-"}},
        {"typed and taken back", gmEdit, QStringLiteral("x"), 1, Qt::Key_Down, {"-", "-", "-"}},
        {"typed", gmEdit, QStringLiteral("x"), 0, Qt::Key_Down, {"c1r1x", "-", "-"}},
        {"new record opened and left", gmEditInsert, QString(), 0, Qt::Key_Up, {"-", "-", "-"}},
    };
    for (const Case &c : cases) {
        DataGridTestGrid g(3, 3, c.mode);
        g.ShowFocused();
        if (c.mode == gmEditInsert)
            g.MoveCurrentCell(1, g.RowCount() - 1, true, true);
        g.Key(Qt::Key_F2);
        ASSERT_TRUE(g.RowEditing()) << c.name;
        g.Type(c.typed);
        for (int i = 0; i < c.backspaces; ++i)
            g.Key(Qt::Key_Backspace);
        g.Key(c.leave);
        // The record is finished once even if no column changed; the unchanged columns show as "-"
        // in its values.
        ASSERT_EQ(g.finishes.size(), 1u) << c.name;
        EXPECT_EQ(g.finishes[0].values, c.values) << c.name;
    }
}

TEST(DataGridWidget, CopiesAndCountsLeaveTheInsertRowOut)
{
    DataGridTestGrid g(2, 2, gmEditInsert);
    g.ShowFocused();
    // Both columns are selected over their full height, which on screen takes in the insert row 3.
    // The copy and the row list must still stop at record 2.
    g.SelectCols(1, false, true, false);
    g.SelectCols(2, true, false, false);
    EXPECT_EQ(g.CopyToString(coData), "c1r1\tc2r1\r\nc1r2\tc2r2\r\n");
    EXPECT_EQ(g.GetSelectedRows(true), (Sel{1, 2}));
}

TEST(DataGridWidget, TheEditorIsAlignedAsItsColumn)
{
    DataGridTestGrid g(3, 3, gmEdit);
    g.GetColInfo(1, citDisplay)->Alignment = taRightJustify;
    // Wide enough for the short text to fit into one half of the editor, which the comparison with
    // half the width relies on.
    g.SetColWidths(1, 200);
    g.ShowFocused();
    // Where the editor draws its text: the first and last columns of dark pixels.
    auto inked = [&] {
        const QImage shot = g.InplaceEditor()->grab().toImage();
        // Starts with values no pixel can give, so an image without dark pixels returns -1 as
        // last.
        int first = shot.width(), last = -1;
        for (int x = 0; x < shot.width(); ++x)
            for (int y = 0; y < shot.height(); ++y)
                if (qGray(shot.pixel(x, y)) < 128) {
                    first = std::min(first, x);
                    last = x;
                    // One dark pixel is enough for a column to count, so the rest of it is
                    // skipped.
                    break;
                }
        return std::pair{first, last};
    };
    struct Case
    {
        int col;
        bool atRight;
    };
    for (const Case c : {Case{1, true}, Case{2, false}}) {
        g.MoveCurrentCell(c.col, 1, true, true);
        g.Key(Qt::Key_F2);
        ASSERT_TRUE(g.InplaceEditor() && g.InplaceEditor()->Visible());
        const auto [first, last] = inked();
        const int width = g.InplaceEditor()->width();
        // Needed before the position checks: with nothing drawn, first would be the full width and
        // last -1, and both comparisons would pass.
        ASSERT_GE(last, 0) << "no text drawn in column " << c.col;
        if (c.atRight)
            EXPECT_GT(first, width / 2) << first << ".." << last << " of " << width;
        else
            EXPECT_LT(last, width / 2) << first << ".." << last << " of " << width;
        const QString dir = qEnvironmentVariable("TAVRIMOOR_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            g.grab().save(QDir(dir).filePath(QStringLiteral("editor-col%1.png").arg(c.col)));
        // Closes the editor and its record, so that the next column starts afresh.
        g.Key(Qt::Key_Escape);
    }
}

// Columns sized from the first rows of a million: after Ctrl+End a longer number there fits
// (only the rows in view are read), while a column the user sized keeps the width given.
TEST(DataGridWidget, ColumnsSizedFromTheirDataWidenForWiderValuesComingIntoView)
{
    for (const bool userSized : {false, true}) {
        SCOPED_TRACE(userSized ? "sized by the user" : "sized from its data");
        const int rows = 1000000;
        DataGridTestGrid g(2, rows);
        // Replaces the default callback and therefore counts the requests itself. The numbers grow
        // with the row, from "1000" in row 1 to "1000000000" in the last.
        g.OnGetCellData = [&](TDataGrid *, int c, int r, bool, TCellValue &v) {
            ++g.requests;
            v = c == 1 ? QString::number(qint64(r) * 1000) : QStringLiteral("x");
        };
        g.ShowFocused();
        g.AutoSize(astData, asrVisible, -1);
        const int sized = g.ColWidths(1);
        const int other = g.ColWidths(2);
        const int widest = g.GetTextWidth(QString::number(qint64(rows) * 1000));
        // The widening can be seen only if the width from the first rows is too small for the last
        // value.
        ASSERT_LT(sized, widest);
        int given = sized;
        if (userSized) {
            const QRect caption = g.CellRect(1, 0);
            // The right edge of a caption is the zone for resizing, so this press starts a change
            // of width and not a selection.
            const QPoint edge(caption.right(), caption.center().y());
            QTest::mousePress(g.viewport(), Qt::LeftButton, {}, edge);
            QTest::mouseMove(g.viewport(), edge + QPoint(5, 0));
            QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, edge + QPoint(5, 0));
            QApplication::processEvents();
            given = g.ColWidths(1);
            // Makes sure that the drag took effect; otherwise the second pass would test a column
            // that still has its automatic width.
            ASSERT_NE(given, sized);
        }
        // From here on only the cells read for the jump and the widening are counted.
        g.requests = 0;
        g.Key(Qt::Key_End, Qt::ControlModifier);
        for (int i = 0; i < 5; ++i) // the paint, then the widening after it
            QApplication::processEvents();
        EXPECT_EQ(g.Row(), rows);
        if (userSized)
            EXPECT_EQ(g.ColWidths(1), given);
        else
            EXPECT_GE(g.ColWidths(1), widest);
        // The values in column 2 are all the same, so it has no reason to widen in either pass.
        EXPECT_EQ(g.ColWidths(2), other);
        // Far below the million rows, so measuring the whole column would fail here.
        EXPECT_LT(g.requests, 1000) << "cells read";
    }
}
