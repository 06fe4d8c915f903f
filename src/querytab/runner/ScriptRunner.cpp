#include "ScriptRunner.h"

#include "DbBindParams.h"
#include "DbVarDataSet.h"
#include "GridSpoolSource.h"
#include "ScriptCommands.h"
#include "ScriptRunHost.h"
#include "ScriptRunState.h"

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
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbStoredProc.h"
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
#include <QPointer>
#include <QElapsedTimer>
#include <QPointer>
#include <QElapsedTimer>
#include <QMetaObject>

#include <chrono>

namespace {

const QString kShowPage = QStringLiteral("ShowPage");

TTaskResult LocalResult(const QString &Name, TFeedbackType Feedback,
                        const QString &ErrorMessage = QString())
{
    TTaskResult r;
    r.Action = taLocal;
    r.Name = Name;
    r.FeedbackType = Feedback;
    r.ErrorMessage = ErrorMessage;
    return r;
}

TOptionHandler *Options()
{
    return GetOptionHandler();
}

bool BoolOption(const char *Name)
{
    const TOptionHandler *o = Options();
    const QString name = QLatin1String(Name);
    return o && o->Exists(name) && o->GetBooleanOption(name);
}

// An error text on one line (the server's message may span several).
// Our exceptions give their message as UTF-8.
QString MessageOf(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

QString OneLine(const QString &Text)
{
    QString s = Text;
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s.trimmed();
}

} // namespace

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
    if (!C.ConnManager->Connected()) {
        ShowMessageDialog(QStringLiteral("Please login before running a script."), mtInformation,
                          {mbOK});
        return;
    }
    FCancelEvent->ResetEvent();
    S.ExitFlag = false;
    S.actuallyRun = 0;
    S.numStatements = 1;
    S.needsOriginalFlag = false;
    S.ScriptIgnoreErrorsTempFlag = false;
    S.ResultsViewPage = kShowPage;
    SqlEditor &editor = C.Host.Editor();
    if (GetEditorTextLength(editor) == 0) {
        C.Host.SetStatusBarMessageText(QStringLiteral("No script found"), true);
        return;
    }

    try {
        C.Host.SetStatusBarMessageText(QString(), false);
        C.Host.SetStatusbarAffectedText(QString(), false);
        C.Host.SetStatusbarTimeText(QString(), QString());
        S.EditorWasModified = editor.Modified();
        const TCaretAndSelection caret = SaveCaretAndSelection(editor);
        const int topLine = editor.TopLine();

        // The parser wants the last statement to end in a line break.
        const int lines = editor.LineCount();
        if (lines > 0 && !editor.LineText(lines).isEmpty())
            editor.ReplaceRange(GetTextEndCoord(editor), GetTextEndCoord(editor),
                                QStringLiteral("\r\n"));
        if (S.ScriptRunType != rtSelection) {
            // One update and one undo step for the whole trim.
            editor.BeginUpdate();
            editor.BeginUndoBlock();
            for (int line = 1; line <= editor.LineCount(); ++line) {
                const QString text = editor.LineText(line);
                if (text.isEmpty() ||
                    (text.back() != QLatin1Char(' ') && text.back() != QLatin1Char('\t')))
                    continue;
                int end = text.size();
                while (end > 0 && text.at(end - 1) <= QLatin1Char(' '))
                    --end;
                editor.ReplaceRange(TBufferCoord{end + 1, line},
                                    TBufferCoord{int(text.size()) + 1, line}, QString());
            }
            editor.EndUndoBlock();
            editor.EndUpdate();
        }
        editor.SetModified(S.EditorWasModified);
        editor.SetTopLine(topLine);
        RestoreCaretAndSelection(editor, caret);
        S.originalScript = editor.Text();
        S.currStatementNum = 1;

        {
            C.Host.SetStatusBarMessageText(QStringLiteral("Parsing Script..."), false);
            const auto cursor = CreateTempCursor(Qt::WaitCursor);
            QElapsedTimer parseTime;
            parseTime.start();
            C.Parser.SetScriptText(S.ScriptRunType == rtSelection ? editor.SelText()
                                                                  : S.originalScript);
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
        if (S.ScriptRunType == rtScript && S.numStatements > 1) {
            editor.SetCaretXY(GetTextStartCoord());
            EnsureCaretVisible(editor);
        }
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
            }
            if (!S.ExitFlag) {
                if (C.Vars.NeedsVars) {
                    C.Vars.BeforeText = S.CurrStatementText;
                    C.Vars.MakeAfterText();
                    S.CurrStatementText = C.Vars.AfterText;
                }
                S.CurrStatementText.replace(QLatin1String("\\&"), QLatin1String("&"));
            }
        } catch (const std::exception &) {
            S.ExitFlag = true;
        }
    }
    if (S.CurrStatementText.trimmed().isEmpty())
        S.ExitFlag = true;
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
            d = DispatchStatement(S.CurrStatementText, Protocol());
            S.HasDatasetFlag = d.HasDataset;
            if (d.IsLocal()) {
                S.LocalStatementFlag = true;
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

void TScriptRunner::HandleScriptError(const QString &Message, TScriptErrorType ErrorType)
{
    TScriptRunState &S = C.State;
    const QString line =
        Message + QStringLiteral(" \"") + Masked(S.CurrStatementText) + QLatin1Char('"');
    switch (ErrorType) {
    case seWarning:
        C.Host.AddLogLine(line);
        break;
    case seError:
        S.LocalStatementFlag = true;
        FCancelEvent->SetEvent();
        C.Host.AddLogLine(line);
        ShowMessageDialog(line, mtInformation, {mbOK});
        break;
    case seAbort:
        S.LocalStatementFlag = true;
        FCancelEvent->SetEvent();
        break;
    }
}

void TScriptRunner::RunLocalCommand(const TStatementDispatch &D)
{
    TScriptRunState &S = C.State;
    const QString &text = S.CurrStatementText;
    using Cmd = TScriptCommand;
    switch (D.Command) {
    case Cmd::StartTransaction:
        C.ConnManager->ZConn()->StartTransaction();
        break;
    case Cmd::Commit:
        C.ConnManager->ZConn()->Commit();
        break;
    case Cmd::Rollback:
        C.ConnManager->ZConn()->Rollback();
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
        FCommands.RunExportCommand(text);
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
        FCommands.RunVariableCommand(D.Argument);
        break;
    case Cmd::Prompt:
        C.Host.AutoSizeResultsGrid();
        FCommands.RunPromptCommand(text);
        break;
    case Cmd::Set:
        FCommands.RunSetCommand(text);
        break;
    case Cmd::Spool:
        C.Spool.RunSpoolCommand(text);
        break;
    case Cmd::Start:
        FCommands.RunStartCommand(text);
        break;
    case Cmd::TTitle:
        C.Spool.RunTTitleCommand(text);
        break;
    case Cmd::Undefine:
        C.Vars.Undefine(text);
        break;
    case Cmd::Whenever:
        FCommands.RunWheneverCommand(D.Argument);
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
        StatementDone(R);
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
        q->SetTag(TGridMgr::kEditQueryTag);
    }
    FCancelQuery = q;
    try {
        PrepareGridForRun();
        S.bStatementTime = GetTickCount();
        q->SetParamCheck(S.BindingFlag);
        q->SetSQL(S.CurrStatementText);
        if (D.FirstWord == QLatin1String("CREATE") && q->Params().Count() > 0)
            throw Exception(QStringLiteral("Create statement with bind vars is not allowed."));
        if (!PrepareBindParams(*q))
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

bool TScriptRunner::PrepareBindParams(TDbQuery &Q)
{
    // The bind editor comes later; the variables fill the parameters as they are.
    if (Q.Params().Count() == 0)
        return true;
    TDbBindParams params(Q.Params());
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
                if (R.Action == taQuery) {
                    S.ResultsViewPage = kShowPage;
                    C.GridMgr.SetDataSet(ds.get(), S.QuerySelectLimit, false);
                    FShownDataSet = ds;
                    shown = ds.get();
                    if (C.GridMgr.DataGrid)
                        C.GridMgr.DataGrid->SetGridDisplayState(FGridDisplayState);
                }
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
        if (C.GridMgr.DataGrid)
            C.GridMgr.DataGrid->viewport()->update();

        if (error) {
            if (S.ScriptRunType != rtSelection) {
                SelectWordAtCaret(C.Host.Editor());
                EnsureCaretVisible(C.Host.Editor());
            }
            S.ScriptOptions = {};
            if (S.IgnoringErrors())
                S.LocalIgnoreErrorFlag = true;
            if (!S.LocalIgnoreErrorFlag && !cancelled)
                AskAfterError(R, cancelled);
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
    if (S.LocalStatementFlag)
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
        if (Error) {
            Line(errorLine);
            Line(QString());
            return;
        }
        if (Shown) {
            TGridSpoolSource source(C.GridMgr, *Shown);
            Data(source);
        }
        if (C.Spool.FeedbackFlag) {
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

void TScriptRunner::AskAfterError(const TTaskResult &R, bool Cancelled)
{
    Q_UNUSED(Cancelled);
    TScriptRunState &S = C.State;
    const bool last = S.currStatementNum == S.numStatements;
    const bool canContinue = !S.ExitFlag && !last && S.ScriptRunType != rtSingleStatement;
    if (!C.Host.IsActiveTab()) {
        try {
            C.Host.MakeActiveTab();
        } catch (...) {
        }
    }
    const TSqlErrorChoice choice =
        ShowSqlErrorDialog(Masked(R.ErrorMessage), C.Host.Editor().font().family(), canContinue,
                           C.Host.DialogParent());
    if (choice.IgnoreAll)
        S.ScriptIgnoreErrorsTempFlag = true;
    if (last || !choice.Continue)
        S.ExitFlag = true;
}

void TScriptRunner::MoveCaretOn()
{
    TScriptRunState &S = C.State;
    if (S.ScriptRunType == rtSelection)
        return;
    if (S.numStatements <= 1 && S.ScriptRunType == rtScript)
        return;
    SqlEditor &editor = C.Host.Editor();
    if (!S.ScriptOptions.testFlag(soNoCaretMove)) {
        const TScriptStatement *next = C.Parser.GetStatement(S.currStatementNum - 1);
        const int p = next ? next->FirstCharPos - 1 : GetEditorTextLength(editor);
        editor.SetCaretXY(editor.CharIndexToRowCol(p));
    }
    EnsureCaretVisible(editor);
}

void TScriptRunner::PostNextStatement()
{
    FStatementPosted = true;
    // Inside the loop below the loop picks it up: no nested call, no event per statement.
    if (FDraining)
        return;
    QMetaObject::invokeMethod(this, [this] { RunPostedStatements(); }, Qt::QueuedConnection);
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
            QMetaObject::invokeMethod(this, [this] { RunPostedStatements(); },
                                      Qt::QueuedConnection);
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
    try {
        C.Host.SetStatusbarTimeText(
            QStringLiteral("Script: %1").arg(FormatElapsedMs(S.TotalScriptTime, true)),
            GetElapsedFormatName(S.TotalScriptTime));
        // Text that START spliced in never stays in the editor, whatever the run type.
        if (S.needsOriginalFlag && !S.originalScript.isEmpty()) {
            editor.SetReadOnly(false);
            editor.SetText(S.originalScript);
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
        if (FCancelEvent->IsSignalled())
            C.Host.AddLogLine(QStringLiteral("User Canceled script."));
        else if (S.ScriptOptions.testFlag(soEditMode))
            C.Host.StartEditMode(S.CurrStatementText);
        C.Host.AddLogLine(QStringLiteral(" "));
        C.Host.AutoSizeResultsGrid();
        C.Host.ShowResultsPage(S.ResultsViewPage, false);
        editor.SetModified(S.EditorWasModified);
        S.RunningFromFavoritesFlag = false;
        S.ScriptRunType = rtScript;
        S.ScriptOptions = {};
        C.Vars.ArgsUndefine();
        if (LogoutAtEnd && LogoutAtEnd() && C.ConnManager && C.ConnManager->Logout() &&
            TerminateApplication)
            TerminateApplication();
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
