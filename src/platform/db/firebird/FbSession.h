#pragma once

#include "FbApi.h"

#include "platform/db/DbSession.h"

#include <QMutex>

#include <atomic>

class TFbCursor;
class TFbSqlda;

// A Firebird attachment. Every statement runs in a transaction: with auto-commit each one
// gets its own, committed when it ends (a query when its cursor closes); otherwise, and after
// StartTransaction, the transaction lasts until Commit or Rollback.
class TFbSession : public IDbSession
{
public:
    explicit TFbSession(std::shared_ptr<TFbApi> api);
    ~TFbSession() override;

    void Connect(const TDbConnectionProperties &props) override;
    void Disconnect() noexcept override;
    bool IsClosed() const override;
    void Ping() override;
    bool Cancel() noexcept override;
    bool IsStopAnswer(const EDbError &e) const override;
    std::function<bool()> WorkingRequest() override;
    void ShutdownLink() noexcept override;

    void SetAutoCommit(bool on) override;
    void SetTransactIsolation(TTransactIsolationLevel level) override;
    // Our own transaction handle: the server's answer to a COMMIT or ROLLBACK the user's SQL
    // sent ends it too.
    std::optional<bool> TransactionOpenNow() const override { return m_explicit && m_tr != 0; }
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;

    QString ClientVersion() const override;
    QString ServerVersion() const override { return m_serverVersion; }
    QString LibraryPath() const override { return m_api->Library.ResolvedPath(); }
    TDbDatabaseInfo DatabaseInfo() override;
    TSqlLiteralRules LiteralRules() override;
    QString CurrentCatalog() override { return QString(); }
    QString CurrentSchema() override { return QString(); }

    QString Placeholder(int) const override { return QStringLiteral("?"); }
    std::unique_ptr<IDbCursor> Execute(const QString &sql, const QVector<TDbBoundValue> &params,
                                       int fetchSize) override;
    QVector<TDbProcParamDesc> DescribeProcedure(const QString &schema,
                                                const QString &name) override;
    std::unique_ptr<IDbCursor> CallProcedure(const QString &schema, const QString &name,
                                             const QVector<TDbBoundValue> &params) override;
    std::unique_ptr<TDbDataSet> Metadata(TDbMetadataKind kind,
                                         const TDbMetadataArgs &args) override;
    // The server names the first SELECT's relation for every column of a UNION: such a
    // result names no table of its rows.
    QString ResolveBaseColumns(const QString &sql, QVector<TDbColumnDesc> &columns) override;

    // For the cursor.
    const TFbApi &Api() const { return *m_api; }
    // Throws the error of a status vector (EDbConnectionLost when the link is gone).
    [[noreturn]] void Fail(const ISC_STATUS *status);
    QByteArray ReadBlob(const ISC_QUAD &id);
    void CursorClosed(TFbCursor *cursor) noexcept;

private:
    static std::pair<QByteArray, QByteArray> AttachArguments(const TDbConnectionProperties &props,
                                                             qint32 timeoutSeconds);
    // Asked over an attachment of its own: does the server still work on attachment's statement?
    // `statements` is the session's count of statements begun, `asked` what it was when the
    // question was taken.
    static bool Working(const TFbApi &api, const TDbConnectionProperties &props,
                        qint64 attachment, const std::atomic<quint64> &statements,
                        quint64 asked) noexcept;
    void EnsureTransaction();
    // Ends the statement's own transaction under auto-commit.
    void EndStatement(bool ok) noexcept;
    void EndTransaction(bool commit);
    ISC_QUAD WriteBlob(const QByteArray &data);
    void Bind(TFbSqlda &in, const QVector<TDbBoundValue> &params);
    QVector<QVector<QVariant>> Query(const QString &sql, const QVector<TDbBoundValue> &params,
                                     QVector<TDbColumnDesc> *columns = nullptr);
    // Rows of a query about a named object: the name as given, else as the server stores an
    // unquoted name (upper case). The name is the parameter at index nameParam.
    QVector<QVector<QVariant>> QueryName(const QString &sql, QVector<TDbBoundValue> params,
                                         int nameParam);
    struct ProcInfo
    {
        QString name;
        bool function = false;
        bool selectable = false;
        QVector<TDbProcParamDesc> params;
    };
    ProcInfo FindProcedure(const QString &name);

    std::shared_ptr<TFbApi> m_api;
    isc_db_handle m_db = 0;
    isc_tr_handle m_tr = 0;
    bool m_autoCommit = true;
    bool m_explicit = false;
    bool m_readOnly = false;
    TTransactIsolationLevel m_level = tiNone;
    std::atomic<bool> m_lost{false};
    std::atomic<bool> m_linkCut{false}; // ShutdownLink ended the attachment
    QString m_serverVersion;
    TFbCursor *m_active = nullptr;
    mutable QMutex m_cancelMutex; // guards m_db for Cancel from another thread
    // For the question whether the server still works on the statement (under m_cancelMutex).
    TDbConnectionProperties m_props;
    qint64 m_attachmentId = 0;
    // Statements begun on the session, read by the question from another thread.
    std::shared_ptr<std::atomic<quint64>> m_statements = std::make_shared<std::atomic<quint64>>(0);
};
