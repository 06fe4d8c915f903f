// The second half of a run: a statement's completion, the end of the run and Stop.
#include "ScriptRunner.h"
#include "ScriptRunnerSupport.h"

#include "DbBindParams.h"
#include "DbVarDataSet.h"
#include "GridSpoolSource.h"
#include "ScriptCommands.h"
#include "ScriptRunHost.h"
#include "ScriptRunState.h"

#include "connections/connmanager/LostTransactions.h"
#include "connections/connmanager/ZConnManager.h"
#include "editoraids/editor/SqlEditor.h"
#include "editoraids/routines/EditorCaretRoutines.h"
#include "foundation/cmdline/KVCLManager.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/platformutils/TempCursor.h"
#include "foundation/strings/Ticks.h"
#include "foundation/strings/TimeTexts.h"
#include "foundation/version/ProgramVersion.h"
#include "platform/ApplicationExceptions.h"
#include "platform/ProcessExitStatus.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbStoredProc.h"
#include "platform/sync/OffThreadCall.h"
#include "querytab/parser/ScriptParser.h"
#include "querytab/parser/ScriptStatement.h"
#include "querytab/rundialogs/RunDialogs.h"
#include "querytab/spool/TabSpool.h"
#include "querytab/variables/BindObj.h"
#include "querytab/variables/VarManager.h"
#include "resultgrid/gridmgr/GridMgr.h"
#include "shared/tasks/SProcInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>

#include <chrono>
#include <utility>

using namespace ScriptRunnerSupport;

void TScriptRunner::StatementDone(TTaskResult &R)
{
    TScriptRunState &S = C.State;
    const int n = S.currStatementNum;
    std::shared_ptr<TDbDataSet> ds = (R.Action == taQuery || R.Action == taCommand)
                                         ? std::shared_ptr<TDbDataSet>(R.Query)
                                         : nullptr;
    std::shared_ptr<TDbDataSet> sp =
        R.Action == taSProc ? std::shared_ptr<TDbDataSet>(R.SProc) : nullptr;
    try {
        const bool error = R.FeedbackType == fbError;
        const bool cancelled = FCancelEvent->IsSignalled() || R.FeedbackType == fbCanceled;
        QString feedback;
        QString timing = QStringLiteral(" (%1ms)").arg(R.RunTime);
        switch (R.Action) {
        case taQuery:
            feedback = QStringLiteral("Query returned %1 records").arg(R.RecordsWalked);
            timing = QStringLiteral(" (Run: %1ms Fetch: %2ms)").arg(R.RunTime).arg(R.FetchTime);
            break;
        case taCommand:
            feedback = QStringLiteral("Statement affected %1 records").arg(R.RecordsWalked);
            break;
        case taSProc:
            if (!error)
                feedback =
                    C.SProcInfo && C.SProcInfo->ReturnsDataSet && R.SProc
                        ? QStringLiteral("Sproc returned %1 records").arg(R.SProc->RecordCount())
                        : QStringLiteral("Sproc run");
            break;
        default:
            feedback = QStringLiteral("Local statement");
            break;
        }
        // A failed statement never reads like one that did its work.
        if (error)
            feedback = QStringLiteral("Statement failed");

        TDbDataSet *shown = nullptr;
        const auto showRows = [&] {
            S.ResultsViewPage = kShowPage;
            C.GridMgr.SetDataSet(ds.get(), S.QuerySelectLimit, false);
            FShownDataSet = ds;
            shown = ds.get();
            if (C.GridMgr.DataGrid)
                C.GridMgr.DataGrid->SetGridDisplayState(FGridDisplayState);
        };
        // Lines a COPY wrote before its failure are shown and spooled before the error, as the
        // server's own client prints them.
        if (error && !cancelled && ds && R.Action == taQuery && ds->Active() &&
            ds->RecordCount() > 0)
            showRows();
        if (!error && !cancelled) {
            if (sp) {
                TDbBindParams params(R.SProc->Params());
                TSProcBindCall call(*C.SProcInfo);
                C.Vars.ProcessParamsPostRun(params, &call);
                if (C.SProcInfo->ReturnsDataSet) {
                    S.ResultsViewPage = kShowPage;
                    C.GridMgr.SetDataSet(sp.get(), -1, false);
                    FShownDataSet = sp;
                    shown = sp.get();
                    if (C.GridMgr.DataGrid)
                        C.GridMgr.DataGrid->SetGridDisplayState(FGridDisplayState);
                }
            } else if (ds) {
                TDbBindParams params(R.Query->Params());
                C.Vars.ProcessParamsPostRun(params, nullptr);
                TDbVarDataSet vds(*ds);
                C.Vars.FillPrompVarsFromColumns(&vds);
                if (R.Action == taQuery)
                    showRows();
            }
        }

        S.eStatementTime = GetTickCount();
        if (!error)
            ++S.actuallyRun;
        if (!C.GridMgr.HasData() && C.GridMgr.DisplayMode() != dmEmpty)
            C.GridMgr.SetEmptyMode();

        if (error)
            C.Host.AddLogLine(QStringLiteral("Error: ") + Masked(OneLine(R.ErrorMessage)));
        WriteStatementOutput(R, error, feedback, shown);
        if (S.ScriptRunType == rtSingleStatement)
            C.Host.AddLogLine(feedback + QLatin1Char(' ') + timing);
        else
            C.Host.AddLogLine(QStringLiteral("Ran %1 of %2. ").arg(n).arg(S.numStatements) +
                              feedback + QLatin1Char(' ') + timing);
        // Whatever the error mode: statement errors may be ignored, a lost transaction not.
        const bool lostTransaction = TransactionLost();
        if (lostTransaction)
            EndRunForLostTransaction(error ? &R : nullptr);
        // Whatever the error mode: every later statement would fail the same way.
        if (error && R.ConnectionGone)
            EndRunForLostConnection(R);
        // Whatever the error mode: a new session holds nothing the script set in this one.
        const bool sessionLost = error && R.SessionLost && !R.ConnectionGone;
        if (sessionLost && !cancelled && !lostTransaction)
            EndRunForLostSession(&R);
        // A run begun on a lost connection goes on in the session its first statement made.
        if (FRunSession == 0 && !sessionLost && R.Query)
            FRunSession = R.Query->RanInSession();
        // The session was made again after the statement was checked and reads it in another
        // set: what follows may lie inside one of its values.
        if (error && R.Query && R.Query->ClientCharsetChanged())
            EndRunSaying(QStringLiteral("%1 %2 The run ends here.")
                             .arg(StatementName(n), OneLine(R.ErrorMessage)));
        NoteSpoolFailure();
        if (C.GridMgr.DataGrid)
            C.GridMgr.DataGrid->viewport()->update();

        if (error) {
            if (S.ScriptRunType != rtSelection) {
                // The failing statement's first word is marked. The caret is put there: a run
                // of one statement never moved it, and the first one starts after its comments
                // and delimiter changes, not at the text's start.
                FCaret.MoveTo(C.Parser.GetStatementStartIndex(n - 1) - 1);
                FCaret.Flush();
                SelectWordAtCaret(C.Host.Editor());
                EnsureCaretVisible(C.Host.Editor());
            }
            S.ScriptOptions = {};
            if (S.IgnoringErrors())
                S.LocalIgnoreErrorFlag = true;
            // An ignored failure is still told to whoever started an unattended run, as the
            // server's own clients print every error they go on after.
            if (S.LocalIgnoreErrorFlag && !cancelled && !S.ExitFlag && LogoutAtEnd &&
                LogoutAtEnd())
                WriteProcessNote(QStringLiteral("%1 failed (the run goes on): %2")
                                     .arg(StatementName(n),
                                          OneLine(Masked(R.ErrorMessage.trimmed()))));
            // WHENEVER SQLERROR CONTINUE COMMIT or ROLLBACK: done at each error it goes on after.
            if (S.LocalIgnoreErrorFlag && !cancelled && !S.SqlErrorExit && !lostTransaction &&
                !R.ConnectionGone && !sessionLost)
                EndTransactionAtErrorExit();
            // A lost transaction has ended the run already: the box says why, with Stop only.
            if (!S.LocalIgnoreErrorFlag && !cancelled) {
                AskAfterError(R, lostTransaction);
                if (S.ExitFlag) {
                    NoteRunFailure(QStringLiteral("%1 failed: %2")
                                       .arg(StatementName(n),
                                            Masked(R.ErrorMessage.trimmed())),
                                   S.SqlErrorExit ? S.SqlErrorExitStatus : 1);
                    if (S.SqlErrorExit && !lostTransaction && !R.ConnectionGone && !sessionLost)
                        EndTransactionAtErrorExit();
                }
            }
            // A stop is not answered with an error box, but one that cost the session is.
            if (cancelled && R.SessionLost)
                TellStopLostTheSession(R, lostTransaction);
        }

        S.TotalScriptTime += GetTickDiff(S.bStatementTime, S.eStatementTime);
        C.Host.SetStatusbarAffectedText(feedback, false);
        const auto span = TTimeSpan(GetTickDiff(S.bStatementTime, S.eStatementTime));
        C.Host.SetStatusbarTimeText(QStringLiteral("Statement: ") + FormatTimeSpan(span, true),
                                    GetTimeSpanFormatName(span));

        S.currStatementNum = n + 1;
        if (!S.ExitFlag)
            MoveCaretOn();
        if (FCancelEvent->IsSignalled() || S.ScriptRunType == rtSingleStatement ||
            S.currStatementNum > S.numStatements)
            S.ExitFlag = true;

        if (ds && ds != FShownDataSet)
            C.ConnManager->QueueFreeDataSet(std::move(ds));
        if (sp && sp != FShownDataSet)
            C.ConnManager->QueueFreeDataSet(std::move(sp));
    } catch (const std::exception &e) {
        NoteRunFailure(MessageOf(e));
        ShowMessageDialog(MessageOf(e), mtError, {mbOK});
        S.ExitFlag = true;
    }

    if (S.ExitFlag)
        ScriptDone();
    else
        PostNextStatement();
}

void TScriptRunner::WriteStatementOutput(const TTaskResult &R, bool Error, const QString &Feedback,
                                         TDbDataSet *Shown)
{
    TScriptRunState &S = C.State;
    if (S.LocalStatementFlag && !FTransactionCommand)
        return;
    const QString echo = QStringLiteral("SQL> ") + Masked(S.CurrStatementText);
    const QString errorLine = QStringLiteral("Error: ") + Masked(OneLine(R.ErrorMessage));
    // The text page and the spool file get the same lines, each through its own writers.
    auto write = [&](const std::function<void(const QString &)> &Line,
                     const std::function<void(ISpoolDataSource &)> &Data) {
        if (S.EchoFlag) {
            Line(echo);
            Line(QString());
        }
        if (Shown) {
            TGridSpoolSource source(C.GridMgr, *Shown);
            Data(source);
        }
        if (Error) {
            Line(errorLine);
            Line(QString());
            return;
        }
        // A transaction command's echo and error stand with the server's statements; it has
        // no feedback of its own.
        if (C.Spool.FeedbackFlag && !S.LocalStatementFlag) {
            Line(Feedback);
            Line(QString());
        }
    };
    if (C.Host.SpoolToTextView()) {
        C.Host.AddTextViewLine(QString());
        write([this](const QString &Text) { C.Host.AddTextViewLine(Text); },
              [this](ISpoolDataSource &Data) { C.Spool.SpoolDataSetToTextView(Data); });
    }
    if (C.Spool.IsSpooling())
        write([this](const QString &Text) { C.Spool.SpoolLine(Text); },
              [this](ISpoolDataSource &Data) { C.Spool.SpoolDataSetToFile(Data); });
}

void TScriptRunner::AskAfterError(const TTaskResult &R, bool TransactionWasLost)
{
    TScriptRunState &S = C.State;
    const bool last = S.currStatementNum == S.numStatements;
    const bool canContinue = !S.ExitFlag && !last && S.ScriptRunType != rtSingleStatement;
    if (!C.Host.IsActiveTab()) {
        try {
            C.Host.MakeActiveTab();
        } catch (...) {
        }
    }
    QString text = Masked(R.ErrorMessage);
    if (TransactionWasLost)
        text += QStringLiteral("\r\n\r\n") + kLostTransactionText;
    else if (R.SessionLost)
        text += QStringLiteral("\r\n\r\n") + kLostSessionText;
    const TSqlErrorChoice choice =
        ShowSqlErrorDialog(text, C.Host.Editor().font().family(), canContinue, S.SqlErrorExit,
                           C.Host.DialogParent());
    if (choice.IgnoreAll)
        S.ScriptIgnoreErrorsTempFlag = true;
    if (last || !choice.Continue)
        S.ExitFlag = true;
}

void TScriptRunner::NoteRunFailure(const QString &Reason, int Status)
{
    if (!FRunFailure.isEmpty())
        return;
    FRunFailure = Reason;
    FRunFailureStatus = Status;
}

void TScriptRunner::TellStopLostTheSession(const TTaskResult &R, bool TransactionWasLost)
{
    const QString text =
        Masked(R.ErrorMessage) + QStringLiteral("\r\n\r\n") +
        (TransactionWasLost ? kLostTransactionText
                            : QStringLiteral("The session was lost with the connection."));
    NoteRunFailure(OneLine(text));
    ShowMessageDialog(text, mtError, {mbOK});
}

bool TScriptRunner::TransactionLost()
{
    const quint64 count = LostTransactionCount();
    return std::exchange(FLostTransactions, count) != count;
}

void TScriptRunner::EndRunForLostTransaction(const TTaskResult *Failed)
{
    EndRunSaying(Failed ? FailedStatementText(*Failed, kLostTransactionText)
                        : kLostTransactionText);
}

void TScriptRunner::EndRunForLostConnection(const TTaskResult &R)
{
    EndRunSaying(
        QStringLiteral("The connection to the database was lost and could not be made again: ") +
        OneLine(R.ErrorMessage));
}

QString TScriptRunner::StatementName(int Statement) const
{
    return FCommands.StartFiles().StatementName(Statement, C.Host.FileName());
}

void TScriptRunner::EndRunForLostSession(const TTaskResult *Failed)
{
    if (!Failed) {
        EndRunSaying(QStringLiteral("The connection to the database was lost between "
                                    "statements. ") +
                     kLostSessionText);
        return;
    }
    EndRunSaying(FailedStatementText(*Failed, kLostSessionText));
}

QString TScriptRunner::FailedStatementText(const TTaskResult &Failed, const QString &Outcome) const
{
    // Most servers end their message without a stop: it ends a sentence before the outcome's.
    QString reason = OneLine(Masked(Failed.ErrorMessage.trimmed()));
    if (!reason.isEmpty() && !QStringView(u".!?").contains(reason.back()))
        reason += u'.';
    return QStringLiteral("%1 failed: %2 %3")
        .arg(StatementName(C.State.currStatementNum), reason, Outcome);
}

void TScriptRunner::EndTransactionAtErrorExit()
{
    const TExitTransaction action = C.State.SqlErrorExitTransaction;
    if (action == TExitTransaction::Unsaid || !C.ConnManager || !C.ConnManager->Connected())
        return;
    TDbConnection *conn = C.ConnManager->ZConn();
    bool open = conn->InTransaction();
    if (!open)
        CallOffMainThread([conn, &open] {
            try {
                open = conn->TransactionOpenOnServer();
            } catch (const std::exception &) {
                open = false; // the session is gone, and its transaction with it
            }
        });
    if (!open)
        return;
    const bool commit = action == TExitTransaction::Commit;
    try {
        if (commit)
            CallOffMainThread([conn] { conn->Commit(); });
        else
            CallOffMainThread([conn] { conn->Rollback(); });
    } catch (const std::exception &e) {
        // A transaction the server aborted at the error (PostgreSQL) ends rolled back whatever
        // was written: whoever started the run learns that its work is gone.
        const QString text = QStringLiteral("WHENEVER SQLERROR %1 %2 did not end the open "
                                            "transaction as written: %3")
                                 .arg(C.State.SqlErrorExit ? QStringLiteral("EXIT")
                                                           : QStringLiteral("CONTINUE"),
                                      commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"),
                                      OneLine(MessageOf(e)));
        C.Host.AddLogLine(text);
        if (LogoutAtEnd && LogoutAtEnd())
            WriteProcessNote(text);
    }
}

void TScriptRunner::EndRunSaying(const QString &text)
{
    C.Host.AddLogLine(text);
    C.Host.AddTextViewLine(text);
    C.Host.AddTextViewLine(QString());
    if (C.Spool.SpoolLine(text))
        C.Spool.SpoolLine(QString());
    NoteRunFailure(text);
    C.State.ExitFlag = true;
}

void TScriptRunner::NoteSpoolFailure()
{
    const QString failure = C.Spool.TakeFailure();
    if (!failure.isEmpty())
        NoteRunFailure(failure);
}

void TScriptRunner::MoveCaretOn()
{
    TScriptRunState &S = C.State;
    if (S.ScriptRunType == rtSelection)
        return;
    if (S.numStatements <= 1 && S.ScriptRunType == rtScript)
        return;
    int p = -1;
    if (!S.ScriptOptions.testFlag(soNoCaretMove)) {
        const TScriptStatement *next = C.Parser.GetStatement(S.currStatementNum - 1);
        p = next ? next->FirstCharPos - 1 : GetEditorTextLength(C.Host.Editor());
    }
    FCaret.MoveTo(p);
}

void TScriptRunner::PostNextStatement()
{
    FStatementPosted = true;
    // Inside the loop below the loop picks it up: no nested call, no event per statement.
    if (FDraining)
        return;
    // The worker's completion is an event of its own, the stack as flat as a posted call's.
    if (std::exchange(FInCompletion, false)) {
        RunPostedStatements();
        return;
    }
    QMetaObject::invokeMethod(
        this, [this] { RunPostedStatements(); }, Qt::QueuedConnection);
}

// Statements that end at once (script commands) run one after another here for up to a frame's
// time; then the event loop gets its turn (painting, Stop) and the loop goes on from a new
// event. A statement handed to the worker ends the loop: its completion posts the next one.
void TScriptRunner::RunPostedStatements()
{
    QPointer<TScriptRunner> self(this);
    QElapsedTimer slice;
    slice.start();
    FDraining = true;
    while (FStatementPosted) {
        // A Stop that came while the next statement waited ends the run before it.
        if (FCancelEvent->IsSignalled()) {
            FStatementPosted = false;
            FDraining = false;
            C.State.ExitFlag = true;
            ScriptDone();
            return;
        }
        if (slice.elapsed() >= kLocalSliceMs) {
            FDraining = false;
            QMetaObject::invokeMethod(
                this, [this] { RunPostedStatements(); }, Qt::QueuedConnection);
            return;
        }
        GuardedCall([this] { StartRunStatement(); });
        if (!self) // the tab went away in a dialog of the statement
            return;
    }
    FDraining = false;
}

void TScriptRunner::ScriptDone()
{
    TScriptRunState &S = C.State;
    SqlEditor &editor = C.Host.Editor();
    FStatementPosted = false;
    const bool programEnds = LogoutAtEnd && LogoutAtEnd();
    // The text from before the run comes back below, with its own caret.
    FCaret.EndRun(programEnds, !(S.needsOriginalFlag && !S.originalScript.isEmpty()));
    try {
        C.Host.SetStatusbarTimeText(
            QStringLiteral("Script: %1").arg(FormatElapsedMs(S.TotalScriptTime, true)),
            GetElapsedFormatName(S.TotalScriptTime));
        // Text that START spliced in never stays in the editor, whatever the run type.
        if (S.needsOriginalFlag && !S.originalScript.isEmpty()) {
            editor.SetReadOnly(false);
            // Neither the splice nor its removal is the user's edit: both stay out of Undo.
            editor.LockUndo();
            editor.SetText(S.originalScript);
            editor.UnlockUndo();
            S.originalScript = QString();
            editor.SetCaretXY(editor.CharIndexToRowCol(S.originalCursorPos));
            editor.SetModified(S.EditorWasModified);
            S.needsOriginalFlag = false;
        }
        if (!S.ExitFlag && S.ScriptRunType == rtScript)
            editor.SetCaretXY(editor.CharIndexToRowCol(S.originalCursorPos));
        const QString total = FormatElapsedMs(S.TotalScriptTime, true);
        if (S.ScriptRunType != rtSingleStatement) {
            C.Host.AddLogLine(QStringLiteral("Done, ran %1 of %2 statements in %3.")
                                  .arg(S.actuallyRun)
                                  .arg(S.numStatements)
                                  .arg(total));
            C.Host.SetStatusBarMessageText(QStringLiteral("Done, ran %1 of %2 statements.")
                                               .arg(S.actuallyRun)
                                               .arg(S.numStatements),
                                           false);
        } else if (S.actuallyRun > 0) {
            C.Host.AddLogLine(QStringLiteral("Done, ran single statement in ") + total);
            C.Host.SetStatusBarMessageText(QStringLiteral("Done, ran single statement."), false);
        } else {
            C.Host.AddLogLine(QString());
            C.Host.SetStatusBarMessageText(QString(), false);
        }
        NoteSpoolFailure();
        if (FCancelEvent->IsSignalled()) {
            C.Host.AddLogLine(QStringLiteral("User Canceled script."));
            // A window no one could answer that cancelled it has said why already.
            if (ProcessExitStatus() == 0)
                NoteRunFailure(QStringLiteral("The run was cancelled."));
        } else if (S.ScriptOptions.testFlag(soEditMode)) {
            C.Host.StartEditMode(S.CurrStatementText);
        }
        C.Host.AddLogLine(QStringLiteral(" "));
        C.Host.AutoSizeResultsGrid();
        C.Host.ShowResultsPage(S.ResultsViewPage, false);
        editor.SetModified(S.EditorWasModified);
        S.RunningFromFavoritesFlag = false;
        S.ScriptRunType = rtScript;
        S.ScriptOptions = {};
        C.Vars.ArgsUndefine();
        if (LogoutAtEnd && LogoutAtEnd())
            EndProgramAfterRun();
    } catch (const std::exception &e) {
        SetEditorWritable();
        S.BusyFlag = false;
        C.Host.SetStopEnabled(false);
        C.Host.UpdateTabIcon();
        C.Host.ShowRunningStatus(false);
        ShowMessageDialog(MessageOf(e), mtError, {mbOK});
        return;
    }
    SetEditorWritable();
    S.BusyFlag = false;
    C.Host.SetStopEnabled(false);
    C.Host.UpdateTabIcon();
    C.Host.ShowRunningStatus(false);
}

void TScriptRunner::EndProgramAfterRun()
{
    // Whoever started the run from the command line learns how it ended.
    if (!FRunFailure.isEmpty())
        SetProcessFailure(FRunFailure, FRunFailureStatus);
    if (C.ConnManager && C.ConnManager->Logout() && TerminateApplication)
        TerminateApplication();
    else
        FCaret.ResumePainting();
}

void TScriptRunner::SetEditorWritable()
{
    const TOptionHandler *o = Options();
    const QString name = QStringLiteral("ReadOnlyFileHandling");
    const bool keepReadOnly =
        o && o->Exists(name) && o->GetOption(name) == QLatin1String("1") && C.Host.FileIsReadOnly();
    C.Host.Editor().SetReadOnly(keepReadOnly);
}

void TScriptRunner::ResetRunState()
{
    FCaret.EndRun(false, false);
    SetEditorWritable();
    C.State.BusyFlag = false;
    FStatementPosted = false;
    C.Host.SetStopEnabled(false);
    C.Host.UpdateTabIcon();
    C.Host.ShowRunningStatus(false);
}

bool TScriptRunner::SQLBreak()
{
    if (!isBusy())
        return true;
    bool result = true;
    if (Protocol() != QLatin1String("OLEDB")) {
        FCancelEvent->SetEvent();
        if (C.ConnManager)
            result = C.ConnManager->AbortOperation();
    }
    // OLE DB would cancel FCancelQuery's data set here; this platform has no OLE DB.
    FCancelEvent->SetEvent();
    return result;
}
