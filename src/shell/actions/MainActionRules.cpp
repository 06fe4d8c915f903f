/*
 * Works out one state per table row from a snapshot of the main window, without touching a
 * QAction. ComputeActionStates fills a TStates with defaults, passes it through the rule
 * functions, which look actions up by name, and moves the finished vector out. An action that no
 * rule names stays enabled and visible, with its check mark and hint left alone. The rule
 * functions write different actions or different fields, so none overrides another.
 */
#include "shell/actions/MainActionRules.h"

#include <QHash>

namespace {

// Lets the rules address states by action name while the vector keeps the table's order. The
// vector is sized once, so pointers from operator[] stay valid until Take moves it out; the object
// is spent after that.
class TStates
{
public:
    explicit TStates(const std::vector<TActionDef> &table) : FStates(table.size())
    {
        for (size_t i = 0; i < table.size(); ++i)
            FIndex.insert(QString::fromLatin1(table[i].Name), i);
    }

    // Rules name actions the table may lack (a test's small table): those are skipped.
    TActionState *operator[](const char *name)
    {
        const auto it = FIndex.constFind(QString::fromLatin1(name));
        return it == FIndex.cend() ? &FScratch : &FStates[*it];
    }

    std::vector<TActionState> Take() { return std::move(FStates); }

private:
    std::vector<TActionState> FStates;
    QHash<QString, size_t> FIndex;
    // Takes the writes meant for missing actions. They all share it and it is not part of the
    // result.
    TActionState FScratch;
};

void EditingCommands(TStates &a, const TMainActionState &s)
{
    // Away from the editor they act on whatever control has the focus, so they stay on.
    const bool inEditor = s.HasTab && s.EditorFocused;
    // Without a tab this flag and inEditor are both false, so all five commands go off.
    const bool anyFocus = s.HasTab && !s.EditorFocused;
    a["EditUndoAction"]->Enabled = anyFocus || (inEditor && s.EditorCanUndo);
    a["EditRedoAction"]->Enabled = anyFocus || (inEditor && s.EditorCanRedo);
    a["EditCutAction"]->Enabled = anyFocus || (inEditor && s.EditorHasSelection);
    a["EditCopyAction"]->Enabled = anyFocus || (inEditor && s.EditorHasSelection);
    a["EditPasteAction"]->Enabled = anyFocus || (inEditor && s.ClipboardHasText);
}

void TransactionCommands(TStates &a, const TMainActionState &s)
{
    const char *const runEdit[] = {"ScriptRunEditAction", "ScriptRunEditSingleAction"};
    if (!s.TransactionActionsUpdated) {
        // Until the first update only the read-only restriction applied at show time counts.
        if (!s.AllowEditing) {
            for (const char *name :
                 {"ScriptCommitAction", "ScriptRollbackAction", runEdit[0], runEdit[1]}) {
                a[name]->Enabled = false;
                a[name]->Hint = QStringLiteral("Disabled in Read Only mode.");
            }
        }
        // With editing allowed, these actions leave here with their defaults, whatever
        // InTransaction and AutoCommit say.
        return;
    }

    TActionState *start = a["ScriptStartTransactionAction"];
    TActionState *commit = a["ScriptCommitAction"];
    TActionState *rollback = a["ScriptRollbackAction"];
    if (!s.AllowEditing || s.ConnectionReadOnly) {
        for (const char *name : runEdit)
            a[name]->Enabled = false;
        // The update leaves the run-and-edit hints as the restriction set them.
        if (!s.AllowEditing)
            for (const char *name : runEdit)
                a[name]->Hint = QStringLiteral("Disabled in Read Only mode.");
        for (TActionState *action : {start, commit, rollback}) {
            action->Enabled = false;
            action->Hint = QStringLiteral("Read only mode");
        }
        return;
    }

    // Empty when not connected, else the transaction state; auto-commit replaces either (a
    // connection object that is not connected still says whether it commits by itself).
    QString reason;
    if (s.Connected)
        reason =
            s.InTransaction ? QStringLiteral("in transaction") : QStringLiteral("no transaction");
    if (s.AutoCommit)
        reason = QStringLiteral("AutoCommit mode");
    // Auto-commit outweighs InTransaction: start is on, the other two are off. Without it, a
    // running transaction turns start off and commit and rollback on.
    start->Enabled = s.AutoCommit || !s.InTransaction;
    commit->Enabled = !s.AutoCommit && s.InTransaction;
    // Read straight after commit is written, so the value is right even if commit points to the
    // scratch state.
    rollback->Enabled = commit->Enabled;
    // Needs Enabled to be set first. Connected and in a transaction without auto-commit, the start
    // action reads "Start Transaction disabled: in transaction".
    const auto hint = [&reason](TActionState *action, const QString &what) {
        action->Hint = action->Enabled ? what : what + QStringLiteral(" disabled: ") + reason;
    };
    hint(start, QStringLiteral("Start Transaction"));
    hint(commit, QStringLiteral("Commit Transaction"));
    hint(rollback, QStringLiteral("Rollback Transaction"));
}

// Only takes away: a flag that is off leaves the state as it was. Limit and HideWebUpdateMenuItem
// concern the same action but separate fields, so both can apply at once.
void Restrictions(TStates &a, const TMainActionState &s)
{
    if (s.NoOptions) {
        a["ToolsAppOptionsAction"]->Enabled = false;
        a["EditSQLFormatOptionsAction"]->Enabled = false;
    }
    if (s.Limit)
        a["HelpCheckUpdatesAction"]->Enabled = false;
    if (s.HideWebUpdateMenuItem)
        a["HelpCheckUpdatesAction"]->Visible = false;
    if (s.NoBuilder)
        a["ViewSQLBuilderAction"]->Enabled = false;
}

void CheckMarks(TStates &a, const TMainActionState &s)
{
    a["ScriptScanToggleAction"]->Checked = s.ScanForVars;
    a["ScriptBindPromptingToggleAction"]->Checked = s.PromptForBindVars;
    a["ScriptIgnoreErrorsAction"]->Checked = s.IgnoreErrors;
    a["ViewBookMarksAction"]->Checked = s.ShowBookmarks;
    a["ViewLineNumbersAction"]->Checked = s.ShowLineNumbers;
    a["ViewEditTrackerAction"]->Checked = s.ShowChangeTracker;
    a["ViewIndentGuidesAction"]->Checked = s.ShowIndentGuides;
    a["ViewSpecialCharsAction"]->Checked = s.ShowSpecialChars;
    // With 2, small and medium become false and large true, so exactly one mark of the three is
    // set.
    if (s.IconSize >= 0 && s.IconSize <= 2) {
        a["ViewSmallIconsAction"]->Checked = s.IconSize == 0;
        a["ViewMediumIconsAction"]->Checked = s.IconSize == 1;
        a["ViewLargeIconsAction"]->Checked = s.IconSize == 2;
    }
    a["FavAutoRunAction"]->Checked = s.FavAutoRun;
    a["FavOpenIntoCurrentAction"]->Checked = s.FavOpenIntoCurrentTab;
}

} // namespace

std::vector<TActionState> ComputeActionStates(const std::vector<TActionDef> &table,
                                              const TMainActionState &state)
{
    TStates actions(table);
    EditingCommands(actions, state);
    TransactionCommands(actions, state);
    Restrictions(actions, state);
    CheckMarks(actions, state);
    actions["ScriptStopAction"]->Enabled = state.StopEnabled;
    // Set on every call, so nothing in the window's state can enable these three.
    for (const char *name : {"FileClearRecentFilesAction", "FileClearRecentWorkspacesAction",
                             "ScriptBindVarsClearAction"})
        actions[name]->Enabled = false;
    return actions.Take();
}
