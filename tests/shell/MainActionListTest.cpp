/*
 * Checks the main window's commands from their static table up to real key presses. The table test
 * holds the definitions to rules on names, categories and key texts; the list tests then build a
 * TMainActionList and compare its actions with the table and with values written out here. Two
 * helpers are tested alone: one splits a hint into a short and a long part, the other gives a
 * shared key to its first claimant, and the list tests show the second at work on Ctrl+T. The key
 * test needs the actions attached and the window active before it sends a key.
 */
#include "shell/actions/MainActionList.h"
#include "shell/actions/ActionHint.h"
#include "shell/actions/MainActionTable.h"
#include "shell/actions/ShortcutOwners.h"

#include <QAction>
#include <QIcon>
#include <QActionGroup>
#include <QLineEdit>
#include <QMainWindow>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The table holds plain char texts. Names and expected values go through this one conversion, so
// both sides of a comparison are read the same way.
QString Str(const char *text)
{
    return QString::fromLatin1(text);
}

} // namespace

TEST(MainActionTableTest, EveryActionOnceWithAKnownCategory)
{
    const std::vector<TActionDef> &table = MainActionTable();
    // Pins the size, so adding or dropping a command fails here and in the list test below until
    // both numbers are changed.
    ASSERT_EQ(table.size(), 145u);
    const QSet<QString> categories = {"File", "Edit",  "Script",    "DataGrid", "Results",
                                      "View", "Tools", "Favorites", "Focus",    "Help"};
    // Names already met. The list finds its actions by name, so two rows with one name could not
    // be told apart.
    QSet<QString> names;
    for (const TActionDef &def : table) {
        EXPECT_FALSE(names.contains(Str(def.Name))) << def.Name;
        names.insert(Str(def.Name));
        EXPECT_TRUE(Str(def.Name).endsWith(QLatin1String("Action"))) << def.Name;
        EXPECT_TRUE(categories.contains(Str(def.Category))) << def.Name << " " << def.Category;
        EXPECT_FALSE(Str(def.Caption).isEmpty()) << def.Name;
        // A key text Qt cannot read would silently leave the command without its key.
        if (*def.Shortcut) {
            // PortableText reads the key names in the same form on every platform, where
            // NativeText would depend on the system and its language.
            const QKeySequence key =
                QKeySequence::fromString(Str(def.Shortcut), QKeySequence::PortableText);
            // One key press with its modifiers counts as 1. A sequence of two presses, such as
            // "Ctrl+K, Ctrl+C", would count as 2 and fail.
            EXPECT_EQ(key.count(), 1) << def.Name << " " << def.Shortcut;
            EXPECT_NE(key[0].key(), Qt::Key_unknown) << def.Name;
        }
    }
}

TEST(MainActionListTest, ActionsCarryTheirCaptionsHintsAndKeys)
{
    TMainActionList list;
    // The loop below uses list positions to index the table, so a wrong size has to end the test
    // first.
    ASSERT_EQ(list.Actions().size(), 145);
    // Position i in the list must be row i of the table, not just some row with that name.
    for (qsizetype i = 0; i < list.Actions().size(); ++i)
        EXPECT_EQ(list.Actions()[i]->objectName(), Str(MainActionTable()[size_t(i)].Name));

    // The expected values are spelled out and not read from the table, so a change to a table text
    // shows up here. An empty toolTip means that the tool tip is not compared; an empty key means
    // that the action must have none.
    struct Case
    {
        const char *name;
        const char *caption;
        const char *toolTip;
        const char *statusTip;
        QKeySequence key;
        const char *category;
    };
    // Rows where the two tips differ show a two-part hint at work: for the cut command "Cut" is
    // the tool tip and "Cut selection to clipboard" the status tip. Where they are equal, as for
    // "Create a new tab", one text serves as both.
    const Case cases[] = {
        {"FileNewAction", "&New", "Create a new tab", "Create a new tab",
         QKeySequence(Qt::CTRL | Qt::Key_N), "File"},
        {"FileOpenAction", "&Open...", "Open a file (or files) into a  new tab",
         "Open a file (or files) into a  new tab", QKeySequence(Qt::CTRL | Qt::Key_O), "File"},
        {"FileSaveAsAction", "Save &As...", "Save current file under a new name",
         "Save current file under a new name", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
         "File"},
        {"FileCloseAllAction", "Close All tabs", "", "",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F4), "File"},
        {"FileExitAction", "E&xit", "Exit this application", "Exit this application",
         QKeySequence(), "File"},
        {"EditCutAction", "Cu&t", "Cut", "Cut selection to clipboard",
         QKeySequence(Qt::CTRL | Qt::Key_X), "Edit"},
        {"EditRedoAction", "&Redo", "Redo the last edit", "Redo the last edit",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "Edit"},
        {"EditCommentAction", "Comment out selected lines", "", "",
         QKeySequence(Qt::CTRL | Qt::Key_Minus), "Edit"},
        {"EditUncommentAction", "Uncomment selected lines", "", "",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Minus), "Edit"},
        {"ScriptRunAction", "&Run script", "Run script", "Run the displayed query text.",
         QKeySequence(Qt::Key_F5), "Script"},
        {"ScriptRunSelectionAction", "Run Selected Text", "Run Selected Text", "Run Selected Text",
         QKeySequence(Qt::CTRL | Qt::Key_F7), "Script"},
        {"ScriptCommitAction", "&Commit", "Commit", "Commit the current Transaction.",
         QKeySequence(Qt::CTRL | Qt::Key_F5), "Script"},
        {"ScriptRunEditSingleAction", "Run and edit one statement at current cursor position",
         "Run and Edit Single Statement", "Run and edit the query at the current cursor position",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), "Script"},
        {"GridSortDescendingAction", "Sort Descenting", "Sort Descenting", "Sort Descenting",
         QKeySequence(), "DataGrid"},
        {"ResultsExportBLOBAction", "Export selected blob field to file",
         "Save a blob field's data to a file.  Make sure to set the file extension correctly for "
         "the type of file.",
         "Save a blob field's data to a file.  Make sure to set the file extension correctly for "
         "the type of file.",
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B), "Results"},
        {"ViewSQLBuilderAction", "SQL &Builder", "Show the SQL Builder", "Show the SQL Builder",
         QKeySequence(Qt::Key_F9), "View"},
        {"ViewPrevTabAction", "Pre&vious Tab", "", "",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), "View"},
        {"ToolsAppOptionsAction", "Program &Options...", "View/Edit Program Options.",
         "View/Edit Program Options.", QKeySequence(), "Tools"},
        {"HelpAction", "&Contents", "Display the help contents screen",
         "Display the help contents screen", QKeySequence(Qt::Key_F1), "Help"},
        {"FocusTab10Action", "10", "", "", QKeySequence(Qt::ALT | Qt::Key_0), "Focus"},
        {"FocusNextTabAction", "NextPage", "", "", QKeySequence(Qt::CTRL | Qt::Key_PageDown),
         "Focus"},
        {"FocusPrevMatchAction", "PrevMatch", "", "", QKeySequence(Qt::CTRL | Qt::Key_BracketLeft),
         "Focus"},
        {"FocusPasteCSVAction", "FocusPasteCSVAction", "", "",
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V), "Focus"},
    };
    for (const Case &c : cases) {
        // Adds the action's name to each failure inside the loop, since the checks themselves
        // print only the differing values.
        SCOPED_TRACE(c.name);
        QAction *action = list.Action(Str(c.name));
        // A missing action ends the whole test, because the lines after it use the pointer.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), Str(c.caption));
        // Qt shows the caption when the tool tip is empty; compare what was set.
        if (*c.toolTip) {
            EXPECT_EQ(action->toolTip(), Str(c.toolTip));
        }
        EXPECT_EQ(action->statusTip(), Str(c.statusTip));
        EXPECT_EQ(action->shortcut(), c.key);
        // The category is asked of the list, with the action as the key.
        EXPECT_EQ(list.Category(action), Str(c.category));
    }
    // An unknown name gives null and not a new or default action, so a caller that is not sure of
    // a name has to test the result.
    EXPECT_EQ(list.Action(QStringLiteral("NoSuchAction")), nullptr);
}

TEST(MainActionListTest, TagsTellApartActionsSharingAHandler)
{
    TMainActionList list;
    // The order of this array is the expectation: the first name must carry tag 0 and the last one
    // tag 5.
    const char *const copies[] = {"EditGridCopyAction",       "EditGridCopyAllAction",
                                  "EditGridCopySelAction",    "EditGridCopyAllWTAction",
                                  "EditGridCopyTitlesAction", "EditGridCopyTitlesCommaAction"};
    for (int tag = 0; tag < 6; ++tag)
        EXPECT_EQ(list.Tag(list.Action(Str(copies[tag]))), tag) << copies[tag];
    // Tag 2 turns up here, on the next line and among the copy commands, so a tag is not unique in
    // the list. It only tells apart the commands of one family.
    EXPECT_EQ(list.Tag(list.Action(QStringLiteral("GridAlignRightAction"))), 2);
    EXPECT_EQ(list.Tag(list.Action(QStringLiteral("GridAutosizeCaptionsAction"))), 2);
    // The tag is also in the action's own data, so code that holds just the QAction can read it
    // without the list.
    EXPECT_EQ(list.Action(QStringLiteral("GridAutosizeDataAction"))->data().toInt(), 1);
}

TEST(MainActionListTest, TogglesAndTheIconSizeGroup)
{
    TMainActionList list;
    // Gathered as a set, so the order of the list does not matter. The comparison below then fails
    // both for a toggle that is missing and for a command that became checkable unexpectedly.
    QSet<QString> checkable;
    for (QAction *action : list.Actions())
        if (action->isCheckable())
            checkable.insert(action->objectName());
    const QSet<QString> expected = {"ScriptScanToggleAction",   "ScriptBindPromptingToggleAction",
                                    "ScriptIgnoreErrorsAction", "ViewBookMarksAction",
                                    "ViewLineNumbersAction",    "ViewEditTrackerAction",
                                    "ViewIndentGuidesAction",   "ViewSpecialCharsAction",
                                    "ViewSmallIconsAction",     "ViewMediumIconsAction",
                                    "ViewLargeIconsAction",     "FavAutoRunAction",
                                    "FavOpenIntoCurrentAction"};
    EXPECT_EQ(checkable, expected);

    // This toggle starts checked, so one trigger has to switch it off.
    QAction *scan = list.Action(QStringLiteral("ScriptScanToggleAction"));
    EXPECT_TRUE(scan->isChecked());
    scan->trigger();
    EXPECT_FALSE(scan->isChecked());

    QAction *small = list.Action(QStringLiteral("ViewSmallIconsAction"));
    QAction *medium = list.Action(QStringLiteral("ViewMediumIconsAction"));
    QAction *large = list.Action(QStringLiteral("ViewLargeIconsAction"));
    // Medium is the choice before any click, so choosing large has to uncheck it.
    EXPECT_TRUE(medium->isChecked());
    large->trigger();
    EXPECT_TRUE(large->isChecked());
    EXPECT_FALSE(medium->isChecked());
    EXPECT_FALSE(small->isChecked());
    large->trigger(); // the group keeps one choice
    EXPECT_TRUE(large->isChecked());
}

TEST(ActionHintTest, ShortAndLongParts)
{
    struct Case
    {
        const char *hint;
        const char *shortPart;
        const char *longPart;
    };
    // Only the first bar splits: "a|b|c" gives "a" and "b|c". A text with no bar serves as both
    // parts, while a bar at either end leaves that part empty and does not borrow the other one.
    const Case cases[] = {
        {"Cut|Cut selection to clipboard", "Cut", "Cut selection to clipboard"},
        {"Select all", "Select all", "Select all"},
        {"", "", ""},
        {"|only long", "", "only long"},
        {"only short|", "only short", ""},
        {"a|b|c", "a", "b|c"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ShortHint(Str(c.hint)), Str(c.shortPart)) << c.hint;
        EXPECT_EQ(LongHint(Str(c.hint)), Str(c.longPart)) << c.hint;
    }
}

TEST(ShortcutOwnersTest, FirstInListOrderTakesASharedKey)
{
    const QKeySequence ctrlT(Qt::CTRL | Qt::Key_T);
    const QKeySequence f5(Qt::Key_F5);
    // Ctrl+T stands at positions 0, 3 and 6 and F5 at 2 and 5, so only 0 and 2 own their keys. The
    // empty entries at 1 and 4 own nothing, not even the first of them.
    const std::vector<QKeySequence> keys = {ctrlT, QKeySequence(), f5, ctrlT, QKeySequence(),
                                            f5,    ctrlT};
    const std::vector<bool> expected = {true, false, true, false, false, false, false};
    EXPECT_EQ(ShortcutOwners(keys), expected);
}

TEST(MainActionListTest, ASharedDefaultKeyBelongsToTheEarlierAction)
{
    TMainActionList list;
    EXPECT_EQ(list.Action(QStringLiteral("EditToggleCaseAction"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_T));
    // The later action loses the key entirely; it gets no other key in exchange.
    EXPECT_TRUE(list.Action(QStringLiteral("FocusNewTabAction"))->shortcut().isEmpty());

    // No key is left on two actions, which would make it do nothing.
    QHash<QKeySequence, QString> owner;
    for (QAction *action : list.Actions()) {
        // Several actions have no key. Without this skip the second of them would be reported as
        // sharing the empty sequence with the first.
        if (action->shortcut().isEmpty())
            continue;
        EXPECT_FALSE(owner.contains(action->shortcut()))
            << action->objectName().toStdString() << " and "
            << owner.value(action->shortcut()).toStdString();
        owner.insert(action->shortcut(), action->objectName());
    }
}

// Keys reach actions hung on the window, including those in no menu, and a shared key runs only
// its owner.
TEST(MainActionListTest, KeysRunTheirActionsInTheWindow)
{
    TMainActionList list;
    // Qt does not run a disabled action from its key. The test is about where keys go, so the
    // enabled state is taken out of the question.
    for (QAction *action : list.Actions())
        action->setEnabled(true);
    QMainWindow window;
    // The keys are sent to a focused text field, as they would be while somebody types, and still
    // have to reach the window's actions.
    auto *editor = new QLineEdit(&window);
    window.setCentralWidget(editor);
    list.AttachShortcutsTo(&window);
    window.show();
    window.activateWindow();
    // Qt matches window shortcuts only in the active window, so without activation each case below
    // would fail for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    editor->setFocus();

    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *expected;
    };
    // The F7 rows differ only in Shift and must run different commands. Ctrl+T must run the one
    // action that kept the key.
    const Case cases[] = {
        {Qt::Key_T, Qt::ControlModifier, "EditToggleCaseAction"},
        {Qt::Key_J, Qt::ControlModifier, "FocusLogin2Action"},
        {Qt::Key_0, Qt::AltModifier, "FocusTab10Action"},
        {Qt::Key_5, Qt::AltModifier, "FocusTab5Action"},
        {Qt::Key_PageDown, Qt::ControlModifier, "FocusNextTabAction"},
        {Qt::Key_F7, Qt::NoModifier, "ScriptRunSingleAction"},
        {Qt::Key_F7, Qt::ShiftModifier, "FocusScriptRunSingleNoMoveAction"},
        {Qt::Key_F5, Qt::NoModifier, "ScriptRunAction"},
        {Qt::Key_Tab, Qt::ControlModifier, "ViewNextTabAction"},
        // Shift+Tab arrives as Backtab.
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "ViewPrevTabAction"},
    };
    for (const Case &c : cases) {
        QStringList triggered;
        QList<QMetaObject::Connection> connections;
        // Listens to all actions and not just to the expected one. A wrong command shows by its
        // name, two commands show as a joined "first,second", and a key that runs nothing shows as
        // an empty text.
        for (QAction *action : list.Actions())
            connections << QObject::connect(action, &QAction::triggered, action,
                                            [&, action] { triggered << action->objectName(); });
        QTest::keyClick(editor, c.key, c.modifiers);
        // The handlers hold a reference to this round's list of names, which dies at the end of
        // the round, so they must be gone before the next key is sent.
        for (const auto &connection : connections)
            QObject::disconnect(connection);
        EXPECT_EQ(triggered.join(QLatin1Char(',')).toStdString(), std::string(c.expected));
    }
}

// Every command on a toolbar has a picture from the icon theme in each of the three sizes, so
// the icon-size choice shows (the theme is found also where the platform names none).
TEST(MainActionListTest, ToolbarCommandsHaveTheirPictures)
{
    TMainActionList list;
    for (const char *name :
         {"FileNewAction", "FileOpenAction", "FileSaveAction", "FileSaveAsAction",
          "FileCloseTabAction", "EditCutAction", "EditCopyAction", "EditPasteAction",
          "EditRedoAction", "EditUndoAction", "ScriptRunAction", "ScriptRunFromCaretAction",
          "ScriptRunSingleAction", "ScriptRunSelectionAction", "ScriptRunEditAction",
          "ScriptRunEditSingleAction", "ScriptStopAction", "ScriptStartTransactionAction",
          "ScriptCommitAction", "ScriptRollbackAction", "ViewSQLBuilderAction",
          "ToolsAppOptionsAction"}) {
        const QIcon icon = list.Action(QLatin1String(name))->icon();
        // A null icon ends the test here, before its pixmaps are asked for.
        ASSERT_FALSE(icon.isNull()) << name;
        for (const int size : {16, 24, 32})
            EXPECT_FALSE(icon.pixmap(size, size).isNull()) << name << " " << size;
    }
}
