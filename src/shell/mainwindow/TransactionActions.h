#pragma once

// What the transaction commands' enabling reads of the connection (filled by the main window,
// applied by the action list's rules).
struct TTransactionActionInput
{
    bool ReadOnly = false; // the ReadOnly restriction or a read-only connection
    bool Connected = false;
    bool AutoCommit = true; // false while an explicit transaction is open
    bool InTransaction = false;
};
