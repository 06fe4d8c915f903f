#pragma once

#include "DbColumnDesc.h"

#include <QVector>

class TDbRowStore;

// The result of one executed statement while its rows stream in. Made by a session; used on
// one thread at a time under the connection's lock.
class IDbCursor
{
public:
    virtual ~IDbCursor() = default;

    // Columns of the result set; empty when the statement returned no rows.
    virtual const QVector<TDbColumnDesc> &Columns() const = 0;
    // Rows inserted, updated or deleted by a command; -1 when unknown.
    virtual qint64 RowsAffected() const = 0;
    // Appends up to maxRows rows to the store (whose columns follow Columns()); returns the
    // number appended, 0 once the result is exhausted. Throws EDbError.
    virtual int Fetch(TDbRowStore &store, int maxRows) = 0;
    // Ends the statement, dropping rows not fetched yet (cancelling it on the server when
    // that is cheaper than reading them). Never throws.
    virtual void Close() noexcept = 0;
    // Rows Close had to read from the server and drop (the client library cannot leave them
    // unread); 0 where the backend drops them unread.
    virtual qint64 RowsDiscarded() const { return 0; }
    // Types the columns as an earlier result of the same columns ended up typed, before the
    // first Fetch: a row read again (after a record edit) comes back as the rows fetched
    // before it. Only a backend that types columns by their values (SQLite) needs it.
    virtual void TypeColumnsLike(const QVector<TDbColumnDesc> &earlier) { (void)earlier; }
    // True when the rows tell each value's storage class (SQLite, whose columns hold values
    // of any class): a store with one column more than Columns() then gets, in that column,
    // each row's classes as one letter a value ('i', 'r', 't', 'b', 'n'), or null when they
    // could not be learnt for that row.
    virtual bool TellsValueClasses() const { return false; }
    // The statement only reads, and its rows are few (a row read again by its key): where the
    // backend's reading lost what fetched rows keep (SQLite's classes, with parameters bound),
    // it may run the statement again to read its rows as a fetch does. Before the first Fetch.
    virtual void MayReadAgain() {}
    // True when the rows are lines the server's own client prints as they arrive (a COPY
    // ... TO STDOUT): those fetched before a failure stand.
    virtual bool RowsStandBeforeError() const { return false; }
    // Rows fetched that are no records of the result (a COPY's header line); known once the
    // result was read to its end, 0 before.
    virtual qint64 HeaderRows() const { return 0; }
    // Values of output parameters after a procedure call, in parameter order (input-only
    // parameters give an invalid QVariant).
    virtual QVector<QVariant> OutputValues() const { return {}; }
};
