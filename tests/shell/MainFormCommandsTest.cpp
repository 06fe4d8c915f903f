// The main window's grid, editor, tab run option and help commands offscreen: each triggered
// through its action reaches the current tab and changes what it names; a busy tab refuses
// and no tab only sets the status text.
#include "shell/mainwindow/MainForm.h"
#include "support/MainWindowTestSetup.h"

#include "connections/connmanager/ZConnManager.h"
#include "editoraids/editor/SqlEditor.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/help/EBookHelpViewer.h"
#include "foundation/help/HelpManager.h"
#include "platform/db/DbDataSet.h"
#include "querytab/tabform/TabForm.h"
#include "resultgrid/grid/DataGrid.h"
#include "shell/actions/MainActionList.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTest>

#include <span>

#include <gtest/gtest.h>

static void PrintTo(const TBufferCoord &c, std::ostream *os)
{
    *os << '(' << c.Char << ", " << c.Line << ')';
}

namespace {

// The last test compares the error box with this text exactly, so a change of wording in the
// program has to be made here too.
const QString BusyText = QStringLiteral("The Tab is busy running a statement.");
const QString NoTabText = QStringLiteral("Please create a tab first.");

// Each test gets a fresh window with one tab, whose grid shows three records held in memory; no
// database login is made. Dialogs are answered by the scripted provider and the modifier keys come
// from a member, so nothing waits for a person.
class MainFormCommandsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        PrepareMainWindowTest();
        // Set before the window is built on this manager.
        cm.LogoutDelayMs = 0;
        form = std::make_unique<TMainForm>(cm);
        // An empty handler stands in for ending the application, so a window that asks for it
        // cannot take the test process down.
        form->TerminateApplication = [] {};
        // The lambda reads the member at each call, so a test holds Ctrl down for a command by
        // assigning it beforehand.
        form->KeyState = [this] { return keys; };
        tab = form->CreateTab(QString());
        // A long caption over short numbers, and a short caption over long texts.
        TDbColumnDesc number, text;
        // The caption has 15 characters over single digits, while "w" stands over texts of up to
        // 31 characters. The autosize checks depend on this contrast.
        number.Name = QStringLiteral("sequence_number");
        number.DataType = ftInteger;
        text.Name = QStringLiteral("w");
        text.DataType = ftString;
        ds.SetupColumns({number, text});
        // The records go in as 2, 1, 3, which is neither ascending nor descending in either
        // column. A sort command that did nothing would therefore fail the order checks.
        ds.AppendRecord({2, QStringLiteral("second value of the text column")});
        ds.AppendRecord({1, QStringLiteral("first value of the text column")});
        ds.AppendRecord({3, QStringLiteral("third value of the text column")});
        // The grid is handed the address of the fixture's own data set, so it has to be detached
        // before that data set is destroyed.
        tab->GridManager.SetDataSet(&ds, -1, false);
    }
    void TearDown() override
    {
        // TearDown also runs after a fatal failure in SetUp, when there may be no window yet;
        // hence the test of the pointer in the loop condition.
        for (int i = 0; form && i < form->TabCount(); ++i)
            form->TabAt(i)->GridManager.SetDataSet(nullptr, -1, false);
        // Members are destroyed in reverse order of declaration, which would end the data set
        // before the window. Resetting the window here makes it go first, while the data set and
        // the connection manager still exist.
        form.reset();
        EndMainWindowTest();
    }

    // Triggers the action as a menu item, key or button would: only when it is enabled.
    void Run(const char *name)
    {
        // Brings the enabled states up to date first, because triggering a disabled QAction does
        // nothing. A failed ASSERT below leaves only this helper; the calling test goes on.
        form->UpdateMainActions();
        QAction *action = form->ActionList->Action(QLatin1String(name));
        ASSERT_TRUE(action) << name;
        EXPECT_TRUE(action->isEnabled()) << name;
        action->trigger();
    }
    // Looks the action up without refreshing its state, so a test sees the marks and shortcuts as
    // they stand. Callers use the result unchecked, so the name must exist.
    QAction *Action(const char *name) { return form->ActionList->Action(QLatin1String(name)); }
    // Goes through the tab pointer on each call, so it may not be used once the tabs are closed.
    TDataGrid &Grid() { return tab->ResultsGrid(); }
    // Data columns and rows count from 1: Cell(1, 1) is the first record's number as the grid
    // currently orders the records.
    QString Cell(int col, int row) { return Grid().GetCellText(col, row, false); }
    // Shows the window and gives the editor the focus; false when the platform would not.
    bool FocusEditor()
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        tab->ScriptText->setFocus();
        // Showing, activating and focusing take effect through events, so these are processed
        // before the focus is read. The result lets a test skip itself instead of failing on a
        // platform that gives no focus.
        QApplication::processEvents();
        return QApplication::focusWidget() == tab->ScriptText;
    }

    // Declared before the scope that refers to it, and so destroyed after it.
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
    // Declared before the window, which is constructed with a reference to it.
    TZConnManager cm;
    std::unique_ptr<TMainForm> form;
    // The fixture does not delete this pointer. It dangles after CloseAllTabs, so tests use it
    // only before that call.
    TTabForm *tab = nullptr;
    TDbDataSet ds;
    // QFlags starts out empty, meaning no key is held. A test that sets Ctrl clears it again
    // before its next plain command.
    Qt::KeyboardModifiers keys;
};

} // namespace

// Runs the six copy commands over the same selection and compares the clipboard exactly, including
// which results end in a line break: the plain copy and the two title copies do not, the other
// three do.
TEST_F(MainFormCommandsTest, GridCopiesPutTheirTextOnTheClipboard)
{
    struct Case
    {
        const char *action;
        QString text;
    };
    const QString first = QStringLiteral("2\tsecond value of the text column");
    // The records after the first, in the data set's unsorted order, each with its closing line
    // break.
    const QString rest = QStringLiteral(
        "1\tfirst value of the text column\r\n3\tthird value of the text column\r\n");
    const Case cases[] = {
        {"EditGridCopyAction", first},
        {"EditGridCopyAllAction", first + "\r\n" + rest},
        {"EditGridCopySelAction", "sequence_number\tw\r\n" + first + "\r\n"},
        {"EditGridCopyAllWTAction", "sequence_number\tw\r\n" + first + "\r\n" + rest},
        {"EditGridCopyTitlesAction", "sequence_number\tw"},
        {"EditGridCopyTitlesCommaAction", "sequence_number,w"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        // The first record's two cells are selected.
        Grid().ClearSelections(true, true, true);
        // The current cell is moved before the selection is set, so that the move cannot disturb
        // the selected range.
        Grid().MoveCurrentCell(1, 1, true, true);
        // The range reads left, top, right, bottom: columns 1 to 2 of row 1.
        Grid().SetSelection({1, 1, 2, 1});
        // A known text replaces the previous round's result, so a command that copied nothing
        // cannot pass on what was left there.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        Run(c.action);
        EXPECT_EQ(QApplication::clipboard()->text(), c.text);
    }
    // The Edit menu's "Copy Results" holds the six copies, the comma-separated titles last.
    QMenu *copies = form->menuBar()->findChild<QMenu *>(QStringLiteral("CopyResultsSubmenu"));
    ASSERT_TRUE(copies);
    ASSERT_EQ(copies->actions().size(), 6);
    EXPECT_EQ(copies->actions().last()->text(),
              QStringLiteral("Copy Titles Only (comma delimited)"));
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.MessageTexts().join("\n").toStdString();
}

// Three groups of column commands share one grid. The current cell, selection and order left by
// one step are the starting point of the next, so the steps cannot be reordered freely.
TEST_F(MainFormCommandsTest, AlignmentSortOrderAndColumnWidths)
{
    // The selected column takes the alignment, data and caption alike.
    const std::pair<const char *, TAlignment> alignments[] = {
        {"GridAlignRightAction", taRightJustify},
        {"GridAlignCenterAction", taCenter},
        {"GridAlignLeftAction", taLeftJustify},
    };
    // Kept to show in each round that the column outside the selection is left alone.
    const TAlignment numbersAlignment = Grid().GetColInfo(1, citDisplay)->Alignment;
    Grid().SelectCols(2, false, true, false);
    for (const auto &[action, alignment] : alignments) {
        SCOPED_TRACE(action);
        Run(action);
        EXPECT_EQ(Grid().GetColInfo(2, citDisplay)->Alignment, alignment);
        EXPECT_EQ(Grid().GetColInfo(2, citDisplay)->CaptionAlignment, alignment);
        EXPECT_EQ(Grid().GetColInfo(1, citDisplay)->Alignment, numbersAlignment);
    }

    // Sorting by the current column; Ctrl adds the column to the order instead of replacing it.
    Grid().ClearSelections(true, true, true);
    Grid().MoveCurrentCell(1, 1, true, true);
    Run("GridSortAscendingAction");
    EXPECT_EQ(QStringList({Cell(1, 1), Cell(1, 2), Cell(1, 3)}), QStringList({"1", "2", "3"}));
    EXPECT_EQ(Grid().GetColInfo(1, citDisplay)->SortDir, sdAsc);
    Run("GridSortDescendingAction");
    EXPECT_EQ(QStringList({Cell(1, 1), Cell(1, 2), Cell(1, 3)}), QStringList({"3", "2", "1"}));
    // The order text for the number column alone. The Ctrl step below must keep it as the leading
    // part and append the second column after "; ".
    const QString byNumberDesc = ds.IndexFieldNames();

    Grid().MoveCurrentCell(2, 1, true, true);
    keys = Qt::ControlModifier;
    Run("GridSortAscendingAction");
    EXPECT_TRUE(ds.IndexFieldNames().startsWith(byNumberDesc + QStringLiteral("; ")))
        << ds.IndexFieldNames().toStdString();
    EXPECT_EQ(Grid().GetColInfo(1, citDisplay)->SortDir, sdDesc);
    EXPECT_EQ(Grid().GetColInfo(2, citDisplay)->SortDir, sdAsc);
    // Without Ctrl the next sort has to drop the number column from the order and clear its mark,
    // not just add to it.
    keys = {};
    Run("GridSortDescendingAction");
    EXPECT_FALSE(ds.IndexFieldNames().contains(QStringLiteral("sequence_number")))
        << ds.IndexFieldNames().toStdString();
    EXPECT_EQ(Grid().GetColInfo(1, citDisplay)->SortDir, sdNone);
    // The texts compare alphabetically, so descending gives "third", "second", "first".
    EXPECT_EQ(QStringList({Cell(2, 1), Cell(2, 2), Cell(2, 3)}),
              QStringList({"third value of the text column", "second value of the text column",
                           "first value of the text column"}));

    // Autosizing: the long caption over short numbers against the short caption over long
    // texts tells titles, data and both apart.
    form->resize(900, 700);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    struct Sizing
    {
        const char *action;
        bool titles, data; // wide enough for the caption, for the longest text
    };
    const Sizing sizings[] = {
        {"GridAutosizeCaptionsAction", true, false},
        {"GridAutosizeDataAction", false, true},
        {"GridAutosizeAllAction", true, true},
    };
    // Both limits are measured with the grid's own text measure, so the checks hold for whatever
    // font the platform provides.
    const int captionWidth = Grid().GetTextWidth(QStringLiteral("sequence_number"));
    const int textWidth = Grid().GetTextWidth(QStringLiteral("second value of the text column"));
    ASSERT_GT(textWidth, captionWidth);
    for (const Sizing &s : sizings) {
        SCOPED_TRACE(s.action);
        // Both columns are narrowed to 5 each round, otherwise the width set by the previous
        // action could satisfy the check.
        Grid().SetColWidths(1, 5);
        Grid().SetColWidths(2, 5);
        Run(s.action);
        const int numbers = Grid().ColWidths(1), texts = Grid().ColWidths(2);
        // Comparing truth values tests both directions: a column that should fit must be wide
        // enough, and one that should not must stay narrower. For captions only, column 2 fits "w"
        // and so stays below the text width.
        EXPECT_EQ(numbers >= captionWidth, s.titles) << numbers;
        EXPECT_EQ(texts >= textWidth, s.data) << texts;
    }
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.MessageTexts().join("\n").toStdString();
}

TEST_F(MainFormCommandsTest, ResultPagesAndOrientation)
{
    // The order matters: ViewGridAction returns to the grid page, from which the three toggles
    // then step on, each starting where the last one stopped.
    const std::pair<const char *, const char *> pages[] = {
        {"ViewTextAction", "TextPage"},
        {"ViewLogAction", "LogPage"},
        {"ViewGridAction", "ShowPage"},
        // F12 cycles grid, text, log and back.
        {"ViewToggleGridViewAction", "TextPage"},
        {"ViewToggleGridViewAction", "LogPage"},
        {"ViewToggleGridViewAction", "ShowPage"},
    };
    for (const auto &[action, page] : pages) {
        SCOPED_TRACE(action);
        Run(action);
        EXPECT_EQ(tab->ActiveResultsPage(), QLatin1String(page));
    }

    ASSERT_EQ(tab->TabSplitter->orientation(), Qt::Vertical);
    Run("ViewToggleSQLPositionAction");
    EXPECT_EQ(tab->TabSplitter->orientation(), Qt::Horizontal);
    Run("ViewToggleSQLPositionAction");
    EXPECT_EQ(tab->TabSplitter->orientation(), Qt::Vertical);
}

TEST_F(MainFormCommandsTest, EditorCommandsChangeTheSelectedLines)
{
    if (!FocusEditor())
        GTEST_SKIP() << "the offscreen window did not take the focus";
    SqlEditor &editor = tab->Editor();
    const QString plain = QStringLiteral("select a\r\nfrom t\r\nwhere b = 1");
    const auto selectFirstTwo = [&] {
        editor.SetText(plain);
        editor.SetCaretAndSelection({7, 2}, {1, 1}, {7, 2});
    };

    selectFirstTwo();
    Run("EditCommentAction");
    EXPECT_EQ(editor.Text(), QStringLiteral("--select a\r\n--from t\r\nwhere b = 1"));
    // Runs on the selection the comment command left, without selecting again, so this also checks
    // that the selection still covers both lines.
    Run("EditUncommentAction");
    EXPECT_EQ(editor.Text(), plain);

    selectFirstTwo();
    Run("EditBlockIndentAction");
    const QStringList indented = editor.Text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(indented.size(), 3);
    // Either blanks or a tab count as indentation; its width is not fixed here. The trimmed text
    // below must be unchanged.
    EXPECT_TRUE(indented[0].startsWith(u' ') || indented[0].startsWith(u'\t'))
        << indented[0].toStdString();
    EXPECT_EQ(indented[0].trimmed(), QStringLiteral("select a"));
    EXPECT_EQ(indented[1].trimmed(), QStringLiteral("from t"));
    EXPECT_EQ(indented[2], QStringLiteral("where b = 1"));
    Run("EditBlockUnindentAction");
    EXPECT_EQ(editor.Text(), plain);

    // Ctrl+T belongs to the case toggle (before the new-tab key): upper, lower, title.
    EXPECT_EQ(Action("EditToggleCaseAction")->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    EXPECT_TRUE(Action("FocusNewTabAction")->shortcut().isEmpty());
    editor.SetText(QStringLiteral("Select a"));
    editor.SetCaretAndSelection({7, 1}, {1, 1}, {7, 1});
    // One selection serves all three presses, so each press has to leave the word selected for the
    // next.
    for (const char *expected : {"SELECT a", "select a", "Select a"}) {
        Run("EditToggleCaseAction");
        EXPECT_EQ(editor.Text(), QLatin1String(expected));
    }
    // The shortcut's other candidate would have opened a tab; there is still just the one.
    EXPECT_EQ(form->TabCount(), 1);
}

TEST_F(MainFormCommandsTest, GotoLineAndBracketsMoveTheCaret)
{
    SqlEditor &editor = tab->Editor();
    editor.SetText(QStringLiteral("select (a, (b))\r\nfrom t\r\nwhere x = 1"));
    editor.SetCaretXY({4, 2});

    // An answer without a value stands for a cancelled prompt.
    struct Case
    {
        std::optional<QString> answer;
        TBufferCoord caret;
    };
    // The cases build on each other. From {4, 2}, "3" leads to {4, 3} and "2,1" to {2, 1}, where
    // the last two must leave the caret.
    const Case cases[] = {
        {QStringLiteral("3"), {4, 3}},   // the line, column kept
        {QStringLiteral("2,1"), {2, 1}}, // column, line
        {std::nullopt, {2, 1}},          // cancelled: where it was
        {QStringLiteral("x"), {2, 1}},   // not a number: the current line
    };
    for (const Case &c : cases) {
        // Read before the command moves the caret: the prompt must come up holding the line the
        // caret is on, which is 2, 3, 1 and 1 over the four cases.
        const QString before = QString::number(editor.CaretXY().Line);
        // The answer is queued first, because the command asks for it while it runs.
        dialogs.AnswerInput(c.answer);
        Run("EditGotoLineNumberAction");
        ASSERT_FALSE(dialogs.Inputs().isEmpty());
        const TInputQueryRequest &asked = dialogs.Inputs().last();
        EXPECT_EQ(asked.caption, QStringLiteral("Goto Line Number"));
        EXPECT_EQ(asked.prompt, QStringLiteral("Enter the line number to goto:"));
        EXPECT_EQ(asked.value, before);
        EXPECT_EQ(editor.CaretXY(), c.caret) << c.answer.value_or("<cancel>").toStdString();
    }

    // Ctrl+] and Ctrl+[ jump between a bracket and its partner; Ctrl+B selects the enclosing
    // brackets, wider on each press.
    editor.SetCaretXY({8, 1});
    // "select " fills columns 1 to 7, so the outer brackets stand at 8 and 15 and the inner ones
    // at 12 and 14. The caret starts on the outer opening one.
    Run("FocusNextMatchAction");
    EXPECT_EQ(editor.CaretXY(), (TBufferCoord{15, 1}));
    Run("FocusPrevMatchAction");
    EXPECT_EQ(editor.CaretXY(), (TBufferCoord{8, 1}));
    editor.SetCaretXY({13, 1});
    // From the "b" at column 13 the first press takes columns 12 to 14. The second starts from
    // that selection and widens it to 8 to 15.
    Run("FocusMatchingBracketAction");
    EXPECT_EQ(editor.SelText(), QStringLiteral("(b)"));
    Run("FocusMatchingBracketAction");
    EXPECT_EQ(editor.SelText(), QStringLiteral("(a, (b))"));
}

TEST_F(MainFormCommandsTest, FocusSwitchesBetweenEditorAndGrid)
{
    if (!FocusEditor())
        GTEST_SKIP() << "the offscreen window did not take the focus";
    // Starts from another results page, so that the command has to switch the page as well as move
    // the focus.
    tab->ShowResultsPage(QStringLiteral("LogPage"), true);
    // From the editor: the grid page shows and the grid takes the focus.
    Run("FocusResultsAction");
    QApplication::processEvents();
    EXPECT_EQ(tab->ActiveResultsPage(), QStringLiteral("ShowPage"));
    QWidget *focus = QApplication::focusWidget();
    // The focus may rest on a child widget of the grid, which counts as well.
    EXPECT_TRUE(focus == &Grid() || Grid().isAncestorOf(focus));
    // From anywhere else: back to the editor.
    Run("FocusResuls2Action");
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), tab->ScriptText);
    EXPECT_EQ(Action("FocusResuls2Action")->shortcut(), QKeySequence(Qt::Key_F8));
}

TEST_F(MainFormCommandsTest, RunOptionTogglesFollowTheCurrentTab)
{
    // The starting values are asserted because the commands toggle: the checks below mean
    // something only from this state.
    ASSERT_TRUE(tab->State.ScriptScanForVarsFlag);
    ASSERT_FALSE(tab->State.ScriptIgnoreErrorsFlag);
    Run("ScriptIgnoreErrorsAction");
    EXPECT_TRUE(tab->State.ScriptIgnoreErrorsFlag);
    // The Script menu's own caption for the scan toggle reaches the same command.
    QMenu *runOptions = form->menuBar()->findChild<QMenu *>(QStringLiteral("TabRunOptionsSubmenu"));
    ASSERT_TRUE(runOptions);
    // value(0) gives a null pointer for an empty menu, which the next line reports, where indexing
    // would be out of range.
    QAction *scanItem = runOptions->actions().value(0);
    ASSERT_TRUE(scanItem);
    // Qt reads "&&" in a caption as a literal ampersand, so the menu shows "Scan for & variables".
    EXPECT_EQ(scanItem->text(), QStringLiteral("Scan for && variables"));
    scanItem->trigger();
    EXPECT_FALSE(tab->State.ScriptScanForVarsFlag);
    // The window's periodic update keeps the marks the tab now has.
    form->UpdateMainActions();
    EXPECT_TRUE(Action("ScriptIgnoreErrorsAction")->isChecked());
    // The toggle's action and the menu's own item are separate objects; both must show the flag,
    // although only the item was triggered.
    EXPECT_FALSE(Action("ScriptScanToggleAction")->isChecked());
    EXPECT_FALSE(scanItem->isChecked());

    // A second tab has its own flags: opening the submenu shows them.
    TTabForm *second = form->CreateTab(QString());
    // The new tab's flags are the opposite of the first tab's in all three marks, so each switch
    // of tabs below has to change every one of them.
    second->State.ScriptPromptForBindVars = true;
    ASSERT_EQ(form->CurrentTabIndex(), 1);
    // The signal is emitted by hand, which runs the menu's update without opening a popup.
    emit runOptions->aboutToShow();
    EXPECT_TRUE(Action("ScriptScanToggleAction")->isChecked());
    EXPECT_TRUE(Action("ScriptBindPromptingToggleAction")->isChecked());
    EXPECT_FALSE(Action("ScriptIgnoreErrorsAction")->isChecked());
    form->SetCurrentTabIndex(0);
    emit runOptions->aboutToShow();
    EXPECT_FALSE(Action("ScriptScanToggleAction")->isChecked());
    EXPECT_FALSE(Action("ScriptBindPromptingToggleAction")->isChecked());
    EXPECT_TRUE(Action("ScriptIgnoreErrorsAction")->isChecked());

    // Without a tab the marks stay and nothing is said.
    second->GridManager.SetDataSet(nullptr, -1, false);
    // Both grids let go of the data set before their tabs are closed, because TearDown only
    // reaches tabs that are still open.
    tab->GridManager.SetDataSet(nullptr, -1, false);
    form->CloseAllTabs();
    ASSERT_EQ(form->TabCount(), 0);
    // Taken after the closing, so that only the menu's update could change it.
    const QString status = form->StatusText();
    emit runOptions->aboutToShow();
    EXPECT_TRUE(Action("ScriptIgnoreErrorsAction")->isChecked());
    EXPECT_EQ(form->StatusText(), status);
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.MessageTexts().join("\n").toStdString();
}

TEST_F(MainFormCommandsTest, TabVariablesAreEditedAndCleared)
{
    tab->VarManager.AddCacheVar(QStringLiteral("dept"), QStringLiteral("10"));
    Run("ScriptPromptVarsEditAction");
    // Counts the one modal dialog the edit command opened; the provider takes it, so the test does
    // not wait.
    EXPECT_EQ(dialogs.ModalDialogs().size(), 1);
    Run("ScriptPromptVarsClearAction");
    EXPECT_TRUE(tab->VarManager.VarCacheList.empty());
}

TEST_F(MainFormCommandsTest, HelpContentsStartsTheHelpProgramWithoutAPage)
{
    QList<QStringList> launches;
    QStringList programs;
    // The launcher records the call and starts no program. It captures local variables by
    // reference, so it is taken out again right after the command.
    EBookHelpViewer().SetLauncher([&](const QString &program, const QStringList &args) {
        programs << program;
        launches << args;
        return QString();
    });
    Run("HelpAction");
    EBookHelpViewer().SetLauncher({});
    // One launch with an empty argument list, as opposed to no launch at all.
    EXPECT_EQ(launches, QList<QStringList>{QStringList()});
    EXPECT_EQ(programs, QStringList{DefaultHelpProgram()});
    EXPECT_EQ(Action("HelpAction")->shortcut(), QKeySequence(Qt::Key_F1));

    // Without the help program the user is told that the help is not installed.
    const QString missing = QStringLiteral("/nonexistent/Tavrimoor_Help");
    // The help manager is shared by the whole process, so the path is set back to empty before the
    // checks can leave the test.
    THelpManager::Instance().SetHelpFile(missing);
    Run("HelpAction");
    THelpManager::Instance().SetHelpFile(QString());
    // Counts both runs of the command, so it also shows that the successful launch raised no
    // message.
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_EQ(dialogs.Messages()[0].text, "The help is not installed: \"Tavrimoor_Help\" was not "
                                          "found in the program's folder.");
}

TEST_F(MainFormCommandsTest, BusyTabRefusesAndNoTabOnlySetsTheStatus)
{
    // The commands that refuse a running tab: the error box, and nothing done.
    const char *const busyChecked[] = {
        "EditGridCopyAction",          "EditGridCopyAllAction",
        "EditGridCopySelAction",       "EditGridCopyAllWTAction",
        "EditGridCopyTitlesAction",    "EditGridCopyTitlesCommaAction",
        "GridAlignLeftAction",         "GridAlignCenterAction",
        "GridAlignRightAction",        "GridSortAscendingAction",
        "GridSortDescendingAction",    "GridAutosizeAllAction",
        "GridAutosizeDataAction",      "GridAutosizeCaptionsAction",
        "ViewToggleSQLPositionAction", "FocusResultsAction",
        "FocusResuls2Action",          "EditToggleCaseAction",
        "FocusPrevMatchAction",        "FocusNextMatchAction",
        "FocusMatchingBracketAction",  "ScriptScanToggleAction",
        "ScriptIgnoreErrorsAction",    "ScriptPromptVarsEditAction",
        "ScriptPromptVarsClearAction",
    };
    // These lines give the commands something to change: a cached variable, a selected word with
    // brackets after it, a selected column, a width of 5 and a known clipboard text. The checks
    // after the loop look for each of them unchanged.
    tab->VarManager.AddCacheVar(QStringLiteral("dept"), QStringLiteral("10"));
    tab->Editor().SetText(QStringLiteral("select (1)"));
    tab->Editor().SetCaretAndSelection({7, 1}, {1, 1}, {7, 1});
    Grid().SelectCols(1, false, true, false);
    Grid().SetColWidths(1, 5);
    const TAlignment numbersAlignment = Grid().GetColInfo(1, citDisplay)->Alignment;
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // The flag is set directly, so no statement has to run.
    tab->State.BusyFlag = true;
    for (const char *action : busyChecked) {
        SCOPED_TRACE(action);
        const qsizetype shown = dialogs.Messages().size();
        // Run also expects the action to be enabled: the refusal has to come from the command
        // itself, not from a greyed-out item.
        Run(action);
        // Exactly one new box for each command; a second one, or none, ends the test here.
        ASSERT_EQ(dialogs.Messages().size(), shown + 1);
        EXPECT_EQ(dialogs.Messages().last().text, BusyText);
    }
    // Cleared before the tab is closed below, so that closing does not meet a busy tab.
    tab->State.BusyFlag = false;
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(Grid().GetColInfo(1, citDisplay)->Alignment, numbersAlignment);
    EXPECT_EQ(Grid().GetColInfo(1, citDisplay)->SortDir, sdNone);
    EXPECT_EQ(Grid().ColWidths(1), 5);
    EXPECT_EQ(tab->TabSplitter->orientation(), Qt::Vertical);
    EXPECT_EQ(tab->Editor().Text(), QStringLiteral("select (1)"));
    EXPECT_TRUE(tab->State.ScriptScanForVarsFlag);
    EXPECT_FALSE(tab->State.ScriptIgnoreErrorsFlag);
    EXPECT_EQ(tab->VarManager.VarCacheList.size(), 1u);
    EXPECT_TRUE(dialogs.ModalDialogs().isEmpty());

    // Without a tab every one of them, and the commands without the busy check, only say so in
    // the status bar.
    const char *const unchecked[] = {
        "ViewToggleGridViewAction", "ViewGridAction",
        "ViewTextAction",           "ViewLogAction",
        "EditBlockIndentAction",    "EditBlockUnindentAction",
        "EditCommentAction",        "EditUncommentAction",
        "EditGotoLineNumberAction",
    };
    tab->GridManager.SetDataSet(nullptr, -1, false);
    // The text set above would otherwise count as unsaved when the tab closes.
    tab->Editor().SetModified(false);
    form->CloseAllTabs();
    ASSERT_EQ(form->TabCount(), 0);
    // Counted after the closing, so that only the commands below are measured.
    const qsizetype shown = dialogs.Messages().size();
    // The two arrays differ in length and so in type; as spans they can stand in one list.
    for (const auto &list :
         {std::span<const char *const>(busyChecked), std::span<const char *const>(unchecked)})
        for (const char *action : list) {
            SCOPED_TRACE(action);
            // Empties the status text first, so that the message left by the previous command
            // cannot pass for this one's.
            form->StatusbarTextChanged(QString());
            Run(action);
            EXPECT_EQ(form->StatusText(), NoTabText);
        }
    EXPECT_EQ(dialogs.Messages().size(), shown);
    // Covers the goto command in particular, which must not ask for a line number when there is no
    // tab.
    EXPECT_TRUE(dialogs.Inputs().isEmpty());
}
