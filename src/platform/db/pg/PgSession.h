#pragma once

#include "PgApi.h"

#include "platform/db/DbSession.h"

#include <QMutex>

class TPgCursor;

// A libpq session.
class TPgSession : public IDbSession
{
public:
    explicit TPgSession(std::shared_ptr<TPgApi> api);
    ~TPgSession() override;

    void Connect(const TDbConnectionProperties &props) override;
    void Disconnect() noexcept override;
    bool IsClosed() const override;
    void Ping() override;
    bool Cancel() noexcept override;

    void SetAutoCommit(bool on) override;
    void SetTransactIsolation(TTransactIsolationLevel level) override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;

    QString ClientVersion() const override;
    QString ServerVersion() const override;
    QString LibraryPath() const override { return m_api->Library.ResolvedPath(); }
    TDbDatabaseInfo DatabaseInfo() override;
    QString CurrentCatalog() override;
    QString CurrentSchema() override;

    QString Placeholder(int index) const override
    {
        return QLatin1Char('$') + QString::number(index + 1);
    }
    std::unique_ptr<IDbCursor> Execute(const QString &sql, const QVector<TDbBoundValue> &params,
                                       int fetchSize) override;
    void ResolveBaseColumns(QVector<TDbColumnDesc> &columns) override;
    QVector<TDbProcParamDesc> DescribeProcedure(const QString &schema,
                                                const QString &name) override;
    std::unique_ptr<IDbCursor> CallProcedure(const QString &schema, const QString &name,
                                             const QVector<TDbBoundValue> &params) override;
    std::unique_ptr<TDbDataSet> Metadata(TDbMetadataKind kind,
                                         const TDbMetadataArgs &args) override;

    // For the cursor.
    const TPgApi &Api() const { return *m_api; }
    PGconn *Conn() const { return m_conn; }
    // Throws the error of a result (or of the connection when res is null).
    [[noreturn]] void Fail(PGresult *res);
    void CursorClosed(TPgCursor *cursor);

private:
    void Exec(const char *sql);
    // Runs a statement to completion and returns all rows as typed values.
    QVector<QVector<QVariant>> Query(const QString &sql, const QVector<TDbBoundValue> &params,
                                     QVector<TDbColumnDesc> *columns = nullptr);
    void EnsureTransaction();
    struct ProcInfo
    {
        QString schema, name;
        char kind = 'f';
        bool returnsSet = false;
        QVector<TDbProcParamDesc> params;
    };
    ProcInfo FindProcedure(const QString &schema, const QString &name);

    std::shared_ptr<TPgApi> m_api;
    PGconn *m_conn = nullptr;
    QMutex m_cancelMutex;
    PGcancel *m_cancel = nullptr;
    bool m_autoCommit = true;
    TPgCursor *m_active = nullptr;
};
