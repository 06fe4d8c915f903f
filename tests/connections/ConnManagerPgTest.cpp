// The connection manager against the PostgreSQL server of ./test.sh (TAVRIMOOR_TEST_PG):
// login from a saved login with its auto script, transactions, keep-alive, a session killed
// on the server and logout.
#include "connections/connmanager/LoginWindow.h"
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "connections/metadata/DBTableInfo.h"

#include "../support/TestSupport.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/DbField.h"
#include "platform/db/DbQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Runs TZConnManager against a live PostgreSQL server whose address and account come from one
// environment text, split here into a map of names and values. The helpers build a saved login
// from that map, read single values through the manager, end a session from outside and pump
// events while they wait. The tests are long scenarios: message lists, login counts and table rows
// carry over from step to step, so moving or adding a step changes the numbers expected after it.
// Each test begins with the check that skips it when no server is configured.
QMap<QString, QString> pgParts()
{
    QMap<QString, QString> parts;
    // Pairs are separated by spaces, so a value cannot hold one. The second section takes
    // everything after the first equals sign: password=a=b gives a=b.
    for (const QString &pair :
         TestSupport::serverText("TAVRIMOOR_TEST_PG").split(' ', Qt::SkipEmptyParts))
        parts.insert(pair.section('=', 0, 0), pair.section('=', 1));
    return parts;
}

// This has to be a macro. GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave the helper and the test would go on.
#define REQUIRE_PG()                                                                               \
    if (TestSupport::serverText("TAVRIMOOR_TEST_PG").isEmpty())                                    \
    GTEST_SKIP() << "TAVRIMOOR_TEST_PG is not set: no PostgreSQL server to test against"

// A saved login for the test server.
TLoginItem *pgLogin(const QString &key, const QString &autoScript)
{
    const auto p = pgParts();
    // The caller owns the result and either hands it to a login list or wraps it in a unique_ptr.
    // The password is left out; callers pass it to Login or set it themselves.
    auto *item = new TLoginItem;
    item->SetKeyName(key);
    item->Protocol = "PostgreSQL";
    item->Username = p.value("user");
    item->Database = "//" + p.value("host") + ":" + p.value("port") + "/" + p.value("dbname");
    item->AutoScript = autoScript;
    return item;
}

// Opens a new query on the manager's session and returns the first field as text. A database error
// leaves as an exception, which the tests with a killed session rely on.
QString scalar(TZConnManager &cm, const QString &sql)
{
    std::unique_ptr<TDbQuery> q = cm.GetQuery();
    // With the parameter check off, the colons of a cast such as a::text stay part of the SQL.
    q->SetParamCheck(false);
    q->SetSQL(sql);
    q->Open();
    return q->Fields(0)->AsString();
}

// The process id and a random number below 1000000 keep apart runs that share a server. With a
// lower-case stem the result, such as c1_tx_4711_52, also works as an unquoted table name.
QString uniqueName(const char *stem)
{
    return QStringLiteral("%1_%2_%3")
        .arg(stem)
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->bounded(1000000));
}

// A separate session that ends another one.
void killSession(const QString &pid)
{
    const auto p = pgParts();
    // This connection is independent of the manager, which gets no notice of the kill and meets
    // the loss at its next statement.
    TDbConnection other;
    other.SetProtocol("postgresql");
    other.SetHostName(p.value("host"));
    other.SetPort(p.value("port").toInt());
    other.SetDatabase(p.value("dbname"));
    other.SetUser(p.value("user"));
    other.SetPassword(p.value("password"));
    other.Connect();
    other.ExecuteDirect("select pg_terminate_backend(" + pid + ")");
    other.Disconnect();
}

// The condition is called many times and once more at the end, so it must bear repetition. Events
// are pumped between the calls because task callbacks arrive through the event loop.
bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

} // namespace

TEST(ConnManagerPg, LoginTransactionsKeepAliveAndLogout)
{
    REQUIRE_PG();
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    cm.LogoutDelayMs = 0;
    // The manager reads this variable as its clock, so adding to it moves the keep-alive time
    // without waiting.
    quint64 now = 1000000;
    cm.TickSource = [&] { return now; };
    QStringList events;
    cm.ConnectEvent = [&](QObject *) { events << "connect"; };
    cm.DisconnectEvent = [&](QObject *) { events << "disconnect"; };
    cm.StartTransactionEvent = [&](QObject *) { events << "start"; };
    cm.CommitEvent = [&](QObject *) { events << "commit"; };
    cm.RollbackEvent = [&](QObject *) { events << "rollback"; };

    const QString key = uniqueName("pg_login");
    // The script has a line break, stray spaces and an empty statement between two semicolons.
    // None of these may cause a message, and application_name shows later that the script ran.
    cm.LoginListManager().Add(
        pgLogin(key, "set application_name = 'tvm_auto';\r\n select 1 ;  ; select 2;"));
    cm.Login(key, pgParts().value("password"));
    ASSERT_TRUE(cm.Connected()) << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_TRUE(dialogs.Messages().isEmpty());
    EXPECT_EQ(cm.LoginCounter(), 1);
    EXPECT_EQ(cm.LoginItem()->KeyName(), key);
    EXPECT_EQ(cm.Schema(), "public");
    EXPECT_EQ(scalar(cm, "show application_name"), "tvm_auto");
    EXPECT_TRUE(cm.GetDatabaseDiagnostics().contains("\r\n  Session Type: POSTGRESQL\r\n"));
    EXPECT_TRUE(cm.GetDatabaseDiagnostics().contains("  Schema Info Case: Lower\r\n"));

    // Identifiers follow the server's rules: unquoted names are stored in lower case.
    EXPECT_EQ(cm.IdentQuote("EMP", iqTable, ccUnchanged), "\"EMP\"");
    // A name that is safe without quotes takes the requested letter case; the server folds EMP
    // back to emp.
    EXPECT_EQ(cm.IdentQuote("emp", iqTable, ccUpper), "EMP");
    // Reserved words are looked up as written in lower case: never found here.
    EXPECT_EQ(cm.IdentQuote("select", iqTable, ccUnchanged), "select");

    const QString table = uniqueName("c1_tx");
    TDbConnection *conn = cm.ZConn();
    conn->ExecuteDirect("create table " + table + " (a int)");
    QStringList tables;
    cm.GetTableList(QString(), QString(), tables, ccUnchanged);
    EXPECT_TRUE(tables.contains(table));
    EXPECT_TRUE(cm.IsIdentATable(table.toUpper()));
    EXPECT_TRUE(cm.IsIdentASchema("PUBLIC"));
    // The keys hold schema and table, and they are found in upper and in lower case alike, so
    // lookups ignore case.
    const TZTableList all = cm.GetZTableList(QString(), "public", tloKeyIncludesSchema);
    ASSERT_EQ(all.count("PUBLIC." + table.toUpper()), 1u);
    EXPECT_EQ(all.at("public." + table)->TableType, "TABLE");

    // Drops the connect entry and anything recorded since, so the list below holds just the two
    // transactions.
    events.clear();
    conn->StartTransaction();
    conn->ExecuteDirect("insert into " + table + " values (1)");
    conn->Commit();
    conn->StartTransaction();
    conn->ExecuteDirect("insert into " + table + " values (2)");
    conn->Rollback();
    EXPECT_EQ(events, (QStringList{"start", "commit", "start", "rollback"}));
    EXPECT_EQ(scalar(cm, "select string_agg(a::text, ',') from " + table), "1");

    // Keep-alive: nothing within 1000 ms of the last activity, then a ping.
    EXPECT_EQ(cm.PingElapsedMS(), 0u);
    now += 1000;
    // At exactly 1000 ms the call does nothing and leaves the time running. After 180000 more,
    // 181000 ms have passed, the ping is sent and the elapsed time is back at 0.
    cm.PingServer();
    EXPECT_EQ(cm.PingElapsedMS(), 1000u);
    now += 180000;
    cm.PingServer();
    EXPECT_EQ(cm.PingElapsedMS(), 0u);
    EXPECT_TRUE(cm.Connected());

    // Logout with an open transaction asks; Cancel keeps the session, Commit ends it.
    conn->StartTransaction();
    conn->ExecuteDirect("insert into " + table + " values (3)");
    // Answers are scripted before the call that opens the dialog.
    dialogs.AnswerMessage(mrCancel);
    EXPECT_FALSE(cm.Logout());
    EXPECT_TRUE(cm.Connected());
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_EQ(dialogs.Messages().at(0).title, "Transaction");
    EXPECT_EQ(dialogs.Messages().at(0).captions, (QStringList{"Commit", "Rollback", "Cancel"}));
    // mrYes is the answer of the Commit button.
    dialogs.AnswerMessage(mrYes);
    events.clear();
    EXPECT_TRUE(cm.Logout());
    EXPECT_FALSE(cm.Connected());
    // The commit must come before the disconnect; the other way round, row 3 would be lost.
    EXPECT_EQ(events, (QStringList{"commit", "disconnect"}));
    // Logout also clears the password held in the connection's properties.
    EXPECT_EQ(conn->Properties().Password, "");

    // A failing auto-script statement is reported; the login stands and the rest is skipped.
    TLoginItem *bad =
        pgLogin(key + "_bad", "select 1; selec nonsense; set application_name='never'");
    cm.LoginListManager().Add(bad);
    cm.Login(key + "_bad", pgParts().value("password"));
    ASSERT_TRUE(cm.Connected());
    EXPECT_EQ(cm.LoginCounter(), 2);
    // The two questions at logout are messages 0 and 1, so the script error is at index 2.
    ASSERT_EQ(dialogs.Messages().size(), 3);
    EXPECT_TRUE(dialogs.Messages().at(2).text.startsWith("Error in login autoscript: \r\n"));
    EXPECT_NE(scalar(cm, "show application_name"), "never");
    // Row 2 was rolled back and row 3 was committed by the logout.
    EXPECT_EQ(scalar(cm, "select string_agg(a::text, ',' order by a) from " + table), "1,3");
    // The pointer dates from before the logout: the manager logs in again on the same connection
    // object.
    conn->ExecuteDirect("drop table " + table);
    EXPECT_TRUE(cm.Logout());

    // A wrong password: the attempt fails with the server's message.
    cm.Login(key, "wrong password");
    EXPECT_FALSE(cm.Connected());
    EXPECT_EQ(dialogs.Messages().size(), 4);
}

TEST(ConnManagerPg, KilledSessionIsReconnectedWithItsAutoScript)
{
    REQUIRE_PG();
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    cm.LogoutDelayMs = 0;
    QStringList status;
    cm.SetStatusbarTextEvent = [&](QObject *, const QString &text) { status << text; };
    int disconnects = 0;
    cm.DisconnectEvent = [&](QObject *) { ++disconnects; };

    std::unique_ptr<TLoginItem> login(pgLogin("k", "set application_name = 'tvm_again'"));
    login->SetPassword(pgParts().value("password"));
    // The login is copied in as text, so the attempt works from the manager's own item.
    cm.LoginItem()->SetAsString(login->AsString());
    ASSERT_TRUE(cm.AttemptLogin(cm.ZConn(), cm.LoginItem()));
    TDbConnection *conn = cm.ZConn();

    // On the main thread: the failure reaches the application's handler, which reconnects.
    conn->StartTransaction();
    // Overwrites what the auto script set. Finding tvm_again afterwards therefore proves that the
    // script ran in the new session.
    conn->ExecuteDirect("set application_name = 'changed'");
    killSession(scalar(cm, "select pg_backend_pid()"));
    bool handled = false;
    try {
        scalar(cm, "select 1");
        // Getting here means that nothing was thrown; handled stays false and the assertion below
        // ends the test.
        ADD_FAILURE() << "the killed session still answered";
    } catch (const std::exception &e) {
        // True means that the exception was taken as a lost connection and the session was
        // restored.
        handled = cm.HandleException(e);
    }
    ASSERT_TRUE(handled) << dialogs.MessageTexts().join("\n").toStdString();
    ASSERT_TRUE(waitFor([&] { return !status.isEmpty(); }));
    // The transaction was open when the session died, so the text has to mention the lost work.
    // The second kill happens outside a transaction and must not mention it.
    EXPECT_TRUE(status.at(0).contains("uncommitted work"));
    EXPECT_EQ(scalar(cm, "show application_name"), "tvm_again");
    // A successful reconnect counts as a login.
    EXPECT_EQ(cm.LoginCounter(), 2);
    EXPECT_GE(disconnects, 1);
    EXPECT_FALSE(conn->InTransaction());

    // On the worker: the statement after the lost one reconnects there; the script runs again.
    conn->ExecuteDirect("set application_name = 'changed'");
    killSession(scalar(cm, "select pg_backend_pid()"));
    status.clear();
    QObject owner;
    QStringList errors, names;
    auto q1 = cm.GetQuery();
    q1->SetSQL("select 1");
    // The test keeps ownership of the query, which has to live until its callback has come.
    cm.QueueQuery(q1.get(), 0,
                  TTaskDoneMethod(&owner, [&](TTaskResult &r) { errors << r.ErrorMessage; }),
                  nullptr);
    ASSERT_TRUE(waitFor([&] { return errors.size() == 1; }));
    EXPECT_FALSE(errors.at(0).isEmpty()); // the statement that met the dead session fails
    auto q2 = cm.GetQuery();
    q2->SetSQL("select current_setting('application_name')");
    cm.QueueQuery(q2.get(), 0,
                  TTaskDoneMethod(&owner,
                                  [&](TTaskResult &r) {
                                      errors << r.ErrorMessage;
                                      // The field may be read only while the result is open.
                                      // Otherwise an empty string is stored, so that names still
                                      // gets one entry for the task.
                                      names << (r.Query && r.Query->Active()
                                                    ? r.Query->Fields(0)->AsString()
                                                    : QString());
                                  }),
                  nullptr);
    // The callback and the status text may arrive at different moments, so both are awaited.
    ASSERT_TRUE(waitFor([&] { return errors.size() == 2 && !status.isEmpty(); }));
    EXPECT_EQ(errors.at(1), "");
    EXPECT_EQ(names, (QStringList{"tvm_again"}));
    EXPECT_FALSE(status.at(0).contains("uncommitted work"));
    EXPECT_TRUE(waitFor([&] { return cm.LoginCounter() == 3; }));
    EXPECT_TRUE(dialogs.Messages().isEmpty());

    // A reconnect that fails is reported.
    cm.ZConn()->SetPort(1);
    killSession(scalar(cm, "select pg_backend_pid()"));
    try {
        scalar(cm, "select 1");
    } catch (const std::exception &e) {
        EXPECT_FALSE(cm.HandleException(e));
    }
    EXPECT_EQ(dialogs.Messages().size(), 1);
    EXPECT_TRUE(dialogs.Messages().at(0).text.contains("could not be re-established"));
}

namespace {

// A login window that answers from a script of passes.
class FakeLoginWindow : public ILoginWindow
{
public:
    // One entry answers one call of Execute: ok false stands for a cancelled window.
    struct Pass
    {
        bool ok;
        QString password;
    };
    QList<Pass> passes;
    QStringList protocols;
    int shown = 0, goodLogins = 0;
    QString user, database;

    void SetProtocols(const QStringList &names) override { protocols = names; }
    bool Execute() override
    {
        // Once the script is used up the window counts as cancelled, so a manager that keeps
        // asking after failed logins comes to an end.
        if (shown >= passes.size())
            return false;
        return passes.at(shown++).ok;
    }
    // No saved login is picked, which leaves the manager with the texts of the getters below.
    const TLoginItem *CurrentLoginItem() const override { return nullptr; }
    QString ProtocolText() const override { return "PostgreSQL"; }
    QString UserName() const override { return user; }
    // Execute has already moved shown on, so the current pass is the one before it. Calling this
    // before the first Execute would index -1.
    QString Password() const override { return passes.at(shown - 1).password; }
    QString Database() const override { return database; }
    bool ReadOnlyChecked() const override { return false; }
    void NotifyGoodLogin() override { ++goodLogins; }
};

} // namespace

TEST(ConnManagerPg, LoginWindowAfterAFailedCommandLineLogin)
{
    REQUIRE_PG();
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    cm.LogoutDelayMs = 0;
    const QString key = uniqueName("pg_cmdline");
    std::unique_ptr<TLoginItem> saved(pgLogin(key, QString()));
    // Copied now because saved gives its item away below, while the factory needs both values
    // later.
    const QString user = saved->Username, database = saved->Database;
    // A plain observer: the window belongs to the manager once the factory has returned it, and
    // the test reads it after Login.
    FakeLoginWindow *window = nullptr;
    cm.LoginWindowFactory = [&](TLoginListManager &) {
        auto w = std::make_unique<FakeLoginWindow>();
        w->user = user;
        w->database = database;
        // The first pass fails and makes the manager show the window again; the second one logs
        // in.
        w->passes = {{true, "wrong"}, {true, pgParts().value("password")}};
        window = w.get();
        return w;
    };
    cm.LoginListManager().Add(saved.release());
    cm.Login(key, "not the password");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->protocols.size(), 7);
    EXPECT_EQ(window->shown, 2);
    EXPECT_EQ(window->goodLogins, 1);
    EXPECT_TRUE(cm.Connected());
    EXPECT_EQ(dialogs.Messages().size(), 2); // the command-line attempt and the first pass
    EXPECT_EQ(cm.LoginItem()->Password(), pgParts().value("password"));

    // Cancelled window: the connection stays as it was.
    window->passes = {{false, QString()}};
    // shown is the index into passes, so a new script needs it back at 0.
    window->shown = 0;
    cm.Login(QString(), QString());
    EXPECT_TRUE(cm.Connected());
    EXPECT_TRUE(cm.Logout());
}
