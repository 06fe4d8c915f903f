#pragma once

#include "QueryTaskOps.h"

#include "shared/tasks/TaskData.h"
#include "shared/tasks/TaskDoneCallback.h"

#include <QObject>

#include <memory>

class TBackgroundWorker;
class TDbDataSet;

// Owns the program's one database connection (through its task operations) and the one
// background worker that runs every statement, procedure call, metadata request and freeing of
// an old data set, strictly one at a time in the order queued. Completion callbacks run on the
// main thread; a callback bound to an owner that is gone is not called. Failures never raise
// across threads: they arrive in the result record.
class TQueryManager : public QObject
{
    Q_OBJECT

public:
    // Made on the main thread; the worker thread starts at once.
    explicit TQueryManager(std::unique_ptr<IQueryTaskOps> ops, QObject *parent = nullptr);
    // Waits up to ShutdownWait ms for the worker; if it is still busy, cancels every item and
    // asks the server to stop the running statement; then ends the worker and frees the
    // connection (disconnecting it).
    ~TQueryManager() override;

    TDbConnection *ZConn() const;
    QString CurrentCatalog() const { return FCurrentCatalog; }
    void SetCurrentCatalog(const QString &value) { FCurrentCatalog = value; }
    QString CurrentSchema() const { return FCurrentSchema; }
    void SetCurrentSchema(const QString &value) { FCurrentSchema = value; }

    // All queueing operations return at once. The item shares the query and the procedure
    // information with the caller, who leaves them alone until the completion callback; a
    // caller destroyed in the meantime never gets that callback (when it was bound to it) and
    // the item still works on live objects.
    void QueueQuery(std::shared_ptr<TDbQuery> Q, int ARecLimit, TTaskDoneMethod DoneMethod,
                    TCancelEvent CancelEvent);
    void QueueCommand(std::shared_ptr<TDbQuery> Q, TTaskDoneMethod DoneMethod,
                      TCancelEvent CancelEvent);
    void QueueSProc(std::shared_ptr<TSProcInfo> SProcInfo, TTaskDoneMethod DoneMethod,
                    TCancelEvent CancelEvent);
    void QueueMetaData(TKvMetaType MetaType, const QString &ACat, const QString &ASchema,
                       const QString &AName, TMetaDataDoneMethod DoneMethod,
                       TCancelEvent CancelEvent);
    // Frees the data set on the worker after every item queued before it (no callback; it
    // runs even after CancelAll).
    // Drops this reference on the worker; the data set is freed there when it was the last.
    void QueueFreeDataSet(std::shared_ptr<TDbDataSet> Q);
    // Cancels every item the worker holds: a running query ends its walk as cancelled; queued
    // items complete as cancelled without touching the database.
    void CancelAll();

    // How long the destructor waits for a busy worker (5000 ms); settable for tests.
    int ShutdownWait() const { return FShutdownWait; }
    void SetShutdownWait(int ms) { FShutdownWait = ms; }
    // Waits until the worker is idle, at most timeoutMs; true when it is.
    bool WaitForIdle(int timeoutMs);

    // No query or command occupies the worker for less than this (ms).
    static constexpr int MinItemTime = 15;

private:
    void Schedule(const TTaskData &data, TTaskDoneMethod done);
    TTaskResult RunTaskItem(const TTaskData &data, TManualResetEvent &token);
    void RunQueryItem(const TTaskData &data, TManualResetEvent &token, TTaskResult &result);
    void RunSProcItem(const TTaskData &data, TTaskResult &result);
    TTaskResultMetaData RunMetaDataItem(TKvMetaType kind, const QString &cat, const QString &schema,
                                        const QString &name, const TCancelEvent &cancelEvent,
                                        TManualResetEvent &token);
    template <typename TResult>
    void Complete(const TTaskDoneCallback<TResult> &done, TResult result);

    quint64 FQueryCounter = 0;
    std::unique_ptr<IQueryTaskOps> FOps;
    std::unique_ptr<TBackgroundWorker> FWorker;
    QString FCurrentCatalog;
    QString FCurrentSchema;
    int FShutdownWait = 5000;
};
