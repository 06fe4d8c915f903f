#include "ScriptRunner.h"

#include "EditorScriptParse.h"
#include "ScriptRunnerSupport.h"

#include "BinaryLiteralBytes.h"
#include "DbBindParams.h"
#include "DbVarDataSet.h"
#include "GridSpoolSource.h"
#include "ScriptCharacters.h"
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
#include "foundation/sqllex/CommandWords.h"
#include "foundation/strings/Ticks.h"
#include "foundation/strings/TimeTexts.h"
#include "foundation/version/ProgramVersion.h"
#include "platform/ApplicationExceptions.h"
#include "platform/KeptBytesUtf8.h"
#include "platform/ProcessExitStatus.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbStoredProc.h"
#include "platform/sync/OffThreadCall.h"
#include "querytab/parser/ScriptParser.h"
#include "querytab/parser/ScriptStatement.h"
#include "querytab/rundialogs/BindEditor.h"
#include "querytab/rundialogs/BindValueCheck.h"
#include "querytab/rundialogs/RunDialogs.h"
#include "querytab/spool/TabSpool.h"
#include "querytab/variables/BindObj.h"
#include "querytab/variables/VarManager.h"
#include "resultgrid/gridmgr/FormatSettings.h"
#include "resultgrid/gridmgr/GridMgr.h"
#include "shared/tasks/SProcInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

using namespace ScriptRunnerSupport;

TScriptRunner::TScriptRunner(TScriptRunContext Context, TScriptCommands &Commands, QObject *parent)
    : QObject(parent), C(Context), FCommands(Commands),
      FCancelEvent(Context.CancelEvent ? Context.CancelEvent
                                       : std::make_shared<TManualResetEvent>())
{
    LogoutAtEnd = [] {
        const TKVCLManager *cl = CLManager();
        return cl && cl->CLParamExists(QStringLiteral("X"));
    };
    TerminateApplication = [] { QCoreApplication::quit(); };
}

// A statement still on the worker keeps its own reference to the query; its completion is
// bound to this object and is dropped. The rows the grid showed are freed on the worker, after
// anything still queued, never on the main thread.
TScriptRunner::~TScriptRunner()
{
    try {
        if (FShownDataSet && C.GridMgr.GetDataSet() == FShownDataSet.get()) {
            C.GridMgr.SetEmptyMode();
            C.GridMgr.SetDataSet(nullptr, 0, false);
        }
        if (FShownDataSet && C.ConnManager)
            C.ConnManager->QueueFreeDataSet(std::move(FShownDataSet));
    } catch (...) {
    }
}

bool TScriptRunner::isBusy() const
{
    return C.State.BusyFlag;
}

QString TScriptRunner::Protocol() const
{
    return C.ConnManager ? C.ConnManager->GetProtocol() : QString();
}

QString TScriptRunner::Masked(const QString &Text) const
{
    return C.Vars.MaskHiddenValues(Text);
}

bool TScriptRunner::ReadOnlyMode() const
{
    return BoolOption("ReadOnly") || (C.ConnManager && C.ConnManager->ReadOnly());
}

void TScriptRunner::RunQuery()
{
    if (C.Host.IsAnyTabBusy()) {
        ShowMessageDialog(
            QStringLiteral("A tab is currently running a script, please wait for it to finish."),
            mtInformation, {mbOK});
        return;
    }
    if (isBusy())
        return;
    if (C.Host.IsGridInEditMode())
        C.Host.FinishEditingClick();
    // What StartScript raises (a missing connection object) goes to the application's
    // exception handler, never into the event loop.
    QMetaObject::invokeMethod(
        this, [this] { GuardedCall([this] { StartScript(); }); }, Qt::QueuedConnection);
}

void TScriptRunner::StartScript()
{
    TScriptRunState &S = C.State;
    if (C.GridMgr.IsRowEditing()) {
        ShowMessageDialog(
            QStringLiteral("Please finish editing the current record before running a script."),
            mtInformation, {mbOK});
        return;
    }
    if (!C.ConnManager || !C.ConnManager->ZConn())
        throw Exception(QStringLiteral("An unusual error has occured, please contact ") +
                        ProgramContactAddress());
    // A connection lost before the run is made again for it: no state of the run was there.
    TDbConnection *conn = C.ConnManager->ZConn();
    if (!conn->Connected() && !conn->IsClosed()) {
        ShowMessageDialog(QStringLiteral("Please login before running a script."), mtInformation,
                          {mbOK});
        return;
    }
    FCancelEvent->ResetEvent();
    S.ExitFlag = false;
    FRunFailure.clear();
    FRunFailureStatus = 1;
    FLostTransactions = LostTransactionCount();
    FRunSession = conn->Connected() ? conn->Generation() : 0;
    C.Spool.TakeFailure();
    S.actuallyRun = 0;
    S.numStatements = 1;
    S.needsOriginalFlag = false;
    FCommands.BeginRun();
    FDeclaredSets.clear();
    S.ScriptIgnoreErrorsTempFlag = false;
    S.SqlErrorExit = false;
    S.SqlErrorExitStatus = 1;
    S.SqlErrorExitTransaction = TExitTransaction::Unsaid;
    S.ResultsViewPage = kShowPage;
    SqlEditor &editor = C.Host.Editor();
    FCaret.BeginRun(editor, LogoutAtEnd && LogoutAtEnd());
    if (GetEditorTextLength(editor) == 0) {
        C.Host.SetStatusBarMessageText(QStringLiteral("No script found"), true);
        // An empty script named with "-x" has run to its end: the program ends as after any
        // run (a script that could not be read has said so already).
        if (LogoutAtEnd && LogoutAtEnd())
            EndProgramAfterRun();
        return;
    }

    // A file whose text cannot be cut by the characters of the set it declares runs not at
    // all, as a file START reads.
    if (const QString refusal = C.Host.FileName().isEmpty()
                                    ? QString()
                                    : UnreadableDeclaredCharacters(C.Host.FileName(), editor,
                                                                   C.Host.FileReadEncoding());
        !refusal.isEmpty()) {
        NoteRunFailure(refusal);
        ShowMessageDialog(refusal, mtError, {mbOK});
        if (LogoutAtEnd && LogoutAtEnd())
            EndProgramAfterRun();
        return;
    }

    try {
        C.Host.SetStatusBarMessageText(QString(), false);
        C.Host.SetStatusbarAffectedText(QString(), false);
        C.Host.SetStatusbarTimeText(QString(), QString());
        S.EditorWasModified = editor.Modified();
        S.ParsedTextStart = S.ScriptRunType == rtSelection
                                ? editor.RowColToCharIndex(editor.BlockBegin())
                                : 0;
        S.currStatementNum = 1;

        {
            C.Host.SetStatusBarMessageText(QStringLiteral("Parsing Script..."), false);
            const auto cursor = CreateTempCursor(Qt::WaitCursor);
            QElapsedTimer parseTime;
            parseTime.start();
            // Blanks at the ends of lines stay: inside a literal, a quoted name or a routine's
            // body they are what the server keeps. The text declares its set whether or not
            // the break the parser wants after its last line is there; a script of hundreds of
            // megabytes is fetched whole only where it may declare one.
            const QString head = MayDeclareCharacterSet(C.Host.FileEncoding())
                                     ? EditorScriptText(editor)
                                     : QString();
            if (S.ScriptRunType == rtSelection) {
                C.Parser.SetScriptText(
                    ScriptByDeclaredCharacters(editor.SelText(), head, C.Host.FileEncoding()));
            } else {
                ParseEditorScript(C.Parser, editor, head, C.Host.FileEncoding());
            }
            if (parseTime.elapsed() > 1000)
                C.Host.AddLogLine(QStringLiteral("Parse time: %1 ms.").arg(parseTime.elapsed()));
            C.Host.SetStatusBarMessageText(QString(), false);
        }

        if (S.ScriptRunType == rtScriptFromCursor || S.ScriptRunType == rtSingleStatement) {
            const int i = C.Parser.GetStatementIndex(editor.RowColToCharIndex(editor.CaretXY()));
            if (i < 0) {
                C.Parser.Clear();
            } else {
                S.currStatementNum = i + 1;
                editor.SetCaretXY(editor.CharIndexToRowCol(C.Parser.GetStatementStartIndex(i) - 1));
            }
        }
        if (S.ScriptRunType == rtScript && BoolOption("ClearSpreadOnScript"))
            PrepareGridForRun();

        S.CurrStatementText.clear();
        S.BusyFlag = true;
        editor.SetReadOnly(true);
        C.Host.SetStopEnabled(true);
        C.Host.UpdateTabIcon();
        S.numStatements = C.Parser.StatementCount();
        if (S.numStatements == 0 || S.currStatementNum > S.numStatements) {
            ScriptDone();
            return;
        }
        S.TotalScriptTime = 0;
        S.ScriptStartTickCount = GetTickCount();
        if (S.ScriptRunType == rtScript && S.numStatements > 1)
            FCaret.MoveTo(0);
        C.Host.ShowRunningStatus(true);
        S.ResultsViewPage = kShowPage;
        StartRunStatement();
    } catch (const std::exception &e) {
        ShowMessageDialog(MessageOf(e), mtInformation, {mbOK});
        ResetRunState();
    }
}

void TScriptRunner::StartRunStatement()
{
    TScriptRunState &S = C.State;
    FStatementPosted = false;
    const int n = S.currStatementNum;
    S.LocalIgnoreErrorFlag = false;
    C.Host.SetStatusBarMessageText(
        S.ScriptRunType == rtSingleStatement
            ? QStringLiteral("Running single statement at cursor.")
            : QStringLiteral("Running statement %1 of %2.").arg(n).arg(S.numStatements),
        false);
    S.LocalStatementFlag = false;
    S.StoredProcedureFlag = false;
    FTransactionCommand = false;
    if (TransactionLost()) {
        // Lost between statements (the keep-alive ping noticed): nothing more runs.
        EndRunForLostTransaction(nullptr);
        ScriptDone();
        return;
    }
    if (FRunSession != 0 && C.ConnManager->ZConn()->Generation() != FRunSession) {
        EndRunForLostSession(nullptr);
        ScriptDone();
        return;
    }
    S.CurrStatementText = C.Parser.GetStatementText(n - 1);
    const QString preamble = C.Parser.GetStatementPreamble(n - 1);
    if (const TOptionHandler *o = Options(); o && o->Debug)
        ShowMessageDialog(S.CurrStatementText, mtInformation, {mbOK});

    if (S.ScriptScanForVarsFlag) {
        try {
            C.Vars.MakeVarsFromScript(S.CurrStatementText);
            if (!C.Vars.VarList.empty() && !ShowSubstitutionDialog(C.Vars, C.Host.DialogParent())) {
                --S.actuallyRun;
                S.ExitFlag = true;
                // Where no one could answer, the window has said why already.
                if (ProcessExitStatus() == 0)
                    NoteRunFailure(QStringLiteral("The run was cancelled."));
            }
            if (!S.ExitFlag) {
                if (C.Vars.NeedsVars) {
                    C.Vars.BeforeText = S.CurrStatementText;
                    C.Vars.MakeAfterText();
                    S.CurrStatementText = C.Vars.AfterText;
                }
                // Looked for first: a statement of megabytes without one is not copied.
                if (S.CurrStatementText.contains(QLatin1Char('\\')))
                    S.CurrStatementText.replace(QLatin1String("\\&"), QLatin1String("&"));
            }
        } catch (const std::exception &e) {
            S.ExitFlag = true;
            NoteRunFailure(MessageOf(e));
        }
    }
    if (S.CurrStatementText.trimmed().isEmpty()) {
        // Whoever started the run learns why the statements after this one did not run.
        if (!S.ExitFlag && LogoutAtEnd && LogoutAtEnd())
            WriteProcessNote(QStringLiteral("The run ended at the empty statement on line %1.")
                                 .arg(C.Parser.GetStatementLine(n - 1)));
        S.ExitFlag = true;
    }
    S.bStatementTime = GetTickCount();
    if (S.ExitFlag) {
        TTaskResult r = LocalResult(QStringLiteral("Exit"), fbComplete);
        StatementDone(r);
        return;
    }

    S.HasDatasetFlag = false;
    try {
        TStatementDispatch d;
        try {
            d = DispatchStatement(S.CurrStatementText, Protocol(), C.Parser.LiteralRules());
            S.HasDatasetFlag = d.HasDataset;
            FTransactionCommand = d.Command == TScriptCommand::StartTransaction ||
                                  d.Command == TScriptCommand::Commit ||
                                  d.Command == TScriptCommand::Rollback;
            if (d.IsLocal()) {
                S.LocalStatementFlag = true;
                // A command that runs on into text it does not take (the next statement, its
                // ";" forgotten) fails instead of dropping that text unseen.
                // The message quotes the command as far as it goes, on one line.
                if (const qsizetype rest = TextNotTaken(d, S.CurrStatementText); rest >= 0)
                    HandleScriptError(TextNotTakenMessage(d, S.CurrStatementText, rest,
                                                          C.Parser.GetStatementLine(n - 1)),
                                      seError, OneLine(S.CurrStatementText.left(rest)));
                else
                    RunLocalCommand(d);
            } else if (d.Command != TScriptCommand::Sql) {
                S.StoredProcedureFlag = true;
                FCommands.PrepareStoredProcCall(S.CurrStatementText);
            }
            if (!S.LocalStatementFlag && ReadOnlyMode()) {
                const QString refusal =
                    ReadOnlyRefusal(S.CurrStatementText, Protocol(), C.Parser.LiteralRules());
                if (!refusal.isEmpty()) {
                    S.LocalStatementFlag = true;
                    throw EScriptError(refusal, seError);
                }
            }
        } catch (const EScriptError &e) {
            HandleScriptError(e.Message(), e.ErrorType);
        } catch (const ESpoolCommandError &e) {
            HandleScriptError(e.Message(), seError);
        }

        if (S.LocalStatementFlag) {
            TTaskResult r = LocalResult(QStringLiteral("Local"), fbComplete);
            StatementDone(r);
        } else if (S.StoredProcedureFlag) {
            QueueStoredProc();
        } else {
            QueueSql(d, preamble);
        }
    } catch (const std::exception &e) {
        TTaskResult r = LocalResult(QStringLiteral("Local"), fbError, MessageOf(e));
        StatementDone(r);
    }
}

void TScriptRunner::HandleScriptError(const QString &Message, TScriptErrorType ErrorType,
                                      const QString &Quoted)
{
    TScriptRunState &S = C.State;
    const QString line = Message + QStringLiteral(" \"") +
                         Masked(Quoted.isNull() ? S.CurrStatementText : Quoted) +
                         QLatin1Char('"');
    switch (ErrorType) {
    case seWarning:
        C.Host.AddLogLine(line);
        break;
    case seError:
        S.LocalStatementFlag = true;
        FCancelEvent->SetEvent();
        NoteRunFailure(line);
        C.Host.AddLogLine(line);
        ShowMessageDialog(line, mtInformation, {mbOK});
        break;
    case seAbort:
        S.LocalStatementFlag = true;
        FCancelEvent->SetEvent();
        break;
    }
}

bool TScriptRunner::TransactionToRollBack()
{
    bool open = true;
    CallOffMainThread([conn = C.ConnManager->ZConn(), &open] {
        try {
            open = conn->TransactionOpenOnServer();
        } catch (const EDbError &) {
            open = true; // the COMMIT or ROLLBACK itself says what is wrong
        }
    });
    if (open)
        return true;
    // With auto-commit each statement's work was kept at once: a ROLLBACK undoes nothing, which
    // the script's writer may not expect (isql-fb keeps a transaction open), so it says so as
    // psql does. A COMMIT with nothing to commit asked for what was done already.
    const QString note = QStringLiteral("ROLLBACK: there is no transaction in progress.");
    C.Host.AddLogLine(note);
    if (LogoutAtEnd && LogoutAtEnd())
        WriteProcessNote(note);
    return false;
}

void TScriptRunner::RunLocalCommand(const TStatementDispatch &D)
{
    TScriptRunState &S = C.State;
    const QString &text = S.CurrStatementText;
    using Cmd = TScriptCommand;
    switch (D.Command) {
    case Cmd::StartTransaction:
        CallOffMainThread([conn = C.ConnManager->ZConn()] { conn->StartTransaction(); });
        break;
    case Cmd::Commit:
        // A COMMIT the server refuses (or answers with ROLLBACK) lost the transaction's work:
        // the statement failed, and its message says which statement it was.
        try {
            CallOffMainThread([conn = C.ConnManager->ZConn()] { conn->Commit(); });
        } catch (const std::exception &e) {
            // "COMMIT ended in ROLLBACK: ..." names the statement already.
            const QString message = MessageOf(e);
            throw Exception(message.startsWith(QLatin1String("COMMIT "))
                                ? message
                                : QStringLiteral("COMMIT failed: ") + message);
        }
        break;
    case Cmd::Rollback:
        if (TransactionToRollBack())
            CallOffMainThread([conn = C.ConnManager->ZConn()] { conn->Rollback(); });
        break;
    case Cmd::Accept:
        C.Host.AutoSizeResultsGrid();
        FCommands.RunAcceptCommand(D.Argument);
        break;
    case Cmd::Beep:
        FCommands.RunBeepCommand();
        break;
    case Cmd::Clear:
        FCommands.RunClearCommand(text);
        break;
    case Cmd::Column:
        FCommands.RunColumnCommand(text);
        break;
    case Cmd::Connect:
        C.Host.ClearSpreadsheet();
        FCommands.RunConnectCommand();
        break;
    case Cmd::Define:
        C.Vars.Define(text);
        break;
    case Cmd::Export:
        // A failed export is a failed statement: it ends the run with its own words, or a
        // run that goes on after errors tells it on stderr and keeps its status.
        try {
            FCommands.RunExportCommand(text);
        } catch (const std::exception &e) {
            if (!S.IgnoringErrors())
                NoteRunFailure(QStringLiteral("EXPORT failed: ") + OneLine(MessageOf(e)));
            throw;
        }
        break;
    case Cmd::Host:
        FCommands.RunHostCommand(D.Argument);
        break;
    case Cmd::Pause:
        C.Host.AutoSizeResultsGrid();
        FCommands.RunPauseCommand(text);
        break;
    case Cmd::Print:
    case Cmd::Variable:
        FCommands.RunVariableCommand(text.mid(CommandWords(text).value(0).End));
        break;
    case Cmd::Prompt:
        C.Host.AutoSizeResultsGrid();
        FCommands.RunPromptCommand(text);
        break;
    case Cmd::Set:
        FCommands.RunSetCommand(text);
        break;
    case Cmd::IsqlSet:
        FCommands.RunIsqlSetCommand(text);
        break;
    case Cmd::Spool:
        C.Spool.RunSpoolCommand(text);
        break;
    case Cmd::Start:
        FCommands.RunStartCommand(text);
        break;
    case Cmd::TTitle:
        // The title is written into the spool file above each result.
        C.Spool.RunTTitleCommand(Masked(text));
        break;
    case Cmd::Undefine:
        C.Vars.Undefine(text);
        break;
    case Cmd::Whenever:
        FCommands.RunWheneverCommand(text);
        break;
    case Cmd::Sql:
    case Cmd::StoredProc:
    case Cmd::StoredProcRows:
        break;
    }
}

TTaskDoneMethod TScriptRunner::DoneMethod()
{
    // Bound to this runner: a closed tab's late completion is dropped.
    return TTaskDoneMethod(this, [this](TTaskResult &R) {
        FCancelQuery.reset();
        const QPointer<TScriptRunner> self(this);
        FInCompletion = true;
        StatementDone(R);
        if (self) // a dialog of the statement may have closed the tab
            FInCompletion = false;
    });
}

void TScriptRunner::QueueStoredProc()
{
    TScriptRunState &S = C.State;
    if (!C.SProcInfo)
        throw Exception(QStringLiteral("No stored procedure to call."));
    TSProcInfo &info = *C.SProcInfo;
    info.ParamVarValues.resize(info.ParamVarList.size());
    for (int i = 0; i < info.ParamVarList.size(); ++i) {
        const QString arg = info.ParamVarList.at(i);
        if (arg.startsWith(QLatin1Char(':'))) {
            const TBindObj *bind =
                C.Vars.GetBindVarObjectByName(TVarManager::NormalizeBindName(arg));
            info.ParamVarValues[i] = bind ? bind->FValue : QString();
        } else {
            info.ParamVarValues[i] = arg;
        }
    }
    PrepareGridForRun();
    S.bStatementTime = GetTickCount();
    C.ConnManager->QueueSProc(C.SProcInfo, DoneMethod(), FCancelEvent);
}

void TScriptRunner::QueueSql(const TStatementDispatch &D, const QString &Preamble)
{
    TScriptRunState &S = C.State;
    std::shared_ptr<TDbQuery> q = C.ConnManager->GetQuery();
    q->SetFetchRow(S.QueryArraySize);
    if (S.ScriptOptions.testFlag(soEditMode)) {
        q->SetName(QStringLiteral("zKorvaneSQz"));
        q->SetEditRequested(true);
    }
    FCancelQuery = q;
    q->SetSession(FRunSession);
    try {
        PrepareGridForRun();
        S.bStatementTime = GetTickCount();
        q->SetParamCheck(S.BindingFlag);
        // The statement goes as the editor holds it: its own line breaks and bytes.
        q->SetParamTextEnd(D.BindTextEnd);
        // A START'ed file's statements go as that file holds them, not as the caller's does.
        const std::optional<TEncoding> started =
            FCommands.StartFiles().EncodingOf(S.currStatementNum);
        q->SetSQL(!started && C.Host.FileReadAsAnsi() && Protocol() == QLatin1String("MYSQL")
                      ? BinaryLiteralsAsAnsiBytes(S.CurrStatementText, C.Parser.LiteralRules())
                      : S.CurrStatementText);
        q->SetSourceCharset(SourceCharset(started ? *started : C.Host.FileEncoding()));
        // The server cuts the text by the characters of the set the session speaks now, which
        // another file may have chosen: text not cut so runs not at all, nor anything after it
        // (its literal may have ended early, and what follows be a value's inside).
        // A session made again between here and the statement's start (the worker reconnects)
        // may read it in another set: the query refuses it then.
        QByteArray checked;
        if (const QString set = SessionReadsStatementOtherwise(&checked); !set.isEmpty()) {
            const QString refusal =
                QStringLiteral("%1 not run: the session reads it in the character set %2, "
                               "which its script is not read in; the run ends here.")
                    .arg(StatementName(S.currStatementNum), set);
            NoteRunFailure(refusal);
            ShowMessageDialog(refusal, mtError, {mbOK});
            S.ExitFlag = true;
        }
        q->SetCheckedClientCharset(checked);
        // COPY ... FROM STDIN reads the data lines the script holds after it.
        if (const std::optional<QString> data =
                C.Parser.GetStatementData(S.currStatementNum - 1))
            q->SetCopyData(KeptBytesUtf8::Encode(*data));
        if (D.FirstWord == QLatin1String("CREATE") && q->Params().Count() > 0)
            throw Exception(QStringLiteral("Create statement with bind vars is not allowed."));
        if (!S.ExitFlag && !PrepareBindParams(*q))
            S.ExitFlag = true;
        if (S.ExitFlag) {
            FCancelQuery.reset();
            --S.actuallyRun;
            TTaskResult r = LocalResult(QStringLiteral("Local"), fbCanceled);
            StatementDone(r);
            return;
        }
        if (ChooseQueueOperation(S.CurrStatementText, Preamble, Protocol(), S.HasDatasetFlag) ==
            TQueueOperation::Command)
            C.ConnManager->QueueCommand(q, DoneMethod(), FCancelEvent);
        else
            C.ConnManager->QueueQuery(q, S.QuerySelectLimit, DoneMethod(), FCancelEvent);
    } catch (...) {
        FCancelQuery.reset();
        throw;
    }
}

QString TScriptRunner::SessionReadsStatementOtherwise(QByteArray *Checked) const
{
    const TScriptRunState &S = C.State;
    const TScriptStatement *statement = C.Parser.GetStatement(S.currStatementNum - 1);
    const TDbConnection *conn = C.ConnManager ? C.ConnManager->ZConn() : nullptr;
    if (!conn || !statement ||
        std::none_of(S.CurrStatementText.begin(), S.CurrStatementText.end(),
                     [](QChar c) { return c.unicode() >= 0x80; }))
        return {};
    // The session's own word, as it was made (a reconnect's new session included) and after
    // the last statement of any tab, file or run: a run's first statement is read in the set
    // an earlier run or the login's autoscript chose.
    const QByteArray session = conn->ClientCharsetName();
    // A file's last statement left open takes in the text after it: each file's part of the
    // statement's text counts (its positions 1-based and inclusive, a part's 0-based and its
    // end exclusive).
    const SqlEditor &editor = C.Host.Editor();
    for (const TStartFiles::TTextPart &part :
         FCommands.StartFiles().TextParts(GetEditorTextLength(editor))) {
        if (part.End <= statement->FirstCharPos - 1 || part.Start >= statement->EndPos)
            continue;
        // Text typed or read as characters goes out converted, each character whole; a file's
        // bytes go out as it holds them, and the Windows-1252 guess is only a guess.
        if (!part.Head && !SourceCharset(C.Host.FileEncoding()) && !C.Host.FileReadAsAnsi())
            continue;
        // No session says its set (a lost one not yet made again, or a driver that never
        // says): the query decides once the worker holds the session it runs in.
        if (session.isEmpty()) {
            if (Checked)
                *Checked = TDbQuery::kUncheckedCharset;
            return {};
        }
        if (const QString set = SessionReadsOtherwise(
                S.CurrStatementText, session, Protocol() == QLatin1String("MYSQL"),
                DeclaredSetOf(part.Head, part.Head ? part.Encoding : C.Host.FileEncoding()));
            !set.isEmpty())
            return set;
        if (Checked)
            *Checked = session;
    }
    return {};
}

TDbCharset TScriptRunner::DeclaredSetOf(const QString *FileHead,
                                        const TEncoding &Encoding) const
{
    const QChar *data = FileHead ? FileHead->constData() : nullptr;
    const qsizetype size = FileHead ? FileHead->size() : 0;
    for (const TDeclaredSetOf &known : FDeclaredSets)
        if (known.Data == data && known.Size == size && known.Encoding == Encoding)
            return known.Set;
    // The editor's text of a long script is converted only where it may declare a set.
    if (!MayDeclareCharacterSet(Encoding))
        return {};
    // The run's own text: the editor's until a START splices a file in, then the same text
    // kept aside.
    const TScriptRunState &S = C.State;
    const QString head = FileHead             ? *FileHead
                         : S.needsOriginalFlag ? S.originalScript
                                               : C.Host.Editor().Text();
    FDeclaredSets.push_back({FileHead ? *FileHead : QString(), data, size, Encoding,
                             DeclaredCharacterSet(head, Encoding)});
    return FDeclaredSets.back().Set;
}

bool TScriptRunner::PrepareBindParams(TDbQuery &Q)
{
    if (Q.Params().Count() == 0)
        return true;
    const TEditFormats formats = C.ConnManager ? C.ConnManager->EditFormats() : TEditFormats();
    TDbBindParams params(Q.Params(), &formats);
    // With prompting on, the user gives the values first; Cancel ends the run.
    if (C.State.ScriptPromptForBindVars &&
        ShowBindEditor(params, C.Vars,
                       TBindValueCheck(formats, TFormatSettings::Current().DecimalSeparator),
                       C.Host.DialogParent()) != 1)
        return false;
    // A mistyped name would write NULL where a value was meant.
    if (const QString name = C.Vars.UndeclaredBindName(params); !name.isEmpty())
        throw Exception(QStringLiteral("Bind var \"%1\" has not been declared.").arg(name));
    QString nullText = C.GridMgr.DataGrid ? C.GridMgr.DataGrid->NullText() : QString();
    if (nullText.isEmpty())
        nullText = QStringLiteral("[null]");
    C.Vars.ProcessParamsPreRun(params, nullText);
    return true;
}

void TScriptRunner::PrepareGridForRun()
{
    TDataGrid *grid = C.GridMgr.DataGrid;
    if (grid) {
        grid->GetGridDisplayState(FGridDisplayState);
        TDataGrid::TGridDisplayState top = FGridDisplayState;
        top.Col = grid->GetFixedDataCols() + 1;
        top.Row = 1;
        top.TopRow = 1;
        top.LeftCol = 1;
        top.SelType = stNone;
        top.SelCols.clear();
        top.SelRows.clear();
        grid->SetGridDisplayState(top);
    }
    const bool ours = FShownDataSet && C.GridMgr.GetDataSet() == FShownDataSet.get();
    C.GridMgr.SetRunningMode();
    C.Host.AutoSizeResultsGrid();
    if (ours)
        FreeShownDataSet();
}

void TScriptRunner::FreeShownDataSet()
{
    if (!FShownDataSet)
        return;
    if (C.GridMgr.GetDataSet() == FShownDataSet.get())
        C.GridMgr.SetDataSet(nullptr, -1, false);
    if (C.ConnManager)
        C.ConnManager->QueueFreeDataSet(std::move(FShownDataSet));
    FShownDataSet.reset();
}
