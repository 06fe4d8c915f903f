/*
 * Checks the script commands on two levels: plain parse functions through tables of statements,
 * and TScriptCommands through a fixture that surrounds it with a fake host. The commands and the
 * checks share one run state, parser, variable manager, spool and grid manager, so a test runs a
 * statement and then reads its effect from these objects. Dialog answers have to be queued before
 * the command that asks. START goes further than the other commands: it writes the file into the
 * editor text and has the parser read it all again, so its tests keep editor, parser and current
 * statement number in step.
 */
#include "querytab/runner/ScriptCommands.h"
#include "querytab/runner/ScriptCommandParse.h"
#include "querytab/runner/ScriptRunState.h"

#include "support/FakeScriptRunHost.h"

#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/encoding/Encoding.h"
#include "foundation/options/OptionHandler.h"
#include "querytab/parser/ScriptParser.h"
#include "querytab/spool/TabSpool.h"
#include "querytab/variables/VarManager.h"
#include "resultgrid/gridmgr/GridMgr.h"
#include "shared/tasks/SProcInfo.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One tab's objects around the commands, with the dialogs answered by script and the
// process's current folder put back after each test.
class ScriptCommandsTest : public ::testing::Test
{
public:
    ScriptCommandsTest()
        : gridMgr(&host.grid), sproc(std::make_shared<TSProcInfo>()),
          commands(TScriptRunContext{state, host, parser, vars, spool, gridMgr, nullptr, sproc}),
          scope(dialogs), savedFolder(QDir::currentPath())
    {
        state.LocalStatementFlag = true; // as the runner sets it before a command
        // Lines the spool writes for the text page end up in host.textView, where the tests read
        // them.
        spool.OnTextViewLine = [this](const QString &Line) { host.AddTextViewLine(Line); };
    }
    ~ScriptCommandsTest() override { QDir::setCurrent(savedFolder); }

    // Runs the statements of the editor text as the runner would: START statements splice
    // their file in, the rest are passed over. Returns how many START statements ran.
    int RunStartStatements(int Limit)
    {
        parser.SetScriptText(host.editor.Text());
        state.numStatements = parser.StatementCount();
        int started = 0;
        // The upper bound is read again on each turn because RunStartCommand parses again and
        // raises numStatements; statements just spliced in therefore come up next in this same
        // loop.
        for (state.currStatementNum = 1;
             state.currStatementNum <= state.numStatements && started < Limit;
             ++state.currStatementNum) {
            // The state counts statements from 1, the parser from 0.
            const QString text = parser.GetStatementText(state.currStatementNum - 1).trimmed();
            if (text.startsWith(u'@')) {
                commands.RunStartCommand(text);
                ++started;
            }
        }
        return started;
    }

    static void WriteFile(const QString &Path, const QByteArray &Bytes)
    {
        QFile file(Path);
        // ASSERT_TRUE leaves only this helper, which must return void for it; the calling test
        // goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bytes);
    }

    // Members are built in this order, so host has to stay before gridMgr, the objects in the
    // context before commands, and dialogs before scope.
    FakeScriptRunHost host;
    TScriptRunState state;
    TScriptParser parser;
    TVarManager vars;
    TTabSpool spool;
    TGridMgr gridMgr;
    std::shared_ptr<TSProcInfo> sproc;
    TScriptCommands commands;
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope;
    QString savedFolder;
};

// Turns a raised Exception into its message and a clean end into empty text, so that tables can
// hold the expected error as a plain string. Exceptions of other types pass through.
QString ErrorOf(const std::function<void()> &Action)
{
    try {
        Action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

// ---------------------------------------------------------------- SET

TEST_F(ScriptCommandsTest, SetOptionsTable)
{
    struct Case
    {
        const char *Statement;
        // Reads the effect from the fixture after the statement ran; null in rows where only the
        // error matters.
        std::function<QString(ScriptCommandsTest &)> Probe;
        const char *Expected; // the probe's value after the statement
        const char *Error;    // or the error it raises
    };
    auto b = [](bool v) { return QString(v ? "1" : "0"); };
    // Switches take only ON or OFF in any letter case, so YES is an error. Some words may be
    // shortened, others not that far: SCAN works, SCA does not. What the command does not know
    // raises no error; it clears LocalStatementFlag, and rows for such statements look for that 0.
    const Case cases[] = {
        {"SET ECHO on", [&](auto &t) { return b(t.state.EchoFlag); }, "1", ""},
        {"set echo OFF", [&](auto &t) { return b(t.state.EchoFlag); }, "0", ""},
        {"SET ECHO YES", nullptr, "", "Unhandled SET statement:"},
        {"SET ECHO", nullptr, "", "Unhandled SET statement:"},
        {"SET ARRAYSIZE 500", [](auto &t) { return QString::number(t.state.QueryArraySize); },
         "500", ""},
        {"SET ARRAYSIZE x", [](auto &t) { return QString::number(t.state.QueryArraySize); }, "-1",
         ""},
        // Not an abbreviation it knows: unchanged, and the statement goes to the database.
        {"SET ARR 500",
         [&](auto &t) {
             // Two values in one text: array size 100, still as set before the statement, followed
             // by flag 0, gives "1000".
             return QString::number(t.state.QueryArraySize) + b(t.state.LocalStatementFlag);
         },
         "1000", ""},
        {"SET DEF OFF", [&](auto &t) { return b(t.state.ScriptScanForVarsFlag); }, "0", ""},
        {"SET SCAN OFF", [&](auto &t) { return b(t.state.ScriptScanForVarsFlag); }, "0", ""},
        {"SET SCA OFF", [&](auto &t) { return b(t.state.LocalStatementFlag); }, "0", ""},
        {"SET BINDPROMPT ON", [&](auto &t) { return b(t.state.ScriptPromptForBindVars); }, "1", ""},
        {"SET BIND OFF", [&](auto &t) { return b(t.state.BindingFlag); }, "0", ""},
        {"SET HEAD OFF", [&](auto &t) { return b(t.spool.HeadingFlag); }, "0", ""},
        {"SET FEED OFF", [&](auto &t) { return b(t.spool.FeedbackFlag); }, "0", ""},
        {"SET EMBEDDED ON", [&](auto &t) { return b(t.spool.EmbeddedFlag); }, "1", ""},
        {"SET RECORDLIM 50", [](auto &t) { return QString::number(t.state.QuerySelectLimit); },
         "50", ""},
        {"SET RECORDLI 50", [&](auto &t) { return b(t.state.LocalStatementFlag); }, "0", ""},
        {"SET ERRORS OFF", [&](auto &t) { return b(t.state.ScriptIgnoreErrorsTempFlag); }, "1", ""},
        {"SET SERVEROUT ON", [&](auto &t) { return b(t.state.ServerOutputFlag); }, "1", ""},
        {"SET NOSEP ON", [&](auto &t) { return b(t.spool.NoSeparators); }, "1", ""},
        {"SET TRANSPOSE ON", [&](auto &t) { return b(t.gridMgr.GetTransposed()); }, "1", ""},
        {"SET ENCODING utf-16le", [](auto &t) { return t.spool.SetEncodingName; }, "UTF-16LE", ""},
        {"SET ENCODING klingon", nullptr, "", "Encoding KLINGON not found."},
        {"SET TRANSACTION ISOLATION LEVEL SERIALIZABLE",
         [&](auto &t) { return b(t.state.LocalStatementFlag); }, "0", ""},
        {"SET ROLE admin", [&](auto &t) { return b(t.state.LocalStatementFlag); }, "0", ""},
        {"SET /* c */ ECHO ON -- note", [&](auto &t) { return b(t.state.EchoFlag); }, "1", ""},
    };
    host.grid.SetupGrid(2, 3, gmBrowse, false, false); // the grid turns only with rows shown
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Statement);
        ScriptCommandsTest &t = *this;
        // A fresh state for each row keeps one row's flags from deciding the next. The spool and
        // the grid manager are not reset and carry their settings along.
        t.state = TScriptRunState();
        t.state.LocalStatementFlag = true;
        t.state.QueryArraySize = 100;
        if (QByteArray(c.Statement).startsWith("set echo OFF"))
            t.state.EchoFlag = true;
        const QString error = ErrorOf([&] { t.commands.RunSetCommand(c.Statement); });
        EXPECT_EQ(error, QString(c.Error));
        if (c.Probe) {
            EXPECT_EQ(c.Probe(t), QString(c.Expected));
        }
    }
}

TEST_F(ScriptCommandsTest, SetErrorsAndWheneverSwitchIgnoringErrors)
{
    commands.RunSetCommand("SET ERRORS OFF");
    // The word and the flag run in opposite directions: ERRORS OFF means that errors are ignored.
    EXPECT_TRUE(state.IgnoringErrors());
    commands.RunSetCommand("SET ERRORS ON");
    EXPECT_FALSE(state.IgnoringErrors());

    // Exit: an error ends the run by default, a command-line run with Status; -1: the exit
    // mode as it was (EXIT 7 before each case).
    struct Case
    {
        const char *Text;
        // The ignore flag as set before the statement and as expected after it. Rows that must
        // change it start from the opposite value; rows that must not have the same value twice.
        bool Before, After;
        const char *Error;
        int Exit = 0;
        int Status = 1;
    };
    // The words after EXIT choose the status: SUCCESS 0, FAILURE 1, WARNING 2, or a number such as
    // 3; without one it is 1. A COMMIT or ROLLBACK behind it is accepted and leaves the status
    // alone, so "EXIT WARNING COMMIT" still gives 2. An unknown word makes the whole statement
    // fail before it changes anything.
    const Case cases[] = {
        {"WHENEVER SQLERROR CONTINUE", false, true, ""},
        {"whenever sqlerror continue none", false, true, ""},
        {"WHENEVER SQLERROR EXIT", true, false, "", 1},
        {"WHENEVER SQLERROR EXIT 3", true, false, "", 1, 3},
        {"whenever sqlerror exit 0 rollback", true, false, "", 1, 0},
        {"WHENEVER SQLERROR EXIT SUCCESS", true, false, "", 1, 0},
        {"WHENEVER SQLERROR EXIT WARNING COMMIT", true, false, "", 1, 2},
        {"WHENEVER SQLERROR EXIT FAILURE", true, false, "", 1},
        // A status a process cannot end with (256 would read as success) is a plain failure.
        {"WHENEVER SQLERROR EXIT 256", true, false, "", 1},
        {"WHENEVER SQLERROR EXIT SQL.SQLCODE", true, false, "", 1},
        {"WHENEVER OSERROR CONTINUE", false, false, "", -1, 7},
        {"WHENEVER SQLERR CONTINUE", false, false, "", -1, 7}, // SQLERROR is written in full
        {"WHENEVER SQLERROR", true, true, "WHENEVER statement should have at least three parts:",
         -1, 7},
        // A word that is not COMMIT or ROLLBACK is refused, not taken as a status.
        {"WHENEVER SQLERROR EXIT COMIT", true, true,
         "WHENEVER SQLERROR EXIT: \"COMIT\" is not one of its words; nothing was changed.", -1, 7},
        {"WHENEVER SQLERROR EXIT 3 ROLBACK", true, true,
         "WHENEVER SQLERROR EXIT: \"ROLBACK\" is not one of its words; nothing was changed.", -1,
         7},
        {"WHENEVER SQLERROR CONTINUE COMIT", false, false,
         "WHENEVER SQLERROR CONTINUE: \"COMIT\" is not one of its words; nothing was changed.",
         -1, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        state.ScriptIgnoreErrorsTempFlag = c.Before;
        state.SqlErrorExit = true;
        // A value that no EXIT row expects: a plain EXIT has to overwrite it with 1, and a row
        // that must leave the mode alone has to show it again.
        state.SqlErrorExitStatus = 7;
        EXPECT_EQ(ErrorOf([&] { commands.RunWheneverCommand(c.Text); }), QString(c.Error));
        EXPECT_EQ(state.ScriptIgnoreErrorsTempFlag, c.After);
        // 1 and -1 both count as set. For -1 it is the true planted above that has to be still
        // there.
        EXPECT_EQ(state.SqlErrorExit, c.Exit != 0);
        if (state.SqlErrorExit)
            EXPECT_EQ(state.SqlErrorExitStatus, c.Status);
    }
}

// ---------------------------------------------------------------- ACCEPT

TEST(ScriptCommandParseTest, AcceptTable)
{
    struct Case
    {
        const char *Text;
        const char *Name, *Prompt, *Default;
        bool Hide;
    };
    // An unquoted prompt runs up to the next keyword, so "Enter it:" needs no quotes. Quotes stay
    // part of prompt and default, doubled ones included, and a word such as hide inside them is no
    // keyword. The options come in any order, and ACC, DEF and NOPR are accepted short forms.
    const Case cases[] = {
        {"ACCEPT x PROMPT 'Value?' DEFAULT 5", "x", "'Value?'", "5", false},
        {"ACC x DEF 'a b' PROMPT Enter it: HIDE", "x", "Enter it:", "'a b'", true},
        {"ACCEPT x DEFAULT 7 NOPROMPT", "x", "", "7", false},
        {"ACCEPT x NOPR DEFAULT 7", "x", "", "7", false},
        {"accept pw hide prompt 'Password'", "pw", "'Password'", "", true},
        {"ACCEPT x", "x", "", "", false},
        // Punctuation and signs do not hide the keywords after them.
        {"ACCEPT x PROMPT Value? DEFAULT -1 HIDE", "x", "Value?", "-1", true},
        {"ACCEPT x PROMPT 'it''s a hide' DEFAULT \"a b\"", "x", "'it''s a hide'", "\"a b\"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        const TAcceptCommand a = ParseAcceptCommand(c.Text);
        EXPECT_EQ(a.Name, QString(c.Name));
        EXPECT_EQ(a.Prompt, QString(c.Prompt));
        EXPECT_EQ(a.Default, QString(c.Default));
        EXPECT_EQ(a.Hide, c.Hide);
    }
    // The name is the one part that must be there.
    EXPECT_EQ(ErrorOf([] { ParseAcceptCommand("ACCEPT"); }), "Incomplete Accept command:");
}

TEST_F(ScriptCommandsTest, AcceptDefinesTheAnswerAsTyped)
{
    // Quotes, "--" and "=" belong to the answer; nothing of it is read as DEFINE text.
    const QString answers[] = {"\"quoted\"", "O'Brien -- not a comment", "a = b", ":bind", ""};
    // The last answer is empty and has to be stored as empty: DEFAULT 5 only fills the box
    // beforehand and does not stand in for an answer.
    for (const QString &answer : answers) {
        SCOPED_TRACE(answer.toStdString());
        dialogs.AnswerInput(answer);
        commands.RunAcceptCommand("ACCEPT x PROMPT 'Value?' DEFAULT 5");
        // Found in upper case although the statement says x.
        const TCacheObj *var = vars.GetCacheVar("X");
        ASSERT_NE(var, nullptr);
        EXPECT_EQ(var->FValue, answer);
        EXPECT_FALSE(var->FHidden);
    }
    // The first of the recorded requests. The prompt reaches the dialog with its quotes, and the
    // default arrives as the value already in the box.
    const TInputQueryRequest &asked = dialogs.Inputs().at(0);
    EXPECT_EQ(asked.caption, "Accept prompt variable value");
    EXPECT_EQ(asked.prompt, "'Value?'");
    EXPECT_EQ(asked.value, "5");

    // No value means that the user canceled, which is not the same as an empty answer: the command
    // raises an error and defines nothing.
    dialogs.AnswerInput(std::nullopt);
    EXPECT_EQ(ErrorOf([&] { commands.RunAcceptCommand("ACCEPT y"); }),
              "User canceled Accept command:");
    EXPECT_EQ(vars.GetCacheVar("Y"), nullptr);
}

TEST_F(ScriptCommandsTest, AcceptHideAsksForAPasswordAndKeepsItHidden)
{
    // Copied out by the lambda, so that the checks can run after the command is done with its
    // dialog.
    QString shownValue;
    // Starts as Normal, so the check for Password fails if the lambda is not called.
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    dialogs.AnswerModal([&](QDialog &d) {
        auto *edit = d.findChild<QLineEdit *>("ValueEdit");
        shownValue = edit->text();
        echo = edit->echoMode();
        edit->setText("s3cret'--");
        return int(QDialog::Accepted);
    });
    commands.RunAcceptCommand("ACCEPT pw PROMPT 'Password' DEFAULT old HIDE");
    // HIDE asks through a modal dialog of its own and not through the input query the plain ACCEPT
    // uses, so it needs AnswerModal.
    EXPECT_EQ(dialogs.ModalDialogs(), QStringList{"PasswordInputQuery"});
    EXPECT_EQ(shownValue, "old");
    EXPECT_EQ(echo, QLineEdit::Password);
    const TCacheObj *var = vars.GetCacheVar("PW");
    ASSERT_NE(var, nullptr);
    EXPECT_EQ(var->FValue, "s3cret'--");
    EXPECT_TRUE(var->FHidden);

    // Rejected: the old value stays.
    EXPECT_EQ(ErrorOf([&] { commands.RunAcceptCommand("ACCEPT pw HIDE"); }),
              "User canceled Accept command:");
    // No answer was queued for that second dialog, and the provider took this as a rejection.
    EXPECT_EQ(vars.GetCacheVar("PW")->FValue, "s3cret'--");
}

// ---------------------------------------------------------------- COLUMN, CLEAR, BEEP

TEST_F(ScriptCommandsTest, ColumnSettingsTable)
{
    commands.RunColumnCommand("COLUMN sal FORMAT '999.99' HEADING Salary");
    const TColSettingsObj *sal = vars.GetColumnSettings("SAL");
    ASSERT_NE(sal, nullptr);
    // The mask is converted when it is stored, so the text as typed would not match.
    EXPECT_EQ(sal->FFormat, TVarManager::ConvertNumberMask("999.99"));
    EXPECT_EQ(sal->FHeading, "Salary");

    using A = TColumnAction;
    struct Case
    {
        const char *Statement;
        std::vector<TColumnAction> Actions;
    };
    // ALI, JUS, NUL and HEA are accepted short forms that take the next word as their value,
    // without its quotes. Words such as FOLD_A, NEWL or PRINT give no action and must not swallow
    // the word behind them; the closing "HEA h" in those rows shows that the parser went on at the
    // right place. A setting without a value becomes empty text, and a statement without settings
    // gives no actions.
    const Case cases[] = {
        {"COL x ALI a JUS R NUL '-' BLOBEXT png",
         {{A::Set, csAlias, "a"},
          {A::Set, csJustify, "R"},
          {A::Set, csNullText, "-"},
          {A::Set, csBlobExt, "png"}}},
        {"COLUMN x ON", {{A::Set, csOnOff, "ON"}}},
        {"COLUMN x off", {{A::Set, csOnOff, "OFF"}}},
        {"COLUMN x NEW_V v", {{A::NewValue, csHeading, "v"}}},
        {"COLUMN x CLE HEA h", {{A::Clear, csHeading, ""}, {A::Set, csHeading, "h"}}},
        // LIKE, ENTMAP and OLD_VALUE take their next word with them.
        {"COLUMN x LIKE heading ENTMAP on OLD_VALUE off HEA h", {{A::Set, csHeading, "h"}}},
        {"COLUMN x FOLD_A NEWL WRAPPED PRINT NOPRINT HEA h", {{A::Set, csHeading, "h"}}},
        {"COLUMN x HEADING", {{A::Set, csHeading, ""}}},
        {"COLUMN x", {}},
        {"COLUMN", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Statement);
        EXPECT_EQ(ParseColumnCommand(c.Statement).Actions, c.Actions);
    }

    commands.RunColumnCommand("COLUMN id NEW_VALUE last_id");
    // NEW_VALUE is kept in a list of its own, apart from the column settings.
    ASSERT_EQ(vars.ColVarList.size(), 1u);
    commands.RunColumnCommand("COLUMN sal CLEAR");
    const TColSettingsObj *cleared = vars.GetColumnSettings("SAL");
    // Dropping the entry and emptying it are both accepted; only the format has to be gone.
    EXPECT_TRUE(cleared == nullptr || cleared->FFormat.isEmpty());
}

TEST_F(ScriptCommandsTest, ClearAndBeep)
{
    commands.RunColumnCommand("COLUMN a HEADING b");
    host.log << "line";
    // CLEAR without a part clears nothing: the column heading and the log line planted above both
    // have to survive.
    commands.RunClearCommand("CLEAR");
    EXPECT_NE(vars.GetColumnSettings("A"), nullptr);
    EXPECT_EQ(host.spreadsheetClears, 0);
    EXPECT_EQ(host.log.size(), 1);

    // One statement can name several parts, shortened and closed by a semicolon; here the
    // spreadsheet, the column settings and the log are all cleared.
    commands.RunClearCommand("CL SCR COL LOG;");
    EXPECT_EQ(vars.GetColumnSettings("A"), nullptr);
    EXPECT_EQ(host.spreadsheetClears, 1);
    EXPECT_TRUE(host.log.isEmpty());

    commands.RunBeepCommand();
    EXPECT_EQ(host.beeps, 1);
}

// ---------------------------------------------------------------- EXECUTE and CALL

TEST(ScriptCommandParseTest, StoredProcCallTable)
{
    struct Case
    {
        const char *Statement;
        const char *Proc, *Result;
        QStringList Args;
    };
    // Quotes only mark where an argument starts and ends: they are removed, a doubled one inside
    // becomes single, and a comma or equals sign between them does not split. So "('a,b', :x, 5)"
    // gives three arguments, and the bind variable keeps its colon. The result variable may be
    // assigned with := or with =, and comments are skipped.
    const Case cases[] = {
        {"EXEC pkg.proc('a,b', :x, 5)", "pkg.proc", "", {"a,b", ":x", "5"}},
        {"EXEC :r := f(1)", "f", ":r", {"1"}},
        {"CALL p;", "p", "", {}},
        {"EXECR p()", "p", "", {}},
        {"EXEC p('x=1', 'it''s')", "p", "", {"x=1", "it's"}},
        {"EXECUTE r = q ( 1 ) -- why", "q", "r", {"1"}},
        {"CALL /* c */ s.p(\"A\")", "s.p", "", {"A"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Statement);
        const TSProcCall call = ParseStoredProcCall(c.Statement);
        EXPECT_EQ(call.ProcName, QString(c.Proc));
        EXPECT_EQ(call.ResultVarName, QString(c.Result));
        EXPECT_EQ(call.Arguments, c.Args);
    }
    // The second statement has a result variable and an argument, but nothing between := and the
    // bracket that could be a name.
    for (const char *s : {"EXEC", "EXEC :r := (1)"})
        EXPECT_EQ(ErrorOf([&] { ParseStoredProcCall(s); }),
                  "Stored procedure name not found in EXEC/CALL statement.")
            << s;
}

TEST_F(ScriptCommandsTest, StoredProcCallFillsTheSharedCall)
{
    // Leftovers of an earlier call. The call object is shared, so each new call has to replace the
    // arguments and the result name, even with nothing.
    sproc->ParamVarList = {"old"};
    sproc->ResultVarName = "old";
    state.HasDatasetFlag = true;
    commands.PrepareStoredProcCall("CALLR pkg.p(:a, 'b')");
    EXPECT_EQ(sproc->ProcName, "pkg.p");
    EXPECT_EQ(sproc->ResultVarName, "");
    EXPECT_EQ(sproc->ParamVarList, (QStringList{":a", "b"}));
    // One value slot for each argument, so that the two lists can be read by the same index.
    EXPECT_EQ(sproc->ParamVarValues.size(), 2);
    EXPECT_TRUE(sproc->ReturnsDataSet);

    EXPECT_FALSE(ErrorOf([&] { commands.PrepareStoredProcCall("EXEC ()"); }).isEmpty());
    // A statement that fails to parse leaves no procedure behind, so the one prepared before it
    // cannot be run in its place.
    EXPECT_TRUE(sproc->ProcName.isEmpty());
    EXPECT_TRUE(sproc->ParamVarList.isEmpty());
}

// ---------------------------------------------------------------- VARIABLE and PRINT

const QRegularExpression TimeLine(R"(^-- \d\d\D\d\d\D\d{4} \d\d:\d\d:\d\d (am|pm)$)");

TEST_F(ScriptCommandsTest, VariableFormsTable)
{
    struct Case
    {
        const char *Text;
        TVariableCommand::TForm Form;
        TParamType Kind;
        const char *Name, *Type, *Value;
    };
    using V = TVariableCommand;
    // The shape of the text picks the form: a name and a type declare, an equals sign assigns, a
    // name alone prints one variable and nothing prints all. OUT, INOUT and RES in front set the
    // kind, which is otherwise input. An equals sign inside quotes belongs to the value, so "s =
    // 'x=y'" assigns x=y.
    const Case cases[] = {
        {"x number", V::Declare, ptInput, "x", "number", ""},
        {"OUT z varchar2", V::Declare, ptOutput, "z", "varchar2", ""},
        {"inout z number", V::Declare, ptInputOutput, "z", "number", ""},
        {"res z number", V::Declare, ptResult, "z", "number", ""},
        {"x = 5", V::Assign, ptInput, "x", "", "5"},
        {"y varchar2 = 'a b'", V::Assign, ptInput, "y", "varchar2", "a b"},
        {"s = 'x=y'", V::Assign, ptInput, "s", "", "x=y"},
        // Comment stripping makes one blank of two.
        {"x  number", V::Declare, ptInput, "x", "number", ""},
        {"CLEARALL", V::ClearAll, ptInput, "CLEARALL", "", ""},
        {"x", V::PrintOne, ptInput, "x", "", ""},
        {"", V::PrintAll, ptInput, "", "", ""},
        {"x; -- comment", V::PrintOne, ptInput, "x", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        const TVariableCommand v = ParseVariableCommand(c.Text);
        EXPECT_EQ(v.Form, c.Form);
        EXPECT_EQ(v.Kind, c.Kind);
        EXPECT_EQ(v.Name, QString(c.Name));
        EXPECT_EQ(v.Type, QString(c.Type));
        EXPECT_EQ(v.Value, QString(c.Value));
    }

    // Turned off first, so that the true below can only come from the command.
    state.LocalStatementFlag = false;
    EXPECT_EQ(ErrorOf([&] { commands.RunVariableCommand("x = a b c"); }),
              "Badly formed var statement.");
    EXPECT_TRUE(state.LocalStatementFlag); // never sent to the database, even after an error
}

TEST_F(ScriptCommandsTest, PrintWritesTheTextPage)
{
    commands.RunVariableCommand("");
    // A print starts with an empty line and a line with the time, so what it has to say begins at
    // index 2.
    ASSERT_EQ(host.textView.size(), 3);
    EXPECT_EQ(host.textView.at(0), "");
    EXPECT_TRUE(TimeLine.match(host.textView.at(1)).hasMatch())
        << host.textView.at(1).toStdString();
    EXPECT_EQ(host.textView.at(2), "No bind variables have been declared.");
    EXPECT_EQ(state.ResultsViewPage, "TextPage");

    commands.RunVariableCommand("x number");
    // Assigning without a type keeps the declared one: x is still a number in the print below.
    commands.RunVariableCommand("x = 5");
    commands.RunVariableCommand("y varchar2 = 'a b'");
    host.textView.clear();
    commands.RunVariableCommand("");
    // The list of all variables writes a colon after the name; printing a single one, further
    // down, does not.
    EXPECT_EQ(host.textView.mid(2), (QStringList{"x: number = 5", "y: varchar2 = a b"}));

    host.textView.clear();
    // Moved away from the text page, so the command has to switch back to it by itself.
    state.ResultsViewPage = "ShowPage";
    commands.RunVariableCommand("x");
    ASSERT_EQ(host.textView.size(), 3);
    EXPECT_TRUE(TimeLine.match(host.textView.at(1)).hasMatch());
    EXPECT_EQ(host.textView.at(2), "x number = 5");
    EXPECT_EQ(state.ResultsViewPage, "TextPage");

    host.textView.clear();
    commands.RunVariableCommand("zz");
    // Printing an undeclared name is answered on the text page and raises no error.
    EXPECT_EQ(host.textView.at(2), "Bind var \"zz\" has not been declared.");

    commands.RunVariableCommand("CLEARALL");
    EXPECT_TRUE(vars.BindVarList.empty());
}

TEST_F(ScriptCommandsTest, PrintGoesToTheSpoolFile)
{
    QTemporaryDir dir;
    spool.RunSpoolCommand("SPOOL " + dir.filePath("out.lst"));
    ASSERT_TRUE(spool.IsSpooling());
    commands.RunVariableCommand("x number = 42");
    commands.RunVariableCommand("x");
    // PROMPT also opens a message box, so its OK has to be waiting before the command runs.
    dialogs.AnswerMessage(mrOk);
    commands.RunPromptCommand("PROMPT Done;");
    // Closed before the file is opened for reading, so that nothing written is still held back.
    spool.CloseSpool();
    QFile file(dir.filePath("out.lst"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QRegularExpression("\r?\n"));
    const qsizetype at = lines.indexOf("x number = 42");
    // Greater than 0 and not just found, because the line before it is read next.
    ASSERT_GT(at, 0) << lines.join('|').toStdString();
    EXPECT_EQ(lines.at(at - 1), "");
    EXPECT_EQ(lines.at(at + 1), "Done");
}

// Two rows of one column.
class FakeCursor : public IVarDataSet
{
public:
    int FieldCount() const override { return 1; }
    QString FieldName(int) const override { return "N"; }
    int RecordCount() const override { return 2; }
    // Records count from 0. The position is stored even when the record does not exist, and only
    // the return value tells.
    bool MoveTo(int Record) override
    {
        current = Record;
        return Record >= 0 && Record < 2;
    }
    // The text is the record number counted from 1, so the two rows read "1" and "2".
    QString FieldText(int) const override { return QString::number(current + 1); }
    int current = 0;
};

TEST_F(ScriptCommandsTest, PrintAndRedeclareACursor)
{
    commands.RunVariableCommand("c refcursor");
    auto owned = std::make_unique<FakeCursor>();
    // Taken before the move, since owned is empty afterwards; from then on vars holds the cursor
    // and this pointer serves for comparing.
    IVarDataSet *cursor = owned.get();
    vars.SetBindVarDataSet("c", std::move(owned));

    IVarDataSet *shown = nullptr;
    // Stands in for the real grid and remembers which data set was handed over.
    commands.ShowDataSetInGrid = [&](IVarDataSet &d) { shown = &d; };
    // Compares addresses, so that redeclaring a variable can tell whether its own cursor is the
    // one on show.
    commands.GridShowsDataSet = [&](const IVarDataSet &d) { return &d == shown; };
    host.spoolToTextView = true;
    state.ResultsViewPage = "TextPage";
    commands.RunVariableCommand("c");
    EXPECT_EQ(shown, cursor);
    // Printing a cursor leads to the grid page, while printing a plain value leads to the text
    // page.
    EXPECT_EQ(state.ResultsViewPage, "ShowPage");
    ASSERT_GE(host.textView.size(), 3);
    EXPECT_EQ(host.textView.at(0), "");
    // With spooling to the text view on, the cursor is written there as well; the field name is
    // looked for as a sign of it.
    EXPECT_TRUE(host.textView.join('\n').contains("N")) << host.textView.join('|').toStdString();

    // Puts the grid into another mode first, so that dmEmpty below has to come from the
    // redeclaration.
    gridMgr.SetRunningMode();
    const int sizes = host.autoSizes;
    // Redeclaring c gives up the cursor the grid is showing, so the grid has to be emptied, and
    // the columns are sized once more.
    commands.RunVariableCommand("c refcursor");
    EXPECT_EQ(gridMgr.DisplayMode(), dmEmpty);
    EXPECT_EQ(host.autoSizes, sizes + 1);
}

// ---------------------------------------------------------------- PAUSE and PROMPT

TEST_F(ScriptCommandsTest, PauseAndPromptCancelAbortTheRun)
{
    dialogs.AnswerMessage(mrOk);
    commands.RunPauseCommand("PAUSE Press OK to go on");
    dialogs.AnswerMessage(mrCancel);
    try {
        commands.RunPauseCommand("PAUSE");
        // Reached only if the command returns normally, which would mean that Cancel was ignored.
        FAIL() << "no abort";
    } catch (const EScriptError &e) {
        // A cancel by the user is raised as seAbort, which sets it apart from seError, the type
        // used when START is nested too deep.
        EXPECT_EQ(e.ErrorType, seAbort);
        EXPECT_EQ(e.Message(), "User canceled script.");
    }
    // PAUSE without a text shows the command word itself.
    EXPECT_EQ(dialogs.MessageTexts(), (QStringList{"Press OK to go on", "PAUSE"}));

    host.spoolToTextView = true;
    dialogs.AnswerMessage(mrOk);
    // The blanks around the text and the closing semicolon are dropped, and the rest goes to three
    // places: the session info, the text view and a message box.
    commands.RunPromptCommand("PROMPT  Loading the tables ;");
    EXPECT_EQ(host.sessionInfo, "Loading the tables");
    EXPECT_EQ(host.textView, QStringList{"Loading the tables"});
    EXPECT_EQ(dialogs.Messages().last().text, "Loading the tables");
    // Cancel must be among the buttons, as it is how the user ends the script at a PROMPT.
    EXPECT_TRUE(dialogs.Messages().last().buttons.contains(mbCancel));

    dialogs.AnswerMessage(mrCancel);
    try {
        commands.RunPromptCommand("PROMPT Stop here");
        FAIL() << "no abort";
    } catch (const EScriptError &e) {
        EXPECT_EQ(e.ErrorType, seAbort);
    }
}

// ---------------------------------------------------------------- HOST

TEST(ScriptCommandParseTest, HostTable)
{
    struct Case
    {
        const char *Text;
        bool Cd;
        const char *Argument;
    };
    // HOST and $ mean the same. CD changes the folder only as a word of its own, in any letter
    // case, so "cdrom" is an ordinary command. Quotes around the whole argument are removed, and
    // an empty argument is valid both for HOST and for CD.
    const Case cases[] = {
        {"HOST ls -l", false, "ls -l"},
        {"$ls", false, "ls"},
        {"$ \"a b\"", false, "a b"},
        {"HOST", false, ""},
        {"HOST cd ..", true, ".."},
        {"host Cd \"/x y\"", true, "/x y"},
        {"$CD", true, ""},
        {"HOST cdrom", false, "cdrom"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        const THostCommand h = ParseHostCommand(c.Text);
        EXPECT_EQ(h.ChangeFolder, c.Cd);
        EXPECT_EQ(h.Argument, QString(c.Argument));
    }
}

// Polls every 20 ms for up to a minute, because the shell may still be at work when RunHostCommand
// returns. The last look also catches a file that turned up just as the time ran out.
bool WaitForFile(const QString &Path)
{
    QDeadlineTimer deadline(60000);
    while (!QFileInfo::exists(Path) && !deadline.hasExpired())
        QTest::qWait(20);
    return QFileInfo::exists(Path);
}

TEST_F(ScriptCommandsTest, HostRunsTheShellInTheCurrentFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Written under one name and then renamed, so that the name waited for appears only once the
    // content is complete.
    commands.RunHostCommand("HOST echo made > marker.txt && mv marker.txt done.txt");
    commands.RunHostCommand("$ printf '%s' \"$PWD\" > pwd.tmp && mv pwd.tmp pwd.txt");
    ASSERT_TRUE(WaitForFile(dir.filePath("done.txt")));
    ASSERT_TRUE(WaitForFile(dir.filePath("pwd.txt")));
    QFile pwd(dir.filePath("pwd.txt"));
    ASSERT_TRUE(pwd.open(QIODevice::ReadOnly));
    // Canonical paths on both sides, because the temporary folder may be reached through a
    // symbolic link that the shell has resolved.
    EXPECT_EQ(QDir(QString::fromUtf8(pwd.readAll())).canonicalPath(),
              QDir(dir.path()).canonicalPath());
    EXPECT_TRUE(dialogs.Messages().isEmpty());
}

TEST_F(ScriptCommandsTest, HostCdChangesTheFolderOrLogsWhyNot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub dir"));
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // The quotes keep the blank inside the folder name.
    commands.RunHostCommand("HOST Cd \"sub dir\"");
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(dir.filePath("sub dir")).canonicalPath());
    // Relative to the folder the command before it has moved to, so the change lasts from one HOST
    // to the next.
    commands.RunHostCommand("host CD ..");
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_TRUE(host.log.isEmpty());

    // A folder that does not exist raises no error: the current one stays and the log gets a
    // single line with the reason.
    commands.RunHostCommand("$cd no-such-folder");
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(dir.path()).canonicalPath());
    ASSERT_EQ(host.log.size(), 1);
    EXPECT_TRUE(host.log.at(0).startsWith("HOST CD failed: ")) << host.log.at(0).toStdString();
    EXPECT_TRUE(host.log.at(0).contains("no-such-folder"));
}

TEST_F(ScriptCommandsTest, HostWithoutCommandAndNoTerminalSaysSo)
{
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir empty;
    // With an empty folder as the whole PATH no terminal program can be found, whatever the
    // machine has installed.
    qputenv("PATH", empty.path().toUtf8());
    commands.RunHostCommand("HOST");
    // Put back before the checks, since a failing ASSERT leaves the test at once and PATH belongs
    // to the whole process.
    qputenv("PATH", path);
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_TRUE(dialogs.Messages().at(0).text.contains("x-terminal-emulator"));
}

// ---------------------------------------------------------------- START

TEST(ScriptCommandParseTest, StartNameTable)
{
    struct Case
    {
        const char *Statement;
        bool Valid;
        const char *Name, *Args;
    };
    // The ending .sql is added only when the name has none, so "my file.txt" and "Deep.SQL" stay
    // as they are. Either kind of quote may enclose a name, and the same quote doubled inside
    // stands for one; a name whose quote is not closed is refused. What follows the name is passed
    // on as written, quotes included: "1 '2 3'" stays one text here.
    const Case cases[] = {
        {"@script.sql a b", true, "script.sql", "a b"},
        {"@ script a", true, "script.sql", "a"},
        {"@@nested", true, "nested.sql", ""},
        {"START Sub/Deep.SQL 1 '2 3'", true, "Sub/Deep.SQL", "1 '2 3'"},
        {"sta \"my file.txt\" x", true, "my file.txt", "x"},
        {"START \"unclosed x", false, "", ""},
        {"START '/w/q\"dq.sql' a", true, "/w/q\"dq.sql", "a"},
        {"START \"/w/q\"\"dq.sql\"", true, "/w/q\"dq.sql", ""},
        {"START '/w/it''s.sql'", true, "/w/it's.sql", ""},
        {"START 'unclosed''", false, "", ""},
        {"START", false, "", ""},
        {"@/abs/path/run", true, "/abs/path/run.sql", ""},
        {"@~/run.sql", true, "~/run.sql", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Statement);
        const TStartCommand s = ParseStartCommand(c.Statement);
        EXPECT_EQ(s.Valid, c.Valid);
        // The name and arguments of a refused statement carry no promise, so they are not
        // compared.
        if (c.Valid) {
            EXPECT_EQ(s.FileName, QString(c.Name));
            EXPECT_EQ(s.Arguments, QString(c.Args));
        }
    }

    struct PathCase
    {
        const char *Name, *DefaultDir, *Expected;
    };
    // An absolute path and one under ~ ignore the default folder. Any other name is put below the
    // default folder, or below the current one, here /c, if there is no default: "a.sql" gives
    // /d/a.sql with /d and /c/a.sql without.
    const PathCase paths[] = {
        {"/abs/a.sql", "/d", "/abs/a.sql"}, {"~/a.sql", "/d", "/home/u/a.sql"},
        {"a.sql", "/d", "/d/a.sql"},        {"a.sql", "", "/c/a.sql"},
        {"sub/a.sql", "", "/c/sub/a.sql"},
    };
    for (const PathCase &p : paths)
        EXPECT_EQ(StartFilePath(p.Name, p.DefaultDir, "/c", "/home/u"), QString(p.Expected))
            << p.Name;
}

TEST(ScriptCommandParseTest, StartFindsANameInAnyLetterCase)
{
    QTemporaryDir dir;
    // Empty files are enough, since only names are looked up.
    QFile(dir.filePath("Report.SQL")).open(QIODevice::WriteOnly);
    QFile(dir.filePath("exact.sql")).open(QIODevice::WriteOnly);
    EXPECT_EQ(FindStartFile(dir.filePath("exact.sql")), dir.filePath("exact.sql"));
    // The result carries the name as it is on disk and not as it was asked for.
    EXPECT_EQ(FindStartFile(dir.filePath("REPORT.sql")), dir.filePath("Report.SQL"));
    EXPECT_EQ(FindStartFile(dir.filePath("missing.sql")), QString());
    // A missing folder counts as not found, like a missing file.
    EXPECT_EQ(FindStartFile(dir.filePath("nofolder/report.sql")), QString());
}

TEST_F(ScriptCommandsTest, StartSplicesTheFileAfterItsLineAndParsesAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    WriteFile(dir.filePath("Sub.sql"), "select '&1' from t;\nselect '&2' from u;");

    for (TScriptRunType type : {rtScript, rtScriptFromCursor, rtSingleStatement}) {
        SCOPED_TRACE(int(type));
        state = TScriptRunState();
        state.ScriptRunType = type;
        // The editor text breaks its lines with CRLF and the file with a bare LF, so the result
        // shows whose line breaks were kept.
        host.editor.LoadText("select 1;\r\n@sub x \"y z\";\r\nselect 2;\r\n");
        // START has to write into the text although the user may not, and must leave the lock on.
        host.editor.SetReadOnly(true);
        vars.AddCacheVar("3", "stale");
        parser.SetScriptText(host.editor.Text());
        // The START line is statement 2 for the run state and index 1 for the parser; both must
        // mean the same statement, because the file is spliced in after it.
        state.currStatementNum = 2;
        commands.RunStartCommand(parser.GetStatementText(1));

        // The file keeps its own line breaks; its last line takes the editor's. The splice is
        // no edit of the user's: Undo never brings it back.
        EXPECT_EQ(host.editor.Text(), "select 1;\r\n@sub x \"y z\";\r\nselect '&1' from t;\n"
                                      "select '&2' from u;\r\nselect 2;\r\n");
        EXPECT_FALSE(host.editor.CanUndo());
        EXPECT_TRUE(host.editor.ReadOnly());
        // The three statements of the editor and the two of the file.
        EXPECT_EQ(state.numStatements, 5);
        EXPECT_EQ(parser.StatementCount(), 5);
        // START only defines the variables 1 and 2; the statement still contains &1 after the
        // splice.
        EXPECT_EQ(parser.GetStatementText(2).trimmed(), "select '&1' from t");
        EXPECT_EQ(host.editor.CaretXY(), (TBufferCoord{1, 3}));
        EXPECT_EQ(vars.GetCacheVar("1")->FValue, "x");
        EXPECT_EQ(vars.GetCacheVar("2")->FValue, "y z");
        EXPECT_EQ(vars.GetCacheVar("3"), nullptr); // the last START's arguments are gone
        EXPECT_TRUE(state.needsOriginalFlag);      // every run type gets its text back
        EXPECT_FALSE(state.ExitFlag);
    }
}

TEST_F(ScriptCommandsTest, StartReadsEachEncoding)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString text = QString::fromUtf8("select 'é€' from t;\n");
    // A byte order mark decides the encoding. Without one the bytes are read as UTF-8 if they are
    // valid, else as ANSI: in the last row 0xE9 opens a three-byte sequence that the quote after
    // 0x80 breaks off. The UTF-16 row copies the string's own memory, two bytes a character, and
    // so relies on a little-endian machine.
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        const char *Expected;
    } cases[] = {
        {"utf8bom", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), "select 'é€' from t;"},
        {"utf8", text.toUtf8(), "select 'é€' from t;"},
        {"utf16le",
         QByteArray("\xFF\xFE") +
             QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2),
         "select 'é€' from t;"},
        // Not UTF-8: the ANSI code page (0x80 is the euro sign there).
        {"ansi", QByteArray("select '\xE9\x80' from t;\n"), "select 'é€' from t;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(dir.filePath(QString(c.Name) + ".sql"), c.Bytes);
        state = TScriptRunState();
        host.editor.SetText(QString("@%1;\r\n").arg(c.Name));
        parser.SetScriptText(host.editor.Text());
        state.currStatementNum = 1;
        commands.RunStartCommand(parser.GetStatementText(0));
        EXPECT_EQ(host.editor.LineText(2), QString::fromUtf8(c.Expected));
    }
}

TEST_F(ScriptCommandsTest, StartRefusalsAndMissingFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    host.editor.SetText("@missing;\r\n");
    parser.SetScriptText(host.editor.Text());
    state.currStatementNum = 1;
    commands.RunStartCommand("@missing");
    // A missing file ends the run through this flag and a message, not through an exception.
    EXPECT_TRUE(state.ExitFlag);
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{"Script \"" + QDir::current().filePath("missing.sql") + "\" not found."});
    EXPECT_EQ(host.editor.Text(), "@missing;\r\n");
    // Nothing was spliced in, so there is no earlier text to put back.
    EXPECT_FALSE(state.needsOriginalFlag);

    // Cleared so that the next statement has to set it by itself.
    state.ExitFlag = false;
    commands.RunStartCommand("START \"unclosed");
    EXPECT_TRUE(state.ExitFlag);
    // The message of the missing file above is skipped. An unreadable name gives two more: one for
    // the name, then one for a script with an empty name.
    EXPECT_EQ(dialogs.MessageTexts().mid(1),
              (QStringList{"Error getting script filename.", "Script \"\" not found."}));

    // In a selection START is refused with an exception, and before the file is looked for, as the
    // error does not mention the missing script.
    state.ScriptRunType = rtSelection;
    EXPECT_EQ(ErrorOf([&] { commands.RunStartCommand("@missing"); }),
              "Can't run START or @ commands inside a selection.");
}

TEST_F(ScriptCommandsTest, StartUsesTheDefaultFolderForNamesWithoutOne)
{
    QTemporaryDir dir, scripts, favorites;
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Three files of the same name and different content, so the spliced line tells which folder
    // was used.
    WriteFile(scripts.filePath("lib.sql"), "select 'scripts';\n");
    WriteFile(favorites.filePath("lib.sql"), "select 'favorites';\n");
    WriteFile(dir.filePath("lib.sql"), "select 'here';\n");
    TOptionHandler &options = *GetOptionHandler();
    options.SetupOptions();

    // DefaultScriptDir comes first, then FavoritesRoot if FavAsDefault is 1, then the current
    // folder. The statement asks for LIB.SQL while the files are called lib.sql, so the search in
    // any letter case is needed in each folder.
    const struct
    {
        QString ScriptDir, FavRoot;
        const char *FavAsDefault, *Expected;
    } cases[] = {
        {scripts.path(), favorites.path(), "1", "select 'scripts';"},
        {"", favorites.path(), "1", "select 'favorites';"},
        {"", favorites.path(), "0", "select 'here';"},
        {"", "", "0", "select 'here';"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Expected);
        options.SetOption("DefaultScriptDir", c.ScriptDir);
        options.SetOption("FavoritesRoot", c.FavRoot);
        options.SetOption("FavAsDefault", c.FavAsDefault);
        state = TScriptRunState();
        host.editor.SetText("@LIB.SQL;\r\n");
        parser.SetScriptText(host.editor.Text());
        state.currStatementNum = 1;
        commands.RunStartCommand("@LIB.SQL");
        EXPECT_EQ(host.editor.LineText(2), QString(c.Expected));
    }
    // The option handler is shared by the whole process, so the temporary folders must not stay
    // behind for other tests.
    options.SetOption("DefaultScriptDir", "");
    options.SetOption("FavoritesRoot", "");
    options.SetOption("FavAsDefault", "0");
}

TEST_F(ScriptCommandsTest, StartNestingStopsAfterOneHundredLevels)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Each splice of this file brings in another START of itself, one level deeper every time.
    WriteFile(dir.filePath("self.sql"), "@self.sql;\n");
    host.editor.SetText("@self.sql;\r\n");
    int started = 0;
    try {
        started = RunStartStatements(1000);
        FAIL() << "no stop";
    } catch (const EScriptError &e) {
        EXPECT_EQ(e.ErrorType, seError);
        EXPECT_TRUE(e.Message().contains("nested more than 100 levels deep"))
            << e.Message().toStdString();
        EXPECT_EQ(state.currStatementNum, 101); // 100 files spliced, the 101st refused
        // One START line from the editor, 100 from the files, and the empty line after the last
        // line break: 1 + 100 + 1 = 102.
        EXPECT_EQ(host.editor.LineCount(), 102);
    }
    // The exception left RunStartStatements before its result could be assigned.
    EXPECT_EQ(started, 0);
}

TEST_F(ScriptCommandsTest, StartFilesOneAfterAnotherDoNotCountAsNesting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    WriteFile(dir.filePath("leaf.sql"), "select 1;\n");
    // Each mid.sql opens leaf.sql twice, so the files are at most two levels deep however many are
    // started.
    WriteFile(dir.filePath("mid.sql"), "@leaf.sql;\n@leaf.sql;\n");
    QString script;
    for (int i = 0; i < 150; ++i)
        script += "@mid.sql;\r\n";
    host.editor.SetText(script);
    // 150 times mid.sql and 300 times leaf.sql. That is far more than 100 files, so the limit has
    // to count the files still open and not those started.
    EXPECT_EQ(RunStartStatements(100000), 450);
    EXPECT_EQ(state.numStatements, 750); // 150 + 300 START lines, 300 selects

    // A new run starts with no file open.
    state.needsOriginalFlag = false;
    WriteFile(dir.filePath("self.sql"), "@self.sql;\n");
    host.editor.SetText("@self.sql;\r\n");
    EXPECT_EQ(ErrorOf([&] { RunStartStatements(1000); }).isEmpty(), false);
    // The same number as in a first run: the files of the long script before it were not counted
    // in.
    EXPECT_EQ(state.currStatementNum, 101);
}

// ---------------------------------------------------------------- defined variables

TEST_F(ScriptCommandsTest, DefineEditorAndClearingDefinedVariables)
{
    vars.AddCacheVar("a", "1");
    // While a run is busy SetScriptVars returns without opening the editor; the same call opens it
    // once the flag is off.
    state.BusyFlag = true;
    commands.SetScriptVars();
    EXPECT_TRUE(dialogs.ModalDialogs().isEmpty());
    state.BusyFlag = false;
    // No answer is queued, so only the opening of the dialog is checked here.
    commands.SetScriptVars();
    EXPECT_EQ(dialogs.ModalDialogs().size(), 1);

    commands.ClearDefinedVars();
    EXPECT_TRUE(vars.VarCacheList.empty());
}

} // namespace
