#pragma once

#include "QueryTaskOps.h"

#include <memory>

// The query worker's database work on the driver layer. Owns the program's one connection
// (made here, disconnected and freed with this object).
class TDbQueryTaskOps : public IQueryTaskOps
{
public:
    TDbQueryTaskOps();
    ~TDbQueryTaskOps() override;

    TDbConnection *Connection() override { return m_connection.get(); }
    TDbConnection *ConnectionOf(TDbQuery *query) override;
    void EnsureConnected(TDbQuery *query, const std::function<bool()> &cancelled) override;
    QString Protocol(TDbQuery *query) override;
    void Open(TDbQuery *query, int recLimit,
              const std::function<bool(int rowsFetched)> &rowHook) override;
    qint64 ExecSQL(TDbQuery *query) override;
    void RunStoredProc(TSProcInfo &info, std::shared_ptr<TDbStoredProc> &proc) override;
    void RunMetaData(TKvMetaType kind, const QString &catalog, const QString &schema,
                     const QString &name, TTaskResultMetaData &result) override;
    bool Abort() noexcept override;

    // A name made into a LIKE pattern that matches only itself ("_", "%" and the escape
    // character backslash are escaped).
    static QString ExactNamePattern(const QString &name);

    // Pauses between attempts to connect again, about eight seconds in all.
    static constexpr int kReconnectPausesMs[] = {250, 500, 1000, 2000, 4000};

private:
    // Connects when not connected.
    static void ConnectOnce(TDbConnection &connection);

    std::unique_ptr<TDbConnection> m_connection;
    // The last round of attempts failed: the next statement asks once, without pauses, so
    // that a script on a server that stays down does not wait at every statement.
    bool m_reconnectGaveUp = false;
};
