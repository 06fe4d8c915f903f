// The shortcut windows offscreen: the editor's result label as keys are pressed, the list's
// rows, sorting and buttons, and the sortable list view.
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/registry/Registry.h"
#include "shell/actions/MainActionList.h"
#include "shell/shortcuts/ActionListRoutines.h"
#include "shell/shortcuts/HotKeyEdit.h"
#include "shell/shortcuts/KVListView.h"
#include "shell/shortcuts/ShortCutKeys.h"
#include "shell/shortcuts/ShortcutEditForm.h"
#include "shell/shortcuts/ShortcutListForm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ActionListRoutines;

namespace {

// Drives the shortcut editor, the shortcut list and the list view beneath it with key presses and
// direct calls of the button handlers. The forms change the shortcuts of the action list they are
// given in place, so within a test each step builds on the one before and the order of the steps
// matters. Messages go to a scripted provider, where the tests read them, and the editor opened
// from the list is replaced by a function. Pictures of the windows are saved only when
// TAVRIMOOR_SCREENSHOT names a folder.
void Shot(QWidget &w, const QString &name)
{
    const QString folder = qEnvironmentVariable("TAVRIMOOR_SCREENSHOT");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w.grab().save(folder + "/" + name);
}

class ShortcutFormsTest : public testing::Test
{
protected:
    // Runs after the members, the action list among them, have been constructed.
    void SetUp() override { TRegistry().DeleteKey(QStringLiteral("\\Software")); }
    // Gives the texts of one column from top to bottom as shown, so the result also tells the sort
    // order.
    QStringList Column(const TShortcutListForm &f, int c) const
    {
        QStringList t;
        for (int i = 0; i < f.ShortcutListView->topLevelItemCount(); ++i)
            t << f.ShortcutListView->topLevelItem(i)->text(c);
        return t;
    }
    // Looks for the exact command text in column 0 and gives -1 if there is none. Rows move with
    // each sort, so an index is good only until the next one.
    int Row(const TShortcutListForm &f, const QString &text) const
    {
        for (int i = 0; i < f.ShortcutListView->topLevelItemCount(); ++i)
            if (f.ShortcutListView->topLevelItem(i)->text(0) == text)
                return i;
        return -1;
    }
    // The row is made the current item, which the Edit and Clear buttons work on. A failed
    // assertion here leaves only this function; the calling test goes on.
    void Select(TShortcutListForm &f, const QString &text)
    {
        const int r = Row(f, text);
        ASSERT_GE(r, 0) << text.toStdString();
        f.ShortcutListView->setCurrentItem(f.ShortcutListView->topLevelItem(r));
    }

    TMainActionList list;
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
};

} // namespace

TEST_F(ShortcutFormsTest, EditorLabelFollowsTheKeysPressed)
{
    TShortcutEditForm f;
    // The list and the edited command are given before Setup, which fills the caption and the key
    // field from them.
    f.ActionList = &list;
    f.ActionItem = list.Action("FileSaveAsAction");
    f.Setup();
    f.show();
    EXPECT_EQ(f.CommandCaptionLabel->text(), "File | Save As...");
    EXPECT_EQ(f.CommandHotKey->text(), "Ctrl+Shift+S");

    // All cases go to the same field, each key replacing the last. Ctrl+Shift with the underscore
    // is expected as "Ctrl+Shift+-", the name of the key and not of the character; F5 gets no Ctrl
    // added; Backspace alone empties the field.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char *field;
        const char *label;
    } cases[] = {
        {Qt::Key_O, Qt::ControlModifier, "Ctrl+O", "Shortcut already used for File | Open..."},
        {Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+Q", "Unassigned"},
        // Without Ctrl or Alt the default modifier Ctrl is added.
        {Qt::Key_K, Qt::NoModifier, "Ctrl+K", "Unassigned"},
        {Qt::Key_Minus, Qt::ControlModifier, "Ctrl+-",
         "Shortcut already used for Edit | Comment out selected lines"},
        {Qt::Key_Underscore, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+-",
         "Shortcut already used for Edit | Uncomment selected lines"},
        {Qt::Key_F5, Qt::NoModifier, "F5", "Shortcut already used for Script | Run script"},
        {Qt::Key_T, Qt::ControlModifier, "Ctrl+T",
         "Shortcut already used for Edit | Toggle Case of Selection"},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+S",
         "Shortcut already used for File | Save As..."}, // the edited command itself
        // Tab with Ctrl is a key here, not a move of the focus.
        {Qt::Key_Tab, Qt::ControlModifier, "Ctrl+Tab", "Shortcut already used for View | Next Tab"},
        {Qt::Key_Backspace, Qt::NoModifier, "", "Unassigned"},
    };
    for (const auto &c : cases) {
        QTest::keyClick(f.CommandHotKey, c.key, c.mods);
        EXPECT_EQ(f.CommandHotKey->text(), c.field) << c.field;
        EXPECT_EQ(f.AssignedLabel->text(), c.label) << c.field;
    }
    // A value typed by other means that is invalid says so in red.
    f.CommandHotKey->SetShortCut(0x53);
    // A bare letter cannot come from the keyboard, where Ctrl would be added, so it is set
    // directly and the check is called by hand.
    f.CheckHotKey();
    EXPECT_EQ(f.AssignedLabel->text(),
              "Invalid Hotkey.  Hotkey must be a function key or include Ctrl or Alt.");
    EXPECT_EQ(f.AssignedLabel->palette().color(QPalette::WindowText), QColor(Qt::red));
    // A valid key replaces the invalid one, so the picture shows the label for a shortcut already
    // in use.
    QTest::keyClick(f.CommandHotKey, Qt::Key_O, Qt::ControlModifier);
    Shot(f, "shortcut-editor.png");
}

TEST_F(ShortcutFormsTest, ListRowsSortingAndButtons)
{
    // Hidden before Initialize, which builds the rows from the visible commands.
    list.Action("HelpCheckUpdatesAction")->setVisible(false);
    TShortcutListForm f;
    f.ActionList = &list;
    // -1 stands for no sort column: the rows keep the order of the action list.
    f.Initialize(-1);
    f.show();
    const QStringList commands = Column(f, 0);
    EXPECT_EQ(commands.first(), "File | New");
    EXPECT_EQ(f.ShortcutListView->topLevelItem(0)->text(1), "Ctrl+N");
    // Commands of the Focus and Favorites groups are left out of the list.
    for (const QString &c : commands) {
        EXPECT_FALSE(c.startsWith("Focus |")) << c.toStdString();
        EXPECT_FALSE(c.startsWith("Favorites |")) << c.toStdString();
    }
    EXPECT_EQ(Row(f, "Help | Check the web for a new version..."), -1); // hidden
    EXPECT_GE(Row(f, "Tools | Edit Keyboard Shortcuts..."), 0);

    // By shortcut: commands without one come last ("ZZZ").
    f.Initialize(1);
    const QStringList keys = Column(f, 1);
    const qsizetype firstEmpty = keys.indexOf(QString());
    // Greater than 0 rules out both -1, no command without a shortcut, and 0, no command with one;
    // the two loops below need both kinds.
    ASSERT_GT(firstEmpty, 0);
    for (qsizetype i = firstEmpty; i < keys.size(); ++i)
        EXPECT_EQ(keys[i], QString()) << i;
    // Neighbours are compared by their shown text without regard to case, and equal texts are
    // allowed.
    for (qsizetype i = 1; i < firstEmpty; ++i)
        EXPECT_LE(keys[i - 1].compare(keys[i], Qt::CaseInsensitive), 0) << i;
    EXPECT_EQ(f.ShortcutListView->SortColumn(), 1);
    EXPECT_EQ(f.ShortcutListView->header()->sortIndicatorSection(), 1);

    // By command text; the selected row stays selected across a re-sort.
    Select(f, "Script | Commit");
    f.Initialize(0);
    const QStringList sorted = Column(f, 0);
    QStringList expected = sorted;
    // Sorting an ordered list again changes nothing. The sort is stable, so commands that compare
    // equal keep the list's order and cannot fail the comparison.
    std::stable_sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(sorted, expected);
    ASSERT_TRUE(f.ShortcutListView->currentItem());
    EXPECT_EQ(f.ShortcutListView->currentItem()->text(0), "Script | Commit");
    Shot(f, "shortcut-list.png");

    // Clear, then Edit: Ctrl+O taken from Open shows in both rows.
    f.ClearShortcutButtonClick();
    // 0 is the value for no shortcut, and the list shows it as an empty text.
    EXPECT_EQ(ShortCut(list, list.Action("ScriptCommitAction")), 0);
    EXPECT_EQ(f.ShortcutListView->currentItem()->text(1), "");
    // Takes the place of showing the editor and waiting for it: it gets the form the button has
    // prepared, presses the key in it and answers as OK would.
    f.ExecEditor = [](TShortcutEditForm &e) {
        QTest::keyClick(e.CommandHotKey, Qt::Key_O, Qt::ControlModifier);
        return int(QDialog::Accepted);
    };
    f.EditShortcutButtonClick();
    EXPECT_EQ(f.ShortcutListView->currentItem()->text(1), "Ctrl+O");
    // A shortcut belongs to one command at a time: giving Ctrl+O to Commit takes it from Open,
    // whose row is updated too.
    EXPECT_EQ(f.ShortcutListView->topLevelItem(Row(f, "File | Open..."))->text(1), "");
    EXPECT_EQ(list.Action("ScriptCommitAction")->shortcut(), QKeySequence("Ctrl+O"));

    // An invalid key on OK changes nothing.
    f.ExecEditor = [](TShortcutEditForm &e) {
        e.CommandHotKey->SetShortCut(0x53);
        return int(QDialog::Accepted);
    };
    f.EditShortcutButtonClick();
    EXPECT_EQ(dialogs.MessageTexts().last(), "Invalid Hotkey, please use Ctrl or Alt.");
    // The command keeps Ctrl+O from the step before, although the editor was closed with OK.
    EXPECT_EQ(ShortCut(list, list.Action("ScriptCommitAction")), ShortCutKeys::scCtrl | 0x4F);

    // Reset: the built-in keys and list order again.
    f.ResetButtonClick();
    // The list was sorted by column 0; Reset goes back to -1 as well as giving both commands their
    // own keys again.
    EXPECT_EQ(f.CurrentSortColumn(), -1);
    EXPECT_EQ(f.ShortcutListView->topLevelItem(Row(f, "File | Open..."))->text(1), "Ctrl+O");
    EXPECT_EQ(f.ShortcutListView->topLevelItem(Row(f, "Script | Commit"))->text(1), "Ctrl+F5");

    // Nothing selected.
    f.ShortcutListView->clearSelection();
    // Clearing the selection does not by itself clear the current item, so both are done.
    f.ShortcutListView->setCurrentItem(nullptr);
    const qsizetype before = dialogs.MessageTexts().size();
    f.EditShortcutButtonClick();
    f.ClearShortcutButtonClick();
    // One message from each button, so neither of them acts without a row.
    ASSERT_EQ(dialogs.MessageTexts().size(), before + 2);
    EXPECT_EQ(dialogs.MessageTexts().last(), "Please select an item from the list.");
}

// The changes act on the menus at once, so every way of closing stores them (the next start
// shows what this run showed); a window closed untouched writes nothing.
TEST_F(ShortcutFormsTest, EveryCloseStoresTheChangesAnUntouchedOneNothing)
{
    const struct
    {
        const char *way;
        // Each function closes the window by a different route, and all of them have to end in the
        // same storing.
        std::function<void(TShortcutListForm &)> close;
    } ways[] = {
        {"Ok", [](TShortcutListForm &f) { QTest::mouseClick(f.OkButton, Qt::LeftButton); }},
        {"Esc", [](TShortcutListForm &f) { QTest::keyClick(f.ShortcutListView, Qt::Key_Escape); }},
        {"title bar", [](TShortcutListForm &f) { f.close(); }},
    };
    TKorvaneAppManager &app = GetAppManager();
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        TRegistry().DeleteKey(QStringLiteral("\\Software"));
        // Every way gets its own action list and emptied settings, so a shortcut cleared in one
        // round cannot satisfy the checks of the next.
        TMainActionList actions;
        // The form refers to the action list of this round, which is declared earlier and so
        // outlives it.
        const auto open = [&] {
            auto f = std::make_unique<TShortcutListForm>();
            f->ActionList = &actions;
            f->Initialize(-1);
            f->show();
            return f;
        };
        if (QLatin1String(w.way) != QLatin1String("Ok")) {
            // The form made here lives until the end of the statement, so it is closed and
            // destroyed before the settings are looked at.
            w.close(*open());
            EXPECT_FALSE(app.KeyExists(QStringLiteral("ShortCuts")));
        }
        auto f = open();
        Select(*f, "File | Open...");
        f->ClearShortcutButtonClick();
        w.close(*f);
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(actions.Action("FileOpenAction")->shortcut(), QKeySequence());
        // "0" is the stored form of a cleared shortcut, while "-1" would mean that nothing was
        // stored. The form still exists here, so the value was written by closing it and not by
        // its destruction.
        EXPECT_EQ(app.ReadString("ShortCuts", "FileOpenAction", "-1"), "0");
    }
}

TEST(KVListViewTest, SortArrowsAutosizeAndColumnRemoval)
{
    TKVListView v;
    v.setColumnCount(3);
    v.setHeaderLabels({"A", "B", "C"});
    QList<int> autosized;
    // Collects the columns in the order the event names them, so both missing and extra calls show
    // up.
    v.OnColumnAutosize = [&](int c) { autosized << c; };
    v.show();

    v.SetSortColumn(1);
    // soDown gives the header's descending arrow; soNone hides the arrow altogether.
    v.SetSortOrder(TKVListView::soDown);
    EXPECT_TRUE(v.header()->isSortIndicatorShown());
    EXPECT_EQ(v.header()->sortIndicatorSection(), 1);
    EXPECT_EQ(v.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    v.SetSortOrder(TKVListView::soNone);
    EXPECT_FALSE(v.header()->isSortIndicatorShown());

    // Only the keypad's plus with Ctrl autosizes, every column.
    QTest::keyClick(&v, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_TRUE(autosized.isEmpty());
    QTest::keyClick(&v, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(autosized, (QList<int>{0, 1, 2}));

    // A divider double-click raises the event for that column and leaves the width alone.
    autosized.clear();
    v.setColumnWidth(0, 37);
    // The header's signal is raised directly, so the test needs no mouse position. The width of 37
    // set before must survive, as the view only reports the double-click and the handler decides
    // on the width.
    emit v.header()->sectionHandleDoubleClicked(0);
    EXPECT_EQ(autosized, QList<int>{0});
    EXPECT_EQ(v.columnWidth(0), 37);

    v.SetColumnData(2, 42);
    EXPECT_EQ(v.GetColumnData(2).toInt(), 42);

    v.SetSortColumn(2);
    v.SetSortOrder(TKVListView::soUp);
    // Going from three columns to two removes column 2, the one sorted by, so the sort column
    // returns to -1 and the order to soNone instead of pointing at a column that is gone.
    v.SetColumnCount(2);
    EXPECT_EQ(v.SortColumn(), -1);
    EXPECT_EQ(v.SortOrder(), TKVListView::soNone);
}
