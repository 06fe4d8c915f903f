#pragma once

#include "PgApi.h"

#include "platform/db/DbCharset.h"
#include "platform/db/DbLinkWatch.h"
#include "platform/db/DbSession.h"

#include <QMutex>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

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
    std::function<bool()> CancelRequest() override;
    bool IsStopAnswer(const EDbError &e) const override;
    bool TransactionOpen(bool recorded) override;
    bool TransactionOpenAtLastRequest() const override { return m_transactionAtRequest; }
    std::optional<bool> TransactionOpenNow() const override;
    // COMMIT and END, PREPARE TRANSACTION (the work is kept, prepared) and COMMIT PREPARED;
    // outside a transaction block, any statement but a plain read (its own work is committed
    // as it ends, a procedure's or DO block's included).
    bool MayCommit(const QString &sql) const override;
    void ShutdownLink() noexcept override;

    void SetAutoCommit(bool on) override;
    void SetCopyInData(std::optional<QByteArray> data) override { m_copyIn = std::move(data); }
    QByteArray ClientCharsetName() override { return Charset().Name(); }
    void SetSourceCharset(std::optional<TDbCharset> charset) override
    {
        m_source = std::move(charset);
    }
    void SetTransactIsolation(TTransactIsolationLevel level) override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;

    QString ClientVersion() const override;
    QString ServerVersion() const override;
    QString LibraryPath() const override { return m_api->Library.ResolvedPath(); }
    TDbDatabaseInfo DatabaseInfo() override;
    TSqlLiteralRules LiteralRules() override;
    QString CurrentCatalog() override;
    QString CurrentSchema() override;

    QString Placeholder(int index) const override
    {
        return QLatin1Char('$') + QString::number(index + 1);
    }
    std::unique_ptr<IDbCursor> Execute(const QString &sql, const QVector<TDbBoundValue> &params,
                                       int fetchSize) override;
    QString ResolveBaseColumns(const QString &sql, QVector<TDbColumnDesc> &columns) override;
    QVector<TDbProcParamDesc> DescribeProcedure(const QString &schema,
                                                const QString &name) override;
    std::unique_ptr<IDbCursor> CallProcedure(const QString &schema, const QString &name,
                                             const QVector<TDbBoundValue> &params) override;
    std::unique_ptr<TDbDataSet> Metadata(TDbMetadataKind kind,
                                         const TDbMetadataArgs &args) override;

    // For the cursor.
    const TPgApi &Api() const { return *m_api; }
    PGconn *Conn() const { return m_conn; }
    // The client encoding the server last reported: a script's SET client_encoding changes
    // it, a new server session starts again with the login's.
    const TDbCharset &Charset();
    // Throws the error of a result (or of the connection when res is null).
    [[noreturn]] void Fail(PGresult *res);
    // The server answered the statement just run with the command tag tag: a transaction an
    // earlier error aborted, answered ROLLBACK to a request to end it any other way (COMMIT,
    // END, PREPARE TRANSACTION), lost its work, which is the statement's failure.
    void CheckEndOfAbortedTransaction(const char *tag);
    // After a statement ran: a client_encoding it chose that the program cannot convert
    // exactly is set back to the one before, and the statement fails saying so.
    void RefuseUnconvertibleCharset();
    void CursorClosed(TPgCursor *cursor);
    // Replaces the server session by a new one with the same settings (outside a transaction
    // only: what the old one held is gone). A lost link shows as IsClosed afterwards.
    void Renew() noexcept;
    quint64 Progress() const noexcept override { return m_progress.load(std::memory_order_relaxed); }
    void NoteProgress() noexcept { m_progress.fetch_add(1, std::memory_order_relaxed); }
    // Held while a call waits on the link (see TDbLinkWatch).
    TDbLinkWatch::TWaiting Waiting() { return TDbLinkWatch::TWaiting(m_watch.get()); }

private:
    void Exec(const char *sql);
    // The session settings every new server session gets.
    void Setup();
    // Runs a statement to completion and returns all rows as typed values.
    QVector<QVector<QVariant>> Query(const QString &sql, const QVector<TDbBoundValue> &params,
                                     QVector<TDbColumnDesc> *columns = nullptr);
    void EnsureTransaction();
    // Notes the transaction state just before a request goes out.
    void NoteTransactionState();
    std::shared_ptr<PGcancel> NewCancel();
    // Watches the link of the session now open (after a connect or a renewal).
    void WatchLink();
    // Asked over a connection of its own (made with args): what the server session pid does.
    static TDbLinkWatch::TServerSays SessionState(
        const TPgApi &api, const std::vector<std::pair<QByteArray, QByteArray>> &args, int pid);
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
    // Shared with stop requests on their way, which may outlive the session.
    std::shared_ptr<PGcancel> m_cancel;
    int m_socket = -1;                  // the link, for ShutdownLink (under m_cancelMutex)
    std::atomic<bool> m_linkCut{false}; // ShutdownLink ended the session
    // The watch cut a link whose answer had all come while a call still waited.
    std::atomic<bool> m_linkStalled{false};
    bool m_streamBroken = false; // libpq could not read an answer: the link was closed
    // The connection's keywords, for the watch's question.
    std::shared_ptr<const std::vector<std::pair<QByteArray, QByteArray>>> m_connectArgs;
    bool m_autoCommit = true;
    bool m_readOnly = false;
    TTransactIsolationLevel m_level = tiNone;
    TPgCursor *m_active = nullptr;
    std::optional<QByteArray> m_copyIn; // for the next Execute
    TDbCharset m_charset;
    QByteArray m_convertibleCharset = QByteArrayLiteral("UTF8"); // the last one that was
    std::optional<TDbCharset> m_source; // for the next Execute
    bool m_transactionAtRequest = false;
    // The statement on its way was sent into a transaction an earlier error aborted, and does
    // not ask for a rollback itself: what it asked for ("COMMIT", "PREPARE TRANSACTION"); empty
    // otherwise.
    QString m_sentIntoAbortedTransaction;
    std::atomic<quint64> m_progress{0};
    std::unique_ptr<TDbLinkWatch> m_watch; // while connected; last: it reads m_progress
};
