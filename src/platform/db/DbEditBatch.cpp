/*
 * Groups single-record writes into one transaction or savepoint, opened by the first Run and
 * closed by Finish. Successful writes are remembered in FSinceMark, so that when a later one
 * fails, Recover can go back to the last mark and run them again. The mark is the savepoint or,
 * before there is one, the start of the batch's own transaction. If the repeat fails too, the
 * batch is given up and FBroken is set.
 */
#include "DbEditBatch.h"

#include "DbConnection.h"
#include "DbError.h"
#include "DbSession.h"
#include "platform/Exception.h"

#include <QMutexLocker>

namespace {
const char *const kMark = "tvm_record_batch";
const QString kLostTail = QStringLiteral(
    "\r\nThe records changed before it in this action could not be kept on the server; "
    "refresh the query to see them.");

QString ErrorText(const std::exception &e)
{
    const auto *own = dynamic_cast<const Exception *>(&e);
    return own ? own->Message() : QString::fromUtf8(e.what());
}
} // namespace

QString RecordEditCountMessage(qint64 Count)
{
    if (Count == 0)
        return QStringLiteral(
            "The record was not found; another user may have changed or deleted it.");
    if (Count < 0)
        return QStringLiteral("The server did not tell how many rows the change affected, so it "
                              "was undone.");
    return QStringLiteral("The change would have affected %1 rows instead of one, so it was "
                          "undone.")
        .arg(Count);
}

TDbEditBatch::TDbEditBatch(TDbConnection &Connection) : FConnection(&Connection) {}

TDbEditBatch::~TDbEditBatch()
{
    try {
        Finish();
    } catch (const std::exception &) {
        // Finish rolled back; the caller is gone and cannot be told.
    }
}

void TDbEditBatch::Exec(const char *Sql)
{
    const QString text = QString::fromLatin1(Sql).arg(QLatin1String(kMark));
    FConnection->Guard([&] { FConnection->Session().Execute(text, {}, 0)->Close(); });
}

void TDbEditBatch::Open()
{
    IDbSession &s = FConnection->Guard([&]() -> IDbSession & { return FConnection->Session(); });
    FNested = FConnection->Guard([&] { return s.TransactionOpen(FConnection->InTransaction()); });
    if (FNested)
        Exec("SAVEPOINT %1");
    else
        FConnection->Guard([&] { s.StartTransaction(); });
    FOpen = true;
    // A batch with its own transaction starts without a savepoint; Restore sets the first one
    // after a failure.
    FMarked = FNested;
    FSinceMark.clear();
}

void TDbEditBatch::Run(const TWrite &Write)
{
    if (!FConnection)
        throw EDbUsageError(QStringLiteral("Not connected."));
    QMutexLocker lock(&FConnection->Mutex());
    if (!FOpen)
        Open();
    qint64 n = 0;
    try {
        n = Write();
    } catch (const std::exception &e) {
        Recover();
        if (FBroken)
            throw EDbError(ErrorText(e) + kLostTail);
        throw;
    }
    if (n == 1) {
        // Only a write that changed exactly one row is remembered, so Restore never repeats the
        // failed one.
        FSinceMark.append(Write);
        return;
    }
    // Nothing changed needs no undo.
    if (n != 0)
        Recover();
    throw EDbError(RecordEditCountMessage(n) + (FBroken ? kLostTail : QString()));
}

// Say A and B are kept and C fails: the rollback removes all three, A and B are written again and
// a new mark is set after them. If D fails next, the list is empty and only the rollback is
// needed.
void TDbEditBatch::Restore()
{
    IDbSession &s = FConnection->Session();
    if (FMarked) {
        Exec("ROLLBACK TO SAVEPOINT %1");
    } else {
        FConnection->Guard([&] { s.Rollback(); });
        FConnection->Guard([&] { s.StartTransaction(); });
    }
    for (const TWrite &write : FSinceMark) {
        const qint64 n = write();
        // Recover catches this and gives up the batch, as a repeated write must again change
        // exactly one row.
        if (n != 1)
            throw EDbError(RecordEditCountMessage(n));
    }
    // The new mark follows the records kept: a later failure writes none of them again.
    if (FMarked)
        Exec("RELEASE SAVEPOINT %1");
    Exec("SAVEPOINT %1");
    FMarked = true;
    FSinceMark.clear();
}

void TDbEditBatch::Recover() noexcept
{
    if (!FOpen || !FConnection)
        return;
    // Run already holds this mutex when it calls here, so the same thread must be able to lock it
    // twice.
    QMutexLocker lock(&FConnection->Mutex());
    try {
        Restore();
        return;
    } catch (const std::exception &) {
    }
    // The records since the mark could not be written again: give up the batch and leave the
    // server as it was at the mark (or before the batch); later records go one by one.
    FOpen = false;
    FBroken = true;
    FSinceMark.clear();
    try {
        if (FMarked) {
            Exec("ROLLBACK TO SAVEPOINT %1");
            Exec("RELEASE SAVEPOINT %1");
        } else {
            FConnection->Guard([&] { FConnection->Session().Rollback(); });
        }
        // Commits the records before the mark; a nested batch leaves that to the user's
        // transaction.
        if (!FNested && FMarked)
            FConnection->Guard([&] { FConnection->Session().Commit(); });
    } catch (const std::exception &) {
        // The session or its transaction is gone: nothing of the batch was kept.
    }
}

void TDbEditBatch::Finish()
{
    if (!FOpen || !FConnection)
        return;
    QMutexLocker lock(&FConnection->Mutex());
    // Cleared before the commit so that the destructor does not try again after a failure.
    FOpen = false;
    FSinceMark.clear();
    IDbSession &s = FConnection->Guard([&]() -> IDbSession & { return FConnection->Session(); });
    try {
        if (FNested)
            Exec("RELEASE SAVEPOINT %1");
        else
            FConnection->Guard([&] { s.Commit(); });
    } catch (...) {
        // A failing rollback is swallowed here, so the caller gets the original error.
        try {
            if (!FNested)
                FConnection->Guard([&] { s.Rollback(); });
        } catch (const std::exception &) {
        }
        throw;
    }
}
