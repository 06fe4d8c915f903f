#include "QueryManager.h"

#include "BackgroundWorker.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "shared/tasks/SProcInfo.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

quint32 CurrentThreadOsId()
{
    return static_cast<quint32>(gettid());
}

// The client library appends where in its sources an error was raised; only the text before
// that is for the user.
QString StripSourceLocation(const QString &message)
{
    const int p = message.indexOf(QLatin1String("source file:")) + 1; // 1-based, 0 when absent
    if (p - 1 <= 0)
        return message;
    QString text = message.left(p - 2);
    int from = 0;
    int to = text.size();
    while (from < to && text.at(from) <= QChar(' '))
        ++from;
    while (to > from && text.at(to - 1) <= QChar(' '))
        --to;
    return text.mid(from, to - from);
}

// Waits out the rest of an item's least time (the item began when Watch started). A sleep
// wakes late, by up to a millisecond on a busy or virtual machine, which a script of many small
// statements would pay each time: the sleep ends early by about as much as sleeps woke late
// lately (worker thread only), and the last stretch is waited out yielding.
void SleepRest(const QElapsedTimer &Watch)
{
    const qint64 endNs = qint64(TQueryManager::MinItemTime) * 1000000;
    thread_local qint64 lateNs = 200000;
    const qint64 sleepNs = endNs - Watch.nsecsElapsed() - lateNs - 50000;
    if (sleepNs > 0) {
        const qint64 from = Watch.nsecsElapsed();
        std::this_thread::sleep_for(std::chrono::nanoseconds(sleepNs));
        const qint64 late = Watch.nsecsElapsed() - from - sleepNs;
        lateNs = std::clamp((lateNs * 7 + late) / 8, qint64(0), qint64(2000000));
    }
    while (Watch.nsecsElapsed() < endNs)
        std::this_thread::yield();
}

// Message of whatever a work routine threw; the routines catch everything so that no failure
// crosses the thread.
QString CurrentExceptionMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error in the query worker.");
    }
}

// A command the server answered with rows (the query holds them) is reported as a query; so
// is a failure after rows that stand (a COPY's lines before its error).
void ReportRowsAsQuery(IQueryTaskOps &Ops, const TTaskData &Data, TTaskResult &Result)
{
    if (!Data.Query)
        return;
    const qint64 rows = Ops.RowsHeld(Data.Query.get());
    if (rows >= 0) {
        Result.Action = taQuery;
        Result.RecordsWalked = rows;
    }
}

} // namespace

qint64 IQueryTaskOps::RowsHeld(TDbQuery *query)
{
    if (!query || !query->Active())
        return -1;
    return query->RecordCount() - query->HeaderRows();
}

TQueryManager::TQueryManager(std::unique_ptr<IQueryTaskOps> ops, QObject *parent)
    : QObject(parent), FOps(std::move(ops)), FWorker(std::make_unique<TBackgroundWorker>())
{}

TQueryManager::~TQueryManager()
{
    if (FWorker) {
        const bool idle = FWorker->WaitFor(FShutdownWait);
        FWorker->CancelAll();
        if (!idle && FOps)
            FOps->Abort();
        FWorker->Terminate();
        FWorker.reset();
    }
    FOps.reset();
}

TDbConnection *TQueryManager::ZConn() const
{
    return FOps ? FOps->Connection() : nullptr;
}

void TQueryManager::QueueQuery(std::shared_ptr<TDbQuery> Q, int ARecLimit,
                               TTaskDoneMethod DoneMethod, TCancelEvent CancelEvent)
{
    TTaskData data;
    data.Action = taQuery;
    data.Name = QStringLiteral("Query %1").arg(++FQueryCounter);
    data.Query = std::move(Q);
    data.CancelEvent = std::move(CancelEvent);
    data.RecLimit = ARecLimit;
    Schedule(data, std::move(DoneMethod));
}

void TQueryManager::QueueCommand(std::shared_ptr<TDbQuery> Q, TTaskDoneMethod DoneMethod,
                                 TCancelEvent CancelEvent)
{
    TTaskData data;
    data.Action = taCommand;
    data.Name = QStringLiteral("Query %1").arg(++FQueryCounter);
    data.Query = std::move(Q);
    data.CancelEvent = std::move(CancelEvent);
    Schedule(data, std::move(DoneMethod));
}

void TQueryManager::QueueSProc(std::shared_ptr<TSProcInfo> SProcInfo, TTaskDoneMethod DoneMethod,
                               TCancelEvent CancelEvent)
{
    TTaskData data;
    data.Action = taSProc;
    data.Name = QStringLiteral("SProc %1").arg(++FQueryCounter);
    data.SProcInfo = std::move(SProcInfo);
    data.CancelEvent = std::move(CancelEvent);
    Schedule(data, std::move(DoneMethod));
}

void TQueryManager::Schedule(const TTaskData &data, TTaskDoneMethod done)
{
    TBackgroundWorker::TItem item;
    item.Execute = [this, data, done](TManualResetEvent &token) {
        Complete(done, RunTaskItem(data, token));
    };
    if (data.Action == taSProc) {
        // A procedure call never looks at its token once it runs; one cancelled before it
        // started does not run at all.
        item.Skip = [this, data, done] {
            TTaskResult result;
            result.Action = data.Action;
            result.Name = data.Name;
            result.TaskThreadID = CurrentThreadOsId();
            result.FeedbackType = fbCanceled;
            Complete(done, std::move(result));
        };
    }
    FWorker->Schedule(std::move(item));
}

void TQueryManager::QueueMetaData(TKvMetaType MetaType, const QString &ACat, const QString &ASchema,
                                  const QString &AName, TMetaDataDoneMethod DoneMethod,
                                  TCancelEvent CancelEvent)
{
    TBackgroundWorker::TItem item;
    item.Execute = [this, MetaType, ACat, ASchema, AName, DoneMethod,
                    CancelEvent](TManualResetEvent &token) {
        Complete(DoneMethod, RunMetaDataItem(MetaType, ACat, ASchema, AName, CancelEvent, token));
    };
    item.Skip = [this, MetaType, DoneMethod] {
        TTaskResultMetaData result;
        result.MetaType = MetaType;
        Complete(DoneMethod, std::move(result));
    };
    FWorker->Schedule(std::move(item));
}

void TQueryManager::QueueFreeDataSet(std::shared_ptr<TDbDataSet> Q)
{
    if (!Q)
        return;
    TBackgroundWorker::TItem item;
    item.Execute = [dataSet = std::move(Q)](TManualResetEvent &) mutable { dataSet.reset(); };
    FWorker->Schedule(std::move(item));
}

void TQueryManager::CancelAll()
{
    FWorker->CancelAll();
}

bool TQueryManager::WaitForIdle(int timeoutMs)
{
    return FWorker->WaitFor(timeoutMs);
}

template <typename TResult>
void TQueryManager::Complete(const TTaskDoneCallback<TResult> &done, TResult result)
{
    if (!done.Method)
        return;
    // Posted to this object, which lives on the main thread; the owner is tested there, where
    // it is destroyed.
    QMetaObject::invokeMethod(
        this,
        [done, result = std::move(result)]() mutable {
            if (done.CanRun())
                done.Method(result);
        },
        Qt::QueuedConnection);
}

TTaskResult TQueryManager::RunTaskItem(const TTaskData &data, TManualResetEvent &token)
{
    TTaskResult result;
    result.Action = data.Action;
    switch (data.Action) {
    case taQuery:
    case taCommand:
        RunQueryItem(data, token, result);
        break;
    case taSProc:
        RunSProcItem(data, result);
        break;
    default:
        break;
    }
    return result;
}

void TQueryManager::RunQueryItem(const TTaskData &data, TManualResetEvent &token,
                                 TTaskResult &result)
{
    result.Name = data.Name;
    result.Query = data.Query;
    result.TaskThreadID = CurrentThreadOsId();
    result.FeedbackType = fbCanceled;

    auto cancelled = [&] {
        if (data.CancelEvent && data.CancelEvent->IsSignalled())
            token.SetEvent();
        return token.IsSignalled();
    };
    if (cancelled())
        return;

    try {
        try {
            FOps->EnsureConnected(data.Query.get(), cancelled);
        } catch (const EDbError &) {
            result.ConnectionGone = true;
            throw;
        }
        // The connection is held from this check to the statement's end. Stop sets the cancel
        // event before it asks the connection to stop, so a stop that finds the connection
        // free is seen here, and one that finds it held stops the statement; released between
        // the two, a stop could reach the server before the statement and be lost.
        std::unique_lock<TDbOperationLock> hold;
        if (TDbConnection *connection = FOps->ConnectionOf(data.Query.get()))
            hold = std::unique_lock<TDbOperationLock>(connection->Mutex());
        if (cancelled())
            return;

        qint64 rows = 0;
        qint64 runNs = 0;
        qint64 fetchNs = 0;
        QElapsedTimer watch;
        watch.start();
        if (data.Action == taQuery) {
            bool firstRow = true;
            const int limit = data.RecLimit;
            FOps->Open(data.Query.get(), limit, [&](int rowsFetched) {
                if (firstRow) {
                    // The statement ran until its first row arrived; the rest is the walk.
                    runNs = watch.nsecsElapsed();
                    firstRow = false;
                }
                rows = rowsFetched;
                if (limit > 0 && rowsFetched >= limit)
                    return false;
                return !cancelled();
            });
            const qint64 totalNs = watch.nsecsElapsed();
            if (hold.owns_lock())
                hold.unlock(); // the rest of the item's time leaves the connection free
            if (firstRow)
                runNs = totalNs;
            fetchNs = totalNs - runNs;
            SleepRest(watch);
        } else {
            rows = FOps->ExecSQL(data.Query.get());
            runNs = watch.nsecsElapsed();
            if (hold.owns_lock())
                hold.unlock();
            SleepRest(watch);
        }
        result.RunTime = runNs / 1000000;
        result.FetchTime = fetchNs / 1000000;
        result.RecordsWalked = rows;
        result.FeedbackType = token.IsSignalled() ? fbCanceled : fbComplete;
        ReportRowsAsQuery(*FOps, data, result);
    } catch (const EDbError &e) {
        ReportRowsAsQuery(*FOps, data, result);
        result.FeedbackType = fbError;
        result.SessionLost = dynamic_cast<const EDbConnectionLost *>(&e) != nullptr;
        result.ErrorMessageShort = e.StatusCode();
        result.ErrorMessage = e.Message();
        if (FOps->Protocol(data.Query.get()) == QLatin1String("POSTGRESQL"))
            result.ErrorMessage = StripSourceLocation(result.ErrorMessage);
    } catch (...) {
        result.FeedbackType = fbError;
        result.ErrorMessage = CurrentExceptionMessage(std::current_exception());
        result.ErrorMessageShort.clear();
    }
}

void TQueryManager::RunSProcItem(const TTaskData &data, TTaskResult &result)
{
    std::shared_ptr<TDbStoredProc> proc;
    try {
        if (!data.SProcInfo)
            throw Exception(QStringLiteral("No stored procedure to call."));
        FOps->RunStoredProc(*data.SProcInfo, proc);
        result.FeedbackType = fbComplete;
        result.ErrorMessage.clear();
        result.ErrorMessageShort.clear();
    } catch (...) {
        result.FeedbackType = fbError;
        result.ErrorMessage = CurrentExceptionMessage(std::current_exception());
        result.ErrorMessageShort = result.ErrorMessage;
        // A call whose link broke lost its session, as a statement's does.
        try {
            throw;
        } catch (const EDbConnectionLost &) {
            result.SessionLost = true;
        } catch (...) {
        }
    }
    result.SProc = std::move(proc);
    result.Name = data.Name;
    result.Query = nullptr;
    result.TaskThreadID = CurrentThreadOsId();
}

TTaskResultMetaData TQueryManager::RunMetaDataItem(TKvMetaType kind, const QString &cat,
                                                   const QString &schema, const QString &name,
                                                   const TCancelEvent &cancelEvent,
                                                   TManualResetEvent &token)
{
    TTaskResultMetaData result;
    result.Action = taMetaData;
    result.MetaType = kind;
    QElapsedTimer watch;
    watch.start();
    try {
        FOps->RunMetaData(kind, cat, schema, name, result);
        if (cancelEvent && cancelEvent->IsSignalled())
            token.SetEvent();
        if (!token.IsSignalled())
            result.ElapsedTime = watch.elapsed();
    } catch (...) {
        result.ErrorMessage = CurrentExceptionMessage(std::current_exception());
        result.ElapsedTime = 0;
    }
    return result;
}
