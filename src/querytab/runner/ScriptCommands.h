#pragma once

#include "ScriptRunContext.h"
#include "ScriptRunTypes.h"
#include "StartFiles.h"

#include <QString>

#include <functional>
#include <vector>

class IVarDataSet;
class TExportOptions;

// The script commands a query tab carries out itself on the main thread. Each handler gets the
// text the runner passes (see the runner's dispatch) and reports failure by raising
// EScriptError (seError unless said otherwise) or a plain Exception.
class TScriptCommands
{
public:
    explicit TScriptCommands(TScriptRunContext Context);

    // ACCEPT name [PROMPT text] [DEFAULT text] [NOPROMPT] [HIDE]; gets the statement with
    // comments and the trailing semicolon stripped. The answer is defined as typed.
    void RunAcceptCommand(const QString &Text);
    void RunBeepCommand();
    void RunConnectCommand() {}
    void RunClearCommand(const QString &Statement);
    void RunColumnCommand(const QString &Statement);
    // EXPORT type [options] [arguments]: fills export options and hands them to RunExport.
    void RunExportCommand(const QString &Statement);
    // EXECUTE/CALL/EXECR/CALLR: fills SProcInfo (the runner set HasDatasetFlag before).
    void PrepareStoredProcCall(const QString &Statement);
    // HOST text or $text (comments and trailing semicolon stripped).
    void RunHostCommand(const QString &Text);
    // SET option value; an option it does not handle clears State.LocalStatementFlag so that
    // the statement goes to the database.
    void RunSetCommand(const QString &Statement);
    // Firebird isql's SET SQL DIALECT n (the connection's dialect only) and SET AUTODDL ON|OFF.
    void RunIsqlSetCommand(const QString &Statement);
    // START file [args] or @file [args]: splices the file into the editor after the
    // statement's line and parses the text again.
    void RunStartCommand(const QString &Statement);
    // VARIABLE and PRINT: the text after the command word, as written.
    void RunVariableCommand(const QString &Text);
    void RunWheneverCommand(const QString &Text);
    // PAUSE and PROMPT (the statement as written); Cancel raises seAbort.
    void RunPauseCommand(const QString &Statement);
    void RunPromptCommand(const QString &Statement);

    // Public commands of the tab.
    void SetScriptVars(); // the defined-variable editor, unless busy
    void ClearDefinedVars();

    // START files may nest this deep; one more stops the run.
    static constexpr int MaxStartNesting = 100;

    // The folder START names without a folder are looked up in: the option
    // "DefaultScriptDir", else "FavoritesRoot" when "FavAsDefault" is on; empty means the
    // current folder.
    static QString DefaultScriptFolder();

    // The files START spliced into the run (for messages that name a statement); a run
    // begins without any.
    const TStartFiles &StartFiles() const { return FStartFiles; }
    void BeginRun() { FStartFiles.Clear(); }

    // A file name written in the current statement, as the bytes its file holds: a name in a
    // file read in the ANSI code page reaches the file those bytes name, as it would for the
    // server's own client.
    QString FileNameAsWritten(const QString &Name) const;

    // What the tab does for a cursor bind variable: whether the grid shows its rows, and
    // binding them to the grid (PRINT). Unset: the grid is left alone.
    std::function<bool(const IVarDataSet &)> GridShowsDataSet;
    std::function<void(IVarDataSet &)> ShowDataSetInGrid;
    // What the tab does with the options of an EXPORT; unset: EXPORT says it cannot export.
    std::function<void(TExportOptions &)> RunExport;

private:
    void PrintBindVariable(const QString &Name);
    void PrintAllBindVariables();
    void AddTextViewTimeLines();

    TScriptRunContext C;
    // The files START spliced into this run.
    TStartFiles FStartFiles;
};
