#include "ScriptCommands.h"

#include "EditorScriptParse.h"
#include "PasswordInputQuery.h"
#include "ScriptCharacters.h"
#include "ScriptCommandParse.h"
#include "ScriptRunHost.h"
#include "ScriptRunState.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/routines/EditorCaretRoutines.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/sqllex/SqlWords.h"
#include "foundation/strings/TextFiles.h"
#include "platform/Exception.h"
#include "platform/files/FileNames.h"
#include "platform/KeptBytesUtf8.h"
#include "platform/ProcessExitStatus.h"
#include "querytab/parser/ScriptParser.h"
#include "querytab/rundialogs/RunDialogs.h"
#include "querytab/spool/TabSpool.h"
#include "querytab/variables/VarManager.h"
#include "resultgrid/gridmgr/GridMgr.h"
#include "shared/tasks/SProcInfo.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

const QString TextPage = QStringLiteral("TextPage");

// A cursor bind variable's rows as the text writers read them.
class TVarSpoolSource : public ISpoolDataSource
{
public:
    explicit TVarSpoolSource(IVarDataSet &DataSet) : FDataSet(DataSet) {}
    bool IsOpen() const override { return FDataSet.IsOpen(); }
    int FieldCount() const override { return FDataSet.FieldCount(); }
    QString FieldName(int Field) const override { return FDataSet.FieldName(Field); }
    bool IsNumericField(int) const override { return false; }
    int RecordCount() const override { return FDataSet.RecordCount(); }
    bool MoveTo(int Record) override { return FDataSet.MoveTo(Record); }
    QString FieldText(int Field, bool) const override { return FDataSet.FieldText(Field); }

private:
    IVarDataSet &FDataSet;
};

QString ExpandHome(const QString &Path)
{
    if (Path == QLatin1String("~"))
        return QDir::homePath();
    if (Path.startsWith(QLatin1String("~/")))
        return QDir::home().filePath(Path.mid(2));
    return Path;
}

} // namespace

TScriptCommands::TScriptCommands(TScriptRunContext Context) : C(Context) {}

// ---------------------------------------------------------------- ACCEPT, BEEP, CLEAR, COLUMN

void TScriptCommands::RunAcceptCommand(const QString &Text)
{
    const TAcceptCommand accept = ParseAcceptCommand(Text);
    const QString caption = QStringLiteral("Accept prompt variable value");
    QString value = accept.Default;
    // Its DEFAULT is the answer of a run no one can answer.
    const bool ok = accept.Hide ? PasswordInputQuery(caption, accept.Prompt, value,
                                                     C.Host.DialogParent(), accept.HasDefault)
                                : ShowInputQuery(caption, accept.Prompt, value,
                                                 C.Host.DialogParent(), accept.HasDefault);
    // Where no one could answer, the window has said why already: the run just ends.
    if (!ok)
        throw EScriptError(QStringLiteral("User canceled Accept command:"),
                           ProcessExitStatus() == 0 ? seError : seAbort);
    // The answer is the value as typed: quotes, "--" and "=" are part of it.
    C.Vars.AddCacheVar(accept.Name, value, accept.Hide);
}

void TScriptCommands::RunBeepCommand()
{
    C.Host.Beep();
}

void TScriptCommands::RunClearCommand(const QString &Statement)
{
    const TClearCommand clear = ParseClearCommand(Statement);
    if (clear.Columns)
        C.Vars.ClearAllColumnSettings();
    if (clear.Screen)
        C.Host.ClearSpreadsheet();
    if (clear.Log)
        C.Host.ClearLog();
}

void TScriptCommands::RunColumnCommand(const QString &Statement)
{
    const TColumnCommand column = ParseColumnCommand(Statement);
    for (const TColumnAction &action : column.Actions) {
        switch (action.Kind) {
        case TColumnAction::Set:
            C.Vars.AddColumnSetting(column.Name, action.Setting, action.Value);
            break;
        case TColumnAction::Clear:
            C.Vars.ClearColumnSettings(column.Name);
            break;
        case TColumnAction::NewValue:
            C.Vars.AddScriptColVar(column.Name, action.Value);
            break;
        }
    }
}

// ---------------------------------------------------------------- EXECUTE and CALL

void TScriptCommands::PrepareStoredProcCall(const QString &Statement)
{
    TSProcInfo &info = *C.SProcInfo;
    info.ProcName.clear();
    info.ResultVarName.clear();
    info.ParamVarList.clear();
    info.ParamVarValues.clear();

    const TSProcCall call = ParseStoredProcCall(Statement);
    info.ResultVarName = call.ResultVarName;
    info.ParamVarList = call.Arguments;
    info.ParamVarValues = QVector<QVariant>(call.Arguments.size(), QVariant(QString()));
    info.ProcName = call.ProcName;
    info.ReturnsDataSet = C.State.HasDatasetFlag;
}

// ---------------------------------------------------------------- HOST

void TScriptCommands::RunHostCommand(const QString &Text)
{
    const THostCommand host = ParseHostCommand(Text);

    if (host.ChangeFolder) {
        if (host.Argument.isEmpty())
            return;
        const QString folder = FileNames::CurrentFolder();
        const QString target = ExpandHome(FileNameAsWritten(host.Argument));
        if (!FileNames::SetCurrentFolder(target))
            C.Host.AddLogLine(QStringLiteral("HOST CD failed: the folder \"%1\" cannot be made "
                                             "the current folder; it stays \"%2\".")
                                  .arg(target, folder));
        return;
    }

    QProcess process;
    if (host.Argument.isEmpty()) {
        const QString terminal =
            QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
        if (terminal.isEmpty()) {
            ShowMessageDialog(
                QStringLiteral("HOST without a command opens a terminal window, but no "
                               "terminal program (x-terminal-emulator) is installed."),
                mtInformation, {mbOK}, mbOK, C.Host.DialogParent());
            return;
        }
        process.setProgram(terminal);
    } else {
        process.setProgram(QStringLiteral("/bin/sh"));
        process.setArguments({QStringLiteral("-c"), host.Argument});
    }
    // The command starts in the current folder, which it inherits: QProcess would look the
    // folder up again by a lossy reading of its name.
    process.setStandardInputFile(QProcess::nullDevice());
    // Not waited for: the command runs beside the script.
    if (!process.startDetached())
        ShowMessageDialog(QStringLiteral("Error running HOST command: ") + host.Argument.left(20) +
                              QStringLiteral("\r\n") + process.errorString(),
                          mtInformation, {mbOK}, mbOK, C.Host.DialogParent());
}

// ---------------------------------------------------------------- SET

void TScriptCommands::RunSetCommand(const QString &Statement)
{
    const TSetCommand set = ParseSetCommand(Statement);
    auto onOff = [&set]() {
        const std::optional<bool> value = ParseOnOff(set.Value);
        if (!value)
            throw EScriptError(QStringLiteral("Unhandled SET statement:"), seError);
        return *value;
    };
    TScriptRunState &s = C.State;
    switch (set.Option) {
    case TSetOption::Unknown:
        s.LocalStatementFlag = false;
        break;
    case TSetOption::Define:
        s.ScriptScanForVarsFlag = onOff();
        break;
    case TSetOption::BindPrompting:
        s.ScriptPromptForBindVars = onOff();
        break;
    case TSetOption::ArraySize:
        s.QueryArraySize = ParseSetInteger(set.Value);
        break;
    case TSetOption::Echo:
        s.EchoFlag = onOff();
        break;
    case TSetOption::Binding:
        s.BindingFlag = onOff();
        break;
    case TSetOption::Heading:
        C.Spool.HeadingFlag = onOff();
        break;
    case TSetOption::Feedback:
        C.Spool.FeedbackFlag = onOff();
        break;
    case TSetOption::Embedded:
        C.Spool.EmbeddedFlag = onOff();
        break;
    case TSetOption::RecordLimit:
        s.QuerySelectLimit = ParseSetInteger(set.Value);
        break;
    case TSetOption::Errors:
        s.ScriptIgnoreErrorsTempFlag = !onOff();
        break;
    case TSetOption::ServerOutput:
        s.ServerOutputFlag = onOff();
        break;
    case TSetOption::NoSeparators:
        C.Spool.NoSeparators = onOff();
        break;
    case TSetOption::Transposed:
        C.GridMgr.SetTransposed(onOff());
        break;
    case TSetOption::Encoding:
        C.Spool.SetEncoding(set.Value.toUpper());
        break;
    }
}

void TScriptCommands::RunIsqlSetCommand(const QString &Statement)
{
    // Every statement of a Firebird connection is prepared in dialect 3.
    static const QString kDialect = QStringLiteral("3");
    static const QString kLoginCharset = QStringLiteral("UTF8");
    const TIsqlSetCommand set = ParseIsqlSetCommand(GetStatementWordArray(Statement, 10, false));
    if (set.Value.isEmpty() || set.Extra)
        throw EScriptError(QStringLiteral("Unhandled SET statement:"), seError);
    if (set.Option == TIsqlSetOption::SqlDialect) {
        if (set.Value != kDialect)
            throw EScriptError(QStringLiteral("SQL dialect %1 is not available: the connection "
                                              "uses SQL dialect %2.")
                                   .arg(set.Value, kDialect),
                               seError);
        return;
    }
    if (set.Option == TIsqlSetOption::Names) {
        // isql's SET NAMES chooses the character set of its next CONNECT, not of the session
        // the script runs in; the program's connection is made at login, always in UTF8.
        if (set.Value.compare(kLoginCharset, Qt::CaseInsensitive) != 0)
            C.Host.AddLogLine(QStringLiteral("SET NAMES %1 is not taken: the login's character "
                                             "set %2 decides.")
                                  .arg(set.Value, kLoginCharset));
        return;
    }
    // DDL is committed as every statement is: at once in auto-commit mode, at COMMIT inside a
    // transaction begun with START TRANSACTION. A script that restores whole ends the same
    // either way.
    if (!ParseOnOff(set.Value))
        throw EScriptError(QStringLiteral("Unhandled SET statement:"), seError);
}

// ---------------------------------------------------------------- START

QString TScriptCommands::DefaultScriptFolder()
{
    TOptionHandler *options = GetOptionHandler();
    auto option = [options](const char *Name) {
        const QString name = QLatin1String(Name);
        return options->Exists(name) ? options->GetOption(name) : QString();
    };
    const QString scriptDir = option("DefaultScriptDir");
    if (!scriptDir.isEmpty())
        return scriptDir;
    if (options->Exists(QStringLiteral("FavAsDefault")) &&
        options->GetBooleanOption(QStringLiteral("FavAsDefault")))
        return option("FavoritesRoot");
    return QString();
}

QString TScriptCommands::FileNameAsWritten(const QString &Name) const
{
    const std::optional<TEncoding> started = FStartFiles.EncodingOf(C.State.currStatementNum);
    const bool ansi = started ? *started == TEncoding::ANSI()
                              : C.Host.FileReadAsAnsi() || C.Host.FileEncoding() == TEncoding::ANSI();
    return ansi ? KeptBytesUtf8::Decode(TEncoding::ANSI().GetBytes(Name)) : Name;
}

void TScriptCommands::RunStartCommand(const QString &Statement)
{
    TScriptRunState &s = C.State;
    if (s.ScriptRunType == rtSelection)
        throw Exception(QStringLiteral("Can't run START or @ commands inside a selection."));
    C.Vars.ArgsUndefine();

    const TStartCommand start = ParseStartCommand(Statement);
    if (!start.Valid)
        ShowMessageDialog(QStringLiteral("Error getting script filename."), mtInformation, {mbOK},
                          mbOK, C.Host.DialogParent());
    const QString path = start.Valid ? StartFilePath(FileNameAsWritten(start.FileName),
                                                     DefaultScriptFolder(),
                                                     FileNames::CurrentFolder(), QDir::homePath())
                                     : QString();
    const QString found = path.isEmpty() ? QString() : FindStartFile(path);
    if (found.isEmpty()) {
        s.ExitFlag = true;
        ShowMessageDialog(QStringLiteral("Script \"") + path + QStringLiteral("\" not found."),
                          mtInformation, {mbOK}, mbOK, C.Host.DialogParent());
        return;
    }

    // A run's first START finds needsOriginalFlag clear: what is left of the last run's
    // files is forgotten.
    const int statementNum = s.currStatementNum;
    if (!s.needsOriginalFlag)
        FStartFiles.Clear();
    if (FStartFiles.Depth(statementNum) >= MaxStartNesting)
        throw EScriptError(QStringLiteral("Script \"%1\" not run: START files are nested more than "
                                          "%2 levels deep.")
                               .arg(found)
                               .arg(MaxStartNesting),
                           seError);

    // Read whole or not run, within the limit a script named on the command line has.
    QString fileText;
    TEncoding encoding;
    try {
        fileText = LoadScriptText(found, encoding);
    } catch (const EInOutError &e) {
        throw EScriptError(e.Message(), seError);
    }
    // Cut as a run of the file alone cuts it, or not run at all.
    if (const QString refusal = UnreadableDeclaredCharacters(found, fileText, encoding);
        !refusal.isEmpty())
        throw EScriptError(refusal, seError);

    SqlEditor &editor = C.Host.Editor();
    // The file goes below the line that ends the START statement; a statement that follows
    // on that line runs after the file, so the file goes in right behind START there.
    const TScriptStatement *own = C.Parser.GetStatement(statementNum - 1);
    const int firstChar = C.Parser.GetStatementStartIndex(statementNum - 1);
    const TBufferCoord end =
        editor.CharIndexToRowCol(own ? own->LastCharPos : std::max(firstChar - 1, 0));
    const bool moreOnLine = !editor.LineText(end.Line).mid(end.Char - 1).trimmed().isEmpty();
    const int line = end.Line;
    const bool wasReadOnly = editor.ReadOnly();
    editor.SetReadOnly(false);
    // The file's lines keep their own line breaks (sent so to the server); a last line without
    // one gets the editor's. The splice is no edit of the user's: it stays out of Undo.
    const QString ownBreak = editor.LineBreak();
    if (!fileText.isEmpty() && !fileText.endsWith(u'\n') && !fileText.endsWith(u'\r'))
        fileText += ownBreak;
    // Its statements declare its set; shared with the text, not a copy of it.
    const QString fileHead = fileText;
    // The text from before the run, put back at its end; the run itself reads the editor.
    if (!s.needsOriginalFlag)
        s.originalScript = editor.Text();
    const int textBefore = GetEditorTextLength(editor);
    int at = 0; // where the file's text goes in
    editor.LockUndo();
    if (moreOnLine) {
        at = editor.RowColToCharIndex(end);
        editor.ReplaceRange(end, end, ownBreak + fileText);
    } else if (line < editor.LineCount()) {
        at = editor.RowColToCharIndex({1, line + 1});
        editor.SetCaretXY({1, line + 1});
        editor.ReplaceRange({1, line + 1}, {1, line + 1}, fileText);
    } else {
        // The START line is the last one: the file goes below it.
        const TBufferCoord end{editor.LineLength(line) + 1, line};
        at = editor.RowColToCharIndex(end);
        editor.ReplaceRange(end, end, ownBreak + fileText);
    }
    editor.UnlockUndo();
    editor.SetReadOnly(wasReadOnly);

    // Every run type gets the editor's text back at its end, so that no save ever writes the
    // spliced text into the user's file.
    s.needsOriginalFlag = true;
    C.Vars.ArgsDefine(start.Arguments);

    editor.SetCaretXY({1, line + 1});
    const int before = C.Parser.StatementCount();
    const int inserted = GetEditorTextLength(editor) - textBefore;
    // The statement count after the parse is what the file adds; the text's end is known now.
    TStartFiles files = FStartFiles;
    files.Add(found, encoding, fileHead, statementNum, 0, at, inserted);
    C.Parser.Clear();
    // Each part is read by the set its own file declares, the run's own text as it was at the
    // start.
    ParseEditorScript(C.Parser, editor, s.originalScript, C.Host.FileEncoding(), files);
    s.ParsedTextStart = 0;
    s.numStatements = C.Parser.StatementCount();
    FStartFiles.Add(found, encoding, fileHead, statementNum,
                    std::max(s.numStatements - before, 0), at, inserted);
}

// ---------------------------------------------------------------- VARIABLE and PRINT

void TScriptCommands::AddTextViewTimeLines()
{
    C.Host.AddTextViewLine(QString());
    C.Host.AddTextViewLine(PrintTimeLine(QDateTime::currentDateTime()));
}

void TScriptCommands::RunVariableCommand(const QString &Text)
{
    // Local in every case, failures included: never sent to the database.
    struct LocalOnExit
    {
        bool &Flag;
        ~LocalOnExit() { Flag = true; }
    } local{C.State.LocalStatementFlag};

    const TVariableCommand var = ParseVariableCommand(Text);
    switch (var.Form) {
    case TVariableCommand::Assign:
        if (!var.Type.isEmpty())
            C.Vars.AddBindVar(var.Name, var.Type, var.Kind);
        if (var.HasValue)
            C.Vars.SetBindVarValue(var.Name, var.Value, var.Kind);
        break;
    case TVariableCommand::Declare:
        if (IVarDataSet *data = C.Vars.GetBindVarDataSet(var.Name);
            data && GridShowsDataSet && GridShowsDataSet(*data)) {
            // The rows go with the old declaration: the grid lets go of them first.
            C.GridMgr.SetEmptyMode();
            C.Host.AutoSizeResultsGrid();
            C.Host.ResultsGrid().update();
        }
        C.Vars.AddBindVar(var.Name, var.Type, var.Kind);
        break;
    case TVariableCommand::ClearAll:
        C.Vars.ClearAllBindVars();
        break;
    case TVariableCommand::PrintOne:
        PrintBindVariable(var.Name);
        break;
    case TVariableCommand::PrintAll:
        PrintAllBindVariables();
        break;
    case TVariableCommand::Ignored:
        break;
    }
}

void TScriptCommands::PrintBindVariable(const QString &Name)
{
    TBindObj *bind = C.Vars.GetBindVarObjectByName(Name);
    if (!bind) {
        AddTextViewTimeLines();
        C.Host.AddTextViewLine(C.Vars.MaskHiddenValues(
            QStringLiteral("Bind var \"%1\" has not been declared.").arg(Name)));
        C.State.ResultsViewPage = TextPage;
        C.Host.ScrollTextViewToEnd();
        return;
    }
    if (bind->FDataSet) {
        TVarSpoolSource source(*bind->FDataSet);
        if (C.Host.SpoolToTextView()) {
            C.Host.AddTextViewLine(QString());
            C.Spool.SpoolDataSetToTextView(source);
        }
        if (C.Spool.IsSpooling())
            C.Spool.SpoolDataSetToFile(source);
        if (ShowDataSetInGrid)
            ShowDataSetInGrid(*bind->FDataSet);
        C.State.ResultsViewPage = QStringLiteral("ShowPage");
        return;
    }
    // A value set from a hidden ACCEPT answer is printed masked.
    const QString line = C.Vars.MaskHiddenValues(bind->FName + u' ' + bind->FType.toLower() +
                                                 QStringLiteral(" = ") + bind->FValue);
    AddTextViewTimeLines();
    C.Host.AddTextViewLine(line);
    if (C.Spool.IsSpooling()) {
        C.Spool.SpoolLine(QString());
        C.Spool.SpoolLine(line);
    }
    C.State.ResultsViewPage = TextPage;
}

void TScriptCommands::PrintAllBindVariables()
{
    AddTextViewTimeLines();
    if (C.Vars.BindVarList.empty())
        C.Host.AddTextViewLine(QStringLiteral("No bind variables have been declared."));
    for (const auto &item : C.Vars.BindVarList) {
        const TBindObj &bind = *item.second;
        C.Host.AddTextViewLine(C.Vars.MaskHiddenValues(bind.FName + QStringLiteral(": ") +
                                                       bind.FType.toLower() +
                                                       QStringLiteral(" = ") + bind.FValue));
    }
    C.State.ResultsViewPage = TextPage;
}

// ---------------------------------------------------------------- WHENEVER, PAUSE, PROMPT

void TScriptCommands::RunWheneverCommand(const QString &Text)
{
    const TWheneverCommand whenever = ParseWheneverCommand(Text);
    if (whenever.SqlError) {
        C.State.ScriptIgnoreErrorsTempFlag = whenever.Action.Ignore;
        C.State.SqlErrorExit = whenever.Action.Exit;
        C.State.SqlErrorExitStatus = whenever.Action.ExitStatus;
        C.State.SqlErrorExitTransaction = whenever.Action.ExitTransaction;
    }
}

void TScriptCommands::RunPauseCommand(const QString &Statement)
{
    if (ShowMessageDialog(PauseText(Statement), mtInformation, {mbOK, mbCancel}, mbOK,
                          C.Host.DialogParent()) == mrCancel)
        throw EScriptError(QStringLiteral("User canceled script."), seAbort);
}

void TScriptCommands::RunPromptCommand(const QString &Statement)
{
    // A hidden ACCEPT answer named in the prompt is never shown.
    const QString text = C.Vars.MaskHiddenValues(PromptText(Statement));
    C.Host.SetSessionInfoText(text);
    if (C.Host.SpoolToTextView() || C.Spool.SpoolToText)
        C.Host.AddTextViewLine(text);
    C.Spool.SpoolLine(text, false);
    if (ShowMessageDialog(text, mtInformation, {mbOK, mbCancel}, mbOK, C.Host.DialogParent()) ==
        mrCancel)
        throw EScriptError(QStringLiteral("User canceled script."), seAbort);
}

// ---------------------------------------------------------------- defined variables

void TScriptCommands::SetScriptVars()
{
    if (C.State.BusyFlag)
        return;
    ShowDefineEditor(C.Vars, C.Host.DialogParent());
}

void TScriptCommands::ClearDefinedVars()
{
    C.Vars.ClearCache();
}
