#pragma once

#include "RunCaretFollower.h"
#include "ScriptDispatch.h"
#include "ScriptRunContext.h"
#include "ScriptRunTypes.h"
#include "foundation/encoding/Encoding.h"
#include "platform/db/DbCharset.h"
#include "platform/sync/ManualResetEvent.h"
#include "resultgrid/grid/DataGrid.h"
#include "shared/tasks/TaskDoneCallback.h"
#include "shared/tasks/TaskResult.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class TDbDataSet;
class TDbQuery;
class TScriptCommands;

// Runs a query tab's editor text as a script: one statement after another, each either a
// script command done at once or SQL handed to the background worker; a statement's
// completion starts the next. Main thread only.
//
// Every next statement starts from a posted call, never from inside the previous one, so a
// script of many local commands keeps the stack flat and lets the window (and Stop) breathe.
// After a statement of the worker's, whose completion is an event of its own, the next one
// starts from that event: the worker gets it before the window repaints, and the window
// repaints while the worker runs it.
// Completions are bound to this object: a runner destroyed while its statement runs never
// hears of it, and the worker keeps the query and the procedure information alive until done.
class TScriptRunner : public QObject
{
    Q_OBJECT
public:
    TScriptRunner(TScriptRunContext Context, TScriptCommands &Commands, QObject *parent = nullptr);
    ~TScriptRunner() override;

    // Refuses, or starts the run from the event loop.
    void RunQuery();
    void StartScript();
    void StartRunStatement();
    void StatementDone(TTaskResult &R);
    void ScriptDone();
    // Stop: sets the cancel event and asks the server to abort; true unless the abort failed.
    bool SQLBreak();
    void ResetRunState();
    bool isBusy() const;

    // The tab's cancel event (manual reset, set by Stop and by a command's error).
    const TCancelEvent &CancelEvent() const { return FCancelEvent; }
    // The data set the grid shows from the last statement, kept alive here (none otherwise).
    TDbDataSet *ShownDataSet() const { return FShownDataSet.get(); }
    // The same, shared, for a grid that goes on showing its rows after the tab lets it go.
    std::shared_ptr<TDbDataSet> ShownDataSetOwner() const { return FShownDataSet; }
    // Frees the shown data set once the grid no longer shows it (the tab's "Clear Spreadsheet").
    void ReleaseShownDataSet() { FreeShownDataSet(); }
    // Why the last run ended before its end or failed on the way (a statement error it did
    // not ignore, a lost transaction, a failed spool file, a cancel); empty when it ran as
    // planned, ignored errors included. The first reason is kept.
    const QString &RunFailure() const { return FRunFailure; }
    // The exit status that failure gives a command-line run.
    int RunFailureStatus() const { return FRunFailureStatus; }
    // Fills the query's parameters from the bind variables; false when the user backed out.
    bool PrepareBindParams(TDbQuery &Q);
    // The set the session reads the statement in progress in, when any file's part of it is
    // not cut by that set's characters though it holds text past ASCII; empty otherwise.
    // Checked: the set the statement's text was found cut for, when it was compared with one.
    QString SessionReadsStatementOtherwise(QByteArray *Checked = nullptr) const;

    // Whether the run's end logs out and ends the program ("-x"); by default the command line.
    std::function<bool()> LogoutAtEnd;
    // Ends the program after that logout.
    std::function<void()> TerminateApplication;

private:
    void PostNextStatement();
    void RunPostedStatements();
    void FinishStatement(TTaskResult R);
    void RunLocalCommand(const TStatementDispatch &D);
    // A transaction is open for a script's ROLLBACK to end; otherwise it says so and the
    // ROLLBACK does nothing.
    bool TransactionToRollBack();
    void QueueSql(const TStatementDispatch &D, const QString &Preamble);
    void QueueStoredProc();
    void PrepareGridForRun();
    void FreeShownDataSet();
    TTaskDoneMethod DoneMethod();
    // Quoted: the statement text the message quotes (null: the whole statement).
    void HandleScriptError(const QString &Message, TScriptErrorType ErrorType,
                           const QString &Quoted = QString());
    bool ReadOnlyMode() const;
    QString Protocol() const;
    QString Masked(const QString &Text) const;
    void WriteStatementOutput(const TTaskResult &R, bool Error, const QString &Feedback,
                              TDbDataSet *Shown);
    // "Statement n" (of its file) for messages.
    QString StatementName(int Statement) const;
    // The SQL error dialog; a lost transaction or session offers Stop only and says why.
    void AskAfterError(const TTaskResult &R, bool TransactionWasLost);
    // Says that a stopped statement ended with its session (and any transaction) lost.
    void TellStopLostTheSession(const TTaskResult &R, bool TransactionWasLost);
    // Keeps the first reason why the run did not end as planned, with the exit status it
    // gives a command-line run.
    void NoteRunFailure(const QString &Reason, int Status = 1);
    // A lost connection took the open transaction with it since the last look.
    bool TransactionLost();
    // Says so on the log page, the text page and in the spool file (Failed: the statement it
    // failed, named with the server's reason), and ends the run: the statements after it would
    // run in a new session, outside the transaction they belong to.
    void EndRunForLostTransaction(const TTaskResult *Failed);
    // The same for a connection that was lost and could not be made again.
    void EndRunForLostConnection(const TTaskResult &R);
    // The same for a session lost with the connection (Failed: the statement it failed, or
    // none when it was found lost between statements): what the script set in it is gone.
    void EndRunForLostSession(const TTaskResult *Failed);
    // "Statement N failed: <the server's reason> <Outcome>", on one line.
    QString FailedStatementText(const TTaskResult &Failed, const QString &Outcome) const;
    // Says why on the log page, the text page and in the spool file, and ends the run failed.
    void EndRunSaying(const QString &text);
    // WHENEVER SQLERROR EXIT ... COMMIT or ROLLBACK: the open transaction ends as written when
    // an error ends the run.
    void EndTransactionAtErrorExit();
    // A command-line ("-x") run is over: its failure, if any, goes to stderr and into the exit
    // status, and the program logs out and ends.
    void EndProgramAfterRun();
    // A spool failure since the last look becomes a reason of the run's failure.
    void NoteSpoolFailure();
    void MoveCaretOn();
    void SetEditorWritable();

    TScriptRunContext C;
    TScriptCommands &FCommands;
    TRunCaretFollower FCaret;
    TCancelEvent FCancelEvent;
    // The query of the SQL statement in progress (Stop on OLE DB cancels it).
    std::shared_ptr<TDbQuery> FCancelQuery;
    // The declared set of each text of the run, found once a run rather than once a
    // statement: a text does not change while it runs (the editor is read-only, START keeps
    // each file's text whole). The run's own text has no Data; a file's is its text's.
    struct TDeclaredSetOf
    {
        QString Held; // a shared copy: while it is held, no other text can take Data's place
        const QChar *Data = nullptr;
        qsizetype Size = 0;
        TEncoding Encoding;
        TDbCharset Set;
    };
    mutable std::vector<TDeclaredSetOf> FDeclaredSets;
    // FileHead: a START'ed file's whole text; none for the run's own.
    TDbCharset DeclaredSetOf(const QString *FileHead, const TEncoding &Encoding) const;
    std::shared_ptr<TDbDataSet> FShownDataSet;
    TDataGrid::TGridDisplayState FGridDisplayState;
    QString FRunFailure;
    int FRunFailureStatus = 1;
    // The count of lost transactions at the last look.
    quint64 FLostTransactions = 0;
    // The session the run's statements run in (TDbConnection::Generation); 0 until one is
    // known (the run began on a lost connection, which its first statement makes again).
    quint64 FRunSession = 0;
    // The statement is START TRANSACTION, COMMIT or ROLLBACK: done by the connection, yet
    // echoed and reported (spool, text page) as the server's statements are.
    bool FTransactionCommand = false;
    // A statement's start is posted and not yet run.
    bool FStatementPosted = false;
    // RunPostedStatements is running statements one after another.
    bool FDraining = false;
    // StatementDone runs from the worker's completion event.
    bool FInCompletion = false;
    // How long script commands run back to back before the event loop gets a turn (ms).
    static constexpr int kLocalSliceMs = 15;
};
