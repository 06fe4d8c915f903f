#pragma once

#include <QString>

class QWidget;
class TVarManager;

// The run's questions. Each window goes through the dialog provider, so tests answer it.

// Asks for the statement's substitution variables. True on OK, with the answers stored in the
// manager; false on Cancel, with no variable changed. Raises "Promptvar error." when a
// variable has no row.
bool ShowSubstitutionDialog(TVarManager &VarManager, QWidget *Parent = nullptr);

// Edits the defined variables; true when they were replaced by the dialog's rows.
bool ShowDefineEditor(TVarManager &VarManager, QWidget *Parent = nullptr);

// What the user chose after a failed statement.
struct TSqlErrorChoice
{
    bool Continue = false;  // false: end the run
    bool IgnoreAll = false; // ignore errors for the rest of the run
};

// Shows a statement's error. Without CanContinue (the run's last statement, a single
// statement, a run already ending) only Stop is offered; StopByDefault makes Stop the default
// button while Continue is offered.
TSqlErrorChoice ShowSqlErrorDialog(const QString &ErrorText, const QString &FontName,
                                   bool CanContinue, bool StopByDefault,
                                   QWidget *Parent = nullptr);
