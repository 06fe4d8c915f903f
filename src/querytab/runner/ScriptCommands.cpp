#include "ScriptCommands.h"

// Placeholder bodies; the commands land next.
TScriptCommands::TScriptCommands(TScriptRunContext Context) : C(Context) {}
void TScriptCommands::RunAcceptCommand(const QString &) {}
void TScriptCommands::RunBeepCommand() {}
void TScriptCommands::RunClearCommand(const QString &) {}
void TScriptCommands::RunColumnCommand(const QString &) {}
void TScriptCommands::PrepareStoredProcCall(const QString &) {}
void TScriptCommands::RunHostCommand(const QString &) {}
void TScriptCommands::RunSetCommand(const QString &) {}
void TScriptCommands::RunStartCommand(const QString &) {}
void TScriptCommands::RunVariableCommand(const QString &) {}
void TScriptCommands::RunWheneverCommand(const QString &) {}
void TScriptCommands::RunPauseCommand(const QString &) {}
void TScriptCommands::RunPromptCommand(const QString &) {}
void TScriptCommands::SetScriptVars() {}
void TScriptCommands::ClearDefinedVars() {}
