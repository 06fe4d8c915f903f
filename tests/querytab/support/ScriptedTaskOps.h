#pragma once

#include "connections/querymanager/QueryTaskOps.h"

#include "platform/Exception.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/sync/ManualResetEvent.h"
#include "shared/tasks/SProcInfo.h"

#include <QHash>
#include <QStringList>

#include <atomic>
#include <mutex>

// The query worker's database work for runner tests: statements answer as the test scripted
// them by their text (rows, rows affected, a server error, a gate that holds the statement
// until opened or stopped). The connection is a real one the test connects (a SQLite file),
// so login checks and transactions work; statements never reach it.
class TScriptedTaskOps : public IQueryTaskOps
{
public:
    struct TStatement
    {
        int Rows = -1;       // a query's rows (one integer column "N"); -1: no result set
        qint64 Affected = 0; // a command's rows affected
        QString Error;       // raised as the server's error when set
        TManualResetEvent *Gate = nullptr;
    };

    explicit TScriptedTaskOps(TDbConnection *Connection) : FConnection(Connection) {}

    QHash<QString, TStatement> Statements; // by statement text; others complete empty
    TManualResetEvent Aborted;
    // A gated statement also ends when this is set (the tab's cancel event).
    TCancelEvent StopWhen;
    std::atomic<int> Runs{0};

    QStringList Ran() const
    {
        std::lock_guard lock(FMutex);
        return FRan;
    }

    TDbConnection *Connection() override { return FConnection; }
    // Statements never reach the connection, so the worker holds none for them.
    TDbConnection *ConnectionOf(TDbQuery *) override { return nullptr; }
    void EnsureConnected(TDbQuery *, const std::function<bool()> &) override {}
    QString Protocol(TDbQuery *) override { return QStringLiteral("ODBC_W"); }
    void Open(TDbQuery *query, int, const std::function<bool(int)> &rowHook) override
    {
        const TStatement st = Run(query->SQL());
        query->SetupColumns({TDbColumnDesc{QStringLiteral("N"), ftInteger}});
        for (int row = 1; row <= st.Rows; ++row) {
            query->AppendRecord({row});
            if (!rowHook(row))
                break;
        }
    }
    qint64 ExecSQL(TDbQuery *query) override { return Run(query->SQL()).Affected; }
    void RunStoredProc(TSProcInfo &info, std::shared_ptr<TDbStoredProc> &) override
    {
        Run(QStringLiteral("sproc ") + info.ProcName);
    }
    void RunMetaData(TKvMetaType, const QString &, const QString &, const QString &,
                     TTaskResultMetaData &) override
    {}
    bool Abort() noexcept override
    {
        Aborted.SetEvent();
        return true;
    }

private:
    TStatement Run(const QString &sql)
    {
        {
            std::lock_guard lock(FMutex);
            FRan << sql;
        }
        ++Runs;
        const TStatement st = Statements.value(sql);
        if (st.Gate)
            while (!st.Gate->WaitFor(5) && !Aborted.IsSignalled() &&
                   !(StopWhen && StopWhen->IsSignalled())) {
            }
        if (!st.Error.isEmpty())
            throw Exception(st.Error);
        return st;
    }

    TDbConnection *FConnection;
    mutable std::mutex FMutex;
    QStringList FRan;
};
