#pragma once

#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

class TDbConnection;

// Record edits of one user action (the selected rows deleted) in one transaction, or under one
// savepoint inside the user's transaction, instead of a transaction per record: each record
// then costs its statement alone. A record whose statement fails or changes other than one row
// is undone alone, as a single record edit would be: the work goes back to the last mark (the
// server may have aborted the whole transaction) and the records kept since are written again.
// Meant for writes whose results are not read (deletes): they are run again as they are.
class TDbEditBatch
{
public:
    // Writes one record and returns the rows it changed; throws where the write did not stand.
    using TWrite = std::function<qint64()>;

    explicit TDbEditBatch(TDbConnection &Connection);
    // Keeps what is done, as Finish does; a failure then is swallowed.
    ~TDbEditBatch();
    TDbEditBatch(const TDbEditBatch &) = delete;
    TDbEditBatch &operator=(const TDbEditBatch &) = delete;

    // One record's statement. Throws as a single record edit does (not found, more than one
    // row, the server's error); the batch then holds every record but this one.
    void Run(const TWrite &Write);
    // Another statement inside the batch failed (the refresh of a record): takes the work back
    // to a state the server accepts statements in.
    void Recover() noexcept;
    // Keeps the work: commits the batch's own transaction or releases its savepoint in the
    // user's. A failed commit is rolled back (nothing kept) and rethrown.
    void Finish();

    // A transaction or savepoint of the batch is open on the server.
    bool IsOpen() const { return FOpen; }
    // A failure could not be undone alone; later records run as single record edits.
    bool IsBroken() const { return FBroken; }

private:
    void Open();
    void Exec(const char *Sql);
    void Restore();

    QPointer<TDbConnection> FConnection;
    bool FOpen = false;
    bool FNested = false; // inside the user's transaction: the batch is a savepoint
    bool FMarked = false; // the savepoint exists
    bool FBroken = false;
    QVector<TWrite> FSinceMark; // the records written since the mark
};

// The error of a record edit that changed Count rows instead of one (0: not found).
QString RecordEditCountMessage(qint64 Count);
