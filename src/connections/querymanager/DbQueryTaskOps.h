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
    void EnsureConnected(TDbQuery *query) override;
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

private:
    std::unique_ptr<TDbConnection> m_connection;
};
