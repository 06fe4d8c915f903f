// One suite of behaviours every database backend must show, run against each backend that is
// available: PostgreSQL over libpq, SQLite and PostgreSQL over ODBC, MariaDB and Firebird. What
// differs in each server's SQL comes from the helpers in DbTestBackends.h.
#include "DbTestBackends.h"
#include "FreezableRelay.h"

#include "platform/db/DbDataSet.h"
#include "platform/db/DbRowStore.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbStoredProc.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace DbTest;

namespace {

class DbConformance : public ServerTest
{
protected:
    // Runs a constant "SELECT <expressions>" and returns its first value.
    int SelectInt(const char *expressions)
    {
        auto q = Query(Select(kind, QLatin1String(expressions)));
        q->Open();
        return q->Fields(0)->AsInteger();
    }
    // Connects c to the test server through relay, with the given stop grace time.
    void ConnectThrough(const TFreezableRelay &relay, TDbConnection &c, int graceMs)
    {
        TDbConnectionProperties p = props;
        p.HostName = QStringLiteral("127.0.0.1");
        p.Port = relay.Port();
        c.SetProperties(p);
        c.SetAbortGraceMs(graceMs);
        c.Connect();
    }
    // The server's number for c's session where the test may leave a statement running
    // (MariaDB), else empty.
    QString SessionIdToEnd(TDbConnection &c)
    {
        return kind == Kind::Mysql ? SessionId(c) : QString();
    }
    // The server's number for c's session; empty for SQLite, which has no server.
    QString SessionId(TDbConnection &c)
    {
        if (kind == Kind::OdbcSqlite)
            return QString();
        TDbQuery id(&c);
        id.SetSQL(SessionIdQuery(kind));
        id.Open();
        return id.Fields(0)->AsString();
    }
    // Stops what that session still runs. A link cut by the client leaves the server at work:
    // MariaDB notices the lost client only when it next writes, which a join running for hours
    // does not do, and would take a core from every later test. (The other servers end such a
    // statement themselves.) Only this session: other tests run long statements meanwhile.
    void EndStatementLeftOnTheServer(const QString &sessionId)
    {
        if (!sessionId.isEmpty())
            Query(QStringLiteral("KILL QUERY %1").arg(sessionId.toLongLong()))->ExecSQL();
    }
    // Reads a cursor to its end.
    static void ReadAll(IDbCursor &c)
    {
        QVector<TDbStorage> storage;
        for (const TDbColumnDesc &d : c.Columns())
            storage.append(StorageForFieldType(d.DataType));
        TDbRowStore sink(storage);
        while (c.Fetch(sink, 64) > 0)
            sink.Clear();
    }
    // A thread running the long statement on the session under the connection's lock, as a
    // run does; done when it ended, with the error it ended with.
    std::thread RunLongStatement(std::atomic<bool> &done, ErrorSeen &error)
    {
        return std::thread([this, &done, &error] {
            QMutexLocker lock(&conn->Mutex());
            try {
                ReadAll(*conn->Session().Execute(LongStatement(kind), {}, 0));
            } catch (const EDbError &e) {
                error = ErrorSeen::Of(e);
            }
            done = true;
        });
    }
    // Joins a worker whose long statement was asked to stop; true when it ended within a
    // minute. A lost stop would leave it running for minutes, so after that minute it is
    // stopped for good (the test has failed by then).
    bool JoinStopped(std::thread &worker, const std::atomic<bool> &done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done && waited.elapsed() < 60000)
            QThread::msleep(20);
        const bool stoppedInTime = done;
        while (!done) {
            conn->AbortOperation();
            QThread::msleep(100);
        }
        worker.join();
        return stoppedInTime;
    }
};

TEST_P(DbConformance, TypesAndNullsRoundTrip)
{
    const QString t = CreateTable(
        "tvm_types",
        QStringLiteral("id integer primary key, i integer, big bigint, f %1, "
                       "n numeric(12,3), s varchar(50), txt %2, b boolean, "
                       "d date, ts %3, bin %4")
            .arg(Types(kind).Double, Types(kind).Text, Types(kind).Timestamp, Types(kind).Blob));
    const QString longText = QString(5000, QChar(0x00E9)) + QStringLiteral("end");
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    const QDateTime ts(QDate(2024, 2, 29), QTime(13, 14, 15, 123));

    auto ins = Query(QStringLiteral("INSERT INTO %1 (id, i, big, f, n, s, txt, b, d, ts, bin) "
                                    "VALUES (:id, :i, :big, :f, :n, :s, :txt, :b, :d, :ts, :bin)")
                         .arg(t));
    ASSERT_EQ(ins->Params().Count(), 11);
    auto set = [&](const char *name, const QVariant &v) {
        ins->Params().ParamByName(QLatin1String(name)).SetValue(v);
    };
    set("id", 1);
    set("i", -42);
    set("big", qlonglong(9007199254740993LL));
    set("f", 1.5);
    set("n", QStringLiteral("12345.678"));
    set("s", QStringLiteral("h\u00e9llo \u2713"));
    set("txt", longText);
    set("b", true);
    set("d", QDate(2024, 2, 29));
    set("ts", ts);
    set("bin", bytes);
    ins->ExecSQL();
    EXPECT_EQ(ins->RowsAffected(), 1);
    // All nulls but the key, then empty texts (empty is not null).
    for (int i = 0; i < ins->Params().Count(); ++i)
        ins->Params()[i].Clear();
    set("id", 2);
    ins->ExecSQL();
    set("id", 3);
    set("s", QString(""));
    set("txt", QString(""));
    ins->ExecSQL();

    auto q =
        Query(QStringLiteral("SELECT id, i, big, f, n, s, txt, b, d, ts, bin FROM %1 ORDER BY id")
                  .arg(t));
    q->Open();
    ASSERT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(q->FieldByName(QStringLiteral("i"))->AsInteger(), -42);
    EXPECT_EQ(q->FieldByName(QStringLiteral("big"))->AsLargeInt(), 9007199254740993LL);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("f"))->AsFloat(), 1.5);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("n"))->AsFloat(), 12345.678);
    EXPECT_EQ(q->FieldByName(QStringLiteral("s"))->AsString(), QStringLiteral("h\u00e9llo \u2713"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("txt"))->AsString(), longText);
    EXPECT_TRUE(q->FieldByName(QStringLiteral("b"))->AsBoolean());
    EXPECT_EQ(q->FieldByName(QStringLiteral("d"))->AsDateTime().date(), QDate(2024, 2, 29));
    EXPECT_EQ(q->FieldByName(QStringLiteral("ts"))->AsDateTime(), ts);
    EXPECT_EQ(q->FieldByName(QStringLiteral("bin"))->AsBytes(), bytes);
    EXPECT_TRUE(IsNumericFieldType(q->FieldByName(QStringLiteral("f"))->DataType()));
    EXPECT_TRUE(IsBinaryFieldType(q->FieldByName(QStringLiteral("bin"))->DataType()));

    q->Next();
    for (int c = 1; c < q->FieldCount(); ++c) {
        EXPECT_TRUE(q->Fields(c)->IsNull()) << q->Fields(c)->FieldName().toStdString();
        EXPECT_TRUE(q->Fields(c)->Value().isNull());
    }
    q->Next();
    EXPECT_FALSE(q->FieldByName(QStringLiteral("s"))->IsNull());
    EXPECT_EQ(q->FieldByName(QStringLiteral("s"))->AsString(), QString());
    EXPECT_FALSE(q->FieldByName(QStringLiteral("txt"))->IsNull());
    EXPECT_TRUE(q->FieldByName(QStringLiteral("i"))->IsNull());
    q->Next();
    EXPECT_TRUE(q->Eof());
}

TEST_P(DbConformance, ParametersAndRowsAffected)
{
    const QString t =
        CreateTable("tvm_params", QStringLiteral("id integer primary key, name varchar(40)"));
    auto ins = Query(QStringLiteral("INSERT INTO %1 (id, name) VALUES (:id, :name)").arg(t));
    for (int i = 1; i <= 5; ++i) {
        ins->Params().ParamByName(QStringLiteral("id")).SetValue(i);
        ins->Params().ParamByName(QStringLiteral("name")).SetValue(QStringLiteral("n%1").arg(i));
        ins->ExecSQL();
    }
    // A repeated name is one parameter; ":x" inside a literal and "--" comments are text.
    auto q = Query(QStringLiteral("SELECT id, ':lit' AS lit FROM %1 -- :comment\n"
                                  "WHERE id >= :lo AND id <= :hi AND id <> :lo ORDER BY id")
                       .arg(t));
    ASSERT_EQ(q->Params().Count(), 2);
    q->Params().ParamByName(QStringLiteral("LO")).SetValue(2); // names ignore case
    q->Params().ParamByName(QStringLiteral("hi")).SetValue(4);
    q->Open();
    ASSERT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->FieldByName(QStringLiteral("id"))->AsInteger(), 3);
    EXPECT_EQ(q->FieldByName(QStringLiteral("lit"))->AsString(), QStringLiteral(":lit"));

    // A value with quotes and SQL reaches the server as data only.
    auto upd = Query(QStringLiteral("UPDATE %1 SET name = :v WHERE id > :min").arg(t));
    upd->Params()
        .ParamByName(QStringLiteral("v"))
        .SetValue(QStringLiteral("x'); DROP TABLE %1; --").arg(t));
    upd->Params().ParamByName(QStringLiteral("min")).SetValue(3);
    upd->ExecSQL();
    EXPECT_EQ(upd->RowsAffected(), 2);
    auto del = Query(QStringLiteral("DELETE FROM %1 WHERE id = :id").arg(t));
    del->Params().ParamByName(QStringLiteral("id")).SetValue(1);
    del->ExecSQL();
    EXPECT_EQ(del->RowsAffected(), 1);
    auto count = Query(QStringLiteral("SELECT count(*) AS c FROM %1").arg(t));
    count->Open();
    EXPECT_EQ(count->Fields(0)->AsInteger(), 4);

    // A command that returns rows runs to its end (stopping early would undo it).
    // (No parameters in it: Firebird's block names its variable ":id".)
    TDbQuery bulk(conn.get());
    bulk.SetParamCheck(false);
    bulk.SetSQL(BulkInsertReturning(kind, t));
    bulk.ExecSQL();
    EXPECT_EQ(bulk.RowsAffected(), 500);
    count->Open();
    EXPECT_EQ(count->Fields(0)->AsInteger(), 504);

    // A parameter without a value is NULL.
    auto unset = Query(QStringLiteral("SELECT count(*) AS c FROM %1 WHERE name = :nothing").arg(t));
    unset->Open();
    EXPECT_EQ(unset->Fields(0)->AsInteger(), 0);
}

TEST_P(DbConformance, RowHookStopsTheFetchAndTheSessionGoesOn)
{
    auto q = Query(Counter(kind, 200000));
    q->SetFetchRow(100);
    std::vector<int> seen;
    q->SetRowHook([&](int n) {
        seen.push_back(n);
        return n < 10;
    });
    q->Open();
    EXPECT_TRUE(q->FetchStopped());
    EXPECT_EQ(q->RecordCount(), 10);
    EXPECT_EQ(seen.size(), 10u);
    q->Last();
    EXPECT_EQ(q->Fields(0)->AsInteger(), 10);

    EXPECT_EQ(SelectInt("7 AS seven"), 7);
}

TEST_P(DbConformance, ErrorsCarryMessageAndSqlState)
{
    const QString missing = UniqueName("tvm_missing");
    auto q = Query(QStringLiteral("SELECT * FROM %1").arg(missing));
    try {
        q->Open();
        FAIL() << "no error";
    } catch (const EDbError &e) {
        EXPECT_FALSE(e.Message().isEmpty());
        EXPECT_EQ(e.SqlState().size(), 5) << e.SqlState().toStdString();
        if (!MissingTableState(kind).isEmpty()) {
            EXPECT_EQ(e.SqlState(), MissingTableState(kind));
        }
        if (kind == Kind::Mysql) {
            EXPECT_EQ(e.NativeCode(), 1146);
        }
        // (Firebird names the table as it keeps it: in upper case.)
        EXPECT_TRUE(e.Message().contains(missing, kind == Kind::Firebird ? Qt::CaseInsensitive
                                                                         : Qt::CaseSensitive))
            << e.Message().toStdString();
    }
    EXPECT_TRUE(conn->Connected());
    EXPECT_EQ(SelectInt("1 AS one"), 1);
}

TEST_P(DbConformance, CancelOfALongStatement)
{
    auto q = Query(LongStatement(kind));
    qint64 elapsed = 0;
    const ErrorSeen error = DbTest::OpenWhileAborting(*q, *conn, &elapsed);
    EXPECT_LT(elapsed, 20000);
    // The statement ended because it was stopped, not because it failed.
    EXPECT_TRUE(IsCancellation(kind, error))
        << error.Message.toStdString() << " [" << error.SqlState.toStdString() << " "
        << error.NativeCode << "]";
    EXPECT_FALSE(error.IsLost);
    // The session is usable afterwards.
    EXPECT_EQ(SelectInt("3 AS three"), 3);

    // An abort with nothing running leaves the next statement alone: the next statement waits
    // until a request still on its way has reached the server.
    const bool idleAnswer = conn->AbortOperation();
    if (const auto expected = IdleAbortAnswer(kind)) {
        EXPECT_EQ(idleAnswer, *expected);
    }
    EXPECT_EQ(SelectInt("3 AS three"), 3);
    EXPECT_TRUE(conn->WaitForAbortDelivery());
}

// Stop pressed after the run took the connection but before its statement reached the
// session: the stop holds for that statement. First through the query (which does not start
// it), then, for the ODBC sessions, which answer "nothing runs" to an early stop, with the
// statement handed to the session directly (the stop is asked again once it runs).
TEST_P(DbConformance, AStopBeforeTheStatementStartsHoldsForIt)
{
    const bool directCancel = kind == Kind::OdbcSqlite || kind == Kind::OdbcPg;
    for (const bool throughQuery : {true, false}) {
        if (!throughQuery && !directCancel)
            continue;
        SCOPED_TRACE(throughQuery ? "through the query" : "on the session");
        auto q = Query(LongStatement(kind));
        std::atomic<bool> locked{false}, stopAsked{false}, done{false};
        ErrorSeen error;
        std::thread worker([&] {
            QMutexLocker lock(&conn->Mutex());
            locked = true;
            while (!stopAsked)
                QThread::msleep(5);
            try {
                if (throughQuery) {
                    q->Open();
                } else {
                    ReadAll(*conn->Session().Execute(LongStatement(kind), {}, 0));
                }
            } catch (const EDbError &e) {
                error = ErrorSeen::Of(e);
            }
            done = true;
        });
        while (!locked)
            QThread::msleep(5);
        EXPECT_TRUE(conn->AbortOperation());
        stopAsked = true;
        EXPECT_TRUE(JoinStopped(worker, done));
        EXPECT_TRUE(error.SqlState == QLatin1String("HY008") || IsCancellation(kind, error))
            << error.Message.toStdString() << " [" << error.SqlState.toStdString() << "]";
        // The stop was for that operation only.
        EXPECT_EQ(SelectInt("5 AS five"), 5);
    }
}

// Firebird: a statement still at work when the stop's watch asks whether it is (a grace time
// after a stop its own cancel did not reach) is stopped by that question, through its
// monitoring row, so a Stop always ends.
TEST_P(DbConformance, AFirebirdStatementStillAtWorkIsStoppedWhenAsked)
{
    if (kind != Kind::Firebird)
        GTEST_SKIP() << "Firebird's monitoring tables";
    std::atomic<bool> done{false};
    ErrorSeen error;
    std::thread worker = RunLongStatement(done, error);
    QThread::msleep(1500);
    const std::function<bool()> ask = conn->Session().WorkingRequest();
    ASSERT_TRUE(ask);
    EXPECT_TRUE(ask()); // still at work when asked
    EXPECT_TRUE(JoinStopped(worker, done));
    EXPECT_TRUE(IsCancellation(kind, error)) << error.Message.toStdString();
    EXPECT_EQ(SelectInt("5 AS five"), 5);
}

// The same question reaching the server only after the stopped statement has ended and the
// session has begun another (its own attachment slow to come on a loaded server): the later
// statement, which no one stopped, runs on.
TEST_P(DbConformance, AFirebirdStopsLateQuestionLeavesALaterStatementAlone)
{
    if (kind != Kind::Firebird)
        GTEST_SKIP() << "Firebird's monitoring tables";
    std::atomic<bool> firstDone{false}, laterDone{false};
    ErrorSeen firstError, laterError;
    std::thread first = RunLongStatement(firstDone, firstError);
    QThread::msleep(1000);
    // Taken while the stopped statement runs, as the stop's watch takes it.
    const std::function<bool()> ask = conn->Session().WorkingRequest();
    ASSERT_TRUE(ask);
    ASSERT_TRUE(conn->AbortOperation());
    ASSERT_TRUE(JoinStopped(first, firstDone));
    ASSERT_TRUE(conn->WaitForAbortDelivery());

    std::thread later = RunLongStatement(laterDone, laterError);
    QThread::msleep(1000);
    ask();
    QThread::msleep(1500);
    EXPECT_FALSE(laterDone) << "the later statement ended: " << laterError.Message.toStdString();
    EXPECT_TRUE(conn->AbortOperation());
    EXPECT_TRUE(JoinStopped(later, laterDone));
    EXPECT_EQ(SelectInt("5 AS five"), 5);
}

// Two operations back to back, each stopped before its statement starts: the second stop
// comes while the watch of the first may still be busy, and holds for the second's statement.
TEST_P(DbConformance, AStopRightAfterAnEarlierStoppedOperationHoldsForTheNext)
{
    if (kind != Kind::OdbcSqlite && kind != Kind::OdbcPg)
        GTEST_SKIP() << "the other sessions' stops are kept by the query, which runs no statement";
    std::atomic<int> phase{0};
    std::atomic<bool> done{false};
    ErrorSeen error;
    const auto waitFor = [&phase](int p) {
        while (phase < p)
            QThread::msleep(1);
    };
    std::thread worker([&] {
        TDbOperationLock &lock = conn->Mutex();
        lock.lock();
        phase = 1;
        waitFor(2);
        // Let go and take the lock again at once, before the first stop's watch has seen it.
        lock.unlock();
        lock.lock();
        phase = 3;
        waitFor(4);
        try {
            ReadAll(*conn->Session().Execute(LongStatement(kind), {}, 0));
        } catch (const EDbError &e) {
            error = ErrorSeen::Of(e);
        }
        lock.unlock();
        done = true;
    });
    waitFor(1);
    EXPECT_TRUE(conn->AbortOperation());
    phase = 2;
    waitFor(3);
    EXPECT_TRUE(conn->AbortOperation());
    phase = 4;
    EXPECT_TRUE(JoinStopped(worker, done));
    EXPECT_TRUE(error.SqlState == QLatin1String("HY008") || IsCancellation(kind, error))
        << error.Message.toStdString() << " [" << error.SqlState.toStdString() << "]";
    EXPECT_EQ(SelectInt("5 AS five"), 5);
}

// A stop that reaches an operation while an earlier statement of it is still open (a
// SQLite interrupt then finds nothing to stop, and the next statement starts afresh): the
// long statement that follows still ends.
TEST_P(DbConformance, AStopDuringAnEarlierStatementHoldsForTheNextOne)
{
    if (kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "the other sessions' stops reach the server or hold for the operation";
    std::atomic<bool> firstOpen{false}, stopAsked{false}, done{false};
    ErrorSeen error;
    std::thread worker([&] {
        QMutexLocker lock(&conn->Mutex());
        try {
            {
                std::unique_ptr<IDbCursor> first =
                    conn->Session().Execute(Select(kind, QStringLiteral("1 AS one")), {}, 0);
                firstOpen = true;
                while (!stopAsked)
                    QThread::msleep(5);
                first->Close();
            }
            ReadAll(*conn->Session().Execute(LongStatement(kind), {}, 0));
        } catch (const EDbError &e) {
            error = ErrorSeen::Of(e);
        }
        done = true;
    });
    while (!firstOpen && !done)
        QThread::msleep(5);
    EXPECT_TRUE(conn->AbortOperation());
    stopAsked = true;
    EXPECT_TRUE(JoinStopped(worker, done));
    EXPECT_TRUE(error.SqlState == QLatin1String("HY008") || IsCancellation(kind, error))
        << error.Message.toStdString() << " [" << error.SqlState.toStdString() << "]";
    EXPECT_EQ(SelectInt("5 AS five"), 5);
}

TEST_P(DbConformance, StoppedFetchOfAHugeResultEndsQuickly)
{
    auto q = Query(HugeResult(kind));
    int calls = 0;
    q->SetRowHook([&](int n) {
        ++calls;
        return n < 10;
    });
    q->Open();
    EXPECT_TRUE(q->FetchStopped());
    EXPECT_EQ(q->RecordCount(), 10);
    EXPECT_EQ(calls, 10);
    // The rest is not read: only what was already on its way when the fetch stopped is read
    // and dropped (what the socket buffers hold: some hundred thousand of these short rows),
    // a sliver of the hundred million.
    EXPECT_LE(q->RowsDroppedAfterStop(), 1000000);
    EXPECT_EQ(SelectInt("7 AS seven"), 7);
}

// Stop pressed while many rows are being fetched, as the query worker sees it: the cancel
// event is set (the row hook says stop from then on), then the server is asked to stop, which
// may end the fetch with the server's own cancel error before the hook is asked again. Either
// way the rows fetched so far stay in the result. Rounds, since which comes first varies.
TEST_P(DbConformance, AStopDuringAFetchKeepsTheRowsFetched)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto q = Query(HugeResult(kind));
        q->SetFetchRow(round == 0 ? 100 : 5000); // how often the hook is asked between fetches
        std::atomic<int> fetched{0};
        std::atomic<bool> stopSet{false}, done{false};
        ErrorSeen error;
        std::thread worker([&] {
            QMutexLocker lock(&conn->Mutex());
            q->SetRowHook([&](int n) {
                fetched = n;
                return !stopSet;
            });
            try {
                q->Open();
            } catch (const EDbError &e) {
                error = ErrorSeen::Of(e);
            }
            done = true;
        });
        QElapsedTimer waited;
        waited.start();
        while (fetched < 20000 + round * 30000 && !done && waited.elapsed() < 60000)
            QThread::msleep(1);
        stopSet = true;
        conn->AbortOperation();
        EXPECT_TRUE(JoinStopped(worker, done));
        EXPECT_FALSE(error.Any()) << error.Message.toStdString() << " ["
                                  << error.SqlState.toStdString() << "] after " << fetched
                                  << " rows";
        EXPECT_TRUE(q->Active());
        EXPECT_TRUE(q->FetchStopped());
        EXPECT_GE(q->RecordCount(), 20000);
        EXPECT_TRUE(conn->WaitForAbortDelivery());
        EXPECT_EQ(SelectInt("7 AS seven"), 7);
    }
}

// The stop reaches the server while the fetch waits for rows, before it next asks whether to
// go on: the statement ends with the server's stop, and the rows that came stay. The statement
// sends a few rows (large enough to leave the server's buffers at once), then works long before
// the next; the fetch asks for more than those rows, so the hook is not asked in between.
// (Firebird does not take its cancel while it fills a batch of rows: the stop reaches it a
// grace time later, when the question whether it still works deletes the statement's
// monitoring row, which ends it with the same answer.)
TEST_P(DbConformance, AStopReachingTheServerBeforeTheFetchAsksKeepsTheRows)
{
    if (kind == Kind::OdbcPg)
        GTEST_SKIP() << "psqlODBC reads the whole result before it gives the first row";
    auto q = Query(RowsThenLongWork(kind));
    q->SetFetchRow(1000);
    // Asked before the statement starts: the session is busy with it afterwards.
    const QString running = StatementRunningMs(kind, SessionId(*conn));
    std::atomic<bool> stopSet{false}, done{false};
    ErrorSeen error;
    std::thread worker([&] {
        QMutexLocker lock(&conn->Mutex());
        q->SetRowHook([&](int) { return !stopSet; });
        try {
            q->Open();
        } catch (const EDbError &e) {
            error = ErrorSeen::Of(e);
        }
        done = true;
    });
    // The first rows are sent within moments; the work after them runs far longer. A server
    // is asked how long it has worked on the statement; SQLite works in this process.
    QElapsedTimer started;
    started.start();
    TDbConnection watcher;
    std::unique_ptr<TDbQuery> examined;
    if (!running.isEmpty()) {
        watcher.SetProperties(props);
        watcher.Connect();
        examined = std::make_unique<TDbQuery>(&watcher);
        examined->SetSQL(running);
    }
    EXPECT_TRUE(WaitUntil([&] {
        if (done || !examined)
            return done || started.elapsed() > 3000;
        examined->Open();
        return !examined->Eof() && examined->Fields(0)->AsFloat() > 2000;
    }));
    stopSet = true;
    conn->AbortOperation();
    EXPECT_TRUE(JoinStopped(worker, done));
    EXPECT_FALSE(error.Any()) << error.Message.toStdString() << " ["
                              << error.SqlState.toStdString() << "] " << error.NativeCode;
    EXPECT_TRUE(q->FetchStopped());
    EXPECT_GE(q->RecordCount(), 10);
    EXPECT_TRUE(conn->WaitForAbortDelivery());
    EXPECT_EQ(SelectInt("7 AS seven"), 7);
}

// A server that stops answering (its process frozen, its host still up) while a statement
// runs: Stop returns at once, and when the stop request gets no answer the link is cut, so the
// statement ends with a lost connection instead of waiting for ever. The server is frozen by a
// relay in front of it that stops passing data (only this test's connections are affected);
// for MariaDB and Firebird the relay also holds the connections the stop request and the
// question whether the server still works open, as a frozen server would.
TEST_P(DbConformance, StopEndsAStatementOnAFrozenServer)
{
    if (kind == Kind::OdbcSqlite || kind == Kind::OdbcPg)
        GTEST_SKIP() << "ODBC sessions have no link to cut";
    TFreezableRelay relay(props.HostName, props.Port);
    ASSERT_NE(relay.Port(), 0);
    TDbConnection c;
    ConnectThrough(relay, c, 2000);
    const QString sessionId = SessionIdToEnd(c);
    const auto cleanUp = qScopeGuard([&] { EndStatementLeftOnTheServer(sessionId); });
    std::atomic<bool> abortReturned{false}, heldBeforeReturn{false};
    // The stop's own connection may reach the relay a moment before the stop returns; what
    // counts is that the stop returns while that connection is still held, well inside the
    // 5 s a connection attempt of the stop may take.
    relay.OnHeld([&] {
        for (int i = 0; i < 300 && !abortReturned; ++i)
            ::usleep(10000);
        heldBeforeReturn = heldBeforeReturn || !abortReturned;
    });

    TDbQuery q(&c);
    q.SetSQL(LongStatement(kind));
    std::atomic<bool> done{false};
    ErrorSeen error;
    const qint64 sentBefore = relay.BytesToServer();
    std::thread worker([&] {
        try {
            q.Open();
        } catch (const EDbError &e) {
            error.Message = e.Message();
            error.IsLost = dynamic_cast<const EDbConnectionLost *>(&e) != nullptr;
        }
        done = true;
    });
    // Frozen once the statement has gone out.
    ASSERT_TRUE(WaitUntil([&] { return relay.BytesToServer() > sentBefore; }));
    relay.Freeze(kind == Kind::Mysql || kind == Kind::Firebird);

    c.AbortOperation();
    abortReturned = true;
    EXPECT_FALSE(heldBeforeReturn) << "the stop waited for a connection to the frozen server";
    const bool ended = WaitUntil([&] { return done.load(); }, 60000);
    if (!ended)
        relay.Thaw(); // let the statement end so the thread can be joined
    worker.join();
    ASSERT_TRUE(ended) << "the statement still waits for the frozen server";
    EXPECT_TRUE(error.IsLost) << error.Message.toStdString();
    EXPECT_TRUE(error.Message.contains(QLatin1String("did not answer the request to stop")))
        << error.Message.toStdString();
    EXPECT_FALSE(c.Connected());

    // Once the server answers again, the connection comes back.
    relay.Thaw();
    c.Reconnect();
    TDbQuery one(&c);
    one.SetSQL(Select(kind, QStringLiteral("1 AS one")));
    one.Open();
    EXPECT_EQ(one.Fields(0)->AsInteger(), 1);
}

// A stop whose server obeys while the client is slow to read what was already sent (a busy
// machine, a slow link): the rows on their way take longer than the grace time to arrive, yet
// the link is kept, since they keep arriving; the statement ends as stopped and the session
// goes on.
TEST_P(DbConformance, StopWhileRowsStillArriveKeepsTheConnection)
{
    if (kind != Kind::Pg && kind != Kind::Mysql)
        GTEST_SKIP() << "only sessions that read the rest of a stopped result after the stop";
    TFreezableRelay relay(props.HostName, props.Port);
    ASSERT_NE(relay.Port(), 0);
    TDbConnection c;
    ConnectThrough(relay, c, 1000);
    // About 1.6 MB a second: the socket buffers' worth takes seconds, well over the grace,
    // while rows arrive far more often than once a second even on a loaded machine.
    relay.Slow(16384);

    TDbQuery q(&c);
    q.SetSQL(HugeResult(kind));
    std::atomic<int> rows{0};
    q.SetRowHook([&](int n) {
        rows = n;
        return true;
    });
    std::atomic<bool> done{false};
    ErrorSeen error;
    std::thread worker([&] {
        try {
            q.Open();
        } catch (const EDbError &e) {
            error.Message = e.Message();
            error.SqlState = e.SqlState();
            error.IsLost = dynamic_cast<const EDbConnectionLost *>(&e) != nullptr;
        }
        done = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return rows.load() > 1000; }));
    c.AbortOperation();
    const bool ended = WaitUntil([&] { return done.load(); }, 60000);
    relay.Slow(0);
    worker.join();
    ASSERT_TRUE(ended);
    EXPECT_FALSE(error.IsLost) << error.Message.toStdString();
    EXPECT_TRUE(c.Connected());
    TDbQuery one(&c);
    one.SetSQL(Select(kind, QStringLiteral("1 AS one")));
    one.Open();
    EXPECT_EQ(one.Fields(0)->AsInteger(), 1);
}

// A stopped statement the server takes long to roll back (MariaDB undoes a big INSERT ...
// SELECT row by row): the server still answers, so only the statement ends, and the session
// keeps the transaction it was in.
TEST_P(DbConformance, StopOfALongRollbackKeepsTheSessionAndItsTransaction)
{
    if (kind != Kind::Mysql)
        GTEST_SKIP() << "only MariaDB rolls a stopped statement back after the stop's answer";
    const QString t = CreateTable("tvm_stopt", QStringLiteral("id bigint"));
    TDbConnection c;
    c.SetProperties(props);
    const int graceMs = 200;
    c.SetAbortGraceMs(graceMs);
    c.Connect();
    auto run = [&](const QString &sql) {
        TDbQuery q(&c);
        q.SetSQL(sql);
        q.ExecSQL();
    };
    run(QStringLiteral("START TRANSACTION"));
    run(QStringLiteral("INSERT INTO %1 VALUES (7)").arg(t));

    TDbQuery insert(&c);
    insert.SetSQL(QStringLiteral("INSERT INTO %1 SELECT seq FROM seq_1_to_300000000").arg(t));
    std::atomic<bool> done{false};
    ErrorSeen error;
    std::thread worker([&] {
        try {
            insert.ExecSQL();
        } catch (const EDbError &e) {
            error.Message = e.Message();
            error.IsLost = dynamic_cast<const EDbConnectionLost *>(&e) != nullptr;
        }
        done = true;
    });
    // Long enough to insert far more rows than the server rolls back within the grace time.
    QThread::msleep(2000);
    QElapsedTimer stopped;
    stopped.start();
    ASSERT_TRUE(c.AbortOperation());
    ASSERT_TRUE(JoinStopped(worker, done));
    EXPECT_GT(stopped.elapsed(), 2 * graceMs) << "the rollback was too quick to show anything";
    EXPECT_FALSE(error.IsLost) << error.Message.toStdString();
    EXPECT_TRUE(error.Any());
    ASSERT_TRUE(c.Connected());

    TDbQuery state(&c);
    state.SetSQL(QStringLiteral("SELECT @@in_transaction, count(*), sum(id = 7) FROM %1").arg(t));
    state.Open();
    EXPECT_EQ(state.Fields(0)->AsInteger(), 1);
    EXPECT_EQ(state.Fields(1)->AsInteger(), 1); // row 7 only: the stopped statement undone
    EXPECT_EQ(state.Fields(2)->AsInteger(), 1);
    state.Close();
    run(QStringLiteral("ROLLBACK"));
}

TEST_P(DbConformance, ReconnectAfterTheServerClosedTheSession)
{
    if (kind == Kind::OdbcSqlite)
        GTEST_SKIP() << "SQLite has no server that could close the session";
    auto pidQuery = Query(SessionIdQuery(kind));
    pidQuery->Open();
    qlonglong pid = pidQuery->Fields(0)->AsLargeInt();

    int lost = 0;
    QObject::connect(conn.get(), &TDbConnection::ConnectionLost, [&] { ++lost; });
    TDbConnection killer;
    killer.SetProperties(props);
    killer.Connect();
    auto q = Query(Select(kind, QStringLiteral("1 AS one")));

    // Both ways back are tried: Connect replaces the lost session, and so does Reconnect.
    for (const bool useReconnect : {false, true}) {
        SCOPED_TRACE(useReconnect ? "Reconnect" : "Connect");
        killer.ExecuteDirect(KillSession(kind, pid));
        // The server may need a moment to close the socket.
        bool lostSeen = false;
        EXPECT_TRUE(WaitUntil([&] {
            try {
                q->Open();
            } catch (const EDbConnectionLost &) {
                lostSeen = true;
            }
            return lostSeen;
        }));
        EXPECT_FALSE(conn->Connected());
        EXPECT_EQ(lost, useReconnect ? 2 : 1);
        EXPECT_TRUE(pidQuery->IsResultSetClosed());
        EXPECT_THROW(conn->PingServer(), EDbError);

        if (useReconnect)
            conn->Reconnect();
        else
            conn->Connect();
        EXPECT_TRUE(conn->Connected());
        conn->PingServer();
        q->Open();
        EXPECT_EQ(q->Fields(0)->AsInteger(), 1);

        pidQuery->Open();
        pid = pidQuery->Fields(0)->AsLargeInt();
    }
}

TEST_P(DbConformance, TransactionsCommitAndRollBack)
{
    const QString t = CreateTable("tvm_tx", QStringLiteral("id integer primary key"));
    EXPECT_FALSE(conn->InTransaction());
    conn->StartTransaction();
    EXPECT_TRUE(conn->InTransaction());
    conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (1)").arg(t));
    conn->Rollback();
    EXPECT_FALSE(conn->InTransaction());
    conn->StartTransaction();
    conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (2)").arg(t));
    conn->Commit();
    auto q = Query(QStringLiteral("SELECT id FROM %1").arg(t));
    q->Open();
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->Fields(0)->AsInteger(), 2);
}

TEST_P(DbConformance, ReadOnlyLoginRefusesWrites)
{
    const QString t = CreateTable("tvm_ro", QStringLiteral("id integer"));
    TDbConnectionProperties ro = props;
    ro.ReadOnly = true;
    TDbConnection c;
    c.SetProperties(ro);
    c.Connect();
    try {
        c.ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (1)").arg(t));
        FAIL() << "a read-only session wrote";
    } catch (const EDbError &e) {
        if (kind == Kind::OdbcSqlite) { // its driver gives every error the general state
            EXPECT_TRUE(e.Message().contains(QLatin1String("readonly")))
                << e.Message().toStdString();
        } else {
            EXPECT_EQ(e.SqlState(), QStringLiteral("25006")) << e.Message().toStdString();
        }
    }
    // Reading still works.
    TDbQuery read(&c);
    read.SetSQL(QStringLiteral("SELECT count(*) FROM %1").arg(t));
    read.Open();
    EXPECT_EQ(read.Fields(0)->AsInteger(), 0);
}

TEST_P(DbConformance, RecordEditsWriteBackByKey)
{
    const QString t = CreateTable(
        "tvm_edit", QStringLiteral("id integer primary key, name varchar(20), qty integer"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (1, 'one', 10)").arg(t));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (2, 'two', 20)").arg(t));
    auto q = Query(QStringLiteral("SELECT id, name, qty FROM %1 ORDER BY id").arg(t));
    q->Open();
    ASSERT_TRUE(q->CanModify());

    q->SetRecNo(2);
    q->Edit();
    q->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("TWO"));
    q->Post();
    q->Append();
    q->FieldByName(QStringLiteral("id"))->SetValue(3);
    q->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("three"));
    q->Post();
    EXPECT_EQ(q->RecordCount(), 3);
    q->SetRecNo(1);
    q->Delete();
    EXPECT_EQ(q->RecordCount(), 2);

    auto check = Query(QStringLiteral("SELECT id, name, qty FROM %1 ORDER BY id").arg(t));
    check->Open();
    ASSERT_EQ(check->RecordCount(), 2);
    EXPECT_EQ(check->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("TWO"));
    EXPECT_EQ(check->FieldByName(QStringLiteral("qty"))->AsInteger(), 20);
    check->Next();
    EXPECT_EQ(check->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("three"));
    EXPECT_TRUE(check->FieldByName(QStringLiteral("qty"))->IsNull());

    // Another session changes the row; refreshing the current row shows it.
    conn->ExecuteDirect(QStringLiteral("UPDATE %1 SET qty = 99 WHERE id = 2").arg(t));
    q->SetRecNo(1);
    q->RefreshCurrentRow();
    EXPECT_EQ(q->FieldByName(QStringLiteral("qty"))->AsInteger(), 99);

    // No key in the result, or a computed result: not modifiable.
    auto noKey = Query(QStringLiteral("SELECT name FROM %1").arg(t));
    noKey->Open();
    EXPECT_FALSE(noKey->CanModify());
    EXPECT_THROW(noKey->Edit(), EDbUsageError);
}

TEST_P(DbConformance, RecordEditsChangeExactlyOneRow)
{
    auto names = [&](const QString &table) {
        auto q = Query(QStringLiteral("SELECT name FROM %1").arg(table));
        q->Open();
        QStringList out;
        for (; !q->Eof(); q->Next())
            out.append(q->Fields(0)->AsString());
        out.sort();
        return out.join(QLatin1Char(','));
    };

    // A unique index over a column that allows NULL: any number of rows may hold NULL there, so
    // the index identifies no single row and the result is not editable.
    const QString loose = CreateTable("tvm_loose", QStringLiteral("u integer, name varchar(20)"));
    Ddl(*conn,
        QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (u)").arg(UniqueName("tvm_loose_ux"), loose));
    for (const char *row : {"1, 'a'", "NULL, 'b'", "NULL, 'c'"})
        conn->ExecuteDirect(
            QStringLiteral("INSERT INTO %1 (u, name) VALUES (%2)").arg(loose, QLatin1String(row)));
    auto q = Query(QStringLiteral("SELECT u, name FROM %1 ORDER BY name").arg(loose));
    q->Open();
    EXPECT_FALSE(q->CanModify());
    EXPECT_TRUE(q->ReadOnlyReason().contains(QLatin1String("allows NULL")))
        << q->ReadOnlyReason().toStdString();
    q->SetRecNo(2);
    try {
        q->Delete();
        FAIL() << "a row found by a NULL key was deleted";
    } catch (const EDbUsageError &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("allows NULL")))
            << e.Message().toStdString();
    }
    EXPECT_THROW(q->Edit(), EDbUsageError);
    EXPECT_EQ(names(loose), QStringLiteral("a,b,c"));

    // A unique index over NOT NULL columns identifies rows. Should its key match more than one
    // row after all (here the index was dropped and a duplicate added after the result was
    // read), the edit is undone: in auto-commit, and inside the user's transaction, which goes
    // on unharmed.
    const QString t =
        CreateTable("tvm_strict", QStringLiteral("u integer not null, name varchar(20)"));
    const QString index = UniqueName("tvm_strict_ux");
    Ddl(*conn, QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (u)").arg(index, t));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 (u, name) VALUES (1, 'a')").arg(t));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 (u, name) VALUES (2, 'b')").arg(t));
    auto e = Query(QStringLiteral("SELECT u, name FROM %1 ORDER BY u").arg(t));
    e->Open();
    ASSERT_TRUE(e->CanModify()) << e->ReadOnlyReason().toStdString();
    Ddl(*conn, DropIndex(kind, index, t));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 (u, name) VALUES (1, 'dup')").arg(t));

    auto expectUndone = [](const std::function<void()> &edit) {
        try {
            edit();
            ADD_FAILURE() << "an edit of two rows went through";
        } catch (const EDbError &err) {
            EXPECT_TRUE(err.Message().contains(QLatin1String("2 rows")))
                << err.Message().toStdString();
        }
    };
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "auto-commit");
        if (inTransaction)
            conn->StartTransaction();
        e->First();
        e->Edit();
        e->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("changed"));
        expectUndone([&] { e->Post(); });
        e->Cancel();
        expectUndone([&] { e->Delete(); });
        EXPECT_EQ(names(t), QStringLiteral("a,b,dup"));
        EXPECT_EQ(conn->InTransaction(), inTransaction);

        // A row the key still identifies is changed as before.
        e->SetRecNo(2);
        e->Edit();
        e->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("b2"));
        e->Post();
        EXPECT_EQ(names(t), QStringLiteral("a,b2,dup"));
        if (inTransaction) {
            conn->Rollback();
            EXPECT_EQ(names(t), QStringLiteral("a,b,dup"));
        } else {
            conn->ExecuteDirect(QStringLiteral("UPDATE %1 SET name = 'b' WHERE u = 2").arg(t));
        }
    }
}

TEST_P(DbConformance, ProcedureCallsReturnOutputValues)
{
    if (kind == Kind::OdbcSqlite)
        GTEST_SKIP() << "SQLite has no stored procedures";
    if (kind == Kind::OdbcPg)
        GTEST_SKIP()
            << "the PostgreSQL ODBC driver answers SQLProcedureColumns with no rows, so parameters "
               "cannot be discovered";
    const QString fn = UniqueName("tvm_add");
    const QString proc = UniqueName("tvm_proc");
    const ProcedureSql sql = Procedures(kind, fn, proc);
    drops << sql.Drops;
    for (const QString &create : sql.Create)
        Ddl(*conn, create);

    TDbStoredProc f(conn.get());
    f.SetStoredProcName(fn);
    ASSERT_EQ(f.Params().Count(), 3);
    EXPECT_EQ(f.Params()[0].ParamType(), ptResult);
    EXPECT_EQ(f.Params()[1].ParamType(), ptInput);
    f.Params()[1].SetValue(2);
    f.Params()[2].SetValue(3);
    f.ExecProc();
    EXPECT_EQ(f.Params()[0].Value().toInt(), 5);
    TDbStoredProc p(conn.get());
    p.SetStoredProcName(proc);
    ASSERT_EQ(p.Params().Count(), sql.ProcParamCount);
    // In declared order: a, (b,) the sum, c.
    const int n = sql.ProcParamCount;
    EXPECT_EQ(p.Params()[0].ParamType(), ptInput);
    EXPECT_EQ(p.Params()[n - 2].Name().compare(sql.SumParam, Qt::CaseInsensitive), 0);
    EXPECT_EQ(p.Params()[n - 2].ParamType(), sql.SumIsInOut ? ptInputOutput : ptOutput);
    EXPECT_EQ(p.Params()[n - 1].Name().compare(QLatin1String("c"), Qt::CaseInsensitive), 0);
    EXPECT_EQ(p.Params()[n - 1].ParamType(), ptOutput);
    p.Params().ParamByName(QStringLiteral("a")).SetValue(4);
    p.Params().ParamByName(QStringLiteral("b")).SetValue(5);
    p.ExecProc();
    EXPECT_EQ(p.Params().ParamByName(sql.SumParam).Value().toInt(), 9);
    EXPECT_EQ(p.Params().ParamByName(QStringLiteral("c")).AsString(), QStringLiteral("x4"));

    TDbStoredProc missing(conn.get());
    EXPECT_THROW(missing.SetStoredProcName(UniqueName("tvm_nothing")), EDbError);
}

TEST_P(DbConformance, MetadataOfEveryKind)
{
    // Two tables whose names differ only where the first has "_": an exact name must not
    // match the other as a pattern would.
    const QString base = UniqueName("tvmmeta").remove(QLatin1Char('_'));
    const QString t1 = base + QStringLiteral("_a");
    const QString t2 = base + QStringLiteral("xa");
    Ddl(*conn, QStringLiteral("CREATE TABLE %1 (id integer primary key, code varchar(20) not null "
                              "unique, note %2)")
                   .arg(t1, Types(kind).Text));
    drops.append(DropTable(kind, t1));
    Ddl(*conn, QStringLiteral("CREATE TABLE %1 (other integer)").arg(t2));
    drops.append(DropTable(kind, t2));
    // Names as the catalog keeps them.
    const QString s1 = StoredName(kind, t1), s2 = StoredName(kind, t2);
    const QString schema = UsesPostgres(kind) ? QStringLiteral("public") : QString();

    auto names = [](TDbDataSet &ds) {
        return ds.FieldNames().join(QLatin1Char(',')).toStdString();
    };
    auto column = [](TDbDataSet &ds, const char *name) {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out.append(ds.FieldByName(QLatin1String(name))->AsString());
        return out;
    };

    TDbMetadataArgs a;
    a.SchemaPattern = schema;
    a.TablePattern = base + QStringLiteral("%");
    auto tables = conn->Metadata(TDbMetadataKind::Tables, a);
    EXPECT_EQ(names(*tables), "TABLE_CAT,TABLE_SCHEM,TABLE_NAME,TABLE_TYPE,REMARKS");
    QStringList found = column(*tables, "TABLE_NAME");
    found.sort();
    QStringList expected{s1, s2};
    expected.sort();
    EXPECT_EQ(found, expected);
    EXPECT_EQ(column(*tables, "TABLE_TYPE"),
              (QStringList{QStringLiteral("TABLE"), QStringLiteral("TABLE")}));
    EXPECT_TRUE(conn->GetTableNames(schema, t1).contains(s1));

    TDbMetadataArgs c;
    c.Schema = schema;
    c.Table = s1;
    auto cols = conn->Metadata(TDbMetadataKind::Columns, c);
    EXPECT_EQ(
        names(*cols),
        "TABLE_CAT,TABLE_SCHEM,TABLE_NAME,COLUMN_NAME,DATA_TYPE,TYPE_NAME,COLUMN_SIZE,BUFFER_"
        "LENGTH,"
        "DECIMAL_DIGITS,NUM_PREC_RADIX,NULLABLE,REMARKS,COLUMN_DEF,ORDINAL_POSITION,IS_NULLABLE");
    EXPECT_EQ(column(*cols, "COLUMN_NAME"),
              (QStringList{StoredName(kind, QStringLiteral("id")),
                           StoredName(kind, QStringLiteral("code")),
                           StoredName(kind, QStringLiteral("note"))}));
    cols->First();
    EXPECT_TRUE(IsIntegerFieldType(
        TFieldType(cols->FieldByName(QStringLiteral("DATA_TYPE"))->AsInteger())));
    cols->Next();
    EXPECT_EQ(cols->FieldByName(QStringLiteral("COLUMN_SIZE"))->AsInteger(), 20);
    EXPECT_EQ(cols->FieldByName(QStringLiteral("IS_NULLABLE"))->AsString(), QStringLiteral("NO"));
    EXPECT_EQ(cols->FieldByName(QStringLiteral("ORDINAL_POSITION"))->AsInteger(), 2);

    auto pk = conn->Metadata(TDbMetadataKind::PrimaryKeys, c);
    EXPECT_EQ(names(*pk), "TABLE_CAT,TABLE_SCHEM,TABLE_NAME,COLUMN_NAME,KEY_SEQ,PK_NAME");
    EXPECT_EQ(column(*pk, "COLUMN_NAME"), QStringList{StoredName(kind, QStringLiteral("id"))});
    EXPECT_EQ(column(*pk, "KEY_SEQ"), QStringList{QStringLiteral("1")});

    c.UniqueOnly = true;
    auto ix = conn->Metadata(TDbMetadataKind::IndexInfo, c);
    EXPECT_EQ(names(*ix), "TABLE_CAT,TABLE_SCHEM,TABLE_NAME,NON_UNIQUE,INDEX_QUALIFIER,INDEX_NAME,"
                          "TYPE,ORDINAL_POSITION,"
                          "COLUMN_NAME,ASC_OR_DESC,CARDINALITY,PAGES,FILTER_CONDITION");
    EXPECT_TRUE(column(*ix, "COLUMN_NAME").contains(StoredName(kind, QStringLiteral("code"))));
    for (ix->First(); !ix->Eof(); ix->Next())
        EXPECT_FALSE(ix->FieldByName(QStringLiteral("NON_UNIQUE"))->AsBoolean());

    EXPECT_EQ(names(*conn->Metadata(TDbMetadataKind::Catalogs, {})), "TABLE_CAT");
    auto schemas = conn->Metadata(TDbMetadataKind::Schemas, {});
    EXPECT_EQ(names(*schemas), "TABLE_SCHEM,TABLE_CATALOG");
    if (!schema.isEmpty()) {
        EXPECT_TRUE(column(*schemas, "TABLE_SCHEM").contains(schema));
    }
    auto types = conn->Metadata(TDbMetadataKind::TableTypes, {});
    EXPECT_EQ(names(*types), "TABLE_TYPE");
    EXPECT_TRUE(column(*types, "TABLE_TYPE").contains(QStringLiteral("TABLE")));

    auto procs = conn->Metadata(TDbMetadataKind::Procedures, {});
    EXPECT_EQ(names(*procs), "PROCEDURE_CAT,PROCEDURE_SCHEM,PROCEDURE_NAME,REMARKS,PROCEDURE_TYPE");
    // (SQLite has no procedures; the PostgreSQL ODBC driver lists no parameters.)
    if (kind != Kind::OdbcSqlite && kind != Kind::OdbcPg) {
        const QString fn = StoredName(kind, UniqueName("tvm_meta_fn"));
        Ddl(*conn, MetaFunction(kind, fn));
        drops.append(DropFunction(kind, fn));
        TDbMetadataArgs pa;
        pa.SchemaPattern = schema;
        pa.ProcedurePattern = fn;
        EXPECT_EQ(column(*conn->Metadata(TDbMetadataKind::Procedures, pa), "PROCEDURE_NAME"),
                  QStringList{fn});
        TDbMetadataArgs p;
        p.Schema = schema;
        p.Procedure = fn;
        auto pc = conn->Metadata(TDbMetadataKind::ProcedureColumns, p);
        EXPECT_EQ(names(*pc), "PROCEDURE_CAT,PROCEDURE_SCHEM,PROCEDURE_NAME,COLUMN_NAME,COLUMN_"
                              "TYPE,DATA_TYPE,TYPE_NAME,"
                              "PRECISION,LENGTH,SCALE,RADIX,NULLABLE,REMARKS");
        QStringList kinds = column(*pc, "COLUMN_TYPE");
        EXPECT_EQ(kinds, (QStringList{QString::number(pctReturn), QString::number(pctIn),
                                      QString::number(pctIn)}));
    }
    EXPECT_FALSE(conn->ServerVersion().isEmpty());
    EXPECT_FALSE(conn->ClientVersion().isEmpty());
    EXPECT_FALSE(conn->LibraryPath().isEmpty());
}

TEST_P(DbConformance, ConnectionEventsReachTheMainThread)
{
    // A reconnect made on a worker thread is reported to receivers in the main thread there.
    QObject receiver;
    Qt::HANDLE seenOn = nullptr;
    int connects = 0;
    QObject::connect(conn.get(), &TDbConnection::AfterConnect, &receiver, [&] {
        seenOn = QThread::currentThreadId();
        ++connects;
    });
    std::thread worker([&] { conn->Reconnect(); });
    worker.join();
    EXPECT_EQ(connects, 0); // queued, not run on the worker
    QCoreApplication::processEvents();
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(seenOn, QThread::currentThreadId());
}

TEST_P(DbConformance, BusyConnectionSkipsThePing)
{
    EXPECT_TRUE(conn->TryPingServer());
    std::atomic<bool> locked{false}, release{false};
    std::thread worker([&] {
        QMutexLocker lock(&conn->Mutex());
        locked = true;
        while (!release)
            QThread::msleep(5);
    });
    while (!locked)
        QThread::msleep(5);
    EXPECT_FALSE(conn->TryPingServer());
    release = true;
    worker.join();
    EXPECT_TRUE(conn->TryPingServer());
}

// A statement that needed a check of its text while no session said its set runs in a
// session whose characters never end in an ASCII byte, and in no other.
TEST_P(DbConformance, AnUncheckedStatementRunsOnlyInASetWithoutAsciiTrailBytes)
{
    if (kind != Kind::Pg && kind != Kind::Mysql)
        GTEST_SKIP() << "only sessions that say the set they read text in";
    const auto run = [&](const QString &sql) {
        TDbQuery q(conn.get());
        q.SetSQL(sql);
        q.SetCheckedClientCharset(TDbQuery::kUncheckedCharset);
        q.ExecSQL();
    };
    const QString toSjis = kind == Kind::Pg ? QStringLiteral("set client_encoding = 'SJIS'")
                                            : QStringLiteral("set names sjis");
    const QString toUtf8 = kind == Kind::Pg ? QStringLiteral("set client_encoding = 'UTF8'")
                                            : QStringLiteral("set names utf8mb4");
    run(Select(kind, QStringLiteral("1 AS one")));
    TDbQuery set(conn.get());
    set.SetSQL(toSjis);
    set.ExecSQL();
    try {
        run(Select(kind, QStringLiteral("1 AS one")));
        ADD_FAILURE() << "ran in SJIS unchecked";
    } catch (const EDbError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("which it could not be checked for")))
            << e.Message().toStdString();
    }
    set.SetSQL(toUtf8);
    set.ExecSQL();
    run(Select(kind, QStringLiteral("1 AS one")));
}

INSTANTIATE_TEST_SUITE_P(Backends, DbConformance,
                         ::testing::Values("pg", "odbc_sqlite", "odbc_pg", "mysql", "firebird"),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return info.param;
                         });

} // namespace
