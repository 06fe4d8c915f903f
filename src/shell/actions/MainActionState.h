#pragma once

#include <QString>

#include <optional>

// What the main window knows that the enabling of its commands depends on. The main window
// fills it and recomputes the actions' states whenever one of these changes.
struct TMainActionState
{
    // Tabs.
    int TabCount = 0;
    bool TabBusy = false;       // the current tab runs a script
    bool TabDirty = false;      // the current tab's text is changed
    bool TabHasFile = false;    // the current tab has a file name
    bool AnyTabBusy = false;
    bool AnyTabEditing = false; // a grid row of some tab is being edited
    bool GridFocused = false;   // the current tab's result grid has the focus
    bool WorkspaceOpen = false;
    bool SchemaBrowserVisible = false;

    // Editing commands.
    bool HasTab = false;        // the active sheet holds a query tab
    bool EditorFocused = false; // that tab's editor has the focus
    bool EditorCanUndo = false;
    bool EditorCanRedo = false;
    bool EditorHasSelection = false;
    bool ClipboardHasText = false;

    // Set by the tabs when a run starts and ends; off at start-up.
    bool StopEnabled = false;

    // Connection and transaction.
    bool TransactionActionsUpdated = false; // a login, logout, transaction event or tab change
                                            // has happened since the window was shown
    bool Connected = false;
    bool InTransaction = false;
    bool AutoCommit = false;
    bool ConnectionReadOnly = false;

    // Administrative restrictions.
    bool AllowEditing = true; // false under "ReadOnly"
    bool NoOptions = false;
    bool Limit = false;
    bool HideWebUpdateMenuItem = false;
    bool NoBuilder = false;

    // Check marks. The toggles check themselves when run, so whoever fills this keeps these in
    // step with the actions' toggled signals and the options they stand for.
    bool ScanForVars = true;
    bool PromptForBindVars = false;
    bool IgnoreErrors = false;
    bool ShowBookmarks = false;
    bool ShowLineNumbers = false;
    bool ShowChangeTracker = false;
    bool ShowIndentGuides = false;
    bool ShowSpecialChars = false;
    int IconSize = 1; // 0 small, 1 medium, 2 large; another value leaves the group alone
    bool FavAutoRun = false;
    bool FavOpenIntoCurrentTab = false;
};

// The computed state of one action.
struct TActionState
{
    bool Enabled = true;
    bool Visible = true;
    std::optional<bool> Checked; // none: leave the check mark alone
    std::optional<QString> Hint; // none: the action's own hint from its table row
};
