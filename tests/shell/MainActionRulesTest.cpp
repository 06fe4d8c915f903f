/*
 * Checks the rules that turn a snapshot of the program's state into enabled, visible, check mark
 * and hint values, and then how TMainActionList puts these on its actions. ComputeActionStates
 * gives its results in table order, so TStates finds a command by name in the table and uses the
 * same index in the results. Most cases start from Tab, a state with an open tab, and change a few
 * flags. Two name lists must together cover the table exactly, so a new command has to be entered
 * in one of them. The last test updates one list several times, to show that an earlier state
 * leaves nothing behind.
 */
#include "shell/actions/MainActionRules.h"
#include "shell/actions/MainActionList.h"
#include "shell/actions/MainActionTable.h"

#include <QAction>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The commands whose features exist now.
const QStringList WiredNow = {"FileNewAction",
                              "GridShowCellDetailsAction",
                              "ViewCellDetailsAction",
                              "FocusEditorAction",
                              "FileOpenWorspaceAction",
                              "FileSaveWorkspaceAction",
                              "FileWorkspaceSaveAsAction",
                              "FileCloseWorkspaceAction",
                              "ViewSmallIconsAction",
                              "ViewMediumIconsAction",
                              "ViewLargeIconsAction",
                              "HelpResetToolbarsAction",
                              "ViewSQLBuilderAction",
                              "ScriptAliasListAction",
                              "FilePageSettingsAction",
                              "FilePrintPreviewAction",
                              "FilePrintSQLAction",
                              "PrintPreviewResultsAction",
                              "FilePrintResultsAction",
                              "FileOpenAction",
                              "FileSaveAction",
                              "FileSaveAsAction",
                              "FileCloseTabAction",
                              "FileCloseAllAction",
                              "FileLoginAction",
                              "FileLogoutAction",
                              "FileExitAction",
                              "EditRedoAction",
                              "EditUndoAction",
                              "EditCutAction",
                              "EditCopyAction",
                              "EditReformatSQLAction",
                              "EditPasteAction",
                              "EditSelectAllAction",
                              "EditFindAction",
                              "EditFindNextAction",
                              "EditReplaceAction",
                              "EditMultilineReplaceAction",
                              "ResultsFindAction",
                              "ResultsGotoRecordAction",
                              "ResultsGridClearAction",
                              "GridFilterLikeCurrentAction",
                              "GridClearFilterAction",
                              "GridTransposeAction",
                              "GridFormatColumnAction",
                              "GridClearFormatAction",
                              "ScriptRunAction",
                              "ScriptRunFromCaretAction",
                              "ScriptRunSingleAction",
                              "ScriptRunSelectionAction",
                              "ScriptStartTransactionAction",
                              "ScriptCommitAction",
                              "ScriptRollbackAction",
                              "ScriptStopAction",
                              "ViewNextTabAction",
                              "ViewPrevTabAction",
                              "ViewRenameTabAction",
                              "FocusLogin2Action",
                              "FocusNewTabAction",
                              "FocusCloseOtherTabsAction",
                              "FocusTab1Action",
                              "FocusTab2Action",
                              "FocusTab3Action",
                              "FocusTab4Action",
                              "FocusTab5Action",
                              "FocusTab6Action",
                              "FocusTab7Action",
                              "FocusTab8Action",
                              "FocusTab9Action",
                              "FocusTab10Action",
                              "FocusPrevTabAction",
                              "FocusNextTabAction",
                              "FocusChangeCaptionAction",
                              "FocusScriptRunSingleNoMoveAction",
                              "FavRefreshAction",
                              "FavOrganizeAction",
                              "FavAutoRunAction",
                              "FavOpenIntoCurrentAction",
                              "ToolsEditShortcutsAction",
                              // Options dialog and editor view switches.
                              "ToolsAppOptionsAction",
                              "EditSQLFormatOptionsAction",
                              "ViewBookMarksAction",
                              "ViewLineNumbersAction",
                              "ViewEditTrackerAction",
                              "ViewIndentGuidesAction",
                              "ViewSpecialCharsAction",
                              "HelpCheckUpdatesAction",
                              "HelpKorvaneWebAction",
                              "HelpAboutAction",
                              "ViewTabNamesAction",
                              "HelpDiagnosticsAction",
                              "ViewScratchDataAction",
                              "EditLangAction",
                              "EditLangCopyAction",
                              "EditLangPasteAction",
                              "ScriptBindPromptingToggleAction",
                              "ScriptRunEditAction",
                              "ScriptRunEditSingleAction",
                              "FocusEditModeLoadBlobjAction",
                              "FocusPasteCSVAction",
                              "ResultsAdvancedExportAction",
                              "ResultsExportXMLAction",
                              "ResultsExportCSVAction",
                              "ResultsExportBLOBAction",
                              "ResultsExportExcelFileAction",
                              "ResultsExportOCalcAction",
                              "ResultsExportExcelAction",
                              // Result grid, editor, tab run option and help commands.
                              "EditGridCopyAction",
                              "EditGridCopyAllAction",
                              "EditGridCopySelAction",
                              "EditGridCopyAllWTAction",
                              "EditGridCopyTitlesAction",
                              "EditGridCopyTitlesCommaAction",
                              "GridAlignLeftAction",
                              "GridAlignCenterAction",
                              "GridAlignRightAction",
                              "GridSortAscendingAction",
                              "GridSortDescendingAction",
                              "GridAutosizeAllAction",
                              "GridAutosizeDataAction",
                              "GridAutosizeCaptionsAction",
                              "ViewToggleGridViewAction",
                              "ViewGridAction",
                              "ViewTextAction",
                              "ViewLogAction",
                              "ViewToggleSQLPositionAction",
                              "FocusResultsAction",
                              "FocusResuls2Action",
                              "EditBlockIndentAction",
                              "EditBlockUnindentAction",
                              "EditCommentAction",
                              "EditUncommentAction",
                              "EditGotoLineNumberAction",
                              "EditToggleCaseAction",
                              "FocusPrevMatchAction",
                              "FocusNextMatchAction",
                              "FocusMatchingBracketAction",
                              "ScriptScanToggleAction",
                              "ScriptIgnoreErrorsAction",
                              "ScriptPromptVarsEditAction",
                              "ScriptPromptVarsClearAction",
                              "HelpAction"};

// The commands that have no handler at all: always disabled by the rules, not waiting for one.
const QStringList AlwaysDisabled = {"FileClearRecentFilesAction", "FileClearRecentWorkspacesAction",
                                    "ScriptBindVarsClearAction"};

// Lets a test ask for a command's computed state by name. The rules run once, in the constructor,
// so a later change to the TMainActionState passed in does not show here; a new state needs a new
// TStates.
class TStates
{
public:
    explicit TStates(const TMainActionState &state)
        : FStates(ComputeActionStates(MainActionTable(), state))
    {}

    // Searches the table from the start for the name and returns the result at the same index. The
    // reference points into this object and is good only as long as the object lives.
    const TActionState &operator[](const char *name) const
    {
        const std::vector<TActionDef> &table = MainActionTable();
        for (size_t i = 0; i < table.size(); ++i)
            if (QLatin1String(table[i].Name) == QLatin1String(name))
                return FStates[i];
        // ADD_FAILURE marks the test as failed but does not leave the function, so something must
        // still be returned. The first entry serves for that, and the checks that follow on it
        // mean nothing.
        ADD_FAILURE() << "no action " << name;
        return FStates.front();
    }

    // For a loop that walks the table and the results side by side by index, without a search for
    // each name.
    const std::vector<TActionState> &All() const { return FStates; }

private:
    // Entry i belongs to row i of the table, and both lookups above rest on that. Sorting or
    // filtering it would give commands the states of others.
    std::vector<TActionState> FStates;
};

// Builds the state that most cases start from. The change runs after HasTab is set, so a case can
// take the tab away again, as "no tab, clipboard" does. Flags that a case does not name keep the
// defaults of TMainActionState, and the cases count on AllowEditing being on among them.
TMainActionState Tab(std::function<void(TMainActionState &)> change = {})
{
    TMainActionState state;
    state.HasTab = true;
    // Tab() without an argument passes an empty function, and calling one of those throws
    // std::bad_function_call.
    if (change)
        change(state);
    return state;
}

} // namespace

// Three situations are told apart. Without a tab the five commands are off; with the editor
// focused each follows its own flag; with a tab but the focus elsewhere all five are on.
TEST(MainActionRulesTest, EditingCommandsFollowTheFocusedEditor)
{
    struct Case
    {
        const char *what;
        TMainActionState state;
        // The expected values stand in this order in each row below, right after the state.
        bool undo, redo, cut, copy, paste;
    };
    const Case cases[] = {
        {"no tab", TMainActionState{}, false, false, false, false, false},
        {"no tab, clipboard", Tab([](auto &s) {
             // The missing tab outranks the other flags: focus, undo and clipboard text are all
             // set, and still undo and paste have to be off.
             s.HasTab = false;
             s.EditorFocused = s.EditorCanUndo = s.ClipboardHasText = true;
         }),
         false, false, false, false, false},
        {"editor, nothing to do", Tab([](auto &s) { s.EditorFocused = true; }), false, false, false,
         false, false},
        {"editor can undo", Tab([](auto &s) { s.EditorFocused = s.EditorCanUndo = true; }), true,
         false, false, false, false},
        {"editor can redo", Tab([](auto &s) { s.EditorFocused = s.EditorCanRedo = true; }), false,
         true, false, false, false},
        {"editor selection", Tab([](auto &s) { s.EditorFocused = s.EditorHasSelection = true; }),
         false, false, true, true, false},
        {"editor, clipboard text",
         Tab([](auto &s) { s.EditorFocused = s.ClipboardHasText = true; }), false, false, false,
         false, true},
        // Another control has the focus: the commands go to it, whatever the editor holds.
        {"grid focused", Tab(), true, true, true, true, true},
    };
    // Each round computes the states afresh from its own row, so the rows are independent and can
    // be reordered or extended.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TStates a(c.state);
        EXPECT_EQ(a["EditUndoAction"].Enabled, c.undo);
        EXPECT_EQ(a["EditRedoAction"].Enabled, c.redo);
        // Cut and copy both hang on the selection flag: the row "editor selection" turns on these
        // two and leaves undo, redo and paste off.
        EXPECT_EQ(a["EditCutAction"].Enabled, c.cut);
        EXPECT_EQ(a["EditCopyAction"].Enabled, c.copy);
        EXPECT_EQ(a["EditPasteAction"].Enabled, c.paste);
        // Select all follows none of these flags. It is on in each row, even without a tab.
        EXPECT_TRUE(a["EditSelectAllAction"].Enabled);
    }
}

// Start, commit and rollback have two phases. Until TransactionActionsUpdated is set they keep
// their own hints, unless editing is off; from then on the connection flags decide both whether
// they are enabled and what their hints say.
TEST(MainActionRulesTest, TransactionCommandsFollowTheConnection)
{
    struct Case
    {
        const char *what;
        TMainActionState state;
        // runEdit stands for two commands, which must agree on being enabled and on their hint.
        bool start, commit, rollback, runEdit;
        const char *startHint, *commitHint, *rollbackHint, *runEditHint; // null: the own hint
    };
    // Makes a state of the second phase. The flag is set before the change runs, so a row names
    // only its connection flags. The inner lambda holds the change by reference, which works
    // because Tab calls it before returning.
    const auto updated = [](std::function<void(TMainActionState &)> change) {
        return Tab([&](TMainActionState &s) {
            s.TransactionActionsUpdated = true;
            change(s);
        });
    };
    // The rows also fix which flag wins. AutoCommit beats InTransaction: with both set, start
    // stays on and commit is off with the AutoCommit reason. ConnectionReadOnly beats
    // InTransaction: all three are off and say "Read only mode". Without a connection start is
    // still on, and the commit and rollback hints end after the colon, as no reason is given. Run
    // and edit ignores transactions and goes off only for one of the two read-only flags.
    const Case cases[] = {
        {"at show", Tab(), true, true, true, true, nullptr, nullptr, nullptr, nullptr},
        {"at show, ReadOnly", Tab([](auto &s) { s.AllowEditing = false; }), true, false, false,
         false, nullptr, "Disabled in Read Only mode.", "Disabled in Read Only mode.",
         "Disabled in Read Only mode."},
        {"not connected", updated([](auto &) {}), true, false, false, true, "Start Transaction",
         "Commit Transaction disabled: ", "Rollback Transaction disabled: ", nullptr},
        {"no transaction", updated([](auto &s) { s.Connected = true; }), true, false, false, true,
         "Start Transaction", "Commit Transaction disabled: no transaction",
         "Rollback Transaction disabled: no transaction", nullptr},
        {"in transaction", updated([](auto &s) { s.Connected = s.InTransaction = true; }), false,
         true, true, true, "Start Transaction disabled: in transaction", "Commit Transaction",
         "Rollback Transaction", nullptr},
        {"auto-commit", updated([](auto &s) { s.Connected = s.AutoCommit = true; }), true, false,
         false, true, "Start Transaction", "Commit Transaction disabled: AutoCommit mode",
         "Rollback Transaction disabled: AutoCommit mode", nullptr},
        {"auto-commit in transaction",
         updated([](auto &s) { s.Connected = s.AutoCommit = s.InTransaction = true; }), true, false,
         false, true, "Start Transaction", "Commit Transaction disabled: AutoCommit mode",
         "Rollback Transaction disabled: AutoCommit mode", nullptr},
        {"read-only connection",
         updated([](auto &s) { s.Connected = s.InTransaction = s.ConnectionReadOnly = true; }),
         false, false, false, false, "Read only mode", "Read only mode", "Read only mode", nullptr},
        {"ReadOnly after an update", updated([](auto &s) {
             // The transaction is open, yet AllowEditing off overrules it. Compared with "at show,
             // ReadOnly", start is now off too and the three hints are the shorter "Read only
             // mode". Run and edit keeps the longer text, which a read-only connection alone does
             // not give it.
             s.Connected = s.InTransaction = true;
             s.AllowEditing = false;
         }),
         false, false, false, false, "Read only mode", "Read only mode", "Read only mode",
         "Disabled in Read Only mode."},
    };
    // A state without a hint becomes the mark "<own>", so it cannot be mistaken for one whose hint
    // is an empty text.
    const auto hint = [](const TActionState &a) {
        return a.Hint ? a.Hint->toStdString() : std::string("<own>");
    };
    // Puts the same mark in place of null, which also keeps a null pointer from reaching
    // std::string, where it would be undefined behaviour.
    const auto expected = [](const char *text) {
        return text ? std::string(text) : std::string("<own>");
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TStates a(c.state);
        EXPECT_EQ(a["ScriptStartTransactionAction"].Enabled, c.start);
        EXPECT_EQ(a["ScriptCommitAction"].Enabled, c.commit);
        EXPECT_EQ(a["ScriptRollbackAction"].Enabled, c.rollback);
        EXPECT_EQ(a["ScriptRunEditAction"].Enabled, c.runEdit);
        // Checked against the same column as the line above, so a rule added for only one of the
        // two commands fails.
        EXPECT_EQ(a["ScriptRunEditSingleAction"].Enabled, c.runEdit);
        EXPECT_EQ(hint(a["ScriptStartTransactionAction"]), expected(c.startHint));
        EXPECT_EQ(hint(a["ScriptCommitAction"]), expected(c.commitHint));
        EXPECT_EQ(hint(a["ScriptRollbackAction"]), expected(c.rollbackHint));
        EXPECT_EQ(hint(a["ScriptRunEditAction"]), expected(c.runEditHint));
        EXPECT_EQ(hint(a["ScriptRunEditSingleAction"]), expected(c.runEditHint));
    }
}

// Enabled and visible are separate answers, so each row checks both, even where its flag touches
// only one.
TEST(MainActionRulesTest, RestrictionsStopAndUnhandledCommands)
{
    struct Case
    {
        const char *what;
        // The row keeps the change and not a finished state; the loop hands it to Tab, so each row
        // starts with a tab open unless it says otherwise.
        std::function<void(TMainActionState &)> change;
        const char *action;
        bool enabled, visible;
    };
    // The update command shows the difference between the two answers: Limit turns it off but
    // leaves it in sight, while HideWebUpdateMenuItem hides it and leaves it enabled. The "no
    // handler" rows stay off though nothing restricts them. The last row shows that running a
    // script, unlike the editing commands, is not switched off by a missing tab.
    const Case cases[] = {
        {"NoOptions", [](auto &s) { s.NoOptions = true; }, "ToolsAppOptionsAction", false, true},
        {"NoOptions", [](auto &s) { s.NoOptions = true; }, "EditSQLFormatOptionsAction", false,
         true},
        {"no restriction", [](auto &) {}, "ToolsAppOptionsAction", true, true},
        {"Limit", [](auto &s) { s.Limit = true; }, "HelpCheckUpdatesAction", false, true},
        {"HideWebUpdateMenuItem", [](auto &s) { s.HideWebUpdateMenuItem = true; },
         "HelpCheckUpdatesAction", true, false},
        {"NoBuilder", [](auto &s) { s.NoBuilder = true; }, "ViewSQLBuilderAction", false, true},
        {"stop off", [](auto &) {}, "ScriptStopAction", false, true},
        {"stop on", [](auto &s) { s.StopEnabled = true; }, "ScriptStopAction", true, true},
        {"no handler", [](auto &) {}, "FileClearRecentFilesAction", false, true},
        {"no handler", [](auto &) {}, "FileClearRecentWorkspacesAction", false, true},
        {"no handler", [](auto &) {}, "ScriptBindVarsClearAction", false, true},
        {"everything else", [](auto &) {}, "GridTransposeAction", true, true},
        {"everything else, no tab", [](auto &s) { s.HasTab = false; }, "ScriptRunAction", true,
         true},
    };
    for (const Case &c : cases) {
        // Several rows share a label, such as "NoOptions" for two commands, so the action's name
        // is added to tell which one failed.
        SCOPED_TRACE(std::string(c.what) + " " + c.action);
        const TStates a(Tab(c.change));
        EXPECT_EQ(a[c.action].Enabled, c.enabled);
        EXPECT_EQ(a[c.action].Visible, c.visible);
    }
}

// A check mark has three answers: on, off, or no value for a command that the state does not
// check. Comparing with true or false also proves that there is a value, as an empty optional
// equals neither.
TEST(MainActionRulesTest, CheckMarksComeFromTheState)
{
    // Uses the bare default state without a tab, which shows that check marks do not depend on
    // one.
    const TStates start{TMainActionState{}};
    EXPECT_EQ(start["ScriptScanToggleAction"].Checked, true);
    EXPECT_EQ(start["ScriptIgnoreErrorsAction"].Checked, false);
    EXPECT_EQ(start["ViewMediumIconsAction"].Checked, true);
    EXPECT_EQ(start["ViewLargeIconsAction"].Checked, false);
    // A plain command has no value here. A false would claim that it is a toggle that happens to
    // be off.
    EXPECT_FALSE(start["FileNewAction"].Checked.has_value());

    // Three toggles and the icon size change together. The bookmarks toggle is left out on purpose
    // and must stay off, so a flag wired to the wrong command would show.
    const TStates changed(Tab([](auto &s) {
        s.IgnoreErrors = s.ShowLineNumbers = s.FavAutoRun = true;
        s.IconSize = 2;
    }));
    EXPECT_EQ(changed["ScriptIgnoreErrorsAction"].Checked, true);
    EXPECT_EQ(changed["ViewLineNumbersAction"].Checked, true);
    EXPECT_EQ(changed["ViewBookMarksAction"].Checked, false);
    EXPECT_EQ(changed["FavAutoRunAction"].Checked, true);
    EXPECT_EQ(changed["ViewLargeIconsAction"].Checked, true);
    // The size that lost the choice gets a definite false and not an empty value, so old and new
    // choice change together.
    EXPECT_EQ(changed["ViewMediumIconsAction"].Checked, false);

    // An icon size out of range leaves the group as it is.
    const TStates odd(Tab([](auto &s) { s.IconSize = 7; }));
    // Empty is what leaves the marks alone. False for all three would instead ask for a group with
    // nothing chosen.
    EXPECT_FALSE(odd["ViewSmallIconsAction"].Checked.has_value());
    EXPECT_FALSE(odd["ViewMediumIconsAction"].Checked.has_value());
    EXPECT_FALSE(odd["ViewLargeIconsAction"].Checked.has_value());
}

// Compares the two name lists with the table first, then the rules with the lists. Wiring a
// command or adding one to the table therefore means editing a list here as well.
TEST(MainActionRulesTest, OnlyTheWiredCommandsAreAvailable)
{
    QSet<QString> all;
    for (const TActionDef &def : MainActionTable())
        all.insert(QString::fromLatin1(def.Name));

    const QSet<QString> wired(WiredNow.cbegin(), WiredNow.cend());
    const QSet<QString> off(AlwaysDisabled.cbegin(), AlwaysDisabled.cend());
    // A set drops repeats, so a smaller size than the list's means that a name was entered twice.
    EXPECT_EQ(wired.size(), WiredNow.size());
    // The plus is a union. The check fails for a table name that is in neither list, and just as
    // well for a listed name that the table does not have, such as a misspelled one.
    EXPECT_EQ(wired + off, all);
    // The union alone would not notice a name that stands in both lists.
    EXPECT_TRUE(off.intersects(wired) == false);

    // With every rule permissive, exactly the wired commands are enabled.
    const TStates a(Tab([](auto &s) { s.StopEnabled = true; }));
    // StopEnabled is the one flag that has to be raised by hand. The tab is open, the focus is not
    // in the editor and no transaction update has happened, so the other rules leave their
    // commands on. What is still off must be the three commands without a handler.
    for (size_t i = 0; i < MainActionTable().size(); ++i) {
        const QString name = QString::fromLatin1(MainActionTable()[i].Name);
        EXPECT_EQ(a.All()[i].Enabled, wired.contains(name)) << name.toStdString();
    }
    // The rules still apply to the wired ones.
    const TStates busy(Tab([](auto &s) { s.EditorFocused = true; }));
    // The editor now has the focus but nothing to undo, so undo goes off though it is wired.
    EXPECT_FALSE(busy["EditUndoAction"].Enabled);
    // Stop is off again because this state leaves StopEnabled at its default.
    EXPECT_FALSE(busy["ScriptStopAction"].Enabled);
}

// Follows one list through four updates. Each step checks what the new state asks for, and the
// second also checks that the limits set by the first are gone.
TEST(MainActionRulesTest, ListAppliesStatesAndGivesBackItsOwnHints)
{
    TMainActionList list;
    // The pointers are fetched once and used after each update, which works because Update changes
    // the actions in place and does not replace them.
    QAction *commit = list.Action(QStringLiteral("ScriptCommitAction"));
    QAction *unhandled = list.Action(QStringLiteral("FileClearRecentFilesAction"));
    QAction *updates = list.Action(QStringLiteral("HelpCheckUpdatesAction"));

    // The same object is passed each time, so a step differs from the one before only in the flags
    // set just above its Update. IconSize, for one, is not touched until the last step.
    TMainActionState state = Tab();
    state.AllowEditing = false;
    state.HideWebUpdateMenuItem = true;
    list.Update(state);
    EXPECT_FALSE(commit->isEnabled());
    // A hint from the rules covers both tips. It has no bar, so the short and the long part are
    // the same text.
    EXPECT_EQ(commit->toolTip(), QStringLiteral("Disabled in Read Only mode."));
    EXPECT_EQ(commit->statusTip(), QStringLiteral("Disabled in Read Only mode."));
    EXPECT_FALSE(updates->isVisible());
    EXPECT_FALSE(unhandled->isEnabled()); // it has no handler

    state.AllowEditing = true;
    state.HideWebUpdateMenuItem = false;
    list.Update(state);
    EXPECT_TRUE(commit->isEnabled());
    // With no hint from the rules the two original tips return. They cannot come from the action,
    // whose tips were overwritten by the first update, so the list must have them from elsewhere.
    EXPECT_EQ(commit->toolTip(), QStringLiteral("Commit"));
    EXPECT_EQ(commit->statusTip(), QStringLiteral("Commit the current Transaction."));
    EXPECT_TRUE(updates->isVisible());

    // Connected but without a transaction: the flag for the second phase now makes the connection
    // count, and commit goes off again although editing is allowed.
    state.TransactionActionsUpdated = state.Connected = true;
    list.Update(state);
    EXPECT_FALSE(commit->isEnabled());
    EXPECT_EQ(commit->statusTip(), QStringLiteral("Commit Transaction disabled: no transaction"));

    // Size 0 is the small one. The marks must reach the actions themselves, and the former choice,
    // medium, has to give way.
    state.IconSize = 0;
    list.Update(state);
    EXPECT_TRUE(list.Action(QStringLiteral("ViewSmallIconsAction"))->isChecked());
    EXPECT_FALSE(list.Action(QStringLiteral("ViewMediumIconsAction"))->isChecked());
}
