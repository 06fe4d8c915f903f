/*
 * Checks the order, naming, cancellation, timing, error texts and shutdown of a query manager
 * without touching a database. A test scripts what the fake does per statement, queues items, then
 * turns the main thread's event loop until the completion callbacks have stored their results. The
 * items run on a worker thread while their callbacks are posted to the main thread, so waiting
 * without processing events delivers nothing. Gates, cancel events and a held connection mutex
 * keep an item at a known point while the main thread acts on it.
 */
#include "QueryManagerFake.h"

#include "connections/metadata/DBBaseMetaInfo.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"

#include <gtest/gtest.h>

#include <QMutexLocker>
#include <QObject>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace {

// A query manager over the fake, with the results its callbacks received.
struct Fixture
{
    Fixture()
    {
        // The fake gets pointers to the fixture's flags, so its abort and its destruction can
        // still be read after the manager has deleted it.
        auto ops = std::make_unique<TFakeQueryTaskOps>(&destroyed, &aborted);
        fake = ops.get();
        manager = std::make_unique<TQueryManager>(std::move(ops));
    }

    // A completion callback owned by the given object that keeps its result.
    TTaskDoneMethod Keep(QObject *owner = nullptr)
    {
        // Without an owner the callback is tied to the fixture's context object, which lives as
        // long as the fixture. The lambda writes into the fixture and checks that it was called on
        // the main thread, so results needs no lock.
        return TTaskDoneMethod(owner ? owner : &context, [this](TTaskResult &r) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            results.push_back(r);
        });
    }
    // Counts what has been received in total, not since the last call: a test that waits twice
    // passes the running sum, such as 5 and then 6. False means the ten seconds ran out.
    bool WaitForResults(size_t count)
    {
        return ProcessEventsUntil([&] { return results.size() >= count; });
    }

    // Members are destroyed in reverse order, so the flags and the context must stay declared
    // above the manager: the fake writes the flags from its destructor, which runs while the
    // manager goes down.
    std::atomic<bool> destroyed{false};
    std::atomic<bool> aborted{false};
    QObject context;
    // Not owned: the manager deletes the fake, so this pointer dangles once the manager is reset.
    TFakeQueryTaskOps *fake = nullptr;
    std::unique_ptr<TQueryManager> manager;
    std::vector<TTaskResult> results;
};

} // namespace

TEST(QueryManager, ItemsRunInOrderAndShareOneCounter)
{
    Fixture f;
    f.fake->Statements[FakeQuery(1).get()] = TFakeStatement().WithRows(3);
    f.fake->Statements[FakeQuery(3).get()] = TFakeStatement().WithAffected(7);
    auto proc = std::make_shared<TSProcInfo>();
    proc->ProcName = QStringLiteral("p");
    std::vector<TTaskResultMetaData> meta;

    f.manager->QueueQuery(FakeQuery(1), 0, f.Keep(), nullptr);
    // The metadata item sits between numbered items on purpose: the names expected below are Query
    // 1, SProc 2 and Query 3, so it takes its turn in the queue but uses up no number.
    f.manager->QueueMetaData(
        zolTables, "c", "s", "",
        TMetaDataDoneMethod(&f.context, [&](TTaskResultMetaData &r) { meta.push_back(r); }),
        nullptr);
    f.manager->QueueSProc(proc, f.Keep(), nullptr);
    f.manager->QueueCommand(FakeQuery(3), f.Keep(), nullptr);
    ASSERT_TRUE(f.WaitForResults(3));
    // Metadata results go to their own vector, which the wait for the three task results does not
    // cover.
    ASSERT_TRUE(ProcessEventsUntil([&] { return meta.size() == 1; }));

    // The metadata entry ends in a dot because the fake joins catalog, schema and name, and the
    // name is empty here.
    EXPECT_EQ(f.fake->Calls(), QStringList({"connect 1", "open 1", "meta Tables c.s.", "sproc p",
                                            "connect 3", "exec 3"}));
    ASSERT_EQ(f.results.size(), 3u);
    EXPECT_EQ(f.results[0].Name, "Query 1");
    EXPECT_EQ(f.results[0].Action, taQuery);
    EXPECT_EQ(f.results[0].Query, FakeQuery(1));
    EXPECT_EQ(f.results[0].RecordsWalked, 3);
    EXPECT_EQ(f.results[1].Name, "SProc 2");
    EXPECT_EQ(f.results[1].Action, taSProc);
    EXPECT_EQ(f.results[1].Query, nullptr);
    EXPECT_EQ(f.results[1].FeedbackType, fbComplete);
    EXPECT_EQ(f.results[2].Name, "Query 3");
    EXPECT_EQ(f.results[2].Action, taCommand);
    // For a command the count is the number of affected rows the statement reported, 7 here; there
    // is no fetch, hence the zero fetch time below.
    EXPECT_EQ(f.results[2].RecordsWalked, 7);
    EXPECT_EQ(f.results[2].FetchTime, 0);
    for (const TTaskResult &r : f.results) {
        EXPECT_NE(r.TaskThreadID, quint32(gettid())) << "ran on the main thread";
        EXPECT_EQ(r.TaskThreadID, f.results[0].TaskThreadID) << "one worker thread";
    }
    EXPECT_EQ(meta[0].Action, taMetaData);
    EXPECT_EQ(meta[0].MetaType, zolTables);
    EXPECT_TRUE(meta[0].ErrorMessage.isEmpty());
}

TEST(QueryManager, RecordLimitAndEmptyResults)
{
    Fixture f;
    struct Case
    {
        int rows;
        int limit;
        qint64 walked;
    };
    // Zero and negative limits mean no limit. The fake ignores the limit passed to Open and stops
    // when the row hook returns false, so in {5, 1, 1} it is the hook that ends the walk after one
    // row. A limit above the row count, as in {5, 9, 5}, changes nothing.
    const Case cases[] = {{5, 1, 1}, {5, 0, 5}, {5, -1, 5}, {5, 5, 5},
                          {5, 9, 5}, {0, 0, 0}, {0, 3, 0}};
    int id = 0;
    for (const Case &c : cases) {
        f.fake->Statements[FakeQuery(++id).get()] = TFakeStatement().WithRows(c.rows);
        f.manager->QueueQuery(FakeQuery(id), c.limit, f.Keep(), nullptr);
    }
    ASSERT_TRUE(f.WaitForResults(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(f.results[i].RecordsWalked, cases[i].walked) << "case " << i;
        EXPECT_EQ(f.results[i].FeedbackType, fbComplete) << "case " << i;
    }
}

TEST(QueryManager, CancelEventSetBeforeTheItemRuns)
{
    Fixture f;
    f.fake->Statements[FakeQuery(1).get()] = TFakeStatement().WithRows(3);
    f.fake->Statements[FakeQuery(2).get()] = TFakeStatement().WithAffected(3);
    // Created already signalled and shared by both items, so each finds the cancel request before
    // it does any work.
    auto cancel = std::make_shared<TManualResetEvent>(true);
    f.manager->QueueQuery(FakeQuery(1), 0, f.Keep(), cancel);
    f.manager->QueueCommand(FakeQuery(2), f.Keep(), cancel);
    ASSERT_TRUE(f.WaitForResults(2));
    EXPECT_TRUE(f.fake->Calls().isEmpty()) << "neither connected nor opened";
    for (const TTaskResult &r : f.results) {
        EXPECT_EQ(r.FeedbackType, fbCanceled);
        EXPECT_EQ(r.RecordsWalked, 0);
        EXPECT_EQ(r.RunTime, 0);
        EXPECT_EQ(r.FetchTime, 0);
        EXPECT_TRUE(r.ErrorMessage.isEmpty());
    }
    // A cancelled result still carries its query, so the receiver can tell which one was dropped.
    EXPECT_EQ(f.results[0].Query, FakeQuery(1));
}

// A stop that comes while the connection is busy elsewhere, once the item has connected: the
// statement must not start. Holding the connection here keeps the item between its connect
// and its statement while Stop sets the cancel event and finds the connection taken.
TEST(QueryManager, AStopWhileTheItemWaitsForTheConnectionKeepsTheStatementFromStarting)
{
    Fixture f;
    TDbConnection connection;
    for (const bool query : {true, false}) {
        SCOPED_TRACE(query ? "query" : "command");
        // Both rounds use the same fixture; without clearing, the wait for one result would be met
        // by the first round's.
        f.results.clear();
        // A real query on a real connection is needed here, because the test works through the
        // connection's mutex.
        auto q = std::make_shared<TDbQuery>(&connection);
        f.fake->Statements[q.get()] = TFakeStatement().WithRows(1).WithAffected(1);
        f.fake->Connections[q.get()] = &connection;
        auto cancel = std::make_shared<TManualResetEvent>();
        {
            // The lock must end with this block, before the wait for the result: while it is held
            // the worker cannot get past the connection.
            QMutexLocker held(&connection.Mutex());
            const qsizetype callsBefore = f.fake->Calls().size();
            if (query)
                f.manager->QueueQuery(q, 0, f.Keep(), cancel);
            else
                f.manager->QueueCommand(q, f.Keep(), cancel);
            // The new call is the connect, recorded before the item needs the mutex. Seeing it
            // proves that the item was not cancelled before it started.
            ASSERT_TRUE(ProcessEventsUntil([&] { return f.fake->Calls().size() > callsBefore; }));
            QThread::msleep(50); // on to the connection, which this thread holds
            cancel->SetEvent();
        }
        ASSERT_TRUE(f.WaitForResults(1));
        EXPECT_EQ(f.results[0].FeedbackType, fbCanceled);
        EXPECT_FALSE(f.fake->Calls().last().startsWith(query ? "open" : "exec"))
            << f.fake->Calls().join(", ").toStdString();
    }
}

TEST(QueryManager, CancelEventSetDuringTheFetchEndsTheWalk)
{
    Fixture f;
    auto cancel = std::make_shared<TManualResetEvent>();
    f.fake->Statements[FakeQuery(1).get()] =
        TFakeStatement().WithRows(100).WithOnRow([cancel](int row) {
            // This runs before the row is handed to the worker, so row 4 is still counted and the
            // walk ends there: 4 records, with rows 5 to 100 never delivered.
            if (row == 4)
                cancel->SetEvent();
        });
    f.manager->QueueQuery(FakeQuery(1), 0, f.Keep(), cancel);
    ASSERT_TRUE(f.WaitForResults(1));
    EXPECT_EQ(f.results[0].FeedbackType, fbCanceled);
    EXPECT_EQ(f.results[0].RecordsWalked, 4);
}

TEST(QueryManager, FailuresArriveInTheResult)
{
    Fixture f;
    // The tail after the line break lets the test see which protocol shortens the message: under
    // POSTGRESQL the source file part is cut off, under ODBC_W the text arrives whole.
    const QString pgMessage =
        QStringLiteral("ERROR:  relation \"x\" does not exist\n source file: parse_relation.c");
    auto throwDb = [pgMessage] { throw EDbError(pgMessage, QStringLiteral("42P01")); };
    f.fake->Statements[FakeQuery(1).get()] =
        TFakeStatement().WithProtocol("POSTGRESQL").WithFail(throwDb);
    f.fake->Statements[FakeQuery(2).get()] =
        TFakeStatement().WithProtocol("ODBC_W").WithFail(throwDb);
    f.fake->Statements[FakeQuery(3).get()] =
        TFakeStatement().WithFail([] { throw std::runtime_error("plain failure"); });
    // Something that is no std::exception must not end the worker either. It has no text of its
    // own, so the loop below only asks for a message that is not empty.
    f.fake->Statements[FakeQuery(4).get()] = TFakeStatement().WithFail([] { throw 42; });
    auto proc = std::make_shared<TSProcInfo>();
    proc->ProcName = QStringLiteral("p");
    f.fake->StoredProc = [](TSProcInfo &) {
        throw EDbError(QStringLiteral("no such procedure"), "42883");
    };

    f.manager->QueueQuery(FakeQuery(1), 0, f.Keep(), nullptr);
    f.manager->QueueCommand(FakeQuery(2), f.Keep(), nullptr);
    f.manager->QueueQuery(FakeQuery(3), 0, f.Keep(), nullptr);
    f.manager->QueueCommand(FakeQuery(4), f.Keep(), nullptr);
    f.manager->QueueSProc(proc, f.Keep(), nullptr);
    ASSERT_TRUE(f.WaitForResults(5));

    for (const TTaskResult &r : f.results) {
        EXPECT_EQ(r.FeedbackType, fbError);
        EXPECT_EQ(r.RecordsWalked, 0);
        EXPECT_EQ(r.RunTime, 0);
        EXPECT_FALSE(r.ErrorMessage.isEmpty());
    }
    EXPECT_EQ(f.results[0].ErrorMessage, "ERROR:  relation \"x\" does not exist");
    // The short message depends on the kind of failure: the error code for this query, nothing for
    // a plain exception, and the message itself for the stored procedure, although that error has
    // a code too.
    EXPECT_EQ(f.results[0].ErrorMessageShort, "42P01");
    EXPECT_EQ(f.results[1].ErrorMessage, pgMessage);
    EXPECT_EQ(f.results[2].ErrorMessage, "plain failure");
    EXPECT_EQ(f.results[2].ErrorMessageShort, "");
    EXPECT_EQ(f.results[4].ErrorMessage, "no such procedure");
    EXPECT_EQ(f.results[4].ErrorMessageShort, "no such procedure");

    // The worker is still alive after all that.
    f.fake->Statements[FakeQuery(5).get()] = TFakeStatement().WithRows(1);
    f.manager->QueueQuery(FakeQuery(5), 0, f.Keep(), nullptr);
    ASSERT_TRUE(f.WaitForResults(6));
    EXPECT_EQ(f.results[5].FeedbackType, fbComplete);
}

TEST(QueryManager, EveryQueryOrCommandOccupiesTheWorkerForAtLeast15Ms)
{
    Fixture f;
    f.fake->Statements[FakeQuery(1).get()] = TFakeStatement().WithAffected(1);
    f.fake->Statements[FakeQuery(2).get()] = TFakeStatement().WithAffected(1).WithWork(2);
    f.fake->Statements[FakeQuery(3).get()] = TFakeStatement().WithRows(2);
    // The last command is there to give item 3 a following connect to measure against; its own
    // stay on the worker is not checked.
    f.fake->Statements[FakeQuery(4).get()] = TFakeStatement().WithAffected(1);
    f.manager->QueueCommand(FakeQuery(1), f.Keep(), nullptr);
    f.manager->QueueCommand(FakeQuery(2), f.Keep(), nullptr);
    f.manager->QueueQuery(FakeQuery(3), 0, f.Keep(), nullptr);
    f.manager->QueueCommand(FakeQuery(4), f.Keep(), nullptr);
    ASSERT_TRUE(f.WaitForResults(4));

    // Calls: connect/exec 1, connect/exec 2, connect/open 3, connect/exec 4. An item's time
    // counts from just before its statement, after the connect; measured from the statement's
    // own call, a busy machine may start the clock a little earlier than that call and the gap
    // to the next item comes out a millisecond short. From connect to connect it cannot.
    for (int next = 2; next <= 6; next += 2)
        EXPECT_GE(f.fake->StartedAtMs(next) - f.fake->StartedAtMs(next - 2), 15) << next;
    EXPECT_GE(f.results[1].RunTime, 2) << "the statement's own work is counted";
}

TEST(QueryManager, TheWaitAfterAQuickStatementIsNotPartOfItsRunTime)
{
    // Counted, the wait would make every quick statement take at least the minimum item time.
    // A busy machine may stretch one statement that far, but not every one of several, so the
    // shortest of each kind tells the wait apart from the machine's load.
    Fixture f;
    constexpr int perKind = 6;
    for (int i = 0; i < perKind; ++i) {
        // Pairs take the ids 1 and 2, then 3 and 4, up to 11 and 12. Since items finish in queue
        // order, even result indexes are commands and odd ones queries.
        const int command = 1 + 2 * i;
        const int query = command + 1;
        f.fake->Statements[FakeQuery(command).get()] = TFakeStatement().WithAffected(1);
        f.fake->Statements[FakeQuery(query).get()] = TFakeStatement(); // no rows: runs to the end
        f.manager->QueueCommand(FakeQuery(command), f.Keep(), nullptr);
        f.manager->QueueQuery(FakeQuery(query), 0, f.Keep(), nullptr);
    }
    ASSERT_TRUE(f.WaitForResults(2 * perKind));

    qint64 shortestCommand = std::numeric_limits<qint64>::max();
    qint64 shortestQuery = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 2 * perKind; ++i) {
        // Failed and cancelled items report a run time of 0, which would win the minimum and let
        // the test pass without measuring anything.
        ASSERT_EQ(f.results[size_t(i)].FeedbackType, fbComplete) << i;
        qint64 &shortest = i % 2 == 0 ? shortestCommand : shortestQuery;
        shortest = std::min<qint64>(shortest, f.results[size_t(i)].RunTime);
    }
    EXPECT_LT(shortestCommand, TQueryManager::MinItemTime);
    EXPECT_LT(shortestQuery, TQueryManager::MinItemTime);
}

TEST(QueryManager, CallbackOfAnOwnerThatIsGoneIsNotCalled)
{
    Fixture f;
    // Keeps the first query inside Open, so its owner is certain to be destroyed before the item
    // completes.
    TManualResetEvent gate;
    f.fake->Statements[FakeQuery(1).get()] = TFakeStatement().WithRows(1).WithGate(&gate);
    f.fake->Statements[FakeQuery(2).get()] = TFakeStatement().WithRows(1);
    f.fake->Statements[FakeQuery(3).get()] = TFakeStatement().WithRows(1);

    auto whileRunning = std::make_unique<QObject>();
    auto beforeDelivery = std::make_unique<QObject>();
    f.manager->QueueQuery(FakeQuery(1), 0, f.Keep(whileRunning.get()), nullptr);
    f.manager->QueueQuery(FakeQuery(2), 0, f.Keep(beforeDelivery.get()), nullptr);
    f.manager->QueueQuery(FakeQuery(3), 0, f.Keep(), nullptr);
    whileRunning.reset();
    gate.SetEvent();
    // Waits for the worker without delivering the posted completions; the second owner can
    // therefore be destroyed in between.
    ASSERT_TRUE(f.manager->WaitForIdle(10000));
    beforeDelivery.reset(); // its completion is posted but not yet delivered
    ASSERT_TRUE(f.WaitForResults(1));
    // The wait above returns at the first result. One more pass gives a callback that should have
    // been dropped the chance to show up before the count is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(f.results.size(), 1u);
    EXPECT_EQ(f.results[0].Name, "Query 3");
}

TEST(QueryManager, CancelAllCancelsTheRunningAndTheQueuedItems)
{
    Fixture f;
    TManualResetEvent gate;
    f.fake->Statements[FakeQuery(1).get()] = TFakeStatement().WithRows(10).WithGate(&gate);
    f.fake->Statements[FakeQuery(2).get()] = TFakeStatement().WithRows(10);
    f.fake->Statements[FakeQuery(3).get()] = TFakeStatement().WithAffected(1);
    auto proc = std::make_shared<TSProcInfo>();
    proc->ProcName = QStringLiteral("p");
    std::vector<TTaskResultMetaData> meta;

    f.manager->QueueQuery(FakeQuery(1), 0, f.Keep(), nullptr);
    f.manager->QueueQuery(FakeQuery(2), 0, f.Keep(), nullptr);
    f.manager->QueueSProc(proc, f.Keep(), nullptr);
    f.manager->QueueCommand(FakeQuery(3), f.Keep(), nullptr);
    // The callback has no owner object, yet its cancelled result must still be delivered.
    f.manager->QueueMetaData(
        zolSchemas, "", "", "",
        TMetaDataDoneMethod(nullptr, [&](TTaskResultMetaData &r) { meta.push_back(r); }), nullptr);
    // Cancelling earlier could find the first item still queued; this makes sure one statement is
    // running and the other items wait behind it.
    ASSERT_TRUE(ProcessEventsUntil([&] { return f.fake->Calls().contains("open 1"); }));
    f.manager->CancelAll();
    gate.SetEvent();
    ASSERT_TRUE(f.WaitForResults(4));
    ASSERT_TRUE(ProcessEventsUntil([&] { return meta.size() == 1; }));

    // The queued items never reached the fake, not even to connect.
    EXPECT_EQ(f.fake->Calls(), QStringList({"connect 1", "open 1"}));
    EXPECT_EQ(f.results[0].FeedbackType, fbCanceled);
    EXPECT_EQ(f.results[0].RecordsWalked, 1) << "the walk ends at the first row";
    for (const TTaskResult &r : f.results)
        EXPECT_EQ(r.FeedbackType, fbCanceled) << r.Name.toStdString();
    // Items that never ran keep their place in the numbering.
    EXPECT_EQ(f.results[2].Name, "SProc 3");
    EXPECT_EQ(meta[0].ElapsedTime, 0);

    // Items queued afterwards run normally.
    f.manager->QueueQuery(FakeQuery(2), 0, f.Keep(), nullptr);
    ASSERT_TRUE(f.WaitForResults(5));
    EXPECT_EQ(f.results[4].FeedbackType, fbComplete);
    EXPECT_EQ(f.results[4].RecordsWalked, 10);
}

TEST(QueryManager, MetaDataResultArrivesAlsoWhenCancelledOrFailed)
{
    Fixture f;
    // Fills the result before it throws, so the test can tell whether partly loaded data survives
    // a failure. The sleep makes the elapsed time of a successful load visibly different from 0.
    f.fake->MetaData = [](TKvMetaType kind, TTaskResultMetaData &r) {
        QThread::msleep(3);
        r.DBInfo = TDbDatabaseInfo{};
        if (kind == zolTableInfo) {
            r.ObjectInfo = std::make_shared<TDBBaseMetaInfo>("c", "s", "t");
            throw EDbError(QStringLiteral("no such table"));
        }
    };
    std::vector<TTaskResultMetaData> meta;
    TMetaDataDoneMethod keep(&f.context, [&](TTaskResultMetaData &r) { meta.push_back(r); });
    f.manager->QueueMetaData(zolDatabaseInfo, "", "", "", keep, nullptr);
    // Unlike a query, a metadata item whose own cancel event is already set still loads: its data
    // arrives, but the elapsed time stays 0 despite the sleep.
    f.manager->QueueMetaData(zolDatabaseInfo, "", "", "", keep,
                             std::make_shared<TManualResetEvent>(true));
    f.manager->QueueMetaData(zolTableInfo, "c", "s", "t", keep, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return meta.size() == 3; }));

    EXPECT_GE(meta[0].ElapsedTime, 3);
    EXPECT_TRUE(meta[0].DBInfo.has_value());
    EXPECT_EQ(meta[1].ElapsedTime, 0) << "cancelled";
    EXPECT_TRUE(meta[1].DBInfo.has_value()) << "what was loaded still arrives";
    EXPECT_EQ(meta[2].ErrorMessage, "no such table");
    EXPECT_EQ(meta[2].ElapsedTime, 0);
    ASSERT_TRUE(meta[2].ObjectInfo);
    EXPECT_EQ(meta[2].ObjectInfo->Name(), "t");
    EXPECT_EQ(meta[2].MetaType, zolTableInfo);
}

TEST(QueryManager, ShutdownAbortsAStatementThatOutlastsTheWait)
{
    Fixture f;
    // The worker polls this gate, so it must outlive the statement. Resetting the manager below
    // ends the worker while the gate still exists; left to the fixture, that would happen after
    // the gate is gone.
    TManualResetEvent never;
    f.fake->Statements[FakeQuery(1).get()] = TFakeStatement().WithRows(1).WithGate(&never);
    f.fake->Statements[FakeQuery(2).get()] = TFakeStatement().WithRows(1);
    f.manager->QueueQuery(FakeQuery(1), 0, f.Keep(), nullptr);
    f.manager->QueueQuery(FakeQuery(2), 0, f.Keep(), nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] { return f.fake->Calls().contains("open 1"); }));

    // Shortens the wait so that the blocked statement is sure to outlast it.
    f.manager->SetShutdownWait(30);
    QElapsedTimer timer;
    timer.start();
    f.manager.reset(); // waits 30 ms, aborts the statement (which opens the fake's gate)
    // Read from the fixture's flags, as the fake itself no longer exists.
    EXPECT_TRUE(f.aborted);
    EXPECT_TRUE(f.destroyed);
    EXPECT_LT(timer.elapsed(), 5000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.results.empty()) << "completions after shutdown are dropped";
}

TEST(QueryManager, ShutdownOfAnIdleWorkerDoesNotAbort)
{
    // The fake's destructor writes this flag, so it has to outlive the manager.
    auto destroyed = std::make_unique<std::atomic<bool>>(false);
    auto ops = std::make_unique<TFakeQueryTaskOps>(destroyed.get());
    // Points into the fake and is valid only until the manager is reset.
    TManualResetEvent *aborted = &ops->Aborted;
    ops->Statements[FakeQuery(1).get()] = TFakeStatement().WithRows(2);
    auto manager = std::make_unique<TQueryManager>(std::move(ops));
    // With no completion callback there is no result to wait for, so the test waits for the worker
    // to become idle instead.
    manager->QueueQuery(FakeQuery(1), 0, TTaskDoneMethod(), nullptr);
    ASSERT_TRUE(manager->WaitForIdle(10000));
    EXPECT_FALSE(aborted->IsSignalled());
    manager.reset();
    EXPECT_TRUE(*destroyed);
}
