// The main window against each test server (TAVRIMOOR_TEST_PG, _MYSQL, _FB) and SQLite through
// ODBC, offscreen, with a private registry holding one saved login: the "-u -a -x" command line
// runs a script that spools a query and ends the program; a busy tab closed mid-run; the open
// transaction settled before the tabs when closing.
#include "shell/mainwindow/MainForm.h"

#include "../support/DesktopZone.h"
#include "../support/TestLogins.h"
#include "../support/WaitForEvents.h"
#include "../support/WindowShot.h"
#include "connections/aliases/AliasManager.h"
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "editoraids/completion/ConnCompletionSource.h"
#include "editoraids/completion/TypingPopupForm.h"
#include "editoraids/editor/SqlEditor.h"
#include "editoraids/highlighter/SqlHighlighterTypes.h"
#include "editoraids/routines/SharedEditorObjects.h"
#include "foundation/cmdline/KVCLManager.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/strings/TextFiles.h"
#include "output/export/ExportOptions.h"
#include "platform/DbTestBackends.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/registry/Registry.h"
#include "querytab/tabform/TabForm.h"
#include "resultgrid/grid/DataGrid.h"
#include "resultgrid/gridbase/InplaceEdit.h"
#include "shell/actions/MainActionList.h"
#include "shell/tabs/MainTabWidget.h"

#include "../support/ServerClient.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <QProcess>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include "output/printing/PageOptions.h"
#include <gtest/gtest.h>

namespace {

using DbTest::Kind;

using TBackend = TestSupport::TTestBackend;
using TestSupport::WaitForEvents;

// A server round trip can be slow on a loaded machine: a generous bound.
constexpr int kServerBoundMs = 120000;

class MainFormDb : public testing::TestWithParam<TBackend>
{
protected:
    void SetUp() override
    {
        TRegistry reg;
        reg.DeleteKey(QStringLiteral("\\Software"));
        GetOptionHandler()->SetupOptions();
        SetCLManager(std::make_unique<TKVCLManager>(QStringList{}));
        key = DbTest::UniqueName("tvm_main");
        TestSupport::TTestLogin login =
            TestSupport::MakeTestLogin(key, B().protocol, B().variable, QDir(dir.path()));
        if (!login.Item)
            GTEST_SKIP() << login.Skip.toStdString();
        password = login.Password;
        TLoginItem *item = login.Item.release();
        item->SetBGColor(QStringLiteral("Light Blue"));
        // The login goes into the hive; the window's connection manager reads it from there.
        TLoginListManager store;
        store.Load();
        ASSERT_TRUE(store.Add(item));
        cm = std::make_unique<TZConnManager>();
        cm->LogoutDelayMs = 0;
    }
    void TearDown() override
    {
        form.reset();
        cm.reset();
        SetCLManager(nullptr);
    }
    const TBackend &B() const { return GetParam(); }

    // A start script that spools one query.
    void WriteSpoolingScript(const QString &script, const QString &spool) const
    {
        SaveTextFile(QStringList{"SET HEADING ON;", "SET FEEDBACK ON;", "SPOOL '" + spool + "';",
                                 DbTest::Select(B().kind, "'spooled' AS word") + ";", "SPOOL OFF;",
                                 ""}
                         .join("\r\n"),
                     script);
    }
    // What that script's spool file holds after its first line (the spool's start).
    void ExpectSpooled(const QString &spool) const
    {
        QStringList lines = LoadTextFile(spool).split(QStringLiteral("\r\n"));
        ASSERT_GT(lines.size(), 1);
        lines = lines.mid(1);
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        const QString heading = B().kind == Kind::Firebird ? "WORD    " : "word    ";
        EXPECT_EQ(lines.join("\n").toStdString(),
                  QStringList({"", heading, "------- ", "spooled ", "", "Query returned 1 records"})
                      .join("\n")
                      .toStdString());
    }

    void MakeForm(const QStringList &args)
    {
        SetCLManager(std::make_unique<TKVCLManager>(args));
        form = std::make_unique<TMainForm>(*cm);
        form->TerminateApplication = [this] { ++terminations; };
        form->KeyState = [] { return Qt::KeyboardModifiers(); };
    }
    // Logs in through the command line's saved login, with start-up tabs.
    void LoginWithTabs()
    {
        MakeForm({"-u:" + key, "-p:" + password});
        form->resize(1100, 720);
        form->show();
        form->WMPostStartup();
        ASSERT_TRUE(cm->Connected()) << dialogs.MessageTexts().join("\n").toStdString();
    }
    void Run(TTabForm &tab, const QString &text)
    {
        tab.Editor().SetText(text);
        form->SetCurrentTabIndex(form->TabControl()->indexOf(&tab));
        form->ScriptRunClick();
        QApplication::processEvents();
        ASSERT_TRUE(WaitForEvents([&] { return !tab.isBusy(); }, kServerBoundMs)) << "the run did not end";
    }

    // Triggers a main window command as its menu item or key does, when it is enabled.
    void Command(const char *name)
    {
        form->UpdateMainActions();
        QAction *action = form->ActionList->Action(QLatin1String(name));
        ASSERT_TRUE(action) << name;
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
        QApplication::processEvents();
    }
    void Keys(QWidget *target, Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(target, key, mods);
        QApplication::processEvents();
    }
    // A table of one column per kind of cell, run with Ctrl+E into an editable grid.
    void EditTable()
    {
        table = DbTest::UniqueName("tvm_medit");
        const QString ddl = QStringLiteral("create table %1 (id integer not null primary key, "
                                           "b boolean, i integer, n numeric(10,2), s "
                                           "varchar(10))")
                                .arg(table);
        tab = form->TabAt(0);
        Run(*tab, ddl + ";\r\ninsert into " + table + " values (1, true, 5, 1.50, 'a');\r\n" +
                      "insert into " + table + " values (2, null, null, null, 'b');\r\n" +
                      "insert into " + table + " values (3, false, 7, 2.25, 'c');\r\n" +
                      (B().kind == Kind::Firebird ? "commit;\r\n" : ""));
        ASSERT_NO_FATAL_FAILURE(
            RunForEditing("select id, b, i, n, s from " + table + " order by id;"));
    }
    // Runs a query of the current tab with Ctrl+E into an editable grid that has the keys.
    void RunForEditing(const QString &select)
    {
        tab->Editor().SetText(select);
        Command("ScriptRunEditAction");
        ASSERT_TRUE(WaitForEvents([&] { return !tab->isBusy(); }, kServerBoundMs));
        ASSERT_EQ(tab->ResultsGrid().GridMode(), gmEditInsert)
            << dialogs.MessageTexts().join("\n").toStdString();
        QApplication::setActiveWindow(form.get());
        tab->ResultsGrid().setFocus();
        QApplication::processEvents();
    }
    // Clicks the sort box in a column's caption as the mouse gives it.
    void ClickSortBox(TDataGrid &grid, int displayCol)
    {
        const QRect caption = grid.CellRect(displayCol, 0);
        const QPoint box(caption.right() - grid.CellMarginHorz - grid.SortButtonWidth() / 2,
                         caption.center().y());
        QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, box);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, box);
        QApplication::processEvents();
    }
    QStringList Client(const QString &sql)
    {
        return TestSupport::ClientRows(B().kind, sql.arg(table), dir.filePath("t.db"));
    }
    // Types text over a cell of the first row in edit mode and leaves the row, which posts it.
    void TypeOverFirstRow(TDataGrid &grid, int displayCol, const char *typed)
    {
        grid.MoveCurrentCell(displayCol, 1, true, true);
        Keys(&grid, Qt::Key_F2);
        ASSERT_TRUE(grid.InplaceEditor() && grid.InplaceEditor()->isVisible());
        QWidget *editor = QApplication::focusWidget();
        Keys(editor, Qt::Key_A, Qt::ControlModifier);
        Keys(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, QString::fromLatin1(typed));
        Keys(editor, Qt::Key_Down);
        EXPECT_FALSE(grid.RowEditing());
        EXPECT_TRUE(dialogs.MessageTexts().isEmpty())
            << dialogs.MessageTexts().join("\n").toStdString();
    }
    void DropTable()
    {
        if (!table.isEmpty() && cm->Connected())
            cm->ZConn()->ExecuteDirect(DbTest::DropTable(B().kind, table));
    }

    QTemporaryDir dir;
    QString password;
    QString key;
    QString table;
    TTabForm *tab = nullptr;
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
    std::unique_ptr<TZConnManager> cm;
    std::unique_ptr<TMainForm> form;
    int terminations = 0;
};

} // namespace

TEST_P(MainFormDb, CommandLineRunsTheStartScriptAndEnds)
{
    const QString spool = dir.filePath("out.lst");
    const QString script = dir.filePath("start.sql");
    WriteSpoolingScript(script, spool);
    MakeForm({"-u:" + key, "-p:" + password, "-a:" + script, "-x"});
    form->WMPostStartup();
    ASSERT_EQ(form->TabCount(), 1);
    EXPECT_EQ(form->TabSheetCaption(0), QStringLiteral("start.sql"));
    // The run ends with a logout and asks the program to end.
    ASSERT_TRUE(WaitForEvents([&] { return terminations > 0; }, kServerBoundMs))
        << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_EQ(terminations, 1);
    EXPECT_FALSE(cm->Connected());
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_TRUE(dialogs.ModalDialogs().isEmpty()) << "no window may wait for a person";

    ExpectSpooled(spool);
}

// The same through the real program: a process of its own, offscreen, reading the saved login
// from this test's settings folder, with nothing that waits for a person.
TEST_P(MainFormDb, ProgramRunsTheStartScriptAndExits)
{
    const QString spool = dir.filePath("prog.lst");
    const QString script = dir.filePath("prog.sql");
    WriteSpoolingScript(script, spool);
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(TAVRIMOOR_BINARY_DIR "/app/tavrimoor"),
                  {"-u:" + key, "-p:" + password, "-a:" + script, "-x"});
    ASSERT_TRUE(program.waitForStarted(30000));
    const bool ended = program.waitForFinished(120000);
    if (!ended)
        program.kill();
    ASSERT_TRUE(ended) << program.readAll().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();

    ExpectSpooled(spool);
}

TEST_P(MainFormDb, ClosedBusyTabIsStoppedAndTheConnectionGoesOn)
{
    LoginWithTabs();
    TTabForm *busy = form->TabAt(0);
    busy->Editor().SetText(DbTest::LongStatement(B().kind) + ";\r\n");
    form->ScriptRunClick();
    ASSERT_TRUE(WaitForEvents([&] { return busy->isBusy(); }, 10000));
    QElapsedTimer t;
    t.start();
    WaitForEvents([&] { return t.elapsed() > 300; }, kServerBoundMs);
    // Login and logout refuse while a tab runs.
    form->Login1Click();
    form->Disconnect1Click();
    EXPECT_TRUE(cm->Connected());
    EXPECT_EQ(dialogs.MessageTexts(),
              (QStringList{"The database connection can't be changed while a query is running.",
                           "Can't disconnect while a tab is currently running or in edit mode."}));
    EXPECT_TRUE(dialogs.ModalDialogs().isEmpty());
    dialogs.AnswerMessage(mrYes); // "The tab appears to be busy.  Do you still want to close it?"
    dialogs.AnswerMessage(mrNo);  // not saved
    EXPECT_EQ(form->CloseTab(false, false), 6);
    EXPECT_EQ(form->TabCount(), 0);
    EXPECT_FALSE(form->IsAnyTabBusy());
    // The stopped statement's completion arrives for a tab that is gone and is dropped.
    TTabForm *next = form->CreateTab(QString());
    Run(*next, DbTest::Select(B().kind, "1 AS one") + ";");
    EXPECT_TRUE(next->LogLines().Lines().join("\n").contains("Query returned 1 records"))
        << next->LogLines().Lines().join("\n").toStdString();
    EXPECT_EQ(dialogs.MessageTexts().mid(2),
              (QStringList{"The tab appears to be busy.  Do you still want to close it?",
                           "Save Tab \"Query1\"?"}));
}

TEST_P(MainFormDb, ATabWritingAnExportIsNeitherClosedNorIsTheProgram)
{
    LoginWithTabs();
    TTabForm *tab = form->TabAt(0);
    Run(*tab, DbTest::ScriptCounter(B().kind, 200000) + ";\r\n");
    TExportOptions o;
    o.LoadExportOptionsFromRegistry();
    o.CurrentExportFormat = efCSV;
    o.Filename = dir.filePath("live.csv");
    int closed = -1;
    bool tried = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (tried || !tab->isExporting())
            return;
        tried = true;
        closed = form->CloseTab(false, false);
        form->close();
    });
    timer.start(1);
    tab->ExportAdvanced(o);
    timer.stop();
    ASSERT_TRUE(tried);
    EXPECT_EQ(closed, mrCancel);
    EXPECT_EQ(form->TabCount(), 1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(dialogs.MessageTexts(),
              (QStringList{"The tab is exporting its results.  Press Stop to end the export, or "
                           "wait for it, then close the tab.",
                           "A tab is currently running a script, please wait for it to finish."}));
    EXPECT_TRUE(LoadTextFile(o.Filename).endsWith("200000\r\n"));
}

TEST_P(MainFormDb, TransactionCommandsAndCloseSettlesTheTransactionFirst)
{
    LoginWithTabs();
    EXPECT_EQ(form->windowTitle(), cm->GetOurProtocol() + " " + key + " - Tavrimoor");
    form->ScriptStartTransactionActionExecute();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Transaction started."));
    EXPECT_TRUE(cm->ZConn()->InTransaction());
    EXPECT_TRUE(form->ScriptCommitAction->isEnabled());
    EXPECT_TRUE(form->ScriptRollbackAction->isEnabled());
    EXPECT_FALSE(form->ScriptStartTransactionAction->isEnabled());
    EXPECT_EQ(form->ScriptStartTransactionAction->toolTip(),
              QStringLiteral("Start Transaction disabled: in transaction"));
    EXPECT_TRUE(form->FillActionState().InTransaction);

    // Closing: the transaction question comes before any save question; Cancel keeps all.
    form->TabAt(0)->Editor().SetText(QStringLiteral("select 2"));
    dialogs.AnswerMessage(mrCancel);
    EXPECT_FALSE(form->close());
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_EQ(
        dialogs.Messages()[0].text,
        QStringLiteral("There is an existing transaction.  What would you like to do with it?"));
    EXPECT_EQ(form->TabCount(), 1);
    EXPECT_TRUE(cm->Connected());

    form->SQLRollbackClick();
    EXPECT_EQ(form->StatusText(),
              QStringLiteral("Transaction rolled back.  You may have to refresh data views."));
    EXPECT_FALSE(form->ScriptCommitAction->isEnabled());
    EXPECT_TRUE(form->ScriptStartTransactionAction->isEnabled());

    form->Disconnect1Click();
    EXPECT_FALSE(cm->Connected());
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Disconnected")));
}

// Firebird's COMMIT RETAIN keeps the transaction going as the server keeps it: Disconnect asks
// about it, and Rollback undoes only the work after the RETAIN.
TEST_P(MainFormDb, DisconnectAsksAboutTheTransactionARetainKeptGoing)
{
    if (B().kind != Kind::Firebird)
        GTEST_SKIP() << "Firebird's RETAIN";
    LoginWithTabs();
    table = DbTest::UniqueName("tvm_mretain");
    TestSupport::ClientRows(B().kind, QStringLiteral("create table %1 (id integer)").arg(table), {});
    Run(*form->TabAt(0), QStringLiteral("START TRANSACTION;\r\ninsert into %1 values (1);\r\n"
                                        "COMMIT RETAIN;\r\ninsert into %1 values (2);\r\n")
                             .arg(table));
    dialogs.AnswerMessage(mrNo);
    form->Disconnect1Click();
    EXPECT_EQ(
        dialogs.MessageTexts(),
        QStringList{"There is an existing transaction.  What would you like to do with it?"});
    EXPECT_FALSE(cm->Connected());
    EXPECT_EQ(Client(QStringLiteral("select id from %1 order by id")), QStringList{"1"});
    Client(QStringLiteral("drop table %1"));
}

TEST_P(MainFormDb, KeepAlivePingsAnIdleConnectionOnly)
{
    quint64 tick = 1000000;
    cm->TickSource = [&] { return tick; };
    GetOptionHandler()->SetOption(QStringLiteral("KeepAlive"), QStringLiteral("1"));
    LoginWithTabs();
    const quint64 start = cm->PingElapsedMS();
    tick += 179999;
    form->IdleTimerTimer();
    EXPECT_EQ(cm->PingElapsedMS(), start + 179999); // not yet
    tick += 1;
    form->IdleTimerTimer();
    EXPECT_EQ(cm->PingElapsedMS(), 0u); // pinged: the activity clock starts again
    // Never while a script runs.
    TTabForm *tab = form->TabAt(0);
    tab->Editor().SetText(DbTest::LongStatement(B().kind) + ";\r\n");
    form->ScriptRunClick();
    ASSERT_TRUE(WaitForEvents([&] { return tab->isBusy(); }, 10000));
    const quint64 before = cm->PingElapsedMS();
    tick += 500000;
    form->IdleTimerTimer();
    EXPECT_EQ(cm->PingElapsedMS(), before + 500000);
    form->ScriptStopClick();
    ASSERT_TRUE(WaitForEvents([&] { return !tab->isBusy(); }, kServerBoundMs));
    GetOptionHandler()->SetOption(QStringLiteral("KeepAlive"), QStringLiteral("0"));
}

TEST_P(MainFormDb, WindowWithAResultGridAndTheLog)
{
    if (B().kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "one picture is enough";
    LoginWithTabs();
    TTabForm *tab = form->TabAt(0);
    Run(*tab, "create table t(id integer, name varchar(20));\r\n"
              "insert into t values (1, 'alpha');\r\ninsert into t values (2, 'beta');\r\n"
              "select id, name from t order by id;\r\n");
    ASSERT_EQ(tab->ResultsGrid().RowCount() >= 3, true);
    // Log on a second tab so both kinds of page show up in pictures.
    TTabForm *second = form->CreateTab(QString());
    Run(*second, "select name from t where id = 2;\r\n");
    second->ShowLogViewMenuItemClick();
    form->SetCurrentTabIndex(0);
    QApplication::processEvents();
    const QImage image = form->grab().toImage();
    EXPECT_FALSE(image.isNull());
    // Set TAVRIMOOR_SCREENSHOT to a folder to keep the pictures.
    const QString folder = qEnvironmentVariable("TAVRIMOOR_SCREENSHOT");
    if (!folder.isEmpty()) {
        image.save(folder + "/mainwindow-grid.png");
        form->SetCurrentTabIndex(1);
        QApplication::processEvents();
        form->grab().toImage().save(folder + "/mainwindow-log.png");
    }
}

TEST_P(MainFormDb, ResultsPrintToPdfWithTheLoggedInUser)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    LoginWithTabs();
    TTabForm *tab = form->TabAt(0);
    // The servers keep their tables between runs: a name of this run's own.
    const QString table = DbTest::UniqueName("tvm_print");
    Run(*tab, QStringLiteral("create table %1(id integer, name varchar(20));\r\n"
                             "insert into %1 values (1, 'alpha');\r\n"
                             "insert into %1 values (2, 'beta');\r\n"
                             "select id, name from %1 order by id;\r\n")
                  .arg(table));
    ASSERT_GE(tab->ResultsGrid().RowCount(), 3);
    tab->PrintTitle = QStringLiteral("Names list");
    GetPageOptions().FHeaderLeftText = QStringLiteral("by {account}");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("results.pdf"));
    dialogs.AnswerModal([&](QDialog &d) {
        dynamic_cast<QPrintDialog &>(d).printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    form->PrintResults1Click();
    GetPageOptions().FHeaderLeftText.clear();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString &expected :
         {QStringLiteral("Names list"), QStringLiteral("alpha"), QStringLiteral("beta"),
          QStringLiteral("Page 1 of 1"), QStringLiteral("by ") + cm->LoginItem()->Username})
        EXPECT_TRUE(out.contains(expected)) << expected.toStdString() << "\n" << out.toStdString();
    TTabForm *cleanup = form->CreateTab(QString());
    Run(*cleanup, QStringLiteral("drop table %1;\r\n").arg(table));
}

// The schema browser's statements pass through FormatSQLText: its layout follows the login's
// dialect, so a "#" comment ends at its line break and backticks keep their blanks.
TEST_P(MainFormDb, FormatSQLTextFollowsTheLogin)
{
    if (B().kind != Kind::Mysql)
        GTEST_SKIP() << "MariaDB's forms";
    LoginWithTabs();
    const QString sql =
        QStringLiteral("select 1 as a # first\r\n, 2 as `order  id` from (select 1) x where 1 = 1");
    const QString laidOut = form->FormatSQLText(sql);
    EXPECT_NE(laidOut, sql) << "laid out";
    TDbQuery q(cm->ZConn());
    q.SetSQL(laidOut);
    q.Open();
    ASSERT_EQ(q.FieldCount(), 2) << laidOut.toStdString();
    EXPECT_EQ(q.Fields(1)->FieldName(), QStringLiteral("order  id"));
    EXPECT_EQ(q.Fields(1)->AsString(), QStringLiteral("2"));
}

INSTANTIATE_TEST_SUITE_P(Servers, MainFormDb, testing::ValuesIn(TestSupport::kTestBackends),
                         [](const auto &info) { return std::string(info.param.name); });


TEST_P(MainFormDb, CopiesInEditModeLeaveOutTheInsertRow)
{
    LoginWithTabs();
    ASSERT_NO_FATAL_FAILURE(EditTable());
    TDataGrid &grid = tab->ResultsGrid();
    auto copiedLines = [] {
        QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.last(), QString()); // every line ends in a line break
        lines.removeLast();
        return lines;
    };
    // Edit > Copy Results > Copy All.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    Command("EditGridCopyAllAction");
    const QStringList all = copiedLines();
    ASSERT_EQ(all.size(), 3) << all.join("|").toStdString();
    EXPECT_EQ(all.last().left(2), QStringLiteral("3\t"));
    // Null cells copy out as empty ones.
    EXPECT_EQ(all[1], QStringLiteral("2\t\t\t\tb"));

    // Ctrl+A, Ctrl+C in the grid.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    Keys(&grid, Qt::Key_A, Qt::ControlModifier);
    Keys(&grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copiedLines(), all);
    DropTable();
}

// Ctrl+A in the grid (Select All makes the first record's first cell current), then typing:
// no record the user did not choose is written.
TEST_P(MainFormDb, TypingAfterCtrlAWritesNoOtherRecord)
{
    LoginWithTabs();
    ASSERT_NO_FATAL_FAILURE(EditTable());
    TDataGrid &grid = tab->ResultsGrid();
    grid.MoveCurrentCell(1, 3, true, true);
    Keys(&grid, Qt::Key_A, Qt::ControlModifier);
    for (int i = 0; i < 2; ++i)
        Keys(QApplication::focusWidget(), Qt::Key_9);
    Keys(QApplication::focusWidget(), Qt::Key_Down);
    if (grid.RowEditing())
        Keys(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(Client("select id from %1 order by id"), (QStringList{"1", "2", "3"}));
    DropTable();
}

TEST_P(MainFormDb, EmptyNumberAndTruthValueCellsAreNull)
{
    LoginWithTabs();
    ASSERT_NO_FATAL_FAILURE(EditTable());
    TDataGrid &grid = tab->ResultsGrid();
    // Empty truth value, integer and decimal cells (as the second record's null ones copy
    // out) pasted over the first record's.
    QApplication::clipboard()->setText(QStringLiteral("\t\t"));
    grid.MoveCurrentCell(2, 1, true, true);
    form->UpdateMainActions(); // as the idle update does: Paste knows the clipboard's text
    Keys(&grid, Qt::Key_V, Qt::ControlModifier);
    Keys(&grid, Qt::Key_Down);
    EXPECT_FALSE(grid.RowEditing());
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty())
        << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_EQ(Client("select count(*) from %1 where id = 1 and b is null and i is null and n is "
                     "null and s = 'a'"),
              QStringList{"1"});

    // The third record's truth value and integer erased in place.
    for (int col : {2, 3}) {
        grid.MoveCurrentCell(col, 3, true, true);
        Keys(&grid, Qt::Key_F2);
        ASSERT_TRUE(grid.InplaceEditor() && grid.InplaceEditor()->isVisible());
        QWidget *editor = QApplication::focusWidget();
        Keys(editor, Qt::Key_A, Qt::ControlModifier);
        Keys(editor, Qt::Key_Backspace);
        Keys(editor, Qt::Key_Tab);
    }
    Keys(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_FALSE(grid.RowEditing());
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty())
        << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_EQ(Client("select count(*) from %1 where id = 3 and b is null and i is null and s = "
                     "'c'"),
              QStringList{"1"});
    DropTable();
}

TEST_P(MainFormDb, ThemeSwitchKeepsCaptionsClearOfTheSortBoxes)
{
    if (B().kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "a window matter: SQLite is enough";
    LoginWithTabs();
    ASSERT_NO_FATAL_FAILURE(EditTable());
    TDataGrid &grid = tab->ResultsGrid();
    // Each caption and the sort box beside it (when shown) fit in the column.
    auto expectCaptionsFit = [&](const char *when) {
        for (int c = 1; c <= grid.DataColCount(); ++c) {
            const int box = grid.ShowSortButtons ? grid.SortButtonWidth() + grid.CellMarginHorz : 0;
            EXPECT_LE(grid.GetTextWidth(grid.GetColCaption(c, citDisplay)) + box,
                      grid.ColWidths(c))
                << when << ", column " << c;
        }
    };
    auto theme = [&](const char *item) {
        QAction *a = form->findChild<QAction *>(QLatin1String(item));
        ASSERT_TRUE(a) << item;
        a->trigger();
        QApplication::processEvents();
    };
    // Edit mode shows no sort boxes, whatever the theme.
    expectCaptionsFit("edit mode");
    ASSERT_NO_FATAL_FAILURE(theme("StyleDarkThemeItem"));
    EXPECT_FALSE(grid.ShowSortButtons);
    expectCaptionsFit("edit mode, a theme chosen");
    SaveWindowShot(*form, "theme-edit-mode.png");

    // Browsing: the boxes stay, beside the captions.
    Command("ScriptRunAction");
    ASSERT_TRUE(WaitForEvents([&] { return !tab->isBusy(); }, kServerBoundMs));
    ASSERT_EQ(grid.GridMode(), gmBrowse);
    ASSERT_TRUE(grid.ShowSortButtons);
    expectCaptionsFit("browsing");
    ASSERT_NO_FATAL_FAILURE(theme("StyleWindowsDefaultItem"));
    EXPECT_TRUE(grid.ShowSortButtons);
    expectCaptionsFit("browsing, a theme chosen");
    DropTable();
}

// A caption with a blank, as MariaDB names a column, fits beside its sort box when the same
// result, first edited (no sort boxes), is run again for browsing.
TEST_P(MainFormDb, ACaptionWithABlankFitsBesideItsSortBox)
{
    if (B().kind != Kind::Mysql)
        GTEST_SKIP() << "the server that names the column so";
    LoginWithTabs();
    table = DbTest::UniqueName("tvm_mcap");
    tab = form->TabAt(0);
    Run(*tab, "create table " + table + " (id int primary key, `my col` int);\r\ninsert into " +
                  table + " values (1, 2);");
    tab->Editor().SetText("select id, `my col` from " + table + ";");
    Command("ScriptRunEditAction");
    ASSERT_TRUE(WaitForEvents([&] { return !tab->isBusy(); }, kServerBoundMs));
    TDataGrid &grid = tab->ResultsGrid();
    ASSERT_EQ(grid.GridMode(), gmEditInsert);
    Command("ScriptRunAction");
    ASSERT_TRUE(WaitForEvents([&] { return !tab->isBusy(); }, kServerBoundMs));
    ASSERT_EQ(grid.GridMode(), gmBrowse);
    auto expectCaptionsFit = [&](const char *when) {
        ASSERT_TRUE(grid.ShowSortButtons) << when;
        for (int c = 1; c <= grid.DataColCount(); ++c)
            EXPECT_LE(grid.GetTextWidth(grid.GetColCaption(c, citDisplay)) +
                          grid.SortButtonWidth() + grid.CellMarginHorz,
                      grid.ColWidths(c))
                << when << ": " << grid.GetColCaption(c, citDisplay).toStdString();
    };
    expectCaptionsFit("run again");
    SaveWindowShot(*form, "caption-with-blank.png");
    // Edit mode refused (no key): the result is browsed, with its sort boxes.
    tab->Editor().SetText("select 2 as `my col`, 'x' as `b`;");
    Command("ScriptRunEditAction");
    ASSERT_TRUE(WaitForEvents([&] { return !tab->isBusy(); }, kServerBoundMs));
    ASSERT_EQ(grid.GridMode(), gmBrowse);
    expectCaptionsFit("edit mode refused");
    SaveWindowShot(*form, "caption-with-blank-refused.png");
    // Sort boxes switched on in Options while a result sized without them is shown.
    GetOptionHandler()->SetOption(QStringLiteral("ShowSortButtons"), false);
    form->ApplyOptions(false);
    Command("ScriptRunAction");
    ASSERT_TRUE(WaitForEvents([&] { return !tab->isBusy(); }, kServerBoundMs));
    ASSERT_FALSE(grid.ShowSortButtons);
    GetOptionHandler()->SetOption(QStringLiteral("ShowSortButtons"), true);
    form->ApplyOptions(false);
    expectCaptionsFit("boxes switched on");
    SaveWindowShot(*form, "caption-with-blank-option.png");
    DropTable();
}

// The first click on a sort box of a fresh profile's first result, as the mouse gives it, sorts
// the rows by that column (a start once ended within a second of it).
TEST_P(MainFormDb, TheFirstClickOnASortBoxSortsTheResult)
{
    if (B().kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "a window matter: SQLite is enough";
    LoginWithTabs();
    table = DbTest::UniqueName("tvm_msort");
    tab = form->TabAt(0);
    Run(*tab, "create table " + table + " (id integer primary key, ordered date not null, item "
                                        "text not null, price numeric(10, 2) not null);\r\n"
                                        "insert into " + table + " values (1, '2024-04-02', "
                                        "'Notebook', 4.50), (2, '2024-05-17', 'Fountain pen', "
                                        "38.00), (3, '2024-05-18', 'Desk lamp', 54.90);");
    Run(*tab, "select * from " + table + ";");
    TDataGrid &grid = tab->ResultsGrid();
    ASSERT_EQ(grid.DataRowCount(), 3);
    ASSERT_TRUE(grid.ShowSortButtons);
    ClickSortBox(grid, 3);
    EXPECT_EQ(grid.GetColInfo(3, citDisplay)->SortDir, sdAsc);
    EXPECT_EQ(grid.GetCellText(3, 1, false), "Desk lamp");
    EXPECT_EQ(grid.GetCellText(3, 3, false), "Notebook");
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty())
        << dialogs.MessageTexts().join("\n").toStdString();
    DropTable();
}

// A column of SQLite values of several storage classes sorts by a click on its sort box as
// sqlite3 orders it: nulls, numbers by value (an integer against a real exactly), texts, blobs.
TEST_P(MainFormDb, ASortBoxOrdersSqliteStorageClassesAsSqliteDoes)
{
    if (B().kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "SQLite's storage classes";
    LoginWithTabs();
    table = DbTest::UniqueName("tvm_mclass");
    tab = form->TabAt(0);
    Run(*tab, "create table " + table + " (id integer primary key, v);\r\n"
              "insert into " + table + " values (1, 10), (2, 1.0e300), (3, 2.5), (4, 'b'), "
              "(5, 'A'), (6, x'01'), (7, null), (8, 9007199254740993), (9, 9007199254740992.0), "
              "(10, -3), (11, '10'), (12, x'0001'), (13, -1e999);");
    Run(*tab, "select id, v from " + table + " order by id;");
    TDataGrid &grid = tab->ResultsGrid();
    ASSERT_EQ(grid.DataRowCount(), 13);
    ClickSortBox(grid, 2);
    ASSERT_EQ(grid.GetColInfo(2, citDisplay)->SortDir, sdAsc);
    QStringList shown;
    for (int r = 1; r <= grid.DataRowCount(); ++r)
        shown << grid.GetCellText(1, r, false);
    EXPECT_EQ(shown.join(u','), Client("select id from %1 order by v, id").join(u','));
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty())
        << dialogs.MessageTexts().join("\n").toStdString();
    DropTable();
}

// Without a format of the user's, the grid shows and copies every digit of a double as the
// exports write it, and what has no digits in the server's words.
TEST_P(MainFormDb, TheGridShowsAndCopiesEveryDigitOfADouble)
{
    LoginWithTabs();
    tab = form->TabAt(0);
    QString select;
    QStringList want;
    switch (B().kind) {
    case Kind::Pg:
        select = "select float8 '0.30000000000000004' a, float8 '5e-324' b, "
                 "float8 '2.2250738585072014e-308' c, float8 '-0' d, float8 'NaN' e, "
                 "float8 'Infinity' f, float8 '-Infinity' g";
        want = {"0.30000000000000004", "5e-324", "2.2250738585072014e-308", "-0", "NaN",
                "Infinity", "-Infinity"};
        break;
    case Kind::Mysql: // (no negative zero, no infinity)
        select = "select 0.30000000000000004e0 a, 5e-324 b, 2.2250738585072014e-308 c";
        want = {"0.30000000000000004", "5e-324", "2.2250738585072014e-308"};
        break;
    case Kind::Firebird: // (no subnormals, nor the smallest normals)
        select = "select cast(0.30000000000000004e0 as double precision) a, "
                 "cast(-0e0 as double precision) d from rdb$database";
        want = {"0.30000000000000004", "-0"};
        break;
    default:
        select = "select 0.30000000000000004 a, 5e-324 b, 2.2250738585072014e-308 c, "
                 "1e999 f, -1e999 g";
        want = {"0.30000000000000004", "5e-324", "2.2250738585072014e-308", "Inf", "-Inf"};
        break;
    }
    Run(*tab, select + ";");
    TDataGrid &grid = tab->ResultsGrid();
    ASSERT_EQ(grid.DataRowCount(), 1);
    QStringList shown;
    for (int c = 1; c <= want.size(); ++c)
        shown << grid.GetCellText(c, 1, false);
    EXPECT_EQ(shown, want);
    // Edit > Copy Results > Copy All (Ctrl+A, Ctrl+C copy through the same grid routine).
    QApplication::clipboard()->setText(QStringLiteral("before"));
    Command("EditGridCopyAllAction");
    const QStringList lines =
        QApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last().split(u'\t'), want) << lines.join("|").toStdString();
}

// Time stamps typed in edit mode under a desktop zone that is not the server's are stored as
// the server's own client stores the same text: a wall-clock time in the desktop's spring gap
// on a zone-less column, and on PostgreSQL's timestamptz the typed instant with every digit of
// its fraction, also in the autumn hour the desktop's clock shows twice.
TEST_P(MainFormDb, TypedTimeStampsAreStoredAsTheClientStoresThem)
{
    const Kind kind = B().kind;
    const bool pg = DbTest::UsesPostgres(kind);
    const TDesktopZone zone("Europe/Berlin");
    LoginWithTabs();
    table = DbTest::UniqueName("tvm_mts");
    tab = form->TabAt(0);
    const QString ts = DbTest::Types(kind).Timestamp;
    const QString start = "'2024-01-01 00:00:00'";
    Run(*tab, QStringLiteral("create table %1 (id integer not null primary key, ts %2%3);\r\n"
                             "insert into %1 values (1, %4%5);\r\n"
                             "insert into %1 values (2, %4%5);\r\n%6")
                  .arg(table, ts, pg ? ", tz timestamptz" : "", start,
                       pg ? ", '2024-01-01 00:00:00+00'" : "",
                       kind == Kind::Firebird ? "commit;\r\n" : ""));
    ASSERT_NO_FATAL_FAILURE(RunForEditing("select id, ts" + QString(pg ? ", tz" : "") + " from " +
                                          table + " order by id;"));
    TDataGrid &grid = tab->ResultsGrid();

    struct Case
    {
        const char *column;
        int displayCol;
        const char *typed;
        const char *utc; // PostgreSQL's text of the instant, where the issue gives one
    };
    std::vector<Case> cases = {{"ts", 2, "2024-03-31 02:30:00", nullptr}};
    if (pg) {
        cases.push_back({"tz", 3, "2024-06-01 12:00:00.123456+05", "2024-06-01 07:00:00.123456+00"});
        cases.push_back({"tz", 3, "2024-10-27 02:30:00+02", "2024-10-27 00:30:00+00"});
    }
    const QString utc = pg ? "set timezone to 'UTC';\n" : "";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        TypeOverFirstRow(grid, c.displayCol, c.typed);
        if (HasFatalFailure())
            return;
        const QStringList client =
            Client(QStringLiteral("update %1 set %2 = '%3' where id = 2%4")
                       .arg("%1", QLatin1String(c.column), QLatin1String(c.typed),
                            kind == Kind::Firebird ? ";\ncommit" : ""));
        ASSERT_TRUE(client.isEmpty() || client == QStringList{""}) << client.join("\n").toStdString();
        const QString read = utc + QStringLiteral("select %1 from %2 where id = ").arg(c.column, "%1");
        const QStringList typedRow = Client(read + "1"), clientRow = Client(read + "2");
        EXPECT_EQ(typedRow, clientRow);
        if (c.utc)
            EXPECT_EQ(typedRow, QStringList{QString::fromLatin1(c.utc)});
    }
    DropTable();
}

// SQLite: a value typed into a column without a declared type is stored in the storage class
// sqlite3 gives the same text written unquoted; a whole number past 2^53 typed into a NUMERIC
// column stays whole (it once went through a double).
TEST_P(MainFormDb, TypedValuesTakeTheStorageClassSqliteGivesTheirLiteral)
{
    if (B().kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "SQLite's storage classes";
    LoginWithTabs();
    table = DbTest::UniqueName("tvm_mtyped");
    tab = form->TabAt(0);
    Run(*tab, "create table " + table + " (id integer primary key, v, b, t text, n numeric);\r\n"
              "insert into " + table + " values (1, 9, x'00FF', 'x', 1), (2, 9, x'00FF', 'x', 1);");
    ASSERT_NO_FATAL_FAILURE(
        RunForEditing("select id, v, b, t, n from " + table + " order by id;"));
    TDataGrid &grid = tab->ResultsGrid();

    struct Case
    {
        const char *column;
        int displayCol;
        const char *typed;
        const char *literal; // the same value in sqlite3's UPDATE
    };
    const Case cases[] = {
        {"v", 2, "8", "8"},
        {"v", 2, "-7", "-7"},
        {"v", 2, "2.5", "2.5"},
        {"v", 2, "0.30000000000000004", "0.30000000000000004"},
        {"v", 2, "1e3", "1e3"},
        {"v", 2, "99999999999999999999", "99999999999999999999"},
        {"v", 2, "abc", "'abc'"},
        {"v", 2, "8 ", "8 "}, // blanks around a literal are no part of it
        {"t", 4, "2.50", "'2.50'"}, // a declared column keeps the typed text
        {"n", 5, "9007199254740993", "9007199254740993"},
        {"n", 5, "-9223372036854775807", "-9223372036854775807"},
        {"n", 5, "2.5", "2.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        TypeOverFirstRow(grid, c.displayCol, c.typed);
        if (HasFatalFailure())
            return;
        const QStringList client =
            Client(QStringLiteral("update %1 set %2 = %3 where id = 2")
                       .arg("%1", QLatin1String(c.column), QLatin1String(c.literal)));
        ASSERT_TRUE(client.isEmpty() || client == QStringList{""}) << client.join("\n").toStdString();
        const QString read =
            QStringLiteral("select typeof(%1)||':'||quote(%1) from %2 where id = ").arg(c.column, "%1");
        EXPECT_EQ(Client(read + "1"), Client(read + "2"));
    }
    DropTable();
}

// A row posted after one of its cells was typed over shows its other cells as before: the
// row read back from the server comes in as fetched rows do (on SQLite a blob in a column
// without a declared type as its literal, a real with every digit).
TEST_P(MainFormDb, CellsThePostLeftShowAsBefore)
{
    const Kind kind = B().kind;
    const bool sqlite = kind == Kind::OdbcSqlite;
    LoginWithTabs();
    table = DbTest::UniqueName("tvm_mkept");
    tab = form->TabAt(0);
    const QString blob = kind == Kind::Pg ? "'\\x00ff'::bytea" : "x'00FF'";
    Run(*tab, QStringLiteral("create table %1 (id integer not null primary key, v varchar(10), "
                             "b %2%3);\r\ninsert into %1 values (1, 'x', %4%5);\r\n%6")
                  .arg(table, DbTest::Types(kind).Blob, sqlite ? ", u, r" : "", blob,
                       sqlite ? ", x'00FF', 0.30000000000000004" : "",
                       kind == Kind::Firebird ? "commit;\r\n" : ""));
    ASSERT_NO_FATAL_FAILURE(RunForEditing("select * from " + table + ";"));
    TDataGrid &grid = tab->ResultsGrid();
    auto shown = [&] {
        QStringList cells;
        for (int c = 1; c <= grid.DataColCount(); ++c)
            cells << grid.GetCellText(c, 1, false);
        return cells;
    };
    QStringList want = shown();
    if (sqlite) // (the blob's literal and the real's digits as sqlite3 writes them)
        EXPECT_EQ(want.mid(3).join(u'|'), Client("select quote(u), printf('%!.17g', r) from %1")
                                              .join(u'|'));
    TypeOverFirstRow(grid, 2, "y");
    want[1] = QStringLiteral("y");
    EXPECT_EQ(shown().join(u'|').toStdString(), want.join(u'|').toStdString());
    if (sqlite) {
        // The row's storage classes came back with it: its INSERT script gives sqlite3 the
        // same values in the same classes.
        const QString copy = DbTest::UniqueName("tvm_mkeptc");
        TExportOptions o;
        o.CurrentExportFormat = efInsertStmts;
        o.Filename = dir.filePath("kept.sql");
        o.InsertTableName = copy;
        o.RequestedEncoding = TEncoding::UTF8WithoutBOM();
        tab->ExportAdvanced(o);
        const QStringList made = Client("create table " + copy + " as select * from %1 where 0;\n" +
                                        LoadTextFile(o.Filename));
        ASSERT_TRUE(made.isEmpty()) << made.join("\n").toStdString();
        const QString read = "select quote(id), quote(v), quote(b), typeof(u), quote(u), "
                             "typeof(r), printf('%!.17g', r) from ";
        EXPECT_EQ(TestSupport::ClientRows(B().kind, read + copy, dir.filePath("t.db"))
                      .join("\n")
                      .toStdString(),
                  Client(read + "%1").join("\n").toStdString());
    }
    DropTable();
}

// After a login the editors read SQL as that server does: on MariaDB a backticked name is one
// identifier, so a keyword inside it (`odd name`) is no keyword.
TEST_P(MainFormDb, TheEditorsReadQuotedNamesAsTheServerDoes)
{
    const bool made = !SharedSQLHighlighter(); // as the program's start makes them
    CreateSharedEditorObjects();
    LoginWithTabs();
    tab = form->TabAt(0);
    tab->Editor().SetText("select * from `odd name`");
    QApplication::processEvents();
    TtkTokenKind kind = tkUnknown;
    THighlighterAttributes *attr = nullptr;
    ASSERT_TRUE(tab->Editor().GetHighlighterAttriAt({21, 1}, kind, attr));
    if (B().kind == Kind::Mysql)
        EXPECT_EQ(kind, tkDelimitedIdentifier);
    else
        EXPECT_NE(kind, tkDelimitedIdentifier);
    form.reset();
    if (made)
        FreeSharedEditorObjects();
}

// Language copy (Ctrl+Shift+C) and paste (Ctrl+Shift+V) keep the blanks and the line break
// inside a literal: the statement pasted back stores what the server's own client stores for
// the original text. Every line's trailing blanks were once cut, also inside the literal.
TEST_P(MainFormDb, LanguageCopyAndPasteKeepALiteralsBlanksAndBreak)
{
    const Kind kind = B().kind;
    LoginWithTabs();
    tab = form->TabAt(0);
    table = DbTest::UniqueName("tvm_mlang");
    const QString commit = kind == Kind::Firebird ? "commit;\r\n" : "";
    Run(*tab, "create table " + table + " (id integer not null primary key, v varchar(20));\r\n" +
                  commit);
    const QString insert = "insert into %1 values (%2, 'a  \nb')";
    tab->Editor().SetText(insert.arg(table, "1") + ";\n" + commit);
    QApplication::setActiveWindow(form.get());
    tab->ScriptText->setFocus();
    QApplication::processEvents();
    if (QApplication::focusWidget() != tab->ScriptText)
        GTEST_SKIP() << "the offscreen window did not take the focus";
    form->UpdateMainActions();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    Keys(tab->ScriptText, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(QApplication::clipboard()->text(), QStringLiteral("before"));
    tab->Editor().SetText(QString());
    Keys(tab->ScriptText, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    form->ScriptRunClick();
    QApplication::processEvents();
    ASSERT_TRUE(WaitForEvents([&] { return !tab->isBusy(); }, kServerBoundMs));
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty())
        << dialogs.MessageTexts().join("\n").toStdString();
    const QStringList client = Client(insert.arg("%1", "2") + ";\n" + commit);
    ASSERT_TRUE(client.isEmpty() || client == QStringList{""}) << client.join("\n").toStdString();
    QString hex = "hex(v)";
    if (kind == Kind::Pg)
        hex = "encode(convert_to(v, 'UTF8'), 'hex')";
    else if (kind == Kind::Firebird)
        hex = "cast(v as varchar(20) character set octets)";
    const QString read = "select " + hex + " from %1 where id = ";
    const QString pasted = Client(read + "1").join(u'|').toUpper();
    EXPECT_EQ(pasted.toStdString(), Client(read + "2").join(u'|').toUpper().toStdString());
    EXPECT_EQ(pasted.toStdString(), "6120200A62");
    DropTable();
}

// Ctrl+Space after a name and its dot lists that table's columns as the server reads the name:
// quoted exactly (PostgreSQL's "Dup" and dup are two tables, MariaDB's backticked `odd name`
// one name), unquoted folded as the server stores names; Enter writes the column after the
// dot. The columns of "Dup" were once offered for dup, and `odd name`. offered the table list.
TEST_P(MainFormDb, CtrlSpaceCompletesTheColumnsOfTheTableBeforeTheDot)
{
    const Kind kind = B().kind;
    if (kind != Kind::Pg && kind != Kind::Mysql)
        GTEST_SKIP() << "PostgreSQL's folded names and MariaDB's backticks";
    const bool made = !SharedSQLHighlighter(); // as the program's start makes them
    CreateSharedEditorObjects();
    const QChar q = kind == Kind::Mysql ? u'`' : u'"';
    const QString base = DbTest::UniqueName("tvm_cdup");
    const QString mixed = QString(base).replace(0, 1, u'T');
    const QString odd = base + " odd name";
    const auto quoted = [&](const QString &name) { return q + name + q; };
    // Made by the server's client before the login, as tables the user finds there.
    const QStringList created =
        TestSupport::ClientRows(kind,
                                QStringLiteral("create table %1 (small_col integer);\n"
                                               "create table %2 (%3 integer);\n"
                                               "create table %4 (odd_col integer)")
                                    .arg(base, quoted(mixed), quoted("BigCol"), quoted(odd)),
                                QString());
    ASSERT_TRUE(created.isEmpty() || created == QStringList{""}) << created.join("\n").toStdString();
    LoginWithTabs();
    tab = form->TabAt(0);
    // The list reads this window's connection (the program's own window has the process's one).
    TConnCompletionSource source(*cm, GetAliasManager());
    GetTypingPopupForm(tab)->SetSource(source);
    struct Case
    {
        QString word;   // before the dot
        QString column; // the one offered, without quotes
    };
    const Case cases[] = {{base, "small_col"}, {quoted(mixed), "BigCol"}, {quoted(odd), "odd_col"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word.toStdString());
        const QString before = "select * from " + c.word + " where " + c.word + ".";
        tab->Editor().SetText(before);
        tab->Editor().SetCaretXY({int(before.size()) + 1, 1});
        QApplication::setActiveWindow(form.get());
        tab->ScriptText->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(tab->ScriptText->hasFocus()); // the list is shown to the focused editor
        Keys(tab->ScriptText, Qt::Key_Space, Qt::ControlModifier);
        ASSERT_TRUE(WaitForEvents([] { return IsTypingPopupVisible(); }, kServerBoundMs));
        QStringList offered;
        for (QString item : GetTypingPopupForm(tab)->Items())
            offered << item.remove(q);
        EXPECT_EQ(offered.join(u',').toStdString(), c.column.toStdString());
        Keys(tab->ScriptText, Qt::Key_Return);
        const QString line = tab->Editor().LineText(1);
        EXPECT_TRUE(line.startsWith(before)) << line.toStdString();
        EXPECT_EQ(line.mid(before.size()).remove(q).toStdString(), c.column.toStdString());
        GetTypingPopupForm(tab)->HidePopupForm(QString());
    }
    tab->Editor().SetText(QString());
    Run(*tab, DbTest::DropTable(kind, base) + ";\r\n" + DbTest::DropTable(kind, quoted(mixed)) +
                  ";\r\n" + DbTest::DropTable(kind, quoted(odd)) + ";");
    delete GetTypingPopupForm(tab); // it keeps the source
    form.reset();
    if (made)
        FreeSharedEditorObjects();
}
