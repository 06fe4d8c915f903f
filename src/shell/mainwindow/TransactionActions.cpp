/*
 * Derives the enabled state and hint of the transaction commands from the connection state.
 * Read-only input disables them all at once; otherwise one reason is chosen first and shared by
 * every disabled command.
 */
#include "TransactionActions.h"

TTransactionActions TTransactionActions::Compute(const TTransactionActionInput &In)
{
    TTransactionActions A;
    if (In.ReadOnly) {
        const QString hint = QStringLiteral("Read only mode");
        A.Start = {false, hint};
        A.Commit = {false, hint};
        A.Rollback = {false, hint};
        A.RunEditEnabled = false;
        return A;
    }
    QString reason;
    if (In.Connected)
        reason =
            In.InTransaction ? QStringLiteral("in transaction") : QStringLiteral("no transaction");
    // Set last so that it replaces the transaction reason: Commit then reads "Commit Transaction
    // disabled: AutoCommit mode".
    if (In.AutoCommit)
        reason = QStringLiteral("AutoCommit mode");
    A.RunEditEnabled = true;
    const auto look = [&](bool enabled, const QString &name) {
        return TActionLook{enabled, enabled ? name : name + QStringLiteral(" disabled: ") + reason};
    };
    A.Start = look(In.AutoCommit || !In.InTransaction, QStringLiteral("Start Transaction"));
    const bool open = !In.AutoCommit && In.InTransaction;
    A.Commit = look(open, QStringLiteral("Commit Transaction"));
    A.Rollback = look(open, QStringLiteral("Rollback Transaction"));
    return A;
}
