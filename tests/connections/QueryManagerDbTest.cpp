#include "QueryManagerDbSupport.h"
#include "QueryManagerFake.h"

#include "../platform/FreezableRelay.h"

#include "platform/db/DbQuery.h"
#include "platform/db/DbStoredProc.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A worker on a fresh SQLite file with a table of five rows; skips when the ODBC driver
// cannot be loaded.
struct SqliteFixture
{
    SqliteFixture() : db(SqliteTestProperties(dir.filePath("test.db"))) {}
    bool Open()
    {
        if (!db.Error.isEmpty())
            return false;
        db.Connection().ExecuteDirect("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20))");
        for (int i = 1; i <= 5; ++i)
            db.Connection().ExecuteDirect(
                QStringLiteral("INSERT INTO t VALUES (%1, 'n%1')").arg(i));
        return true;
    }
    std::shared_ptr<TDbQuery> Query(const QString &sql)
    {
        auto q = std::make_shared<TDbQuery>(&db.Connection());
        q->SetSQL(sql);
        return q;
    }
    TTaskResult Run(bool query, std::shared_ptr<TDbQuery> q, int limit = 0)
    {
        std::optional<TTaskResult> result;
        TTaskDoneMethod done(&context, [&](TTaskResult &r) { result = r; });
        if (query)
            db.Manager.QueueQuery(q, limit, done, std::make_shared<TManualResetEvent>());
        else
            db.Manager.QueueCommand(q, done, nullptr);
        EXPECT_TRUE(ProcessEventsUntil([&] { return result.has_value(); }));
        return result.value_or(TTaskResult());
    }

    QTemporaryDir dir;
    TDbWorkerFixture db;
    QObject context;
};

#define OPEN_SQLITE_OR_SKIP(f)                                                                     \
    if (!(f).Open())                                                                               \
    GTEST_SKIP() << "SQLite through ODBC cannot be opened: " << (f).db.Error.toStdString()

// A data set whose destruction is observed.
class TWatchedDataSet : public TDbDataSet
{
public:
    explicit TWatchedDataSet(std::atomic<quint32> *freedOn) : m_freedOn(freedOn) {}
    ~TWatchedDataSet() override { *m_freedOn = quint32(gettid()); }

private:
    std::atomic<quint32> *m_freedOn;
};

} // namespace

TEST(QueryManagerDb, QueriesAndCommandsOnSqlite)
{
    SqliteFixture f;
    OPEN_SQLITE_OR_SKIP(f);

    auto all = f.Query("SELECT id, name FROM t ORDER BY id");
    TTaskResult r = f.Run(true, all);
    EXPECT_EQ(r.FeedbackType, fbComplete) << r.ErrorMessage.toStdString();
    EXPECT_EQ(r.RecordsWalked, 5);
    EXPECT_EQ(all->RecordCount(), 5);

    auto limited = f.Query("SELECT id FROM t ORDER BY id");
    r = f.Run(true, limited, 1);
    EXPECT_EQ(r.FeedbackType, fbComplete);
    EXPECT_EQ(r.RecordsWalked, 1);
    EXPECT_EQ(limited->RecordCount(), 1);
    EXPECT_EQ(limited->Fields(0)->AsInteger(), 1);

    auto empty = f.Query("SELECT id FROM t WHERE id > 99");
    r = f.Run(true, empty);
    EXPECT_EQ(r.FeedbackType, fbComplete);
    EXPECT_EQ(r.RecordsWalked, 0);

    auto update = f.Query("UPDATE t SET name = 'x' WHERE id <= 3");
    r = f.Run(false, update);
    EXPECT_EQ(r.FeedbackType, fbComplete) << r.ErrorMessage.toStdString();
    EXPECT_EQ(r.RecordsWalked, 3);
    EXPECT_EQ(r.FetchTime, 0);

    auto bad = f.Query("SELECT x FROM no_such_table");
    r = f.Run(true, bad);
    EXPECT_EQ(r.FeedbackType, fbError);
    EXPECT_TRUE(r.ErrorMessage.contains("no_such_table")) << r.ErrorMessage.toStdString();
    EXPECT_EQ(r.RecordsWalked, 0);

    // An old data set is freed on the worker, after what was queued before it.
    std::atomic<quint32> freedOn{0};
    f.db.Manager.QueueFreeDataSet(std::make_unique<TWatchedDataSet>(&freedOn));
    f.db.Manager.QueueFreeDataSet(std::move(all));
    ASSERT_TRUE(f.db.Manager.WaitForIdle(10000));
    EXPECT_NE(freedOn.load(), 0u);
    EXPECT_EQ(freedOn.load(), r.TaskThreadID);
}

TEST(QueryManagerDb, PostgresProcedureReconnectAndErrors)
{
    const auto props = PgTestProperties();
    if (!props)
        GTEST_SKIP() << "TAVRIMOOR_TEST_PG is not set";
    TDbWorkerFixture f(*props);
    ASSERT_TRUE(f.Error.isEmpty()) << f.Error.toStdString();
    QObject context;
    auto run = [&](auto queue) {
        std::optional<TTaskResult> result;
        queue(TTaskDoneMethod(&context, [&](TTaskResult &r) { result = r; }));
        EXPECT_TRUE(ProcessEventsUntil([&] { return result.has_value(); }));
        return result.value_or(TTaskResult());
    };

    const QString schema = UniqueTestName("tvq");
    TDbConnection &conn = f.Connection();
    conn.ExecuteDirect(QStringLiteral("CREATE SCHEMA %1").arg(schema));
    conn.ExecuteDirect(QStringLiteral("CREATE FUNCTION %1.f(a integer, b integer) RETURNS integer "
                                      "LANGUAGE sql AS 'SELECT a * 10 + coalesce(b, 0)'")
                           .arg(schema));

    // A function result comes first: the first value goes to the first argument, and an empty
    // value leaves its argument alone (NULL).
    auto callInfo = std::make_shared<TSProcInfo>();
    TSProcInfo &call = *callInfo;
    call.ProcName = schema + ".f";
    call.ParamVarValues = {7, QString()};
    TTaskResult r =
        run([&](TTaskDoneMethod done) { f.Manager.QueueSProc(callInfo, done, nullptr); });
    EXPECT_EQ(r.FeedbackType, fbComplete) << r.ErrorMessage.toStdString();
    EXPECT_TRUE(call.HasResult);
    ASSERT_TRUE(r.SProc);
    EXPECT_EQ(r.SProc->Params()[0].Value().toInt(), 70);

    // Both arguments are known as integers, the first as well as the last, so a bad value in
    // either is refused before it reaches the server.
    for (const QVector<QVariant> &values : {QVector<QVariant>{1, QStringLiteral("not a number")},
                                            QVector<QVariant>{QStringLiteral("not a number"), 1}}) {
        call.ParamVarValues = values;
        r = run([&](TTaskDoneMethod done) { f.Manager.QueueSProc(callInfo, done, nullptr); });
        EXPECT_EQ(r.FeedbackType, fbError);
        EXPECT_EQ(r.ErrorMessage, "Could not convert parameter value, check that it is correct.");
    }
    EXPECT_TRUE(r.SProc) << "the component arrives also when the call failed";

    // A server error carries its SQLSTATE.
    auto badQuery = std::make_shared<TDbQuery>(&conn);
    TDbQuery &bad = *badQuery;
    bad.SetSQL(QStringLiteral("SELECT * FROM %1.missing").arg(schema));
    r = run([&](TTaskDoneMethod done) { f.Manager.QueueQuery(badQuery, 0, done, nullptr); });
    EXPECT_EQ(r.FeedbackType, fbError);
    EXPECT_EQ(r.ErrorMessageShort, "42P01");
    EXPECT_FALSE(r.ErrorMessage.contains("source file:"));

    // A connection the server dropped is connected again before the next statement.
    auto pidQuery = std::make_shared<TDbQuery>(&conn);
    TDbQuery &pid = *pidQuery;
    pid.SetSQL(QStringLiteral("SELECT pg_backend_pid()"));
    r = run([&](TTaskDoneMethod done) { f.Manager.QueueQuery(pidQuery, 0, done, nullptr); });
    ASSERT_EQ(r.FeedbackType, fbComplete);
    const int backend = pid.Fields(0)->AsInteger();
    {
        TDbConnection killer;
        killer.SetProperties(*props);
        killer.Connect();
        killer.ExecuteDirect(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
    }
    auto probeQuery = std::make_shared<TDbQuery>(&conn);
    TDbQuery &probe = *probeQuery;
    probe.SetSQL(QStringLiteral("SELECT 1"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        r = run([&](TTaskDoneMethod done) { f.Manager.QueueQuery(probeQuery, 0, done, nullptr); });
        if (r.FeedbackType == fbComplete)
            break; // the first may fail: the loss shows only when the session is used
    }
    EXPECT_EQ(r.FeedbackType, fbComplete) << r.ErrorMessage.toStdString();
    EXPECT_EQ(r.RecordsWalked, 1);

    conn.ExecuteDirect(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
}

// The server restarts: a statement bound to the lost session (a script's next one) is refused
// at once and makes no new session; the next run's first statement waits for the server
// (asking again after growing pauses) instead of failing at once, and a stop ends the wait.
TEST(QueryManagerDb, ReconnectWaitsForARestartingServer)
{
    auto props = PgTestProperties();
    if (!props)
        GTEST_SKIP() << "TAVRIMOOR_TEST_PG is not set";
    TFreezableRelay relay(props->HostName, props->Port);
    ASSERT_NE(relay.Port(), 0);
    props->HostName = QStringLiteral("127.0.0.1");
    props->Port = relay.Port();
    TDbWorkerFixture f(*props);
    ASSERT_TRUE(f.Error.isEmpty()) << f.Error.toStdString();
    QObject context;
    auto probe = std::make_shared<TDbQuery>(&f.Connection());
    probe->SetSQL(QStringLiteral("SELECT 1"));
    auto run = [&](std::shared_ptr<TManualResetEvent> cancel = {}) {
        std::optional<TTaskResult> result;
        f.Manager.QueueQuery(probe, 0, TTaskDoneMethod(&context, [&](TTaskResult &r) {
                                 result = r;
                             }),
                             cancel);
        EXPECT_TRUE(ProcessEventsUntil([&] { return result.has_value(); }, 60000));
        return result.value_or(TTaskResult());
    };
    ASSERT_EQ(run().FeedbackType, fbComplete);

    const quint64 session = f.Connection().Generation();
    relay.Down(true);
    TTaskResult r = run(); // the loss shows when the session is used
    EXPECT_EQ(r.FeedbackType, fbError);
    {
        relay.Down(false);
        auto bound = std::make_shared<TDbQuery>(&f.Connection());
        bound->SetSQL(QStringLiteral("SELECT 1"));
        bound->SetSession(session);
        std::optional<TTaskResult> refused;
        f.Manager.QueueQuery(bound, 0, TTaskDoneMethod(&context, [&](TTaskResult &done) {
                                 refused = done;
                             }),
                             {});
        ASSERT_TRUE(ProcessEventsUntil([&] { return refused.has_value(); }, 60000));
        EXPECT_EQ(refused->FeedbackType, fbError);
        EXPECT_TRUE(refused->SessionLost);
        EXPECT_FALSE(f.Connection().Connected()) << "no new session was made for it";
        relay.Down(true);
    }
    std::thread restart([&] {
        ::usleep(1200 * 1000);
        relay.Down(false);
    });
    QElapsedTimer waited;
    waited.start();
    r = run();
    restart.join();
    EXPECT_EQ(r.FeedbackType, fbComplete) << r.ErrorMessage.toStdString();
    EXPECT_EQ(r.RecordsWalked, 1);
    EXPECT_GE(waited.elapsed(), 1000);

    // Down again: a stop ends the wait at once.
    relay.Down(true);
    run();
    auto cancel = std::make_shared<TManualResetEvent>();
    std::thread stop([&] {
        ::usleep(300 * 1000);
        cancel->SetEvent();
    });
    waited.restart();
    r = run(cancel);
    stop.join();
    EXPECT_NE(r.FeedbackType, fbComplete);
    // Unstopped, the pauses alone come to almost 8 s.
    EXPECT_LT(waited.elapsed(), 5000);
    relay.Down(false);
}
