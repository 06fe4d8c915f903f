#pragma once

#include <QString>

// Enabled state and hints of the transaction commands and the two run-and-edit commands,
// from the connection's state.
struct TTransactionActionInput
{
    bool ReadOnly = false; // the ReadOnly restriction or a read-only connection
    bool Connected = false;
    bool AutoCommit = true;
    bool InTransaction = false;
};

struct TActionLook
{
    bool Enabled = false;
    QString Hint;
};

struct TTransactionActions
{
    TActionLook Start, Commit, Rollback;
    bool RunEditEnabled = false; // ScriptRunEditAction and ScriptRunEditSingleAction
    // Read-only mode leaves the run-and-edit hints alone.

    static TTransactionActions Compute(const TTransactionActionInput &In);
};
