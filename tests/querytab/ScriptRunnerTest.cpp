// The script runner of a query tab driven offscreen: a recording tab host with a real editor
// and grid, the real connection manager and worker over scripted database work.
#include "querytab/runner/ScriptRunner.h"

#include "support/FakeScriptRunHost.h"
#include "support/ScriptedTaskOps.h"

#include "connections/QueryManagerFake.h"

#include "connections/connmanager/ZConnManager.h"
#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/version/ProgramVersion.h"
#include "platform/ApplicationExceptions.h"
#include "platform/DbTestBackends.h"
#include "querytab/parser/ScriptParser.h"
#include "querytab/rundialogs/SqlErrorDlg.h"
#include "querytab/runner/ScriptCommands.h"
#include "querytab/runner/ScriptRunState.h"
#include "querytab/spool/TabSpool.h"
#include "querytab/variables/CacheObj.h"
#include "querytab/variables/VarManager.h"
#include "resultgrid/gridmgr/GridMgr.h"
#include "shared/tasks/SProcInfo.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

// The host, with a hook on each log line (the tests look at the stack there).
class RecordingHost : public FakeScriptRunHost
{
public:
    void AddLogLine(const QString &Text) override
    {
        FakeScriptRunHost::AddLogLine(Text);
        if (OnLog)
            OnLog(Text);
    }
    std::function<void(const QString &)> OnLog;
};

class ScriptRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString skip;
        const TDbConnectionProperties props =
            DbTest::Properties(DbTest::Kind::OdbcSqlite, dir, &skip);
        if (!skip.isEmpty())
            GTEST_SKIP() << skip.toStdString();
        conn.SetProperties(props);
        conn.Connect();
        auto scripted = std::make_unique<TScriptedTaskOps>(&conn);
        ops = scripted.get();
        cm = std::make_unique<TZConnManager>(std::move(scripted));
        GetOptionHandler()->SetupOptions();
        GetOptionHandler()->SetOption("ReadOnly", "0");
        gridMgr.DataGrid = &host.grid;
        commands = std::make_unique<TScriptCommands>(Context());
        runner = std::make_unique<TScriptRunner>(Context(), *commands);
        runner->LogoutAtEnd = [] { return false; };
    }
    void TearDown() override
    {
        runner.reset();
        if (cm)
            cm->QueryManager().WaitForIdle(10000);
        QCoreApplication::processEvents();
        if (GetOptionHandler())
            GetOptionHandler()->SetOption("ReadOnly", "0");
    }

    TScriptRunContext Context()
    {
        return TScriptRunContext{state, host, parser, vars, spool, gridMgr, cm.get(), sproc};
    }

    // Runs the editor text as the main window would and waits for the end of the run.
    void Run(const QString &text, TScriptRunType type = rtScript, TScriptOptions options = {},
             TBufferCoord caret = {1, 1})
    {
        host.editor.SetText(text);
        host.editor.SetModified(false);
        host.editor.SetCaretXY(caret);
        host.log.clear();
        state.ScriptRunType = type;
        state.ScriptOptions = options;
        runner->RunQuery();
        EXPECT_FALSE(runner->isBusy()) << "the run starts from the event loop";
        // A generous bound: the longest run has 100,000 statements, under the sanitizers too.
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return !runner->isBusy() && !host.log.isEmpty() && host.log.last() == " "; },
            300000));
    }

    QString DoneLine() const
    {
        for (const QString &line : host.log)
            if (line.startsWith("Done, ran"))
                return line;
        return QString();
    }

    QTemporaryDir dir;
    TDbConnection conn;
    TScriptedTaskOps *ops = nullptr;
    std::unique_ptr<TZConnManager> cm;
    TScriptRunState state;
    RecordingHost host;
    TScriptParser parser;
    TVarManager vars;
    TTabSpool spool;
    TGridMgr gridMgr;
    std::shared_ptr<TSProcInfo> sproc = std::make_shared<TSProcInfo>();
    std::unique_ptr<TScriptCommands> commands;
    std::unique_ptr<TScriptRunner> runner;
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
};

const QString kThree = "select 1;\r\nbad;\r\nselect 2;\r\n";

// The second of three statements fails: Continue runs the third, Stop ends the run there.
TEST_F(ScriptRunnerTest, CountsAfterContinueAndStop)
{
    ops->Statements["bad"].Error = "ERROR: relation \"bad\" does not exist";
    struct Row
    {
        bool cont;
        QString done;
        bool thirdRan;
    };
    for (const Row &r : {Row{true, "Done, ran 2 of 3 statements in ", true},
                         Row{false, "Done, ran 1 of 3 statements in ", false}}) {
        const int before = ops->Ran().size();
        dialogs.AnswerModal([&](QDialog &d) {
            auto &e = static_cast<TSQLErrorDlg &>(d);
            EXPECT_TRUE(e.ContinueButton->isEnabled());
            (r.cont ? e.ContinueButton : e.StopButton)->click();
            return d.result();
        });
        Run(kThree);
        EXPECT_TRUE(DoneLine().startsWith(r.done)) << DoneLine().toStdString();
        EXPECT_EQ(ops->Ran().mid(before).contains("select 2"), r.thirdRan);
        // The failure reads as one: the server's message, then a "Ran" line that says so.
        const int error = host.log.indexOf("Error: ERROR: relation \"bad\" does not exist");
        ASSERT_GE(error, 0) << host.log.join("\n").toStdString();
        EXPECT_TRUE(host.log.at(error + 1).startsWith("Ran 2 of 3. Statement failed"));
        EXPECT_FALSE(host.log.contains("User Canceled script."));
        // Continue chose to go on: the run ended as planned; Stop ended it at the error.
        EXPECT_EQ(runner->RunFailure(),
                  r.cont ? QString()
                         : QString("Statement 2 failed: ERROR: relation \"bad\" does not exist"));
    }
    EXPECT_EQ(dialogs.ModalDialogs().size(), 2);
}

// With errors ignored a failing statement writes one error line to the log, the text page and
// the spool file, and the run goes on without a dialog.
TEST_F(ScriptRunnerTest, IgnoredErrorIsWrittenWhereResultsGo)
{
    ops->Statements["bad"].Error = "ERROR: permission denied for table t";
    ops->Statements["update t set a = 1"].Affected = 4;
    state.ScriptIgnoreErrorsFlag = true;
    host.spoolToTextView = true;
    const QString spoolFile = dir.filePath("out.lst");
    Run(QString("spool %1;\r\nbad;\r\nupdate t set a = 1;\r\nspool off;\r\n").arg(spoolFile));

    EXPECT_TRUE(dialogs.ModalDialogs().isEmpty());
    EXPECT_TRUE(DoneLine().startsWith("Done, ran 3 of 4 statements in "));
    EXPECT_EQ(runner->RunFailure(), QString()) << "an ignored error is part of a normal run";
    const QString error = "Error: ERROR: permission denied for table t";
    const int at = host.log.indexOf(error);
    ASSERT_GE(at, 0) << host.log.join("\n").toStdString();
    EXPECT_TRUE(host.log.at(at + 1).startsWith("Ran 2 of 4. Statement failed"));
    EXPECT_TRUE(host.log.contains(
        QRegularExpression(R"(^Ran 3 of 4\. Statement affected 4 records  \(\d+ms\)$)")))
        << host.log.join("\n").toStdString();
    EXPECT_EQ(host.textView.count(error), 1);
    EXPECT_FALSE(host.textView.contains("Statement affected 0 records"));
    QFile f(spoolFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString spooled = QString::fromUtf8(f.readAll());
    EXPECT_EQ(spooled.count(error), 1) << spooled.toStdString();
    EXPECT_TRUE(spooled.contains(error + "\r\n\r\nStatement affected 4 records\r\n"))
        << spooled.toStdString();
}

// An error in the last statement offers only Stop.
TEST_F(ScriptRunnerTest, ErrorDialogOnTheLastStatementOffersOnlyStop)
{
    ops->Statements["bad"].Error = "boom";
    bool continueEnabled = true, ignoreEnabled = true;
    dialogs.AnswerModal([&](QDialog &d) {
        auto &e = static_cast<TSQLErrorDlg &>(d);
        continueEnabled = e.ContinueButton->isEnabled();
        ignoreEnabled = e.IgnoreAllErrors->isEnabled();
        e.StopButton->click();
        return d.result();
    });
    Run("select 1;\r\nbad;\r\n");
    EXPECT_FALSE(continueEnabled);
    EXPECT_FALSE(ignoreEnabled);
    EXPECT_TRUE(DoneLine().startsWith("Done, ran 1 of 2 statements in "));
}

// The error box shows with the failing statement's first word marked, wherever the statement
// stands: after comment lines, after a delimiter change (neither is a statement of its own),
// after a command or first or only in the script.
TEST_F(ScriptRunnerTest, ErrorMarksTheFailingStatement)
{
    ops->Statements["bad"].Error = "boom";
    struct Row
    {
        const char *Name;
        QString Text;
        TBufferCoord Start;
    };
    const Row rows[] = {
        {"only statement after a comment", "-- note\r\nbad;\r\n", {1, 2}},
        {"first of two after a comment", "-- note\r\n\r\n  bad;\r\nselect 1;\r\n", {3, 3}},
        {"inside SET TERM", "set term ^ ;\r\nbad^\r\nset term ; ^\r\n", {1, 2}},
        {"first inside SET TERM", "set term ^ ;\r\nbad^\r\nselect 1^\r\nset term ; ^\r\n", {1, 2}},
        {"after a command", "set define off;\r\nbad;\r\n", {1, 2}},
        {"second of three", kThree, {1, 2}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.Name);
        QString marked;
        TBufferCoord at;
        dialogs.AnswerModal([&](QDialog &d) {
            marked = host.editor.SelText();
            at = host.editor.BlockBegin();
            static_cast<TSQLErrorDlg &>(d).StopButton->click();
            return d.result();
        });
        Run(r.Text, rtScript, {}, {1, 1});
        EXPECT_EQ(marked, QString("bad"));
        EXPECT_EQ(at, r.Start);
        EXPECT_EQ(host.editor.SelText(), QString("bad")); // and so it stays after Stop
    }
}

// Ctrl+Enter moves the caret to the next statement; Ctrl+Shift+Enter leaves it at the start of
// the statement it ran.
TEST_F(ScriptRunnerTest, CaretAfterSingleStatementRuns)
{
    const QString text = "select 1;\r\n  select 2;\r\n";
    Run(text, rtSingleStatement, {}, {3, 1});
    EXPECT_EQ(host.editor.CaretXY(), (TBufferCoord{3, 2}));
    EXPECT_TRUE(DoneLine().startsWith("Done, ran single statement in "));

    Run(text, rtSingleStatement, soNoCaretMove, {3, 1});
    EXPECT_EQ(host.editor.CaretXY(), (TBufferCoord{1, 1}));
    EXPECT_EQ(ops->Ran(), (QStringList{"select 1", "select 1"}));

    // A failing statement drops the options: with errors ignored the caret moves on even
    // under Ctrl+Shift+Enter.
    ops->Statements["select 1"].Error = "boom";
    state.ScriptIgnoreErrorsFlag = true;
    Run(text, rtSingleStatement, soNoCaretMove, {3, 1});
    EXPECT_EQ(host.editor.CaretXY(), (TBufferCoord{3, 2}));
    ops->Statements.remove("select 1");
    state.ScriptIgnoreErrorsFlag = false;

    // After the last statement the caret goes to the end of the text.
    Run(text, rtSingleStatement, {}, {5, 2});
    EXPECT_EQ(host.editor.RowColToCharIndex(host.editor.CaretXY()), host.editor.TextLength());
}

// The empty statement between two semicolons ends the run there.
TEST_F(ScriptRunnerTest, EmptyStatementEndsTheRun)
{
    Run("select 1;\r\n;\r\nselect 2;\r\n");
    EXPECT_EQ(ops->Ran(), (QStringList{"select 1"}));
    EXPECT_TRUE(DoneLine().contains(" of 3 statements")) << DoneLine().toStdString();
}

// In read-only mode only statements that return rows run; a refusal stops the run.
TEST_F(ScriptRunnerTest, ReadOnlyRefusesWritesButNotLiterals)
{
    GetOptionHandler()->SetOption("ReadOnly", "1");
    Run("select 'for update' from t;\r\ndefine x = 1;\r\ninsert into t values (1);\r\nselect "
        "2;\r\n");
    EXPECT_EQ(ops->Ran(), (QStringList{"select 'for update' from t"}));
    const QString refusal =
        "Can't run command because user is in read-only mode. \"insert into t values (1)\"";
    EXPECT_TRUE(host.log.contains(refusal)) << host.log.join("\n").toStdString();
    EXPECT_TRUE(dialogs.MessageTexts().contains(refusal));
    EXPECT_TRUE(host.log.contains("User Canceled script."));
    EXPECT_EQ(vars.GetCacheVar("X")->FValue, "1"); // local commands still run
}

// Stop cancels the running statement on the server and ends the run.
TEST_F(ScriptRunnerTest, StopEndsTheRun)
{
    TManualResetEvent never;
    ops->Statements["select slow"].Gate = &never;
    host.editor.SetText("select slow;\r\nselect 2;\r\n");
    runner->RunQuery();
    ASSERT_TRUE(ProcessEventsUntil([&] { return ops->Runs.load() == 1; }));
    EXPECT_TRUE(runner->isBusy());
    EXPECT_TRUE(host.stopEnabled);
    ops->StopWhen = runner->CancelEvent();
    runner->SQLBreak();
    EXPECT_TRUE(runner->CancelEvent()->IsSignalled());
    ASSERT_TRUE(ProcessEventsUntil([&] { return !runner->isBusy(); }));
    EXPECT_TRUE(host.log.contains("User Canceled script."));
    EXPECT_EQ(ops->Ran(), (QStringList{"select slow"}));
    EXPECT_FALSE(host.stopEnabled);
    EXPECT_FALSE(host.editor.ReadOnly());
}

// A tab closed while its statement runs never hears of the completion.
TEST_F(ScriptRunnerTest, ClosedTabGetsNoLateCompletion)
{
    TManualResetEvent gate;
    ops->Statements["select slow"].Gate = &gate;
    host.editor.SetText("select slow;\r\n");
    runner->RunQuery();
    ASSERT_TRUE(ProcessEventsUntil([&] { return ops->Runs.load() == 1; }));
    runner.reset();
    commands.reset();
    gate.SetEvent();
    ASSERT_TRUE(cm->QueryManager().WaitForIdle(10000));
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    for (const QString &line : host.log)
        EXPECT_FALSE(line.startsWith("Ran ") || line.startsWith("Query returned"))
            << line.toStdString();
}

// 100,000 local statements run one after another from the event loop, each from a fresh
// stack: the stack depth stays flat.
TEST_F(ScriptRunnerTest, ManyLocalStatementsKeepTheStackFlat)
{
    const int count = 100000;
    QString text;
    text.reserve(count * 20);
    for (int i = 1; i <= count; ++i)
        text += QString("DEFINE v%1 = %1;\r\n").arg(i);
    std::uintptr_t lowest = UINTPTR_MAX, highest = 0;
    int ranLines = 0;
    host.OnLog = [&](const QString &line) {
        if (!line.startsWith("Ran "))
            return;
        ++ranLines;
        char probe = 0;
        const auto at = reinterpret_cast<std::uintptr_t>(&probe);
        lowest = std::min(lowest, at);
        highest = std::max(highest, at);
    };
    Run(text);
    EXPECT_EQ(ranLines, count);
    EXPECT_LT(highest - lowest, 16u * 1024) << "the stack grew with the statements";
    EXPECT_EQ(vars.GetCacheVar(QString("V%1").arg(count))->FValue, QString::number(count));
    EXPECT_TRUE(DoneLine().startsWith("Done, ran 100000 of 100000 statements in "));
}

// Each statement reaches the server with the line breaks and the blanks of the text it was cut
// from (an LF file with a lone CR and U+2028 inside a literal): the whole script, the statement
// at the caret, a selection. The editor keeps the blanks too.
TEST_F(ScriptRunnerTest, StatementsKeepTheirOwnLineBreaksAndBlanks)
{
    const QString ls(QChar(0x2028));
    const QString text = "insert into t values (1, 'a   \nb');  \nselect 'c\rd" + ls +
                         "e'   \nfrom t;\n";
    const QString first = "insert into t values (1, 'a   \nb')";
    const QString second = "select 'c\rd" + ls + "e'   \nfrom t";
    Run(text);
    EXPECT_EQ(ops->Ran(), (QStringList{first, second}));
    EXPECT_EQ(host.editor.Text(), text); // nothing added, nothing converted

    Run(text, rtSingleStatement, {}, {1, 5});
    EXPECT_EQ(ops->Ran().last(), second);

    host.editor.SetText(text);
    host.editor.SetCaretAndSelection({1, 7}, {1, 3}, {1, 7});
    host.log.clear();
    state.ScriptRunType = rtSelection;
    runner->RunQuery();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return !runner->isBusy() && !host.log.isEmpty() && host.log.last() == " "; },
        60000));
    EXPECT_EQ(ops->Ran().last(), second);
    EXPECT_EQ(ops->Ran().size(), 4);
}

// Text that START spliced into the editor is replaced by the text from before the run, also
// after a single-statement run, with the modified flag as it was.
TEST_F(ScriptRunnerTest, SplicedTextIsPutBackAtTheEnd)
{
    for (TScriptRunType type : {rtScript, rtSingleStatement}) {
        const QString original = "define a = 1;\r\n@more.sql\r\n;\r\n";
        host.OnLog = [&](const QString &line) {
            if (!line.startsWith("Ran ") && !line.startsWith("Local statement"))
                return;
            // What START does: it keeps the text from before the run, then the file's text
            // goes in after the statement.
            if (!state.needsOriginalFlag)
                state.originalScript = host.editor.Text();
            host.editor.SetReadOnly(false);
            host.editor.SetText(original + "define b = 2;\r\n");
            host.editor.SetReadOnly(true);
            state.needsOriginalFlag = true;
        };
        Run(original, type);
        host.OnLog = nullptr;
        EXPECT_EQ(host.editor.Text(), original) << int(type);
        EXPECT_FALSE(host.editor.Modified()) << int(type);
        EXPECT_FALSE(state.needsOriginalFlag);
    }
}

// Hidden ACCEPT values never show in the echo, the log or the spool file.
TEST_F(ScriptRunnerTest, HiddenValuesAreMaskedInEchoAndErrors)
{
    vars.Define("define pw = \"s3cret\"", true);
    ops->Statements["select 's3cret' from t"].Error = "ERROR: bad value s3cret";
    state.ScriptIgnoreErrorsFlag = true;
    state.EchoFlag = true;
    host.spoolToTextView = true;
    Run("select '&pw' from t;\r\n");
    const QString all = host.log.join("\n") + host.textView.join("\n");
    EXPECT_FALSE(all.contains("s3cret")) << all.toStdString();
    EXPECT_TRUE(host.textView.contains("SQL> select '********' from t"))
        << host.textView.join("\n").toStdString();
}

// A hidden value joined to other characters, or named by PROMPT, is masked all the same:
// in the echo, on the text page, in the spool file, the session pane and the prompt's box.
TEST_F(ScriptRunnerTest, HiddenValuesJoinedToOtherTextAreMasked)
{
    vars.Define("define pw = \"s3cr3t\"", true);
    state.EchoFlag = true;
    host.spoolToTextView = true;
    const QString spoolFile = dir.filePath("hidden.lst");
    Run(QString("spool %1;\r\nselect 'x_&pw' from t;\r\nselect '&pw.123' from t;\r\n"
                "prompt value is &pw;\r\nspool off;\r\n")
            .arg(spoolFile));
    ASSERT_TRUE(ops->Ran().contains("select 'x_s3cr3t' from t")) << "the server gets the value";
    QFile f(spoolFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString spooled = QString::fromUtf8(f.readAll());
    const QString shown = host.log.join("\n") + host.textView.join("\n") + spooled +
                          host.sessionInfo + dialogs.MessageTexts().join("\n");
    EXPECT_FALSE(shown.contains("s3cr3t")) << shown.toStdString();
    for (const char *line : {"SQL> select 'x_********' from t", "SQL> select '********123' from t",
                             "value is ********"}) {
        EXPECT_TRUE(host.textView.contains(line)) << line;
        EXPECT_TRUE(spooled.contains(line)) << line;
    }
}

// A hidden ACCEPT answer stays masked in the spool file wherever it travels: into a bind
// variable that PRINT shows, a TTITLE, a statement the server gets (BTITLE is one), and a
// variable DEFINEd from it, also after the hidden variable itself is undefined.
TEST_F(ScriptRunnerTest, HiddenValuesStayMaskedWhereverTheyTravel)
{
    dialogs.AnswerModal([](QDialog &d) {
        d.findChild<QLineEdit *>("ValueEdit")->setText("s3cr3t");
        return int(QDialog::Accepted);
    });
    dialogs.AnswerMessage(mrOk); // PROMPT's box
    ops->Statements["select n from t"].Rows = 2;
    state.EchoFlag = true;
    host.spoolToTextView = true;
    const QString spoolFile = dir.filePath("travel.lst");
    Run(QString("spool %1;\r\n"
                "accept pw prompt 'Password' hide;\r\n"
                "variable b varchar2(30);\r\n"
                "variable b = 'x&pw';\r\n"
                "print b;\r\n"
                "ttitle left 'Report &pw';\r\n"
                "select n from t;\r\n"
                "btitle 'Footer &pw';\r\n"
                "define y = \"&pw\";\r\n"
                "define z = :b;\r\n"
                "undefine pw;\r\n"
                "prompt y is &y, z is &z;\r\n"
                "print b;\r\n"
                "print;\r\n"
                "select '&y' from t;\r\n"
                "spool off;\r\n")
            .arg(spoolFile));
    ASSERT_TRUE(ops->Ran().contains("select 's3cr3t' from t")) << "the server gets the value";
    EXPECT_EQ(vars.GetBindVarValue("b"), "xs3cr3t");
    QFile f(spoolFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString spooled = QString::fromUtf8(f.readAll());
    const QString shown = spooled + host.textView.join("\n") + host.log.join("\n") +
                          host.sessionInfo + dialogs.MessageTexts().join("\n");
    EXPECT_FALSE(shown.contains("s3cr3t")) << shown.toStdString();
    const QStringList lines = spooled.split("\r\n");
    for (const char *line : {"b varchar2(30) = x********", "Report ********",
                             "SQL> btitle 'Footer ********'", "y is ********, z is x********",
                             "SQL> select '********' from t"})
        EXPECT_TRUE(lines.contains(line)) << line << " in\n" << spooled.toStdString();
    EXPECT_EQ(lines.count("b varchar2(30) = x********"), 2);
    // The rows the server returned are the user's own and stay as they are.
    EXPECT_TRUE(lines.contains("1 ") || lines.contains("1")) << spooled.toStdString();
    // The defined variables that hold the value are hidden in the define editor too.
    ASSERT_NE(vars.GetCacheVar("Y"), nullptr);
    EXPECT_TRUE(vars.GetCacheVar("Y")->FHidden);
    EXPECT_TRUE(vars.GetCacheVar("Z")->FHidden);
}

// A Stop given while local statements follow one another ends the run before the next one.
TEST_F(ScriptRunnerTest, StopBetweenLocalStatements)
{
    QString text;
    for (int i = 1; i <= 1000; ++i)
        text += QString("DEFINE v%1 = %1;\r\n").arg(i);
    int ranLines = 0;
    host.OnLog = [&](const QString &line) {
        // The main window's Stop arrives through the event loop.
        if (line.startsWith("Ran ") && ++ranLines == 1)
            QMetaObject::invokeMethod(
                runner.get(), [this] { runner->SQLBreak(); }, Qt::QueuedConnection);
    };
    Run(text);
    EXPECT_EQ(ranLines, 1);
    EXPECT_TRUE(host.log.contains("User Canceled script."));
    EXPECT_EQ(runner->RunFailure(), "The run was cancelled.");
    EXPECT_TRUE(DoneLine().startsWith("Done, ran 1 of 1000 statements in "));
}

// The refusals before a run starts.
TEST_F(ScriptRunnerTest, RefusalsBeforeTheRun)
{
    host.editor.SetText("select 1;\r\n");
    conn.Disconnect();
    runner->StartScript();
    EXPECT_TRUE(dialogs.MessageTexts().contains("Please login before running a script."));
    EXPECT_FALSE(runner->isBusy());

    host.anyTabBusy = true;
    runner->RunQuery();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.MessageTexts().contains(
        "A tab is currently running a script, please wait for it to finish."));

    // Without a connection object the message names the project's own address.
    TScriptRunContext none = Context();
    none.ConnManager = nullptr;
    TScriptRunner orphan(none, *commands);
    host.anyTabBusy = false;
    QStringList handled;
    ApplicationExceptionHandler previous = SetApplicationExceptionHandler(
        [&](const std::exception &e) { handled << QString::fromUtf8(e.what()); });
    orphan.RunQuery();
    ProcessEventsUntil([&] { return !handled.isEmpty(); });
    SetApplicationExceptionHandler(previous);
    EXPECT_EQ(handled, QStringList{"An unusual error has occured, please contact " +
                                   ProgramContactAddress()});
    EXPECT_TRUE(ops->Ran().isEmpty());
}

// A procedure call goes to the worker with the tab's procedure information, each argument
// that names a bind variable replaced by its value.
TEST_F(ScriptRunnerTest, ProcedureCallTakesBindVariableValues)
{
    // What the EXECUTE handler prepares.
    sproc->ProcName = "p";
    sproc->ParamVarList = QStringList{":x", "5"};
    vars.AddBindVar("x", "NUMBER", ptInput);
    vars.SetBindVarValue("x", "7", ptInput);
    Run("exec p(:x, 5);\r\n");
    EXPECT_EQ(ops->Ran(), QStringList{"sproc p"});
    ASSERT_EQ(sproc->ParamVarValues.size(), 2);
    EXPECT_EQ(sproc->ParamVarValues.at(0).toString(), "7");
    EXPECT_EQ(sproc->ParamVarValues.at(1).toString(), "5");
    EXPECT_TRUE(std::any_of(host.log.begin(), host.log.end(), [](const QString &line) {
        return line.startsWith("Ran 1 of 1. Sproc run  (");
    })) << host.log.join("\n").toStdString();
}

// With FEEDBACK on, a query writes its rows, then its feedback line and a blank line to the
// spool file; a local command writes nothing there. The run's query is the grid's to show.
TEST_F(ScriptRunnerTest, QueryRowsAndFeedbackGoToTheSpoolFile)
{
    ops->Statements["select n from t"].Rows = 3;
    const QString spoolFile = dir.filePath("rows.lst");
    Run(QString("spool %1;\r\nselect n from t;\r\ndefine x = 1;\r\nspool off;\r\n").arg(spoolFile));
    ASSERT_NE(runner->ShownDataSet(), nullptr);
    EXPECT_EQ(gridMgr.GetDataSet(), runner->ShownDataSet());
    EXPECT_EQ(runner->ShownDataSet()->RecordCount(), 3);
    QFile f(spoolFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
    const int feedback = lines.indexOf("Query returned 3 records");
    ASSERT_GE(feedback, 5) << lines.join("\n").toStdString();
    // The rows, then the layout's own blank line, then the feedback.
    QStringList block;
    for (const QString &line : lines.mid(feedback - 4, 4))
        block << line.trimmed();
    EXPECT_EQ(block, (QStringList{"1", "2", "3", ""})) << lines.join("\n").toStdString();
    EXPECT_EQ(lines.at(feedback + 1), "");
    EXPECT_FALSE(lines.join("\n").contains("Local statement"));

    // The next statement frees the shown result on the worker, after what ran before it.
    Run("select n from t;\r\n");
    EXPECT_EQ(gridMgr.GetDataSet(), runner->ShownDataSet());
}

// Edit mode follows a run asked for it, but not a stopped one.
TEST_F(ScriptRunnerTest, EditModeAfterTheRunUnlessStopped)
{
    Run("select n from t;\r\n", rtScript, soEditMode);
    EXPECT_EQ(host.editModeStatements, QStringList{"select n from t"});
    EXPECT_TRUE(runner->ShownDataSet()->EditRequested());

    host.editModeStatements.clear();
    TManualResetEvent never;
    ops->Statements["select slow"].Gate = &never;
    ops->StopWhen = runner->CancelEvent();
    host.editor.SetText("select slow;\r\n");
    state.ScriptOptions = soEditMode;
    runner->RunQuery();
    ASSERT_TRUE(ProcessEventsUntil([&] { return ops->Runs.load() == 2; }));
    runner->SQLBreak();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !runner->isBusy(); }));
    EXPECT_TRUE(host.log.contains("User Canceled script."));
    EXPECT_TRUE(host.editModeStatements.isEmpty());
}

} // namespace
