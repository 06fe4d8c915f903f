// The "postgresql" backend (libpq) against the server named by TAVRIMOOR_TEST_PG: what only this
// server lets a test do.
#include "DbTestBackends.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/types.h>

namespace {

// Resumes a stopped process however the test ends.
struct TResumeGuard
{
    pid_t Pid = 0;
    ~TResumeGuard()
    {
        if (Pid > 0)
            ::kill(Pid, SIGCONT);
    }
};

// The session's own server process is frozen (SIGSTOP) while its statement runs: the cancel
// reaches the server and is never acted on. Stop must still end the statement, as a lost
// connection, and the connection comes back once the server answers again.
TEST(DbPostgres, StopEndsAStatementWhoseServerProcessIsFrozen)
{
    const QString text = TestSupport::serverText("TAVRIMOOR_TEST_PG");
    if (text.isEmpty())
        GTEST_SKIP() << "TAVRIMOOR_TEST_PG is not set: no PostgreSQL server given";
    const TDbConnectionProperties props =
        DbTest::ServerProperties(QStringLiteral("postgresql"), text);
    TDbConnection conn;
    conn.SetProperties(props);
    conn.SetAbortGraceMs(2000);
    conn.Connect();
    TDbQuery pidQuery(&conn);
    pidQuery.SetSQL(QStringLiteral("SELECT pg_backend_pid()"));
    pidQuery.Open();
    const pid_t pid = pid_t(pidQuery.Fields(0)->AsLargeInt());
    if (::kill(pid, 0) != 0)
        GTEST_SKIP() << "the server's processes cannot be signalled from here";

    TDbConnection watcher;
    watcher.SetProperties(props);
    watcher.Connect();
    TDbQuery state(&watcher);
    state.SetSQL(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = :pid AND "
                                "state = 'active' AND query LIKE 'SELECT pg_sleep%'"));
    state.Params().ParamByName(QStringLiteral("pid")).SetValue(qlonglong(pid));

    TDbQuery q(&conn);
    q.SetSQL(QStringLiteral("SELECT pg_sleep(600)"));
    std::atomic<bool> done{false};
    QString error;
    bool lost = false;
    std::thread worker([&] {
        try {
            q.Open();
        } catch (const EDbError &e) {
            error = e.Message();
            lost = dynamic_cast<const EDbConnectionLost *>(&e) != nullptr;
        }
        done = true;
    });
    TResumeGuard resume;
    const bool running = DbTest::WaitUntil([&] {
        state.Open();
        return state.Fields(0)->AsInteger() == 1;
    });
    if (running) {
        resume.Pid = pid;
        ::kill(pid, SIGSTOP);
    }
    conn.AbortOperation();
    const bool ended = DbTest::WaitUntil([&] { return done.load(); }, 60000);
    if (!ended) {
        ::kill(pid, SIGCONT); // the cancel then ends it, so the thread can be joined
        conn.AbortOperation();
    }
    worker.join();
    ASSERT_TRUE(running) << "the statement never showed as running";
    ASSERT_TRUE(ended) << "the statement still waits for the frozen server process";
    EXPECT_TRUE(lost) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("did not answer the request to stop")))
        << error.toStdString();
    EXPECT_FALSE(conn.Connected());

    conn.Reconnect();
    TDbQuery one(&conn);
    one.SetSQL(QStringLiteral("SELECT 1"));
    one.Open();
    EXPECT_EQ(one.Fields(0)->AsInteger(), 1);
}

} // namespace
