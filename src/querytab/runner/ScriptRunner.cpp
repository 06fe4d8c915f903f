#include "ScriptRunner.h"

#include "ScriptRunState.h"

// Placeholder bodies; the run itself lands next.
TScriptRunner::TScriptRunner(TScriptRunContext Context, TScriptCommands &Commands, QObject *parent)
    : QObject(parent)
{
    Q_UNUSED(Context);
    Q_UNUSED(Commands);
}
TScriptRunner::~TScriptRunner() = default;
void TScriptRunner::RunQuery() {}
void TScriptRunner::StartScript() {}
void TScriptRunner::StartRunStatement() {}
void TScriptRunner::StatementDone(TTaskResult &) {}
void TScriptRunner::ScriptDone() {}
bool TScriptRunner::SQLBreak() { return true; }
void TScriptRunner::ResetRunState() {}
bool TScriptRunner::isBusy() const { return false; }
