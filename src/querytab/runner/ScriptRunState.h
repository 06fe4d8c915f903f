#pragma once

#include "ScriptRunTypes.h"

#include <QString>

#include <utility>
#include <vector>

// The run state and output flags of one query tab, shared by the runner and the script
// commands. Main thread only.
struct TScriptRunState
{
    // The next run, set by the caller before RunQuery.
    TScriptRunType ScriptRunType = rtScript;
    TScriptOptions ScriptOptions;

    // The run in progress.
    QString CurrStatementText; // after substitution
    int currStatementNum = 0;  // 1-based
    int numStatements = 0;     // grows when START splices a file in
    int actuallyRun = 0;
    quint32 TotalScriptTime = 0; // ms
    quint32 ScriptStartTickCount = 0;
    quint32 bStatementTime = 0;
    quint32 eStatementTime = 0;
    // The editor's text before a START spliced a file in, put back at the run's end.
    QString originalScript;
    // Where the parsed text starts in the editor's text (a selection's start; 0 otherwise).
    int ParsedTextStart = 0;
    int originalCursorPos = 0;
    bool EditorWasModified = false;
    bool LocalIgnoreErrorFlag = false;
    bool LocalStatementFlag = false;
    bool StoredProcedureFlag = false;
    bool HasDatasetFlag = false; // rows although no test says so (EXECR/CALLR, EXECUTE BLOCK)
    bool ExitFlag = false;
    bool needsOriginalFlag = false; // START spliced a file into the editor
    bool BusyFlag = false;
    QString ResultsViewPage = QStringLiteral("ShowPage");
    bool RunningFromFavoritesFlag = false;

    // Limits (SET RECORDLIMIT, SET ARRAYSIZE).
    int QuerySelectLimit = -2;
    int QueryArraySize = 100;

    // Flags the SET, WHENEVER and the main window's toggles change. The spool-side flags
    // (HEADING, FEEDBACK, EMBEDDED, NOSEPARATORS, ENCODING) live in TTabSpool.
    bool ScriptIgnoreErrorsFlag = false;     // main window's toggle
    bool ScriptIgnoreErrorsTempFlag = false; // this run (SET ERRORS, WHENEVER, error dialog)
    // WHENEVER SQLERROR EXIT (this run): the error dialog ends the run by default, and a
    // command-line run that ends at an error exits with SqlErrorExitStatus.
    bool SqlErrorExit = false;
    int SqlErrorExitStatus = 1;
    TExitTransaction SqlErrorExitTransaction = TExitTransaction::Unsaid;
    bool ScriptScanForVarsFlag = true;       // SET DEFINE/SCAN
    bool ScriptPromptForBindVars = false;    // SET BINDPROMPTING
    bool BindingFlag = true;                 // SET BINDING
    bool EchoFlag = false;                   // SET ECHO
    bool ServerOutputFlag = false;           // SET SERVEROUTPUT

    bool IgnoringErrors() const { return ScriptIgnoreErrorsFlag || ScriptIgnoreErrorsTempFlag; }
};
