// A login made from the real login window through the connection manager, against the test
// servers (TAVRIMOOR_TEST_PG, _MYSQL, _FB) and SQLite through ODBC: the user types the login,
// tries it with Test Login from the editor (a temporary connection that leaves the one
// connection alone), logs in, and the window keeps the login.
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "connections/loginwindow/LoginEditForm.h"
#include "connections/loginwindow/LoginWindow.h"
#include "connections/loginwindow/LoginWindowSetup.h"

#include "../support/TestSupport.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbField.h"
#include "platform/db/DbQuery.h"
#include "platform/registry/Registry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../editoraids/QtPrinters.h"

namespace {

struct TBackend
{
    const char *name;
    const char *variable; // empty: SQLite through ODBC, no server
    const char *protocol;
    const char *probe; // a statement that returns 1
};

const TBackend kBackends[] = {
    {"Pg", "TAVRIMOOR_TEST_PG", "PostgreSQL", "select 1"},
    {"MariaDb", "TAVRIMOOR_TEST_MYSQL", "MySQL", "select 1"},
    {"Firebird", "TAVRIMOOR_TEST_FB", "Firebird", "select 1 from rdb$database"},
    {"SqliteOdbc", "", "ODBC", "select 1"},
};

void PrintTo(const TBackend &b, std::ostream *os)
{
    *os << b.name;
}

class LoginWindowDb : public testing::TestWithParam<TBackend>
{
protected:
    void SetUp() override
    {
        TRegistry reg;
        reg.DeleteKey(QStringLiteral("\\Software"));
        if (*B().variable == '\0') {
            user = "sqlite";
            database = QStringLiteral("DRIVER=SQLite3;Database=%1").arg(dir.filePath("w.db"));
            return;
        }
        const QString text = TestSupport::serverText(B().variable);
        if (text.isEmpty())
            GTEST_SKIP() << B().variable << " is not set: no " << B().protocol
                         << " server to test against";
        QMap<QString, QString> parts;
        for (const QString &pair : text.split(' ', Qt::SkipEmptyParts))
            parts.insert(pair.section('=', 0, 0), pair.section('=', 1));
        user = parts.value("user");
        password = parts.value("password");
        database =
            "//" + parts.value("host") + ":" + parts.value("port") + "/" + parts.value("dbname");
    }
    const TBackend &B() const { return GetParam(); }

    void Fill(TRivazAForm &form, const QString &pw) const
    {
        form.ProtocolComboBox->setCurrentText(B().protocol);
        form.UserName->setText(user);
        form.Password->setText(pw);
        form.Database->setText(database);
    }

    QTemporaryDir dir;
    QString user, password, database;
};

} // namespace

TEST_P(LoginWindowDb, TestLoginThenLoginFromTheWindow)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TKorvaneAppManager app;
    app.SetRegKey("\\Software\\Korvane\\Tavrimoor");
    QWidget mainWindow;
    TZConnManager cm;
    cm.LogoutDelayMs = 0;
    InstallLoginWindows(cm, &mainWindow, app, nullptr);

    bool testedWhileDisconnected = false;
    // The window: try the typed login in the editor first, then log in.
    dialogs.AnswerModal([&](QDialog &d) {
        auto &form = dynamic_cast<TRivazAForm &>(d);
        EXPECT_TRUE(form.windowTitle().startsWith("Database Login - "));
        EXPECT_TRUE(form.ProtocolComboBox->findText(B().protocol) >= 0);
        Fill(form, password);
        form.NewButtonClick();
        testedWhileDisconnected = !cm.Connected();
        return int(QDialog::Accepted);
    });
    // The editor opened by New: Test Login, then Cancel (nothing added).
    dialogs.AnswerModal([&](QDialog &d) {
        auto &editor = dynamic_cast<TRivazAEditForm &>(d);
        EXPECT_EQ(editor.UsernameEdit->text(), user);
        editor.TestConnectButtonClick();
        return int(QDialog::Rejected);
    });
    cm.Login(QString(), QString());
    ASSERT_TRUE(cm.Connected()) << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_TRUE(testedWhileDisconnected); // Test Login did not connect the one connection
    ASSERT_FALSE(dialogs.MessageTexts().isEmpty());
    EXPECT_EQ(dialogs.MessageTexts().first(), "Connect successful.");
    auto q = cm.GetQuery();
    q->SetSQL(B().probe);
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsInteger(), 1);
    q.reset();

    // The typed login was added and became the last login.
    TLoginListManager &list = cm.LoginListManager();
    const QString key = QString(B().protocol) + " " + user;
    ASSERT_NE(list.GetLoginItem(key), nullptr);
    EXPECT_EQ(list.GetLoginItem(key)->Comment, "Auto");
    TLoginItem last;
    last.SetAsString(app.ReadString("Login", "LastLogin", ""));
    EXPECT_EQ(last.Database, database);

    // A failing Test Login while connected leaves the connection as it was.
    auto *handle = dynamic_cast<TRivazAForm *>(mainWindow.findChild<TRivazAForm *>());
    ASSERT_NE(handle, nullptr);
    TLoginItem wrong;
    wrong.Protocol = B().protocol;
    wrong.Username = user + "_nobody";
    wrong.SetPassword("wrong");
    wrong.Database = *B().variable ? database : QString("DRIVER=SQLite3;Database=");
    EXPECT_FALSE(handle->TestLogin(wrong));
    ASSERT_FALSE(dialogs.Messages().isEmpty());
    EXPECT_EQ(dialogs.Messages().last().type, mtError) << dialogs.Messages().last().text.toStdString();
    EXPECT_TRUE(cm.Connected());
    auto again = cm.GetQuery();
    again->SetSQL(B().probe);
    again->Open();
    EXPECT_EQ(again->Fields(0)->AsInteger(), 1);
    again.reset();

    // The next login shows the window again with the saved login chosen.
    dialogs.AnswerModal([&](QDialog &d) {
        auto &form = dynamic_cast<TRivazAForm &>(d);
        EXPECT_EQ(form.CurrentLoginItem(), list.GetLoginItem(key));
        EXPECT_EQ(form.UserName->text(), user);
        form.Password->setText(password);
        return int(QDialog::Accepted);
    });
    dialogs.AnswerMessage(mrYes); // a logout question, if the backend asks one
    cm.Login(QString(), QString());
    EXPECT_TRUE(cm.Connected());
    EXPECT_TRUE(cm.Logout());
}

INSTANTIATE_TEST_SUITE_P(Backends, LoginWindowDb, testing::ValuesIn(kBackends),
                         [](const auto &info) { return std::string(info.param.name); });
