// How a script run in the main window ends after an error, against each test server: a session
// ended by the server inside a transaction the script began ends the run whatever the error box
// is answered, and WHENEVER SQLERROR EXIT makes the error box's default end the run with the
// given status.
#include "shell/mainwindow/MainForm.h"

#include "../support/TestLogins.h"
#include "../support/WaitForEvents.h"
#include "../support/WindowShot.h"
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "editoraids/editor/SqlEditor.h"
#include "foundation/cmdline/KVCLManager.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "platform/DbTestBackends.h"
#include "platform/ProcessExitStatus.h"
#include "platform/db/DbConnection.h"
#include "platform/registry/Registry.h"
#include "querytab/rundialogs/SqlErrorDlg.h"
#include "querytab/runner/ScriptRunner.h"
#include "querytab/tabform/TabForm.h"
#include "querytab/tabform/TabStatusBar.h"
#include "shell/tabs/MainTabWidget.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Named: the suites of this folder are built together, where anonymous namespaces meet.
namespace MainFormScriptEnd {

using DbTest::Kind;
using TBackend = TestSupport::TTestBackend;
using TestSupport::WaitForEvents;

constexpr int kServerBoundMs = 120000;

const QString kLost =
    QStringLiteral("The open transaction was lost: its uncommitted work was rolled back.");

// Each server's way to begin a transaction in SQL (Firebird has none: its START TRANSACTION is
// the program's own), a statement that runs until its session is ended, and how another session
// sees that it runs.
struct TLostCase
{
    const char *Begin;
    const char *Long;
    const char *Running; // %1: the session id
};

TLostCase LostCaseOf(Kind kind)
{
    switch (kind) {
    case Kind::Pg:
        return {"begin", "select pg_sleep(20)",
                "select count(*) from pg_stat_activity where pid = %1 and state = 'active' and "
                "query like '%pg_sleep%'"};
    case Kind::Mysql:
        return {"begin", "select sleep(20)",
                "select count(*) from information_schema.processlist where id = %1 and "
                "info like '%sleep(20)%'"};
    default:
        return {"start transaction",
                "select count(*) from rdb$types a, rdb$types b, rdb$types c, rdb$types d",
                "select count(*) from mon$statements where mon$attachment_id = %1 and "
                "mon$state = 1 and mon$sql_text containing 'rdb$types a'"};
    }
}

qlonglong FirstNumber(TDbConnection &conn, const QString &sql)
{
    return DbTest::FirstColumn(conn, sql).value(0, QStringLiteral("-1")).toLongLong();
}

class MainFormScriptEndDb : public testing::TestWithParam<TBackend>
{
protected:
    void SetUp() override
    {
        TRegistry reg;
        reg.DeleteKey(QStringLiteral("\\Software"));
        GetOptionHandler()->SetupOptions();
        key = DbTest::UniqueName("tvm_end");
        TestSupport::TTestLogin login =
            TestSupport::MakeTestLogin(key, B().protocol, B().variable, QDir(dir.path()));
        if (!login.Item)
            GTEST_SKIP() << login.Skip.toStdString();
        password = login.Password;
        if (B().kind == Kind::OdbcSqlite) {
            // The same database file as the login's.
            TDbConnectionProperties p;
            p.Protocol = QStringLiteral("odbc_w");
            p.Database = login.Item->Database;
            own.SetProperties(p);
        } else {
            QString skip;
            own.SetProperties(DbTest::Properties(B().kind, dir, &skip));
        }
        TLoginListManager store;
        store.Load();
        ASSERT_TRUE(store.Add(login.Item.release()));
        cm = std::make_unique<TZConnManager>();
        cm->LogoutDelayMs = 0;
    }
    void TearDown() override
    {
        form.reset();
        cm.reset();
        if (!table.isEmpty() && own.Connected())
            DbTest::RunDrops(own, {DbTest::DropTable(B().kind, table)},
                             [&](const QString &sql) { DbTest::Ddl(own, sql); });
        SetCLManager(nullptr);
    }
    const TBackend &B() const { return GetParam(); }

    void Login(QStringList args)
    {
        args << "-u:" + key << "-p:" + password;
        SetCLManager(std::make_unique<TKVCLManager>(args));
        form = std::make_unique<TMainForm>(*cm);
        form->TerminateApplication = [this] { ++terminations; };
        form->KeyState = [] { return Qt::KeyboardModifiers(); };
        form->resize(1100, 720);
        form->show();
        form->WMPostStartup();
        ASSERT_TRUE(cm->Connected()) << dialogs.MessageTexts().join("\n").toStdString();
    }
    void MakeTable()
    {
        own.Connect();
        table = DbTest::UniqueName("tvm_lost");
        DbTest::Ddl(own, QStringLiteral("create table %1 (id integer not null)").arg(table));
    }
    QStringList Ids()
    {
        return DbTest::FirstColumn(own, QStringLiteral("select id from %1 order by id").arg(table));
    }
    void Run(TTabForm &tab, const QString &text)
    {
        tab.Editor().SetText(text);
        form->SetCurrentTabIndex(form->TabControl()->indexOf(&tab));
        form->ScriptRunClick();
        QApplication::processEvents();
        ASSERT_TRUE(WaitForEvents([&] { return !tab.isBusy(); }, kServerBoundMs))
            << "the run did not end";
    }
    static QString Log(const TTabForm &tab) { return tab.LogLines().Lines().join("\n"); }

    QTemporaryDir dir;
    QString key;
    QString password;
    QString table;
    TDbConnection own; // the test's own session, beside the window's
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
    std::unique_ptr<TZConnManager> cm;
    std::unique_ptr<TMainForm> form;
    int terminations = 0;
};

// The session is ended by the server during a statement inside a transaction the script began;
// the error box is answered with Continue (when it offers it). Nothing after the loss runs in a
// new session, the rows of the transaction are gone, and no commit is reported.
TEST_P(MainFormScriptEndDb, LostTransactionEndsTheRunWhateverTheAnswer)
{
    if (B().kind == Kind::OdbcSqlite)
        GTEST_SKIP() << "no other session can end an SQLite session";
    const TLostCase c = LostCaseOf(B().kind);
    MakeTable();
    Login({});
    TTabForm *tab = form->TabAt(0);
    ASSERT_NE(tab, nullptr);
    const qlonglong session = FirstNumber(*cm->ZConn(), DbTest::SessionIdQuery(B().kind));
    ASSERT_GT(session, 0);

    // Another session ends the window's once its long statement runs.
    QTemporaryDir killerDir;
    std::atomic<bool> killed{false};
    std::thread killer([&] {
        QString skip;
        TDbConnection other;
        other.SetProperties(DbTest::Properties(B().kind, killerDir, &skip));
        other.Connect();
        const QString running = QString::fromLatin1(c.Running).arg(session);
        if (DbTest::WaitUntil([&] { return FirstNumber(other, running) > 0; }, 60000)) {
            other.ExecuteDirect(DbTest::KillSession(B().kind, session));
            killed = true;
        }
        other.Disconnect();
    });
    int commits = 0;
    QObject::connect(cm->ZConn(), &TDbConnection::Committed, [&] { ++commits; });
    QString shown;
    bool continueOffered = true;
    dialogs.AnswerModal([&](QDialog &d) {
        auto &e = static_cast<TSQLErrorDlg &>(d);
        shown = e.errorText->toPlainText();
        continueOffered = e.ContinueButton->isEnabled();
        SaveWindowShot(e, "sql-error-lost-transaction.png");
        e.ContinueButton->click();
        return d.result();
    });
    Run(*tab, QStringLiteral("%1;\r\ninsert into %2 values (1);\r\ninsert into %2 values (2);\r\n"
                             "%3;\r\ninsert into %2 values (3);\r\ncommit;\r\n"
                             "insert into %2 values (99);\r\n")
                  .arg(QLatin1String(c.Begin), table, QLatin1String(c.Long)));
    killer.join();
    ASSERT_TRUE(killed) << Log(*tab).toStdString();

    EXPECT_EQ(Ids(), QStringList()) << Log(*tab).toStdString();
    EXPECT_EQ(dialogs.ModalDialogs(), QStringList{"SQLErrorDlg"});
    EXPECT_TRUE(shown.endsWith(kLost)) << shown.toStdString();
    EXPECT_FALSE(continueOffered);
    EXPECT_TRUE(Log(*tab).contains(kLost)) << Log(*tab).toStdString();
    EXPECT_EQ(tab->StatusBar->ScriptMessagePanel->text(), "Done, ran 3 of 7 statements.");
    EXPECT_EQ(commits, 0);
    EXPECT_NE(form->StatusText(), "Transaction committed.");
}

// WHENEVER SQLERROR EXIT 3 in a command-line run: the error box still offers Continue, but Enter
// presses Stop; nothing after the error runs and the program is to end with status 3.
TEST_P(MainFormScriptEndDb, WheneverSqlErrorExitEndsTheRunOnEnterWithItsStatus)
{
    MakeTable();
    Login({"-x"});
    TTabForm *tab = form->TabAt(0);
    ASSERT_NE(tab, nullptr);
    const int before = ProcessExitStatus();
    bool continueOffered = false;
    dialogs.AnswerModal([&](QDialog &d) {
        continueOffered = static_cast<TSQLErrorDlg &>(d).ContinueButton->isEnabled();
        d.show();
        QWidget *focus = d.focusWidget();
        QTest::keyClick(focus ? focus : &d, Qt::Key_Return);
        return d.result();
    });
    Run(*tab, QStringLiteral("WHENEVER SQLERROR EXIT 3;\r\nselect * from tvm_no_such_table;\r\n"
                             "insert into %1 values (5);\r\n")
                  .arg(table));
    EXPECT_TRUE(continueOffered);
    EXPECT_EQ(Ids(), QStringList()) << Log(*tab).toStdString();
    EXPECT_EQ(tab->ScriptRunner->RunFailureStatus(), 3);
    EXPECT_EQ(terminations, 1);
    // The status is the process's first failure's (each test runs in a process of its own).
    if (before == 0)
        EXPECT_EQ(ProcessExitStatus(), 3);
}

INSTANTIATE_TEST_SUITE_P(Servers, MainFormScriptEndDb,
                         testing::ValuesIn(TestSupport::kTestBackends),
                         [](const testing::TestParamInfo<TBackend> &info) {
                             return std::string(info.param.name);
                         });

} // namespace MainFormScriptEnd
