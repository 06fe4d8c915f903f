#pragma once

#include "TransactionActions.h"

// What the enabling of the main window's commands needs to know, filled by the main window
// (TMainForm::FillActionState) whenever the actions are updated.
struct TMainActionState
{
    int TabCount = 0;
    bool HasTab = false;     // there is a current tab
    bool TabBusy = false;    // the current tab runs a script
    bool TabDirty = false;   // the current tab's text is changed
    bool TabHasFile = false; // the current tab has a file name
    bool AnyTabBusy = false;
    bool AnyTabEditing = false; // a grid row of some tab is being edited
    bool Connected = false;
    bool InTransaction = false;
    bool AutoCommit = true;
    bool AllowEditing = true;   // false under the ReadOnly restriction
    bool ReadOnly = false;      // !AllowEditing or a read-only connection
    bool StopEnabled = false;   // ScriptStopAction
    bool EditorFocused = false; // the current tab's editor has the focus
    bool GridFocused = false;   // the current tab's result grid has the focus
    bool EditorCanUndo = false;
    bool EditorCanRedo = false;
    bool EditorHasSelection = false;
    bool ClipboardHasText = false;
    bool WorkspaceOpen = false;
    bool SchemaBrowserVisible = false;
    // Enabled state and hints of Start Transaction, Commit, Rollback and the run-and-edit pair.
    TTransactionActions Transactions;
};
