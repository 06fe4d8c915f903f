#pragma once

#include "shared/tasks/TaskEnums.h"

#include <QString>

#include <functional>
#include <memory>

class TDbConnection;
class TDbQuery;
class TDbStoredProc;
class TSProcInfo;
struct TTaskResultMetaData;

// The database work the query worker does for its items, apart from the scheduling, the
// cancellation, the timing and the error reporting, which stay with TQueryManager. The
// program's implementation works on the driver layer (TDbQueryTaskOps); tests put in a fake.
// Every call but Abort runs on the worker thread; failures are thrown.
class IQueryTaskOps
{
public:
    virtual ~IQueryTaskOps() = default;

    // The connection the items use (owned by the implementation); may be none in tests.
    virtual TDbConnection *Connection() = 0;

    // The connection the query runs on, held by the worker from its last stop check to the
    // statement's end; may be none in tests.
    virtual TDbConnection *ConnectionOf(TDbQuery *query) = 0;

    // When the query has a connection that is not connected (dropped), connects it again. A
    // server that refuses (restarting) is asked again after growing pauses for some seconds,
    // until cancelled says stop. A query bound to its session (TDbQuery::Session) is left
    // alone: what it needs cannot be made again.
    virtual void EnsureConnected(TDbQuery *query, const std::function<bool()> &cancelled) = 0;
    // Upper-cased protocol of the query's connection ("POSTGRESQL"); empty when none.
    virtual QString Protocol(TDbQuery *query) = 0;
    // Opens the query and fetches its rows; rowHook is called after each row with the rows so
    // far and ends the fetch by returning false. recLimit > 0 caps the rows asked for at a time.
    virtual void Open(TDbQuery *query, int recLimit,
                      const std::function<bool(int rowsFetched)> &rowHook) = 0;
    // Executes the query as a command; returns the rows affected, or the rows of a result set
    // the server answered with, which the query then holds open.
    virtual qint64 ExecSQL(TDbQuery *query) = 0;
    // Rows the query holds open after its statement answered with them (a command's result
    // set, a COPY's lines before its error), header lines left out; -1 when it holds none.
    virtual qint64 RowsHeld(TDbQuery *query);

    // Makes the stored-procedure component (into proc, before anything can fail), sets
    // info.HasResult, passes the argument values and opens or executes the call.
    virtual void RunStoredProc(TSProcInfo &info, std::shared_ptr<TDbStoredProc> &proc) = 0;

    // Loads what a metadata request asks for into result (ResultSet, DBInfo or ObjectInfo).
    // An object made before a failure is already in result.ObjectInfo.
    virtual void RunMetaData(TKvMetaType kind, const QString &catalog, const QString &schema,
                             const QString &name, TTaskResultMetaData &result) = 0;

    // Asks the server to stop the running statement; called on the main thread while an item
    // may be running. Never throws.
    virtual bool Abort() noexcept = 0;
};
