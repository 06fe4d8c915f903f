#pragma once

#include "OdbcApi.h"

#include "platform/db/DbSession.h"

#include <QMutex>

// An ODBC connection through the driver manager.
class TOdbcSession : public IDbSession
{
public:
    explicit TOdbcSession(std::shared_ptr<TOdbcApi> api);
    ~TOdbcSession() override;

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

    QString Placeholder(int) const override { return QStringLiteral("?"); }
    std::unique_ptr<IDbCursor> Execute(const QString &sql, const QVector<TDbBoundValue> &params,
                                       int fetchSize) override;
    QVector<TDbProcParamDesc> DescribeProcedure(const QString &schema,
                                                const QString &name) override;
    std::unique_ptr<IDbCursor> CallProcedure(const QString &schema, const QString &name,
                                             const QVector<TDbBoundValue> &params) override;
    std::unique_ptr<TDbDataSet> Metadata(TDbMetadataKind kind,
                                         const TDbMetadataArgs &args) override;

    // For the cursor.
    const TOdbcApi &Api() const { return *m_api; }
    // Throws the diagnostics of a handle when rc is an error; notes a lost connection.
    void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle);
    void StatementStarted(SQLHSTMT stmt);
    void StatementEnded(SQLHSTMT stmt);
    // A connect string value, braced when it holds characters that would end or break it.
    static QString ConnectValue(const QString &value);

private:
    SQLHSTMT NewStatement();
    QString Info(SQLUSMALLINT what);
    QString EscapePattern(const QString &name);
    QVector<QVector<QVariant>> ReadCatalog(SQLHSTMT stmt, SQLRETURN rc);

    std::shared_ptr<TOdbcApi> m_api;
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_connected = false;
    bool m_lost = false;
    bool m_autoCommit = true;
    bool m_explicit = false;
    QString m_dbms;
    QMutex m_cancelMutex;
    SQLHSTMT m_running = SQL_NULL_HSTMT;
};
