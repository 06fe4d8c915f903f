// The deletes of one action sent as a batch, on every backend: one transaction (or one
// savepoint inside the user's), and a record that fails is undone alone while the others stay.
#include "DbTestBackends.h"

#include "platform/db/DbDataSet.h"

#include <gtest/gtest.h>

using namespace DbTest;

namespace {

class DbEditBatch : public ServerTest
{
protected:
    QList<int> Ids(TDbConnection &c, const QString &table)
    {
        TDbQuery q(&c);
        q.SetSQL(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table));
        q.Open();
        QList<int> out;
        for (; !q.Eof(); q.Next())
            out.append(q.Fields(0)->AsInteger());
        q.Close();
        return out;
    }
};

enum class Fault
{
    Missing,    // another session deleted the record: nothing to undo
    Referenced, // the server refuses the statement (PostgreSQL aborts the whole transaction)
    TwoRows,    // the key matches two rows: the change must be undone
};

enum class Mode
{
    AutoCommit,
    UserTransaction,
    AutoCommitOff,
};

TEST_P(DbEditBatch, AFailedRecordIsUndoneAloneAndTheOthersAreKept)
{
    struct Case
    {
        Fault fault;
        const char *error; // part of the failed record's message; empty: the server's own
        QList<int> left;   // ids after the batch
    };
    const Case cases[] = {
        {Fault::Missing, "not found", {}},
        {Fault::Referenced, "", {4}},
        {Fault::TwoRows, "2 rows", {4, 4}},
    };
    for (const Case &c : cases) {
        for (const Mode mode : {Mode::AutoCommit, Mode::UserTransaction, Mode::AutoCommitOff}) {
            SCOPED_TRACE(::testing::Message()
                         << "fault " << int(c.fault) << ", mode " << int(mode));
            QString t;
            QString index;
            QString referencing; // a table whose row refers to id 4
            if (c.fault == Fault::Referenced) {
                if (kind == Kind::OdbcSqlite)
                    conn->ExecuteDirect(QStringLiteral("PRAGMA foreign_keys = ON"));
                t = CreateTable(
                    "tvm_batch",
                    QStringLiteral("id integer not null primary key, name varchar(20)"));
                const QString child = UniqueName("tvm_batch_ref");
                Ddl(*conn, QStringLiteral("CREATE TABLE %1 (pid integer, FOREIGN KEY (pid) "
                                          "REFERENCES %2 (id))")
                               .arg(child, t));
                drops.prepend(DropTable(kind, child));
                referencing = child;
            } else {
                t = CreateTable("tvm_batch",
                                QStringLiteral("id integer not null, name varchar(20)"));
                index = UniqueName("tvm_batch_ux");
                Ddl(*conn, QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (id)").arg(index, t));
            }
            for (int id = 1; id <= 6; ++id)
                conn->ExecuteDirect(
                    QStringLiteral("INSERT INTO %1 VALUES (%2, 'n%2')").arg(t).arg(id));
            if (!referencing.isEmpty())
                conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (4)").arg(referencing));
            auto q = Query(QStringLiteral("SELECT id, name FROM %1 ORDER BY id").arg(t));
            q->Open();
            ASSERT_TRUE(q->CanModify()) << q->ReadOnlyReason().toStdString();
            if (c.fault == Fault::Missing)
                conn->ExecuteDirect(QStringLiteral("DELETE FROM %1 WHERE id = 4").arg(t));
            if (c.fault == Fault::TwoRows) {
                Ddl(*conn, DropIndex(kind, index, t));
                conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (4, 'dup')").arg(t));
            }
            const QList<int> before = Ids(*conn, t);
            if (mode == Mode::UserTransaction)
                conn->StartTransaction();
            if (mode == Mode::AutoCommitOff)
                conn->SetAutoCommit(false);

            // Highest first, as the grid deletes a selection.
            q->BeginEditBatch();
            QStringList failures;
            for (int rec = 6; rec >= 1; --rec) {
                q->SetRecNo(rec);
                try {
                    q->Delete();
                } catch (const EDbError &e) {
                    failures.append(QStringLiteral("%1: %2").arg(rec).arg(e.Message()));
                }
            }
            ASSERT_EQ(failures.size(), 1) << failures.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(failures[0].startsWith(QLatin1String("4: "))) << failures[0].toStdString();
            EXPECT_TRUE(failures[0].contains(QLatin1String(c.error))) << failures[0].toStdString();
            EXPECT_EQ(q->RecordCount(), 1);

            // Until the batch ends, another session still sees every row (readers that would
            // wait on the deleting transaction are not asked).
            if (mode == Mode::AutoCommit &&
                (kind == Kind::Pg || kind == Kind::OdbcPg || kind == Kind::Mysql)) {
                TDbConnection other;
                other.SetProperties(props);
                other.Connect();
                EXPECT_EQ(Ids(other, t), before);
            }
            q->EndEditBatch();
            EXPECT_EQ(Ids(*conn, t), c.left);

            // Inside the user's transaction the deletes stay part of it.
            EXPECT_EQ(conn->InTransaction(), mode != Mode::AutoCommit);
            if (mode != Mode::AutoCommit) {
                conn->Rollback();
                EXPECT_EQ(Ids(*conn, t), before);
                if (mode == Mode::AutoCommitOff)
                    conn->SetAutoCommit(true);
            }
            q->Close();
        }
    }
}

TEST_P(DbEditBatch, EveryFailedRecordIsUndoneAloneAfterEarlierOnes)
{
    // Faults one after another and between kept records: each undo writes the kept records
    // again only once and none is lost or doubled.
    if (kind == Kind::OdbcSqlite)
        conn->ExecuteDirect(QStringLiteral("PRAGMA foreign_keys = ON"));
    const QString t = CreateTable(
        "tvm_batch", QStringLiteral("id integer not null primary key, name varchar(20)"));
    const QString child = UniqueName("tvm_batch_ref");
    Ddl(*conn, QStringLiteral("CREATE TABLE %1 (pid integer, FOREIGN KEY (pid) REFERENCES %2 (id))")
                   .arg(child, t));
    drops.prepend(DropTable(kind, child));
    for (int id = 1; id <= 12; ++id)
        conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (%2, 'n%2')").arg(t).arg(id));
    for (int id : {12, 9, 8, 3})
        conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(child).arg(id));
    auto q = Query(QStringLiteral("SELECT id, name FROM %1 ORDER BY id").arg(t));
    q->Open();
    ASSERT_TRUE(q->CanModify()) << q->ReadOnlyReason().toStdString();
    q->BeginEditBatch();
    QList<int> failed;
    for (int rec = 12; rec >= 1; --rec) {
        q->SetRecNo(rec);
        try {
            q->Delete();
        } catch (const EDbError &) {
            failed.append(q->FieldByName(QStringLiteral("id"))->AsInteger());
        }
    }
    q->EndEditBatch();
    EXPECT_EQ(failed, (QList<int>{12, 9, 8, 3}));
    EXPECT_EQ(Ids(*conn, t), (QList<int>{3, 8, 9, 12}));
    EXPECT_FALSE(conn->InTransaction());
}

INSTANTIATE_TEST_SUITE_P(Backends, DbEditBatch,
                         ::testing::Values("pg", "odbc_sqlite", "odbc_pg", "mysql", "firebird"),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return info.param;
                         });

} // namespace
