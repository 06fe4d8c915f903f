// The connection manager on an ODBC login (SQLite through its ODBC driver, no server needed):
// Stop reaches the statement.
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"

#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/DbField.h"
#include "platform/db/DbQuery.h"

#include <QCoreApplication>
#include <QStringList>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Logs a TZConnManager in to SQLite files through the ODBC driver and checks what reaches the
// session: an abort, the read-only restriction and quoted names. Each test puts a scripted dialog
// provider in place before it creates the manager, fills a login item with a DRIVER=SQLite3 text,
// logs in and then works through GetQuery or ZConn. The helper below polls a condition while it
// pumps Qt events, so that callbacks delivered through the event loop can run during the wait, and
// tests the condition once more when the time is up.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

TEST(ConnManagerOdbc, StopEndsARunningStatementAndKeepsTheSession)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    QTemporaryDir dir;
    TZConnManager cm;
    cm.LogoutDelayMs = 0;
    TLoginItem item;
    item.SetKeyName(QStringLiteral("odbc_stop"));
    item.Protocol = QStringLiteral("ODBC");
    item.Database =
        QStringLiteral("DRIVER=SQLite3;Database=%1").arg(dir.filePath(QStringLiteral("s.db")));
    cm.LoginItem()->SetAsString(item.AsString());
    ASSERT_TRUE(cm.AttemptLogin(cm.ZConn(), cm.LoginItem()))
        << dialogs.MessageTexts().join("\n").toStdString();

    QObject owner;
    QStringList errors;
    auto q = cm.GetQuery();
    // Counting two thousand million recursive rows takes far longer than the wait below, so an end
    // in time comes from the abort.
    q->SetSQL(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                             "WHERE x < 2000000000) SELECT count(*) FROM c"));
    cm.QueueQuery(q, 0, TTaskDoneMethod(&owner, [&](TTaskResult &r) { errors << r.ErrorMessage; }),
                  nullptr);
    // Gives the statement time to get going, so that the first abort normally meets running work.
    QThread::msleep(300);
    ASSERT_TRUE(errors.isEmpty());
    // The abort may come before the statement started: ask until it ends.
    EXPECT_TRUE(waitFor(
        [&] {
            // The abort sits inside the polled condition and is therefore sent again in each round
            // until the callback has added its text.
            cm.AbortOperation();
            return !errors.isEmpty();
        },
        60000));
    // However many aborts were sent, the task reports its end once.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(errors.at(0).isEmpty());
    EXPECT_TRUE(cm.Connected());
    // A new query on the same manager shows that the abort ended the statement and left the
    // session usable.
    auto again = cm.GetQuery();
    again->SetSQL(QStringLiteral("SELECT 7"));
    again->Open();
    EXPECT_EQ(again->Fields(0)->AsInteger(), 7);
}

// The ReadOnly restriction makes a SQLite session refuse writes (the driver ignores the access
// mode; the session is made query-only).
TEST(ConnManagerOdbc, ReadOnlyRestrictionReachesTheSession)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ro.db"));
    {
        // The table is made by a plain connection, since the restricted session could not create
        // it. The block ends that connection before the manager opens the same file.
        TDbConnection setup;
        TDbConnectionProperties props;
        props.Protocol = QStringLiteral("odbc_w");
        props.Database = QStringLiteral("DRIVER=SQLite3;Database=%1").arg(file);
        setup.SetProperties(props);
        setup.Connect();
        setup.ExecuteDirect(QStringLiteral("create table t (a int)"));
    }
    GetOptionHandler()->SetupOptions();
    GetOptionHandler()->SetOption("ReadOnly", "1");
    // The option handler is shared by the whole process. The destructor puts the option back even
    // when an ASSERT leaves the test early, so later tests do not inherit the restriction.
    struct Reset
    {
        ~Reset() { GetOptionHandler()->SetOption("ReadOnly", "0"); }
    } reset;
    TZConnManager cm;
    cm.LogoutDelayMs = 0;
    TLoginItem item;
    item.SetKeyName(QStringLiteral("odbc_ro"));
    item.Protocol = QStringLiteral("ODBC");
    item.Database = QStringLiteral("DRIVER=SQLite3;Database=%1").arg(file);
    cm.LoginItem()->SetAsString(item.AsString());
    ASSERT_TRUE(cm.AttemptLogin(cm.ZConn(), cm.LoginItem()))
        << dialogs.MessageTexts().join("\n").toStdString();
    EXPECT_TRUE(cm.ReadOnly());
    // The insert goes straight to the connection, so it is the session that refuses it and not a
    // check in a query path of the manager.
    EXPECT_THROW(cm.ZConn()->ExecuteDirect(QStringLiteral("insert into t values (1)")), EDbError);
    auto q = cm.GetQuery();
    // Reading still works, and the count of 0 shows that the refused insert left no row.
    q->SetSQL(QStringLiteral("select count(*) from t"));
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsInteger(), 0);
    EXPECT_TRUE(cm.Logout());
}

// SQLite's keywords and a name holding its quote are quoted in generated SQL, which then runs
// on the table the names belong to.
TEST(ConnManagerOdbc, SqliteKeywordsAreQuotedSoThatGeneratedSqlRuns)
{
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    QTemporaryDir dir;
    TZConnManager cm;
    cm.LogoutDelayMs = 0;
    auto item = std::make_unique<TLoginItem>();
    item->SetKeyName(QStringLiteral("odbc_keywords"));
    item->Protocol = QStringLiteral("ODBC");
    item->Username = QStringLiteral("sqlite");
    item->Database =
        QStringLiteral("DRIVER=SQLite3;Database=%1").arg(dir.filePath(QStringLiteral("k.db")));
    // The list takes the item over, hence release(). Login then finds it by its key name.
    cm.LoginListManager().Add(item.release());
    cm.Login(QStringLiteral("odbc_keywords"), QString());
    ASSERT_TRUE(cm.Connected()) << dialogs.MessageTexts().join("\n").toStdString();

    const auto quote = [&](const char *name) {
        return cm.IdentQuote(QString::fromUtf8(name), iqColumn, ccUnchanged);
    };
    const QString table = quote("select");
    // Here the quotes belong to the name itself. Each one is doubled and an outer pair is added,
    // which makes three on either side.
    const QString odd = quote("\"select\"");
    const QStringList columns = {quote("from"), quote("Where"), quote("plain_x")};
    EXPECT_EQ(table, "\"select\"");
    EXPECT_EQ(odd, "\"\"\"select\"\"\"");
    EXPECT_EQ(columns, (QStringList{"\"from\"", "\"Where\"", "plain_x"}));
    TDbConnection *conn = cm.ZConn();
    // The join puts the type between the names and the last piece completes the final column:
    // "from" int, "Where" int, plain_x int.
    conn->ExecuteDirect("create table " + table + " (" + columns.join(" int, ") + " int)");
    conn->ExecuteDirect("create table " + odd + " (" + columns.join(" int, ") + " int)");
    conn->ExecuteDirect("insert into " + table + " values (1, 2, 3)");
    // The rows differ so that the sums tell the tables apart: 1 + 2 + 3 = 6 for the first, 4 + 5 +
    // 6 = 15 for the second.
    conn->ExecuteDirect("insert into " + odd + " values (4, 5, 6)");
    auto q = cm.GetQuery();
    q->SetSQL("select " + columns.join(" + ") + " from " + table);
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsInteger(), 6);
    q->Close();
    q->SetSQL("select " + columns.join(" + ") + " from " + odd);
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsInteger(), 15);
    q->Close();
    EXPECT_TRUE(cm.Logout());
}

} // namespace
