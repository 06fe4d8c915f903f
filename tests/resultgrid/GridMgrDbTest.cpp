// The grid manager on real servers: a keyed table bound to the grid, sorted, and edited
// through the grid's record events (insert, update, delete, nulls, dates, large values), with
// a constraint failure keeping the record in edit and a table without a key refused.
#include "GridMgrTestColumns.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "platform/DbTestBackends.h"
#include "resultgrid/gridmgr/GridMgr.h"
#include "support/DesktopZone.h"
#include "support/ServerClient.h"

#include <QFile>

#include <QElapsedTimer>
#include <QMutexLocker>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

using namespace DbTest;

namespace {

class GridMgrDb : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        mgr.ConnectGrid();
        mgr.OnStatusMessage = [this](void *, const QString &m) { status << m; };
    }
    void TearDown() override
    {
        mgr.SetEmptyMode();
        query.reset();
        ServerTest::TearDown();
    }
    void Exec(const QString &sql)
    {
        TDbQuery q(conn.get());
        q.SetSQL(sql);
        q.ExecSQL();
    }
    QVariant ServerValue(const QString &sql)
    {
        TDbQuery q(conn.get());
        q.SetSQL(sql);
        q.Open();
        return q.RecordCount() ? q.Fields(0)->Value() : QVariant();
    }
    // Binds "SELECT ... ORDER BY id" for editing (the tab's marker) or browsing.
    void Bind(const QString &table, bool forEdit)
    {
        mgr.SetEmptyMode();
        query = std::make_unique<TDbQuery>(conn.get());
        query->SetSQL(
            QStringLiteral("SELECT id, name, born, note, data FROM %1 ORDER BY id").arg(table));
        query->Open();
        if (forEdit) {
            // As the query worker does after opening a result to be edited.
            query->SetEditRequested(true);
            query->CanModify();
        }
        mgr.SetDataSet(query.get(), -1, false);
    }
    TColInfoList Cols(std::initializer_list<std::pair<int, QString>> values)
    {
        return EditColumns(grid, query->FieldCount(), values);
    }
    bool Update(int record, TColInfoList cols)
    {
        bool allow = false;
        mgr.StartRecordEdit(etUpdate, TEditContext::ecUser, record, allow);
        mgr.FinishRecordEdit(etUpdate, TEditContext::ecUser, record, cols, false, allow);
        return allow;
    }
    QString Keyed()
    {
        TypeNames t = Types(kind);
        if (kind == Kind::Mysql) { // TEXT and BLOB stop at 64 KB there
            t.Text = QStringLiteral("longtext");
            t.Blob = QStringLiteral("longblob");
        }
        const QString table = CreateTable(
            "gm", QStringLiteral("id integer NOT NULL PRIMARY KEY, name varchar(40) UNIQUE, "
                                 "born %1, note %2, data %3")
                      .arg(t.Timestamp, t.Text, t.Blob));
        Exec(QStringLiteral("INSERT INTO %1 (id, name) VALUES (1, 'b')").arg(table));
        Exec(QStringLiteral("INSERT INTO %1 (id, name) VALUES (2, 'c')").arg(table));
        Exec(QStringLiteral("INSERT INTO %1 (id, name) VALUES (3, 'a')").arg(table));
        return table;
    }

    std::unique_ptr<TDbQuery> query;
    TDataGrid grid;
    TGridMgr mgr{&grid};
    QStringList status;
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
};

TEST_P(GridMgrDb, BindSortAndEdit)
{
    const QString table = Keyed();
    Bind(table, false);
    ASSERT_EQ(grid.GridMode(), gmBrowse);
    EXPECT_EQ(grid.DataRowCount(), 3);
    bool clear = true, allow = true;
    mgr.SortButtonClicked(Qt::NoModifier, 2, sdAsc, clear, allow);
    EXPECT_EQ(grid.GetCellText(2, 1, false), QStringLiteral("a"));
    EXPECT_EQ(grid.GetCellText(2, 3, false), QStringLiteral("c"));
    EXPECT_EQ(grid.GetCellText(1, 1, false), QStringLiteral("3"));

    Bind(table, true);
    ASSERT_EQ(grid.GridMode(), gmEditInsert) << status.join(QLatin1Char('\n')).toStdString();

    // Update with a typed date, then a null through the marker.
    EXPECT_TRUE(Update(1, Cols({{1, "bee"}, {2, "2024-01-31"}})));
    EXPECT_EQ(ServerValue(QStringLiteral("SELECT name FROM %1 WHERE id = 1").arg(table)),
              QVariant(QStringLiteral("bee")));
    EXPECT_EQ(ServerValue(QStringLiteral("SELECT born FROM %1 WHERE id = 1").arg(table))
                  .toDateTime()
                  .date(),
              QDate(2024, 1, 31));
    EXPECT_TRUE(Update(1, Cols({{1, "[Null]"}})));
    EXPECT_TRUE(
        ServerValue(QStringLiteral("SELECT name FROM %1 WHERE id = 1").arg(table)).isNull());

    // A unique-constraint failure keeps the record in edit with the server's message.
    dialogs.AnswerMessage(1);
    EXPECT_FALSE(Update(2, Cols({{1, "a"}})));
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_TRUE(
        dialogs.Messages().at(0).text.startsWith(QStringLiteral("Couldn't update record:\r\n")));
    EXPECT_GT(dialogs.Messages().at(0).text.size(), 30);
    EXPECT_EQ(ServerValue(QStringLiteral("SELECT name FROM %1 WHERE id = 2").arg(table)),
              QVariant(QStringLiteral("c")));

    // Insert at the end, then delete it again.
    allow = false;
    mgr.StartRecordEdit(etInsert, TEditContext::ecUser, 4, allow);
    mgr.FinishRecordEdit(etInsert, TEditContext::ecUser, 4, Cols({{0, "4"}, {1, "d"}}), false,
                         allow);
    EXPECT_TRUE(allow);
    EXPECT_EQ(status.last(), QStringLiteral("EditMode: Record inserted."));
    EXPECT_EQ(ServerValue(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 4);
    mgr.FinishRecordEdit(etDelete, TEditContext::ecUser, 4, Cols({}), false, allow);
    EXPECT_EQ(ServerValue(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 3);
    EXPECT_EQ(status.last(), QStringLiteral("EditMode: Record deleted."));

    // Sorting is refused while editing; leaving edit mode binds the rows for browsing.
    mgr.SortButtonClicked(Qt::NoModifier, 2, sdAsc, clear, allow);
    EXPECT_TRUE(query->IndexFieldNames().isEmpty());
    mgr.FinishEditMode();
    EXPECT_EQ(grid.GridMode(), gmBrowse);
}

TEST_P(GridMgrDb, LargeTextAndBlobFromFile)
{
    const QString table = Keyed();
    Bind(table, true);
    ASSERT_EQ(grid.GridMode(), gmEditInsert);
    const QString big(10 * 1024 * 1024, QLatin1Char('x'));
    const QString path = dir.filePath(QStringLiteral("blob.bin"));
    QByteArray bytes(1024 * 1024, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    TColInfoList cols = Cols({{3, big}, {4, QString()}});
    cols[4]->NewEditFilename = path;
    EXPECT_TRUE(Update(3, std::move(cols))) << dialogs.Messages().value(0).text.toStdString();
    EXPECT_EQ(ServerValue(QStringLiteral("SELECT note FROM %1 WHERE id = 3").arg(table))
                  .toString()
                  .size(),
              big.size());
    EXPECT_EQ(
        ServerValue(QStringLiteral("SELECT data FROM %1 WHERE id = 3").arg(table)).toByteArray(),
        bytes);
}

TEST_P(GridMgrDb, TableWithoutKeyIsRefusedForEditing)
{
    const QString table = CreateTable("gmnk", QStringLiteral("id integer, name varchar(10)"));
    Exec(QStringLiteral("INSERT INTO %1 (id, name) VALUES (1, 'a')").arg(table));
    TDbQuery q(conn.get());
    q.SetSQL(QStringLiteral("SELECT id, name FROM %1").arg(table));
    q.Open();
    q.SetEditRequested(true);
    q.CanModify();
    mgr.SetDataSet(&q, -1, false);
    EXPECT_EQ(grid.GridMode(), gmBrowse);
    ASSERT_FALSE(status.isEmpty());
    EXPECT_TRUE(status.last().startsWith(QStringLiteral("EditMode: ")));
    mgr.SetEmptyMode();
}

// While the session serves another run (its lock held by another thread, as the worker holds
// it; or a tab running a script), a record edit that needs the server is refused at once with a
// message and keeps its typed values in edit, the row on the server unchanged; the row entered
// is edited as fetched. A record only looked at is let go. Once the session is free the same
// edit is posted.
TEST_P(GridMgrDb, BusySessionRefusesRecordEditsAtOnceAndKeepsThemInEdit)
{
    const QString table = Keyed();
    Bind(table, true);
    ASSERT_EQ(grid.GridMode(), gmEditInsert);
    const auto name = [&](int id) {
        return ServerValue(QStringLiteral("SELECT name FROM %1 WHERE id = %2").arg(table).arg(id));
    };
    std::mutex m;
    std::condition_variable cv;
    bool held = false, release = false;
    std::thread worker([&] {
        QMutexLocker lock(&conn->Mutex());
        std::unique_lock l(m);
        held = true;
        cv.notify_all();
        // Let go in the end even so: an edit that waited for the lock fails, never hangs.
        cv.wait_for(l, std::chrono::seconds(30), [&] { return release; });
    });
    {
        std::unique_lock l(m);
        cv.wait(l, [&] { return held; });
    }
    const auto releaseLock = [&] {
        {
            std::lock_guard l(m);
            release = true;
        }
        cv.notify_all();
        if (worker.joinable())
            worker.join();
    };
    const struct
    {
        const char *Why;
        bool TabRunning;
        const char *Refusal;
    } sources[] = {
        {"lock held", false, "The session is busy with another request"},
        {"tab running", true, "A tab is currently running a script, please wait for it to finish."},
    };
    for (const auto &source : sources) {
        if (source.TabRunning)
            releaseLock();
        mgr.AnyTabRunning = [&] { return source.TabRunning; };
        const qsizetype before = dialogs.Messages().size();
        QElapsedTimer took;
        took.start();
        bool allow = false;
        mgr.StartRecordEdit(etUpdate, TEditContext::ecUser, 2, allow);
        EXPECT_TRUE(allow) << source.Why;
        EXPECT_TRUE(status.last().contains(QLatin1String("as fetched"))) << source.Why;
        mgr.FinishRecordEdit(etUpdate, TEditContext::ecUser, 2, Cols({}), false, allow);
        EXPECT_TRUE(allow) << source.Why << ": a record only looked at";
        mgr.FinishRecordEdit(etUpdate, TEditContext::ecUser, 2, Cols({{1, "typed"}}), false, allow);
        EXPECT_FALSE(allow) << source.Why;
        allow = true;
        mgr.FinishRecordEdit(etInsert, TEditContext::ecUser, 4, Cols({{0, "4"}, {1, "d"}}), false,
                             allow);
        EXPECT_FALSE(allow) << source.Why;
        allow = true;
        mgr.StartRecordEdit(etDelete, TEditContext::ecUser, 3, allow);
        EXPECT_FALSE(allow) << source.Why;
        // An edit that waited for the lock would take the holder's 30 s.
        EXPECT_LT(took.elapsed(), 10000) << source.Why;
        ASSERT_EQ(dialogs.Messages().size() - before, 3) << source.Why;
        for (const auto &message : dialogs.Messages().mid(before))
            EXPECT_TRUE(message.text.startsWith(QLatin1String(source.Refusal)))
                << source.Why << ": " << message.text.toStdString();
    }
    releaseLock();
    EXPECT_EQ(name(2), QVariant(QStringLiteral("c")));
    EXPECT_EQ(ServerValue(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 3);

    mgr.AnyTabRunning = [] { return false; };
    EXPECT_TRUE(Update(2, Cols({{1, "typed"}})));
    EXPECT_EQ(name(2), QVariant(QStringLiteral("typed")));
}

// Time stamps with a zone sort by their instant, as the server orders them, though the desktop's
// zone shows two of the autumn's repeated hour with the same wall-clock time; each shows the
// server's own text.
TEST_P(GridMgrDb, ZonedTimeStampsSortByTheirInstantAsTheServerOrdersThem)
{
    if (kind != Kind::Pg)
        GTEST_SKIP() << "time stamps with a zone are PostgreSQL's";
    const TDesktopZone zone("Europe/Berlin");
    const QString table = CreateTable("gmtz", QStringLiteral("id integer PRIMARY KEY, ts timestamptz"));
    const char *instants[] = {"2024-10-27 01:30:00+00", "2024-10-27 00:30:00+00",
                              "2024-10-27 00:00:00.000001+00", "2024-10-26 23:30:00+00",
                              "2024-10-27 00:59:59.5+00", "infinity",
                              "2024-10-27 00:45:00+00", "2024-10-27 01:00:00+00",
                              "0044-03-15 12:00:00+00 BC", "2024-10-27 02:00:00+00",
                              "-infinity", "2024-10-27 00:30:00.25+00"};
    for (int i = 0; i < int(std::size(instants)); ++i)
        Exec(QStringLiteral("INSERT INTO %1 VALUES (%2, '%3')").arg(table).arg(i + 1).arg(
            QLatin1String(instants[i])));
    const QStringList expected = TestSupport::ClientRows(
        kind,
        QStringLiteral("SET TimeZone = 'Europe/Berlin';\nSELECT id || ' ' || ts FROM %1 ORDER BY ts")
            .arg(table),
        QString());
    ASSERT_EQ(expected.size(), int(std::size(instants))) << expected.join(u'\n').toStdString();

    // The desktop's zone reaches the session when it logs on.
    TDbConnection berlin;
    berlin.SetProperties(props);
    berlin.Connect();
    TDbQuery q(&berlin);
    q.SetSQL(QStringLiteral("SELECT id, ts FROM %1").arg(table));
    q.Open();
    mgr.SetDataSet(&q, -1, false);
    for (const TSortDir dir : {sdAsc, sdDesc}) {
        bool clear = true, allow = true;
        mgr.SortButtonClicked(Qt::NoModifier, 2, dir, clear, allow);
        QStringList shown;
        for (int row = 1; row <= grid.DataRowCount(); ++row)
            shown << grid.GetCellText(1, row, false) + u' ' + grid.GetCellText(2, row, false);
        QStringList order = expected;
        if (dir == sdDesc)
            std::reverse(order.begin(), order.end());
        EXPECT_EQ(shown.join(u'\n').toStdString(), order.join(u'\n').toStdString());
    }
    mgr.SetEmptyMode();
}

INSTANTIATE_TEST_SUITE_P(Backends, GridMgrDb,
                         ::testing::Values("pg", "odbc_sqlite", "mysql", "firebird"),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return info.param;
                         });

} // namespace
