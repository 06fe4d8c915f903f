#pragma once

#include "DbDataSet.h"
#include "DbParams.h"

#include <QPointer>

class TDbConnection;

// A stored procedure or function call. Setting the name discovers the parameters from the
// database (a function's result first, as ptResult); ExecProc fills the output parameters;
// Open also keeps the rows the procedure returns.
class TDbStoredProc : public TDbDataSet
{
public:
    explicit TDbStoredProc(TDbConnection *connection = nullptr);
    ~TDbStoredProc() override;

    TDbConnection *Connection() const { return m_connection; }
    void SetConnection(TDbConnection *connection) { m_connection = connection; }

    const QString &StoredProcName() const { return m_procName; }
    // "name" or "schema.name" (double quotes keep a name's case and dots). Needs a connected
    // connection; throws EDbError when the procedure is not found.
    void SetStoredProcName(const QString &name);
    TDbParams &Params() { return m_params; }

    void ExecProc();
    void Open();

private:
    void Call(bool keepRows);

    QPointer<TDbConnection> m_connection;
    QString m_procName;
    QString m_schema;
    QString m_name;
    TDbParams m_params;
};
