// The connection manager against the servers of ./test.sh (TAVRIMOOR_TEST_PG, _MYSQL, _FB):
// login from a saved login with its auto script, transactions, keep-alive, identifier rules,
// schema and table lists, date formats, a session killed on the server and logout. One test
// body per behaviour, run against each server; what differs between them is in kServers.
#include "connections/connmanager/LoginWindow.h"
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "connections/metadata/DBTableInfo.h"
#include "foundation/sqllex/SqlLiteralRules.h"

#include "../platform/FreezableRelay.h"
#include "../support/TestSupport.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/DbField.h"
#include "platform/db/DbQuery.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What one server needs in the shared test bodies. "%1" stands for a value or a session id;
// a "!" in the identifier expectations stands for the server's identifier quote.
struct TServer
{
    const char *name;         // test name suffix
    const char *variable;     // environment variable with the connection text
    const char *protocol;     // display name of the protocol table
    const char *session;      // the driver protocol, upper-cased, as the diagnostics show it
    const char *schema;       // schema after login: "=dbname" for the database name
    const char *storedCase;   // "Lower", "Upper" or "Mixed": unquoted names as stored
    bool caseSensitive;       // identifiers compared with their case
    const char *quote;        // identifier quote
    const char *fromDual;     // what a select without a table needs
    const char *setMarker;    // sets a per-session value to %1
    const char *getMarker;    // reads it back
    const char *sessionId;    // this session's id on the server
    const char *kill;         // ends session %1 from another one
    const char *sessionCount; // 1 while session %1 is there, 0 after
    const char *dates;        // a date, a time and a timestamp
    const char *isolation;    // this session's isolation level ...
    const char *serializable; // ... as the server shows serializable
    const char *longRunning;  // a statement that runs for many seconds
    const char *running;      // counts statements that session %1 is running
};

const TServer kServers[] = {
    {"Pg", "TAVRIMOOR_TEST_PG", "PostgreSQL", "POSTGRESQL", "public", "Lower", false, "\"", "",
     "set application_name = '%1'", "select current_setting('application_name')",
     "select pg_backend_pid()", "select pg_terminate_backend(%1)",
     "select count(*) from pg_stat_activity where pid = %1",
     "select date '2024-03-05', time '13:04:05', timestamp '2024-03-05 13:04:05'",
     "show transaction_isolation", "serializable", "select pg_sleep(60)",
     "select count(*) from pg_stat_activity where pid = %1 and state = 'active'"},
    {"MariaDb", "TAVRIMOOR_TEST_MYSQL", "MySQL", "MYSQL", "=dbname", "Mixed", true, "`", "",
     "set @tvm_marker = '%1'", "select @tvm_marker", "select connection_id()", "kill %1",
     "select count(*) from information_schema.processlist where id = %1",
     "select date '2024-03-05', time '13:04:05', timestamp '2024-03-05 13:04:05'",
     "select @@tx_isolation", "SERIALIZABLE",
     "select count(*) from information_schema.columns a, information_schema.columns b, "
     "information_schema.columns c",
     "select count(*) from information_schema.processlist where id = %1 and command = 'Query'"},
    {"Firebird", "TAVRIMOOR_TEST_FB", "Firebird", "FIREBIRD", "", "Upper", false, "\"",
     " from rdb$database",
     "select rdb$set_context('USER_SESSION', 'TVM_MARKER', '%1') from rdb$database",
     "select rdb$get_context('USER_SESSION', 'TVM_MARKER') from rdb$database",
     "select current_connection from rdb$database",
     "delete from mon$attachments where mon$attachment_id = %1",
     "select count(*) from mon$attachments where mon$attachment_id = %1",
     "select date '2024-03-05', time '13:04:05', timestamp '2024-03-05 13:04:05' "
     "from rdb$database",
     "select mon$isolation_mode from mon$transactions where mon$transaction_id = "
     "current_transaction",
     "0", "select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d",
     "select count(*) from mon$statements where mon$attachment_id = %1 and mon$state = 1"},
};

void PrintTo(const TServer &server, std::ostream *os)
{
    *os << server.name;
}

class ConnManagerDb : public testing::TestWithParam<TServer>
{
protected:
    void SetUp() override
    {
        if (text().isEmpty())
            GTEST_SKIP() << S().variable << " is not set: no " << S().protocol
                         << " server to test against";
        for (const QString &pair : text().split(' ', Qt::SkipEmptyParts))
            parts.insert(pair.section('=', 0, 0), pair.section('=', 1));
    }

    const TServer &S() const { return GetParam(); }
    QString text() const { return TestSupport::serverText(S().variable); }
    QString password() const { return parts.value("password"); }
    QString sql(const char *pattern, const QString &arg = QString()) const
    {
        return QString::fromLatin1(pattern).arg(arg);
    }
    QString select(const QString &expr) const { return "select " + expr + S().fromDual; }
    QString schema() const
    {
        const QString s = QString::fromLatin1(S().schema);
        return s.startsWith('=') ? parts.value(s.mid(1)) : s;
    }
    // An unquoted name as the server stores it.
    QString stored(const QString &name) const
    {
        const QString c = QString::fromLatin1(S().storedCase);
        return c == "Lower" ? name.toLower() : c == "Upper" ? name.toUpper() : name;
    }
    QString quoted(QString pattern) const { return pattern.replace('!', S().quote); }

    // A saved login for the test server.
    TLoginItem *login(const QString &key, const QString &autoScript) const
    {
        auto *item = new TLoginItem;
        item->SetKeyName(key);
        item->Protocol = S().protocol;
        item->Username = parts.value("user");
        item->Database =
            "//" + parts.value("host") + ":" + parts.value("port") + "/" + parts.value("dbname");
        item->AutoScript = autoScript;
        return item;
    }

    // A second session of the test server.
    std::unique_ptr<TDbConnection> otherSession() const
    {
        auto other = std::make_unique<TDbConnection>();
        other->SetProtocol(QString::fromLatin1(S().session).toLower());
        other->SetHostName(parts.value("host"));
        other->SetPort(parts.value("port").toInt());
        other->SetDatabase(parts.value("dbname"));
        other->SetUser(parts.value("user"));
        other->SetPassword(password());
        other->Connect();
        return other;
    }

    // Ends a session from another one and waits until the server has let it go.
    void killSession(const QString &id) const
    {
        std::unique_ptr<TDbConnection> other = otherSession();
        other->ExecuteDirect(sql(S().kill, id));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000) {
            TDbQuery q(other.get());
            q.SetParamCheck(false);
            q.SetSQL(sql(S().sessionCount, id));
            q.Open();
            if (q.Fields(0)->AsInteger() == 0)
                break;
            QThread::msleep(10);
        }
        other->Disconnect();
    }

    QMap<QString, QString> parts;
};

QString scalar(TZConnManager &cm, const QString &sql)
{
    std::shared_ptr<TDbQuery> q = cm.GetQuery();
    q->SetParamCheck(false);
    q->SetSQL(sql);
    q->Open();
    return q->Fields(0)->AsString();
}

QString uniqueName(const char *stem)
{
    return QStringLiteral("%1_%2_%3")
        .arg(stem)
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->bounded(1000000));
}

// DDL; Firebird refuses metadata changes that meet another session's at commit, so such a
// conflict is tried again.
void ddl(TDbConnection *conn, const QString &sql)
{
    for (int attempt = 1;; ++attempt) {
        try {
            conn->ExecuteDirect(sql);
            return;
        } catch (const EDbError &e) {
            const QString m = e.Message();
            if (attempt >= 50 || !(m.contains("update conflicts") || m.contains("lock conflict") ||
                                   m.contains("deadlock") || m.contains("in use")))
                throw;
            QThread::msleep(10 * attempt);
        }
    }
}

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

TEST_P(ConnManagerDb, LoginTransactionsKeepAliveAndLogout)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    cm.LogoutDelayMs = 0;
    quint64 now = 1000000;
    cm.TickSource = [&] { return now; };
    QStringList events;
    cm.ConnectEvent = [&](QObject *) { events << "connect"; };
    cm.DisconnectEvent = [&](QObject *) { events << "disconnect"; };
    cm.StartTransactionEvent = [&](QObject *) { events << "start"; };
    cm.CommitEvent = [&](QObject *) { events << "commit"; };
    cm.RollbackEvent = [&](QObject *) { events << "rollback"; };

    const QString key = uniqueName("login");
    cm.LoginListManager().Add(login(key, sql(S().setMarker, "tvm_auto") + ";\r\n " + select("1") +
                                             " ;  ; " + select("2") + ";"));
    cm.Login(key, password());
    ASSERT_TRUE(cm.Connected()) << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_EQ(cm.LoginCounter(), 1);
    EXPECT_EQ(cm.LoginItem()->KeyName(), key);
    EXPECT_EQ(cm.Schema(), schema());
    EXPECT_EQ(scalar(cm, S().getMarker), "tvm_auto");
    const QString diagnostics = cm.GetDatabaseDiagnostics();
    EXPECT_TRUE(diagnostics.contains(QString("\r\n  Session Type: ") + S().session + "\r\n"))
        << diagnostics.toStdString();
    EXPECT_TRUE(diagnostics.contains(QString("  Schema Info Case: ") + S().storedCase + "\r\n"))
        << diagnostics.toStdString();
    EXPECT_TRUE(diagnostics.contains(S().caseSensitive ? "  Identifier Case: Sensitive\r\n"
                                                       : "  Identifier Case: Insensitive\r\n"));
    TDbConnection *conn = cm.ZConn();
    const QString library = conn->LibraryPath();
    EXPECT_TRUE(diagnostics.contains("  Actual Driver DLL: " + library + "\r\n"));

    // Identifiers follow the server's rules ("!" is its quote).
    const struct
    {
        const char *in;
        TCaseChange change;
        const char *pg, *maria, *firebird;
    } names[] = {
        {"EMP", ccUnchanged, "!EMP!", "EMP", "EMP"},
        {"emp", ccUnchanged, "emp", "emp", "!emp!"},
        {"emp", ccUpper, "EMP", "EMP", "!emp!"},
        {"Emp", ccLower, "!Emp!", "emp", "!Emp!"},
        // The server's keywords are quoted in any case.
        {"select", ccUnchanged, "!select!", "!select!", "!select!"},
        {"ORDER", ccUpper, "!ORDER!", "!ORDER!", "!ORDER!"},
        {"DATE", ccUnchanged, "!DATE!", "!DATE!", "!DATE!"},
        {"a b", ccUnchanged, "!a b!", "!a b!", "!a b!"},
        {"a!b", ccUnchanged, "!a!!b!", "!a!!b!", "!a!!b!"},
        // A raw name holding the quote is a name of its own.
        {"!emp!", ccUpper, "!!!emp!!!", "!!!emp!!!", "!!!emp!!!"},
    };
    const int column = QString(S().name) == "Pg" ? 0 : QString(S().name) == "MariaDb" ? 1 : 2;
    for (const auto &n : names) {
        const char *expected[] = {n.pg, n.maria, n.firebird};
        EXPECT_EQ(cm.IdentQuote(quoted(n.in), iqTable, n.change), quoted(expected[column])) << n.in;
    }
    // The case of pasted names is the user's choice unless the server tells case apart.
    GetOptionHandler()->SetupOptions();
    GetOptionHandler()->SetOption("TableCasePastes", "Uppercase");
    EXPECT_EQ(cm.CaseChange(), S().caseSensitive ? ccUnchanged : ccUpper);

    // The quoting works on the server: a mixed-case name survives, a plain one is stored in
    // the server's case, and both are found in the table lists as the manager quotes them.
    const QString table = uniqueName("c1_tx");
    const QString mixed = uniqueName("Tvm_Mixed");
    const QString mixedQuoted = cm.IdentQuote(mixed, iqTable, ccUnchanged);
    EXPECT_EQ(mixedQuoted, S().caseSensitive ? mixed : S().quote + mixed + S().quote);
    ddl(conn, "create table " + table + " (a int)");
    ddl(conn, "create table " + mixedQuoted + " (a int)");
    EXPECT_EQ(scalar(cm, "select count(*) from " + mixedQuoted), "0");
    QStringList tables;
    cm.GetTableList(QString(), QString(), tables, ccUnchanged);
    EXPECT_TRUE(tables.contains(stored(table))) << tables.join(' ').toStdString();
    EXPECT_TRUE(tables.contains(mixedQuoted)) << tables.join(' ').toStdString();
    EXPECT_TRUE(cm.IsIdentATable(table.toUpper()));
    EXPECT_TRUE(cm.IsIdentATable(mixed.toLower()));
    const TSchemaObject *object = cm.TableObject(stored(table));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->ObjType, "TABLE");
    cm.GetTableList(QString(), stored(table), tables, ccUnchanged);
    EXPECT_EQ(tables, QStringList{stored(table)});
    cm.GetTableListWithSchema(QString(), QString(), tables, ccUnchanged);
    EXPECT_TRUE(
        tables.contains(schema().isEmpty() ? stored(table) : schema() + "." + stored(table)));
    const TZTableList all = cm.GetZTableList(QString(), schema(), 0);
    ASSERT_EQ(all.count(table.toUpper()), 1u);
    EXPECT_EQ(all.at(table)->TableType, "TABLE");
    EXPECT_EQ(all.count(mixedQuoted), 1u);

    // Schemas: this server's own level of names (databases on MariaDB, none on Firebird).
    // The schema test asks for schema names first; the schema list shows catalogs on MySQL.
    EXPECT_EQ(cm.IsIdentASchema(schema().toUpper()), QString(S().name) == "Pg");
    QStringList schemas;
    cm.GetSchemaList(schemas);
    EXPECT_EQ(schemas.contains(schema()), !schema().isEmpty()) << schemas.join(' ').toStdString();

    // Dates and times in the program's formats.
    cm.SetDefaultFormats("dd.mm.yyyy", "hh:nn:ss");
    {
        std::shared_ptr<TDbQuery> q = cm.GetQuery();
        q->SetParamCheck(false);
        q->SetSQL(S().dates);
        q->Open();
        EXPECT_EQ(q->Fields(0)->DisplayText(), "05.03.2024");
        EXPECT_EQ(q->Fields(1)->DisplayText(), "13:04:05");
        EXPECT_EQ(q->Fields(2)->DisplayText(), "05.03.2024 13:04:05");
    }

    events.clear();
    conn->StartTransaction();
    conn->ExecuteDirect("insert into " + table + " values (1)");
    conn->Commit();
    conn->StartTransaction();
    conn->ExecuteDirect("insert into " + table + " values (2)");
    conn->Rollback();
    EXPECT_EQ(events, (QStringList{"start", "commit", "start", "rollback"}));
    EXPECT_EQ(scalar(cm, "select sum(a) from " + table), "1");

    // Keep-alive: nothing within 1000 ms of the last activity, then a ping.
    EXPECT_EQ(cm.PingElapsedMS(), 0u);
    now += 1000;
    cm.PingServer();
    EXPECT_EQ(cm.PingElapsedMS(), 1000u);
    now += 180000;
    cm.PingServer();
    EXPECT_EQ(cm.PingElapsedMS(), 0u);
    EXPECT_TRUE(cm.Connected());

    // Logout with an open transaction asks; Cancel keeps the session, Commit ends it.
    conn->StartTransaction();
    conn->ExecuteDirect("insert into " + table + " values (3)");
    dialogs.AnswerMessage(mrCancel);
    EXPECT_FALSE(cm.Logout());
    EXPECT_TRUE(cm.Connected());
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_EQ(dialogs.Messages().at(0).title, "Transaction");
    EXPECT_EQ(dialogs.Messages().at(0).captions, (QStringList{"Commit", "Rollback", "Cancel"}));
    dialogs.AnswerMessage(mrYes);
    events.clear();
    EXPECT_TRUE(cm.Logout());
    EXPECT_FALSE(cm.Connected());
    EXPECT_EQ(events, (QStringList{"commit", "disconnect"}));
    EXPECT_EQ(conn->Properties().Password, "");

    // A failing auto-script statement is reported; the login stands and the rest is skipped.
    // This login names the client library the first one found.
    cm.ProtocolMap().Find(S().protocol)->DriverFile64 = library;
    TLoginItem *bad =
        login(key + "_bad", select("1") + "; selec nonsense; " + sql(S().setMarker, "never"));
    cm.LoginListManager().Add(bad);
    cm.Login(key + "_bad", password());
    ASSERT_TRUE(cm.Connected()) << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_EQ(cm.LoginCounter(), 2);
    ASSERT_EQ(dialogs.Messages().size(), 3);
    EXPECT_TRUE(dialogs.Messages().at(2).text.startsWith("Error in login autoscript: \r\n"));
    EXPECT_NE(scalar(cm, S().getMarker), "never");
    EXPECT_EQ(scalar(cm, "select sum(a) from " + table), "4");
    EXPECT_TRUE(cm.GetDatabaseDiagnostics().contains("  Set Driver DLL: " + library + "\r\n"));
    ddl(conn, "drop table " + table);
    ddl(conn, "drop table " + mixedQuoted);
    EXPECT_TRUE(cm.Logout());

    // A wrong password: the attempt fails with the server's message.
    cm.Login(key, "wrong password");
    EXPECT_FALSE(cm.Connected());
    EXPECT_EQ(dialogs.Messages().size(), 4);
}

TEST_P(ConnManagerDb, KeywordsAreQuotedSoThatGeneratedSqlWorks)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    cm.LogoutDelayMs = 0;
    const QString key = uniqueName("kw");
    cm.LoginListManager().Add(login(key, QString()));
    cm.Login(key, password());
    ASSERT_TRUE(cm.Connected()) << dialogs.MessageTexts().join("\n").toStdString();
    // Scripts are read by this server's literal forms while it is logged in.
    EXPECT_EQ(SessionLiteralRules(),
              TSqlLiteralRules::ForProtocol(QString::fromLatin1(S().session).toLower()));

    // Words these servers reserve, as column names of a table made and read with them.
    const QStringList words = {"order",  "group",  "limit",          "user",
                               "Select", "VALUES", stored("plain_x")};
    QStringList columns;
    for (const QString &w : words)
        columns << cm.IdentQuote(w, iqColumn, ccUnchanged);
    for (int i : {0, 1, 4})
        EXPECT_EQ(columns[i], S().quote + words[i] + S().quote);
    EXPECT_EQ(columns.last(), stored("plain_x")); // no keyword, in the server's case
    const QString table = uniqueName("kw_t");
    TDbConnection *conn = cm.ZConn();
    ddl(conn, "create table " + table + " (" + columns.join(" int, ") + " int)");
    conn->ExecuteDirect("insert into " + table + " (" + columns.join(", ") +
                        ") values (1, 2, 3, 4, 5, 6, 7)");
    EXPECT_EQ(scalar(cm, "select " + columns[1] + " + " + columns[3] + " from " + table +
                             " where " + columns[2] + " = 3 and " + columns[5] + " = 6 order by " +
                             columns[0] + ", " + columns[4]),
              "6");
    // A table whose own name is the other's in quotes is that table, not the other one.
    const QString odd = cm.IdentQuote(S().quote + table + S().quote, iqTable, ccUpper);
    EXPECT_EQ(odd, QString(S().quote).repeated(3) + table + QString(S().quote).repeated(3));
    ddl(conn, "create table " + odd + " (id int)");
    conn->ExecuteDirect("insert into " + odd + " (id) values (1)");
    EXPECT_EQ(scalar(cm, "select count(*) from " + odd), "1");
    EXPECT_EQ(scalar(cm, "select count(*) from " + table), "1");
    ddl(conn, "drop table " + odd);
    ddl(conn, "drop table " + table);

    ASSERT_TRUE(cm.Logout());
    EXPECT_EQ(SessionLiteralRules(), TSqlLiteralRules::Default());
}

TEST_P(ConnManagerDb, BracketedIpv6HostLogsIn)
{
    // The servers listen on 127.0.0.1; its IPv6-mapped address reaches them over IPv6.
    const int probe = ::socket(AF_INET6, SOCK_STREAM, 0);
    if (probe < 0)
        GTEST_SKIP() << "no IPv6 sockets on this machine";
    ::close(probe);
    if (parts.value("host") != "127.0.0.1")
        GTEST_SKIP() << "the test server is not on 127.0.0.1";
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    cm.LogoutDelayMs = 0;
    const QString key = uniqueName("v6");
    TLoginItem *item = login(key, QString());
    item->Database = "//[::ffff:127.0.0.1]:" + parts.value("port") + "/" + parts.value("dbname");
    cm.LoginListManager().Add(item);
    cm.Login(key, password());
    ASSERT_TRUE(cm.Connected()) << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_EQ(scalar(cm, select("1")), "1");
    ASSERT_TRUE(cm.Logout());
}

// A server slow to answer a login or a commit leaves the window running: the main thread keeps
// serving its timers meanwhile (here the one timer that lets the server answer at all).
TEST_P(ConnManagerDb, ASlowServerLeavesTheMainThreadRunningDuringLoginAndCommit)
{
    if (parts.value("host") != "127.0.0.1")
        GTEST_SKIP() << "the test server is not on 127.0.0.1";
    TFreezableRelay relay(parts.value("host"), parts.value("port").toInt());
    ASSERT_NE(relay.Port(), 0);
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    GetOptionHandler()->SetupOptions();
    GetOptionHandler()->SetOption("DisconnectTransactionAction", "Commit");
    TZConnManager cm;
    cm.LogoutDelayMs = 0;
    const QString key = uniqueName("slow");
    TLoginItem *item = login(key, QString());
    item->Database = "//127.0.0.1:" + QString::number(relay.Port()) + "/" + parts.value("dbname");
    cm.LoginListManager().Add(item);

    relay.DelayNewConnections();
    QTimer::singleShot(300, [&] { relay.Thaw(); });
    cm.Login(key, password());
    ASSERT_TRUE(cm.Connected()) << dialogs.MessageTexts().join("\n").toStdString();

    const QString table = uniqueName("slowc");
    std::unique_ptr<TDbConnection> other = otherSession();
    ddl(other.get(), "create table " + table + " (id integer)");
    cm.ZConn()->StartTransaction();
    cm.ZConn()->ExecuteDirect("insert into " + table + " values (7)");
    relay.Freeze(false);
    bool thawed = false;
    QTimer::singleShot(300, [&] {
        thawed = true;
        relay.Thaw();
    });
    ASSERT_TRUE(cm.Logout()) << "the open transaction was not ended";
    EXPECT_TRUE(thawed);
    TDbQuery q(other.get());
    q.SetSQL("select count(*) from " + table);
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 1) << "the commit at logout was lost";
    q.Close();
    ddl(other.get(), "drop table " + table);
    other->Disconnect();

    // The detach of a logout without a transaction: the window keeps serving its timers
    // while a client waits for the frozen server's answer (not every client waits).
    cm.Login(key, password());
    ASSERT_TRUE(cm.Connected()) << dialogs.MessageTexts().join("\n").toStdString();
    relay.Freeze(false);
    thawed = false;
    QElapsedTimer clock;
    clock.start();
    QTimer thaw; // a local timer: it must not fire after the test when the logout is quick
    thaw.setSingleShot(true);
    QObject::connect(&thaw, &QTimer::timeout, [&] {
        thawed = true;
        relay.Thaw();
    });
    thaw.start(300);
    EXPECT_TRUE(cm.Logout());
    EXPECT_FALSE(cm.Connected());
    if (clock.elapsed() >= 300)
        EXPECT_TRUE(thawed) << "the logout held the main thread";
    GetOptionHandler()->SetOption("DisconnectTransactionAction", "Ask");
}

TEST_P(ConnManagerDb, KilledSessionIsReconnectedWithItsAutoScript)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    cm.LogoutDelayMs = 0;
    QStringList status;
    cm.SetStatusbarTextEvent = [&](QObject *, const QString &text) { status << text; };
    int disconnects = 0;
    cm.DisconnectEvent = [&](QObject *) { ++disconnects; };

    std::unique_ptr<TLoginItem> saved(login("k", sql(S().setMarker, "tvm_again")));
    saved->SetPassword(password());
    cm.LoginItem()->SetAsString(saved->AsString());
    ASSERT_TRUE(cm.AttemptLogin(cm.ZConn(), cm.LoginItem()))
        << dialogs.MessageTexts().join("\n").toStdString();
    TDbConnection *conn = cm.ZConn();

    // On the main thread: the failure reaches the application's handler, which reconnects.
    conn->StartTransaction();
    conn->ExecuteDirect(sql(S().setMarker, "changed"));
    // A Test Login meanwhile connects a connection of its own and changes nothing here.
    TLoginItem tried;
    tried.SetAsString(saved->AsString());
    EXPECT_TRUE(cm.AttemptLogin(nullptr, &tried));
    killSession(scalar(cm, S().sessionId));
    bool handled = false;
    try {
        scalar(cm, select("1"));
        ADD_FAILURE() << "the killed session still answered";
    } catch (const std::exception &e) {
        handled = cm.HandleException(e);
        EXPECT_TRUE(handled) << e.what();
    }
    ASSERT_TRUE(handled) << dialogs.MessageTexts().join("\n").toStdString();
    ASSERT_TRUE(waitFor([&] { return !status.isEmpty(); }));
    EXPECT_TRUE(status.at(0).contains("uncommitted work"));
    EXPECT_EQ(scalar(cm, S().getMarker), "tvm_again");
    EXPECT_EQ(cm.LoginCounter(), 2);
    EXPECT_GE(disconnects, 1);
    EXPECT_FALSE(conn->InTransaction());

    // On the worker: the statement after the lost one reconnects there; the script runs again.
    conn->ExecuteDirect(sql(S().setMarker, "changed"));
    killSession(scalar(cm, S().sessionId));
    status.clear();
    QObject owner;
    QStringList errors, markers;
    auto q1 = cm.GetQuery();
    q1->SetSQL(select("1"));
    cm.QueueQuery(q1, 0, TTaskDoneMethod(&owner, [&](TTaskResult &r) { errors << r.ErrorMessage; }),
                  nullptr);
    ASSERT_TRUE(waitFor([&] { return errors.size() == 1; }));
    EXPECT_FALSE(errors.at(0).isEmpty()); // the statement that met the dead session fails
    auto q2 = cm.GetQuery();
    q2->SetSQL(S().getMarker);
    cm.QueueQuery(q2, 0,
                  TTaskDoneMethod(&owner,
                                  [&](TTaskResult &r) {
                                      errors << r.ErrorMessage;
                                      markers << (r.Query && r.Query->Active()
                                                      ? r.Query->Fields(0)->AsString()
                                                      : QString());
                                  }),
                  nullptr);
    ASSERT_TRUE(waitFor([&] { return errors.size() == 2 && !status.isEmpty(); }));
    EXPECT_EQ(errors.at(1), "");
    EXPECT_EQ(markers, (QStringList{"tvm_again"}));
    EXPECT_FALSE(status.at(0).contains("uncommitted work"));
    EXPECT_TRUE(waitFor([&] { return cm.LoginCounter() == 3; }));
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.MessageTexts().join("\n").toStdString();

    // A reconnect that fails is reported.
    cm.ZConn()->SetPort(1);
    killSession(scalar(cm, S().sessionId));
    try {
        scalar(cm, select("1"));
        ADD_FAILURE() << "the killed session still answered";
    } catch (const std::exception &e) {
        EXPECT_FALSE(cm.HandleException(e));
    }
    EXPECT_EQ(dialogs.Messages().size(), 1);
    EXPECT_TRUE(dialogs.Messages().at(0).text.contains("could not be re-established"));
}

TEST_P(ConnManagerDb, ReadOnlyAndIsolationLevelOfTheLoginReachTheSession)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    cm.LogoutDelayMs = 0;
    const QString table = uniqueName("c1_ro");
    std::unique_ptr<TDbConnection> other = otherSession();
    ddl(other.get(), "create table " + table + " (a int)");

    std::unique_ptr<TLoginItem> saved(login("ro", QString()));
    saved->SetPassword(password());
    saved->Protocol = saved->Protocol.toUpper(); // rows are found whatever the case
    saved->ReadOnly = true;
    saved->IsolationLevel = tiSerializable;
    cm.LoginItem()->SetAsString(saved->AsString());
    ASSERT_TRUE(cm.AttemptLogin(cm.ZConn(), cm.LoginItem()))
        << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_EQ(cm.GetProtocol(), S().session);
    EXPECT_EQ(cm.GetOurProtocol(), QString(S().protocol).toUpper());
    EXPECT_TRUE(cm.ReadOnly());
    EXPECT_TRUE(cm.GetDatabaseDiagnostics().contains("\r\n  Isolation Level: Serializable\r\n"));
    EXPECT_EQ(scalar(cm, S().isolation), S().serializable);
    EXPECT_THROW(cm.ZConn()->ExecuteDirect("insert into " + table + " values (1)"), EDbError);
    EXPECT_EQ(scalar(cm, "select count(*) from " + table), "0");
    EXPECT_TRUE(cm.Logout());
    ddl(other.get(), "drop table " + table);
}

// The administrative ReadOnly restriction makes the session read-only at the server, also for
// a login that is not read-only itself: a write the statement test lets through is refused.
TEST_P(ConnManagerDb, ReadOnlyRestrictionReachesTheSession)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    GetOptionHandler()->SetupOptions();
    GetOptionHandler()->SetOption("ReadOnly", "1");
    struct Reset
    {
        ~Reset() { GetOptionHandler()->SetOption("ReadOnly", "0"); }
    } reset;
    TZConnManager cm;
    cm.LogoutDelayMs = 0;
    const QString table = uniqueName("q2_ro");
    std::unique_ptr<TDbConnection> other = otherSession();
    ddl(other.get(), "create table " + table + " (a int)");

    std::unique_ptr<TLoginItem> saved(login("ro_option", QString()));
    saved->SetPassword(password());
    ASSERT_FALSE(saved->ReadOnly);
    ASSERT_TRUE(GetOptionHandler()->GetBooleanOption("ReadOnly"));
    cm.LoginItem()->SetAsString(saved->AsString());
    ASSERT_TRUE(cm.AttemptLogin(cm.ZConn(), cm.LoginItem()))
        << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_TRUE(cm.ReadOnly());
    EXPECT_THROW(cm.ZConn()->ExecuteDirect("insert into " + table + " values (1)"), EDbError);
    EXPECT_EQ(scalar(cm, "select count(*) from " + table), "0");
    EXPECT_TRUE(cm.Logout());
    ddl(other.get(), "drop table " + table);
}

TEST_P(ConnManagerDb, KeepAlivePingFindsAKilledSession)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    cm.LogoutDelayMs = 0;
    quint64 now = 1000000;
    cm.TickSource = [&] { return now; };
    std::unique_ptr<TLoginItem> saved(login("ping", sql(S().setMarker, "tvm_ping")));
    saved->SetPassword(password());
    cm.LoginItem()->SetAsString(saved->AsString());
    ASSERT_TRUE(cm.AttemptLogin(cm.ZConn(), cm.LoginItem()))
        << dialogs.MessageTexts().join("\n").toStdString();
    cm.ZConn()->ExecuteDirect(sql(S().setMarker, "changed"));
    killSession(scalar(cm, S().sessionId));

    // The idle session is found dead by the ping; the application's handler reconnects.
    now += 60000;
    bool handled = false;
    try {
        cm.PingServer();
        ADD_FAILURE() << "the ping did not notice the killed session";
    } catch (const std::exception &e) {
        handled = cm.HandleException(e);
        EXPECT_TRUE(handled) << e.what();
    }
    EXPECT_TRUE(cm.Connected());
    EXPECT_EQ(scalar(cm, S().getMarker), "tvm_ping");
    EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.MessageTexts().join("\n").toStdString();
}

TEST_P(ConnManagerDb, StopsARunningStatementAndKeepsTheSession)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    cm.LogoutDelayMs = 0;
    std::unique_ptr<TLoginItem> saved(login("stop", sql(S().setMarker, "tvm_stop")));
    saved->SetPassword(password());
    cm.LoginItem()->SetAsString(saved->AsString());
    ASSERT_TRUE(cm.AttemptLogin(cm.ZConn(), cm.LoginItem()))
        << dialogs.MessageTexts().join("\n").toStdString();

    const QString id = scalar(cm, S().sessionId);
    std::unique_ptr<TDbConnection> other = otherSession();
    const auto runningOnServer = [&] {
        TDbQuery running(other.get());
        running.SetParamCheck(false);
        running.SetSQL(sql(S().running, id));
        running.Open();
        return running.Fields(0)->AsInteger() > 0;
    };
    QObject owner;
    QStringList errors;
    auto q = cm.GetQuery();
    q->SetSQL(S().longRunning);
    QElapsedTimer t;
    t.start();
    cm.QueueQuery(q, 0, TTaskDoneMethod(&owner, [&](TTaskResult &r) { errors << r.ErrorMessage; }),
                  nullptr);
    ASSERT_TRUE(waitFor(runningOnServer));
    EXPECT_TRUE(cm.AbortOperation());
    EXPECT_TRUE(waitFor([&] { return !errors.isEmpty(); }, 20000));
    EXPECT_LT(t.elapsed(), 20000);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(errors.at(0).isEmpty());
    EXPECT_TRUE(cm.Connected());
    EXPECT_EQ(cm.LoginCounter(), 1);
    EXPECT_EQ(scalar(cm, S().getMarker), "tvm_stop");
}

// A client library named in the driver settings must still find the client's authentication
// plugins: a login as a user of a plugin-based method works with it.
TEST(ConnManagerMariaDb, NamedClientLibraryKeepsItsAuthenticationPlugins)
{
    if (TestSupport::serverText("TAVRIMOOR_TEST_MYSQL").isEmpty())
        GTEST_SKIP() << "TAVRIMOOR_TEST_MYSQL is not set: no MariaDB server to test against";
    QMap<QString, QString> parts;
    for (const QString &pair :
         TestSupport::serverText("TAVRIMOOR_TEST_MYSQL").split(' ', Qt::SkipEmptyParts))
        parts.insert(pair.section('=', 0, 0), pair.section('=', 1));
    TDbConnection admin;
    admin.SetProtocol("mysql");
    admin.SetHostName(parts.value("host"));
    admin.SetPort(parts.value("port").toInt());
    admin.SetDatabase(parts.value("dbname"));
    admin.SetUser(parts.value("user"));
    admin.SetPassword(parts.value("password"));
    admin.Connect();
    try {
        admin.ExecuteDirect("install soname 'auth_ed25519'");
    } catch (const EDbError &e) {
        if (e.NativeCode() != 1968) // not installed already (by a run in parallel)
            GTEST_SKIP() << "the server cannot load auth_ed25519: " << e.Message().toStdString();
    }
    const QString user = uniqueName("tvm_ed");
    admin.ExecuteDirect("create user '" + user + "'@'127.0.0.1' identified via ed25519 using " +
                        "password('ed pw')");
    struct DropUser
    {
        TDbConnection &admin;
        QString user;
        ~DropUser()
        {
            try {
                admin.ExecuteDirect("drop user '" + user + "'@'127.0.0.1'");
            } catch (const EDbError &e) {
                ADD_FAILURE() << e.what();
            }
        }
    } dropUser{admin, user};

    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    cm.LogoutDelayMs = 0;
    TLoginItem item;
    item.Protocol = "MySQL";
    item.Username = user;
    item.SetPassword("ed pw");
    item.Database = "//" + parts.value("host") + ":" + parts.value("port") + "/information_schema";
    // The client keeps a plugin once loaded for the whole process: this login is the first.
    const QString library = admin.LibraryPath();
    cm.ProtocolMap().Find("MySQL")->DriverFile64 = library;
    EXPECT_TRUE(cm.AttemptLogin(cm.ZConn(), &item))
        << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_EQ(cm.ZConn()->LibraryLocation(), library);
    EXPECT_EQ(cm.ZConn()->Properties().Property("MYSQL_PLUGIN_DIR"), "");
    EXPECT_TRUE(cm.Logout());

    // A client library shipped with a "plugin" folder beside it is told to use that folder.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("plugin"));
    ASSERT_TRUE(QFile::link(library, dir.filePath("libmariadb.so.3")));
    cm.ProtocolMap().Find("MySQL")->DriverFile64 = dir.filePath("libmariadb.so.3");
    EXPECT_TRUE(cm.AttemptLogin(cm.ZConn(), &item))
        << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_EQ(cm.ZConn()->Properties().Property("MYSQL_PLUGIN_DIR"), dir.filePath("plugin"));
    EXPECT_TRUE(dialogs.Messages().isEmpty());
    EXPECT_TRUE(cm.Logout());
}

// Firebird's own database text (host/port:file) is passed on whole; "//host:port/file" is
// taken apart by the manager.
TEST(ConnManagerFirebird, DatabaseTextInBothForms)
{
    const QString text = TestSupport::serverText("TAVRIMOOR_TEST_FB");
    if (text.isEmpty())
        GTEST_SKIP() << "TAVRIMOOR_TEST_FB is not set: no Firebird server to test against";
    QMap<QString, QString> parts;
    for (const QString &pair : text.split(' ', Qt::SkipEmptyParts))
        parts.insert(pair.section('=', 0, 0), pair.section('=', 1));
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    cm.LogoutDelayMs = 0;
    TLoginItem item;
    item.Protocol = "Firebird";
    item.Username = parts.value("user");
    item.SetPassword(parts.value("password"));
    for (const QString &database :
         {parts.value("host") + "/" + parts.value("port") + ":" + parts.value("dbname"),
          "//" + parts.value("host") + ":" + parts.value("port") + "/" + parts.value("dbname")}) {
        item.Database = database;
        EXPECT_TRUE(cm.AttemptLogin(cm.ZConn(), &item))
            << database.toStdString() << dialogs.MessageTexts().join("\n").toStdString();
        EXPECT_EQ(QFileInfo(scalar(cm, "select trim(mon$database_name) from mon$database"))
                      .canonicalFilePath(),
                  QFileInfo(parts.value("dbname")).canonicalFilePath());
        EXPECT_TRUE(cm.Logout());
    }
}

namespace {

// A login window that answers from a script of passes.
class FakeLoginWindow : public ILoginWindow
{
public:
    struct Pass
    {
        bool ok;
        QString password;
    };
    QList<Pass> passes;
    QStringList protocols;
    int shown = 0, goodLogins = 0;
    QString protocol, user, database;

    void SetProtocols(const QStringList &names) override { protocols = names; }
    bool Execute() override
    {
        if (shown >= passes.size())
            return false;
        return passes.at(shown++).ok;
    }
    const TLoginItem *CurrentLoginItem() const override { return nullptr; }
    QString ProtocolText() const override { return protocol; }
    QString UserName() const override { return user; }
    QString Password() const override { return passes.at(shown - 1).password; }
    QString Database() const override { return database; }
    bool ReadOnlyChecked() const override { return false; }
    void NotifyGoodLogin() override { ++goodLogins; }
};

} // namespace

TEST_P(ConnManagerDb, LoginWindowAfterAFailedCommandLineLogin)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    cm.LogoutDelayMs = 0;
    const QString key = uniqueName("cmdline");
    std::unique_ptr<TLoginItem> saved(login(key, QString()));
    const QString user = saved->Username, database = saved->Database;
    FakeLoginWindow *window = nullptr;
    cm.LoginWindowFactory = [&](TLoginListManager &) {
        auto w = std::make_unique<FakeLoginWindow>();
        w->protocol = S().protocol;
        w->user = user;
        w->database = database;
        w->passes = {{true, "wrong"}, {true, password()}};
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
    EXPECT_EQ(cm.LoginItem()->Password(), password());

    // Cancelled window: the connection stays as it was.
    window->passes = {{false, QString()}};
    window->shown = 0;
    cm.Login(QString(), QString());
    EXPECT_TRUE(cm.Connected());
    EXPECT_TRUE(cm.Logout());
}

INSTANTIATE_TEST_SUITE_P(Servers, ConnManagerDb, testing::ValuesIn(kServers),
                         [](const testing::TestParamInfo<TServer> &info) {
                             return std::string(info.param.name);
                         });
