// The schema browser of the main window across logins to real servers (TAVRIMOOR_TEST_PG,
// _MYSQL, _FB and SQLite through ODBC), driven as a user drives it: F9, File > Login in the
// login window, the Alias box and Enter, File > Exit and a new start.
#include "shell/mainwindow/MainForm.h"

#include "../platform/DbTestBackends.h"
#include "../support/TestLogins.h"
#include "../support/WaitForEvents.h"
#include "connections/aliases/AliasManager.h"
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginListManager.h"
#include "connections/loginwindow/LoginWindow.h"
#include "editoraids/schemabrowser/SQLBuilder.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "platform/db/DbField.h"
#include "platform/db/DbQuery.h"
#include "shell/actions/MainActionList.h"
#include "support/MainWindowTestSetup.h"
#include "support/RegistryReadBack.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using DbTest::Kind;
using TBackend = TestSupport::TTestBackend;
using TestSupport::WaitForEvents;

constexpr int kLoginBoundMs = 60000;

const TBackend &BackendNamed(const char *name)
{
    for (const TBackend &b : TestSupport::kTestBackends)
        if (QLatin1String(b.name) == QLatin1String(name))
            return b;
    return TestSupport::kTestBackends[0];
}

// One saved login with a table of its own on its server.
struct TSide
{
    const TBackend *B = nullptr;
    QString Key, Password, Table, Schema; // Schema: the connected schema the browser shows
    std::unique_ptr<TDbConnection> Conn;  // the test's own session, for set-up and clean-up
};

struct TSwitch
{
    const char *From, *To;
};

void PrintTo(const TSwitch &s, std::ostream *os)
{
    *os << s.From << "To" << s.To;
}

class MainFormBrowserLoginDb : public testing::TestWithParam<TSwitch>
{
protected:
    void SetUp() override
    {
        PrepareMainWindowTest();
        GetOptionHandler()->SetOption(QStringLiteral("StartupTabs"), QStringLiteral("1"));
        GetAliasManager().Setup(QString(), QString());
        TLoginListManager store;
        store.Load();
        for (TSide *side : {&from, &to}) {
            side->B = &BackendNamed(side == &from ? GetParam().From : GetParam().To);
            side->Key = DbTest::UniqueName("tvm_brw");
            QTemporaryDir &folder = side == &from ? fromDir : toDir;
            TestSupport::TTestLogin login = TestSupport::MakeTestLogin(
                side->Key, side->B->protocol, side->B->variable, QDir(folder.path()));
            if (!login.Item)
                GTEST_SKIP() << login.Skip.toStdString();
            side->Password = login.Password;
            ASSERT_NO_FATAL_FAILURE(MakeTable(*side, *login.Item, folder));
            ASSERT_TRUE(store.Add(login.Item.release()));
        }
    }
    void TearDown() override
    {
        form.reset();
        cm.reset();
        for (TSide *side : {&from, &to})
            if (side->Conn && side->Conn->Connected())
                DbTest::RunDrops(*side->Conn, {DbTest::DropTable(side->B->kind, side->Table)},
                                 [&](const QString &s) { side->Conn->ExecuteDirect(s); });
        EndMainWindowTest();
    }

    void MakeTable(TSide &Side, const TLoginItem &Item, QTemporaryDir &Folder)
    {
        QString skip;
        TDbConnectionProperties p = DbTest::Properties(Side.B->kind, Folder, &skip);
        if (Side.B->kind == Kind::OdbcSqlite)
            p.Database = Item.Database; // the login's own file
        ASSERT_TRUE(skip.isEmpty()) << skip.toStdString();
        Side.Conn = std::make_unique<TDbConnection>();
        Side.Conn->SetProperties(p);
        Side.Conn->Connect();
        Side.Table = DbTest::StoredName(Side.B->kind, DbTest::UniqueName("tvm_brw_t"));
        DbTest::Ddl(*Side.Conn, "CREATE TABLE " + Side.Table + " (id INTEGER NOT NULL PRIMARY "
                                                               "KEY, label VARCHAR(20))");
        switch (Side.B->kind) {
        case Kind::Pg: {
            TDbQuery q(Side.Conn.get());
            q.SetSQL(QStringLiteral("select current_schema()"));
            q.Open();
            Side.Schema = q.Fields(0)->AsString();
            break;
        }
        case Kind::Mysql:
            Side.Schema = p.Database;
            break;
        default:
            break; // Firebird and SQLite have no schema to show
        }
    }

    // A new start of the program: a new connection manager and main window, logged in with
    // the command line's saved login.
    void Start(const TSide &Side)
    {
        cm = std::make_unique<TZConnManager>();
        cm->LogoutDelayMs = 0;
        SetCLManager(std::make_unique<TKVCLManager>(
            QStringList{"-u:" + Side.Key, "-p:" + Side.Password}));
        form = std::make_unique<TMainForm>(*cm);
        form->TerminateApplication = [] {};
        form->KeyState = [] { return Qt::KeyboardModifiers(); };
        form->resize(1100, 720);
        form->show();
        form->WMPostStartup();
        ASSERT_TRUE(cm->Connected()) << dialogs.MessageTexts().join("\n").toStdString();
    }
    QAction *Action(const char *Name) const
    {
        return form->ActionList->Action(QLatin1String(Name));
    }
    // File > Login, choosing the saved login in the login window and typing its password.
    void LoginThroughTheWindow(const TSide &Side, const QString &Password)
    {
        dialogs.AnswerModal([&](QDialog &d) {
            auto *w = qobject_cast<TRivazAForm *>(&d);
            if (!w)
                return int(QDialog::Rejected);
            for (int i = 0; i < w->LoginListView->topLevelItemCount(); ++i)
                if (w->LoginListView->topLevelItem(i)->text(0) == Side.Key)
                    w->LoginListView->setCurrentItem(w->LoginListView->topLevelItem(i));
            w->Password->setText(Password);
            return int(QDialog::Accepted);
        });
        Action("FileLoginAction")->trigger();
    }
    // F9, unless the start-up reopened the browser already.
    void ShowBrowser()
    {
        QWidget *pane = form->findChild<QWidget *>(QStringLiteral("RightPanel"));
        if (!Browser() || !pane->isVisible())
            Action("ViewSQLBuilderAction")->trigger();
    }
    TSQLBuilder *Browser() const { return form->SchemaBrowser(); }
    QStringList Captions() const
    {
        QStringList c;
        for (int i = 0; i < Browser()->ObjectCount(); ++i)
            c << Browser()->ObjectCaption(i);
        return c;
    }
    // Waits until the browser lists the side's table; false when it does not within the bound.
    bool Lists(const TSide &Side)
    {
        return WaitForEvents(
            [&] {
                return Browser() &&
                       Captions().contains(Side.Table, Qt::CaseInsensitive);
            },
            kLoginBoundMs);
    }
    void SelectTable(const TSide &Side)
    {
        const int row = int(Captions().indexOf(QRegularExpression(
            QRegularExpression::escape(Side.Table),
            QRegularExpression::CaseInsensitiveOption)));
        ASSERT_GE(row, 0) << Captions().join(", ").toStdString();
        Browser()->SelectObject(row);
        ASSERT_TRUE(WaitForEvents(
            [&] { return Browser()->DetailList()->topLevelItemCount() == 2; }, kLoginBoundMs))
            << Browser()->DetailHeaders().join(", ").toStdString();
    }
    QString ShownSchema() const
    {
        return Browser()->SchemaBox()->currentText();
    }

    QTemporaryDir fromDir, toDir;
    TSide from, to;
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
    std::unique_ptr<TZConnManager> cm;
    std::unique_ptr<TMainForm> form;
};

// Logging in to another server while the browser is open lists the new login's connected
// schema and its objects, without a refresh by hand.
TEST_P(MainFormBrowserLoginDb, AnotherLoginListsItsSchemaAndObjects)
{
    ASSERT_NO_FATAL_FAILURE(Start(from));
    ShowBrowser();
    ASSERT_TRUE(Lists(from)) << Captions().join(", ").toStdString();
    EXPECT_EQ(ShownSchema(), from.Schema);

    LoginThroughTheWindow(to, to.Password);
    ASSERT_TRUE(cm->Connected()) << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_TRUE(Lists(to)) << "shown: " << Captions().join(", ").toStdString()
                           << " schema: " << ShownSchema().toStdString();
    EXPECT_EQ(ShownSchema(), to.Schema);
    EXPECT_FALSE(Captions().contains(from.Table, Qt::CaseInsensitive));
}

// A login that fails ends the session before it: the browser shows nothing of it, neither its
// objects nor its schemas nor the selected table's columns nor the alias typed for it.
TEST_P(MainFormBrowserLoginDb, AFailedLoginLeavesNothingOfTheSessionBefore)
{
    ASSERT_NO_FATAL_FAILURE(Start(from));
    ShowBrowser();
    ASSERT_TRUE(Lists(from));
    ASSERT_NO_FATAL_FAILURE(SelectTable(from));
    QTest::keyClicks(Browser()->AliasBox(), QStringLiteral("tb"));
    ASSERT_EQ(Browser()->AliasBox()->text(), "tb");

    // A wrong password: the error is shown, the login window comes again and is cancelled.
    LoginThroughTheWindow(to, QStringLiteral("wrong") + to.Password);
    EXPECT_FALSE(cm->Connected());
    QApplication::processEvents();
    EXPECT_EQ(Browser()->ObjectCount(), 0);
    EXPECT_EQ(Browser()->DetailList()->topLevelItemCount(), 0);
    EXPECT_EQ(Browser()->AliasBox()->text(), "");
    // Nor the schemas of the server before: the Schema box offers none.
    EXPECT_EQ(Browser()->SchemaBox()->count(), 0);
    EXPECT_EQ(ShownSchema(), "");
}

// An alias typed in the Alias box and accepted with Enter is stored at once for the saved
// login, belongs to that login only, and is there again after the program is started anew.
TEST_P(MainFormBrowserLoginDb, AnAcceptedAliasIsStoredForItsLoginAndComesBack)
{
    const QString aliasKey = QStringLiteral("\\Software\\Korvane\\Tavrimoor\\Aliaslists");
    ASSERT_NO_FATAL_FAILURE(Start(from));
    ShowBrowser();
    ASSERT_TRUE(Lists(from));
    ASSERT_NO_FATAL_FAILURE(SelectTable(from));
    QLineEdit *alias = Browser()->AliasBox();
    alias->setFocus();
    QTest::keyClicks(alias, QStringLiteral("tb1"));
    QTest::keyClick(alias, Qt::Key_Return);
    const std::optional<QString> stored = StoredUserValue(aliasKey, from.Key);
    ASSERT_TRUE(stored.has_value()) << "no alias list stored for the login";
    EXPECT_TRUE(stored->startsWith(QStringLiteral("tb1,"))) << stored->toStdString();
    EXPECT_TRUE(stored->endsWith(from.Table, Qt::CaseInsensitive)) << stored->toStdString();

    // Another saved login has aliases of its own: none of the first one's.
    LoginThroughTheWindow(to, to.Password);
    ASSERT_TRUE(Lists(to));
    EXPECT_EQ(GetAliasManager().GetObjectFromAlias(QStringLiteral("tb1")), "");
    ASSERT_NO_FATAL_FAILURE(SelectTable(to));
    EXPECT_EQ(Browser()->AliasBox()->text(), "");

    // File > Exit, and a new start of the program with the first login.
    Action("FileExitAction")->trigger();
    EXPECT_FALSE(form->isVisible());
    form.reset();
    cm.reset();
    GetAliasManager().Setup(QString(), QString()); // what a new process starts with
    ASSERT_NO_FATAL_FAILURE(Start(from));
    ShowBrowser();
    ASSERT_TRUE(Lists(from));
    ASSERT_NO_FATAL_FAILURE(SelectTable(from));
    EXPECT_EQ(Browser()->AliasBox()->text(), "tb1");
}

INSTANTIATE_TEST_SUITE_P(Servers, MainFormBrowserLoginDb,
                         testing::Values(TSwitch{"Pg", "MariaDb"}, TSwitch{"Firebird", "MariaDb"},
                                         TSwitch{"SqliteOdbc", "Pg"}),
                         [](const testing::TestParamInfo<TSwitch> &info) {
                             return std::string(info.param.From) + "To" + info.param.To;
                         });

} // namespace
