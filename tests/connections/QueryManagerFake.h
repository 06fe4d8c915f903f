#pragma once

#include "connections/querymanager/QueryManager.h"
#include "connections/querymanager/QueryTaskOps.h"

#include "platform/db/DbError.h"
#include "platform/sync/ManualResetEvent.h"
#include "shared/tasks/SProcInfo.h"
#include "shared/tasks/TaskResultMetaData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

// Stand-ins for the tab's queries: distinct addresses the fake below recognises, shared without
// an owner. The worker only passes them on; nothing dereferences them.
inline std::shared_ptr<TDbQuery> FakeQuery(int id)
{
    static std::max_align_t handles[64];
    return std::shared_ptr<TDbQuery>(std::shared_ptr<TDbQuery>(),
                                     reinterpret_cast<TDbQuery *>(&handles[id]));
}

// What a fake query does when the worker runs it.
struct TFakeStatement
{
    int Rows = 0;        // rows Open delivers
    qint64 Affected = 0; // rows ExecSQL reports
    int WorkMs = 0;      // time Open / ExecSQL takes before the rows
    QString Protocol = QStringLiteral("ODBC_W");
    std::function<void()> Fail;         // throws, when set
    std::function<void(int row)> OnRow; // called before each row is handed to the worker
    TManualResetEvent *Gate = nullptr;  // Open waits for it (or an abort) before the rows

    TFakeStatement &WithRows(int n)
    {
        Rows = n;
        return *this;
    }
    TFakeStatement &WithAffected(qint64 n)
    {
        Affected = n;
        return *this;
    }
    TFakeStatement &WithWork(int ms)
    {
        WorkMs = ms;
        return *this;
    }
    TFakeStatement &WithProtocol(const QString &p)
    {
        Protocol = p;
        return *this;
    }
    TFakeStatement &WithFail(std::function<void()> f)
    {
        Fail = std::move(f);
        return *this;
    }
    TFakeStatement &WithOnRow(std::function<void(int)> f)
    {
        OnRow = std::move(f);
        return *this;
    }
    TFakeStatement &WithGate(TManualResetEvent *g)
    {
        Gate = g;
        return *this;
    }
};

// Database work of the worker without a database: records what it was asked to do.
class TFakeQueryTaskOps : public IQueryTaskOps
{
public:
    explicit TFakeQueryTaskOps(std::atomic<bool> *destroyed = nullptr,
                               std::atomic<bool> *aborted = nullptr)
        : m_destroyed(destroyed), m_aborted(aborted)
    {}
    ~TFakeQueryTaskOps() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }

    // Set up before the statements are queued.
    std::map<TDbQuery *, TFakeStatement> Statements;
    std::function<void(TKvMetaType, TTaskResultMetaData &)> MetaData;
    std::function<void(TSProcInfo &)> StoredProc;

    TManualResetEvent Aborted;

    QStringList Calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    qint64 StartedAtMs(int call) const
    {
        std::lock_guard lock(m_mutex);
        return m_started.at(size_t(call));
    }

    TDbConnection *Connection() override { return nullptr; }
    // The stand-ins have no connection; a test that gives a real query one lists it here.
    std::map<TDbQuery *, TDbConnection *> Connections;
    TDbConnection *ConnectionOf(TDbQuery *query) override
    {
        auto it = Connections.find(query);
        return it == Connections.end() ? nullptr : it->second;
    }
    void EnsureConnected(TDbQuery *query, const std::function<bool()> &) override
    {
        Note("connect", query);
    }
    QString Protocol(TDbQuery *query) override
    {
        auto it = Statements.find(query);
        return it == Statements.end() ? QString() : it->second.Protocol;
    }
    void Open(TDbQuery *query, int recLimit,
              const std::function<bool(int rowsFetched)> &rowHook) override
    {
        Note("open", query);
        const TFakeStatement &st = Statements.at(query);
        Work(st);
        for (int row = 1; row <= st.Rows; ++row) {
            if (st.OnRow)
                st.OnRow(row);
            if (!rowHook(row))
                break;
        }
    }
    qint64 ExecSQL(TDbQuery *query) override
    {
        Note("exec", query);
        const TFakeStatement &st = Statements.at(query);
        Work(st);
        return st.Affected;
    }
    // The handles are no queries: none holds rows after a command.
    qint64 RowsHeld(TDbQuery *) override { return -1; }
    void RunStoredProc(TSProcInfo &info, std::shared_ptr<TDbStoredProc> &) override
    {
        Note("sproc " + info.ProcName, nullptr);
        if (StoredProc)
            StoredProc(info);
    }
    void RunMetaData(TKvMetaType kind, const QString &catalog, const QString &schema,
                     const QString &name, TTaskResultMetaData &result) override
    {
        Note("meta " + GetMetaTypeDisplayName(kind) + " " + catalog + "." + schema + "." + name,
             nullptr);
        if (MetaData)
            MetaData(kind, result);
    }
    bool Abort() noexcept override
    {
        Aborted.SetEvent();
        if (m_aborted)
            *m_aborted = true;
        return true;
    }

private:
    void Note(const QString &what, TDbQuery *query)
    {
        std::lock_guard lock(m_mutex);
        QString text = what;
        for (int id = 0; id < 64; ++id)
            if (query && query == FakeQuery(id).get())
                text += QStringLiteral(" %1").arg(id);
        m_calls << text;
        m_started.push_back(Clock().elapsed());
    }
    void Work(const TFakeStatement &st)
    {
        if (st.WorkMs > 0)
            QThread::msleep(ulong(st.WorkMs));
        if (st.Gate) {
            while (!st.Gate->WaitFor(5) && !Aborted.IsSignalled()) {
            }
        }
        if (st.Fail)
            st.Fail();
    }
    static QElapsedTimer &Clock()
    {
        static QElapsedTimer clock = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return clock;
    }

    std::atomic<bool> *m_destroyed;
    std::atomic<bool> *m_aborted;
    mutable std::mutex m_mutex;
    QStringList m_calls;
    std::vector<qint64> m_started;
};

// Runs the main thread's event loop until the condition holds or the time is up.
inline bool ProcessEventsUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}
