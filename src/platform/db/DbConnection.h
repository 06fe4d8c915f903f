#pragma once

#include "DbConnectionProperties.h"
#include "DbDatabaseInfo.h"
#include "DbError.h"
#include "DbMetadataKind.h"
#include "DbOperationLock.h"
#include "DbSqlLexRules.h"

#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

class IDbSession;
class TDbDataSet;

// The program's database connection over one protocol's driver. Used from the main thread
// and the query worker: every operation takes the connection's recursive lock for its
// duration; main-thread users that must not wait use TryPingServer or TryLock. The signals
// are emitted on the thread that caused them; receivers living in the main thread get them
// queued there (Qt's automatic connection).
class TDbConnection : public QObject
{
    Q_OBJECT

public:
    explicit TDbConnection(QObject *parent = nullptr);
    ~TDbConnection() override;

    // Settings; take effect at the next Connect (AutoCommit and the isolation level also
    // while connected).
    const TDbConnectionProperties &Properties() const { return m_props; }
    void SetProperties(const TDbConnectionProperties &props);
    QString Protocol() const { return m_props.Protocol; }
    void SetProtocol(const QString &protocol) { m_props.Protocol = protocol; }
    void SetHostName(const QString &host) { m_props.HostName = host; }
    void SetPort(int port) { m_props.Port = port; }
    void SetDatabase(const QString &database) { m_props.Database = database; }
    void SetUser(const QString &user) { m_props.User = user; }
    void SetPassword(const QString &password) { m_props.Password = password; }
    QString LibraryLocation() const { return m_props.LibraryLocation; }
    void SetLibraryLocation(const QString &file) { m_props.LibraryLocation = file; }
    QStringList &DriverProperties() { return m_props.Properties; }
    bool ReadOnly() const { return m_props.ReadOnly; }
    void SetReadOnly(bool on) { m_props.ReadOnly = on; }
    bool AutoCommit() const { return m_props.AutoCommit; }
    void SetAutoCommit(bool on);
    TTransactIsolationLevel TransactIsolationLevel() const
    {
        return m_props.TransactIsolationLevel;
    }
    void SetTransactIsolationLevel(TTransactIsolationLevel level);
    const TDbFormatSettings &FormatSettings() const { return m_formats; }
    void SetFormatSettings(const TDbFormatSettings &formats) { m_formats = formats; }

    // Opens the session (loading the client library); emits AfterConnect. Throws EDbError
    // (EDbDriverLoadError when the library cannot be loaded). Connecting while connected does
    // nothing.
    void Connect();
    // Emits BeforeDisconnect, closes the session (an open transaction is rolled back by the
    // server) and emits AfterDisconnect.
    void Disconnect();
    // Closes what is left of the session and connects again with the same settings.
    void Reconnect();
    // Connected and the session not known to be lost. Never waits for the lock.
    bool Connected() const;
    // The session was lost (the server closed it, the link broke).
    bool IsClosed() const;
    // Counts sessions: changes at every connect and disconnect, so data sets can tell that
    // their session is gone.
    quint64 Generation() const { return m_generation.load(); }

    // A cheap round trip to the server; throws EDbError (EDbConnectionLost when it is gone).
    void PingServer();
    // The same, skipped (false) when another thread uses the connection.
    bool TryPingServer();
    // Asks the server to stop the statement running on another thread. Never throws and never
    // waits on the network: a request that needs its own connection to the server is sent from a
    // helper thread (the answer is then true). An operation that has not ended AbortGraceMs
    // after the request reached the server, while its session read nothing more (a busy machine
    // may take long to read the rows already sent) and the server gives no sign of still working
    // on it (IDbSession::WorkingRequest), has its link cut and ends with EDbConnectionLost.
    // Reading on never holds the stop off beyond kAbortReadingLimitMs. A stop
    // while the operation is still on its way to its statement holds for that statement. False when
    // no operation runs and there is nothing to stop, or the request failed.
    bool AbortOperation();
    int AbortGraceMs() const { return m_abortGraceMs; }
    void SetAbortGraceMs(int ms) { m_abortGraceMs = ms; }
    // Waits (up to timeoutMs) until a stop request sent from the helper thread has reached the
    // server, so that it cannot stop a statement that starts after it; true when none is on its
    // way any more.
    bool WaitForAbortDelivery(int timeoutMs = 15000);

    void StartTransaction();
    void Commit();
    void Rollback();
    // A statement that may commit (IDbSession::MayCommit) was sent on some connection and its
    // answer has not come yet: if the process ended now, whether it took effect would be
    // unknown. Any thread.
    static bool CommitAwaitingAnswer();
    // Counts for CommitAwaitingAnswer while it lives, when its statement asks to commit.
    class TCommitOnItsWay
    {
    public:
        explicit TCommitOnItsWay(bool commit);
        ~TCommitOnItsWay();
        TCommitOnItsWay(const TCommitOnItsWay &) = delete;
        TCommitOnItsWay &operator=(const TCommitOnItsWay &) = delete;

    private:
        bool m_commit;
    };
    // A transaction is open: one begun with StartTransaction, or with AutoCommit off. Never
    // waits for the lock.
    bool InTransaction() const;
    // The same, or one the user's own SQL began (BEGIN) as far as the session can tell. Takes
    // the lock and may ask the server.
    bool TransactionOpenOnServer();
    // The session last lost had a transaction open: one the connection knows of, or one the
    // user's own SQL began as far as the client library could tell. Set before ConnectionLost.
    bool LostInTransaction() const { return m_lostInTransaction; }

    // After a statement of the user's own SQL ran (or failed): the transaction it began, ended
    // or rolled back is the connection's too, as the server tells it. Caller holds the lock.
    void FollowServerTransaction(bool statementFailed) noexcept;
    // Calls FollowServerTransaction at the end of its scope (failed when an exception leaves it).
    class TFollowsTransaction
    {
    public:
        explicit TFollowsTransaction(TDbConnection &connection) : m_connection(connection) {}
        ~TFollowsTransaction()
        {
            m_connection.FollowServerTransaction(std::uncaught_exceptions() > m_exceptions);
        }
        TFollowsTransaction(const TFollowsTransaction &) = delete;
        TFollowsTransaction &operator=(const TFollowsTransaction &) = delete;

    private:
        TDbConnection &m_connection;
        int m_exceptions = std::uncaught_exceptions();
    };

    // Runs a statement directly (no parameters, rows dropped); returns the rows affected.
    qint64 ExecuteDirect(const QString &sql);

    QStringList GetCatalogNames();
    QStringList GetSchemaNames();
    // Table names matching the patterns ("%" and "_"); empty schema pattern: any schema;
    // empty types: tables and views.
    QStringList GetTableNames(const QString &schemaPattern, const QString &tablePattern,
                              const QStringList &types = {});
    // A metadata result set (TDbMetadataKind lists the columns); owned by the caller.
    std::unique_ptr<TDbDataSet> Metadata(TDbMetadataKind kind, const TDbMetadataArgs &args);
    TDbDatabaseInfo DatabaseInfo();
    // How the server reads literals, quoted names and comments, as its session said at connect
    // (the protocol's usual rules while not connected). Never waits for the lock.
    TSqlLiteralRules LiteralRules() const;
    // The server's name of the character set the live session reads statement text in, as it
    // said when it was made (a reconnect's new session included) and after each statement of
    // the user's SQL; empty while there is none or its driver does not say. Never waits for
    // the lock.
    QByteArray ClientCharsetName() const;
    // Takes the session's set anew and returns it. Caller holds the lock.
    QByteArray NoteClientCharset();
    // Nothing is cached between calls at present; kept for callers that clear caches.
    void ClearMetadataCache() {}

    QString ClientVersion();
    QString ServerVersion();
    // The client library file in use (empty when not connected).
    QString LibraryPath();
    QString CurrentCatalog();
    QString CurrentSchema();

    // The lock; hold it to use Session() directly.
    TDbOperationLock &Mutex() { return m_mutex; }
    bool TryLock() { return m_mutex.tryLock(); }
    void Unlock() { m_mutex.unlock(); }
    // Throws the layer's "Operation cancelled." when a stop was asked for the operation that
    // holds the lock before its statement reached the session. Caller holds the lock.
    void ThrowIfStopRequested() const;
    // The error is the session's answer to a stop request (see IDbSession). Caller holds the
    // lock.
    bool IsStopAnswer(const EDbError &e) const;
    // The live session, or throws EDbUsageError when not connected. Caller holds the lock.
    IDbSession &Session();

    // Called by the layer when a backend call threw: a lost session emits ConnectionLost
    // once, then rethrows. Callers wrap session calls with Guard.
    template <typename F> auto Guard(F &&f) -> decltype(f());

signals:
    void AfterConnect();
    void BeforeDisconnect();
    void AfterDisconnect();
    void ConnectionLost();
    void TransactionStarted();
    void Committed();
    void RolledBack();

private:
    void NoteFailure();
    void DropSession();
    void AbortWatch();
    // Asks IDbSession::WorkingRequest from a helper thread; the answer (kWorkingAsked until it
    // comes) is empty when the session cannot be asked.
    std::shared_ptr<std::atomic<int>> AskWhetherWorking();
    static constexpr int kWorkingAsked = 0, kWorkingYes = 1, kWorkingNo = 2;
    quint64 SessionProgress();
    void StopAbortWatch();

    TDbConnectionProperties m_props;
    TDbFormatSettings m_formats;
    mutable TDbOperationLock m_mutex;
    // The operation a stop was asked for (its lock serial; 0: none).
    std::atomic<quint64> m_stopSerial{0};
    std::unique_ptr<IDbSession> m_session;
    QMutex m_abortMutex; // guards m_liveSession for AbortOperation, which skips the main lock
    IDbSession *m_liveSession = nullptr;
    std::atomic<quint64> m_generation{0};
    std::atomic<bool> m_explicitTransaction{false};
    std::atomic<bool> m_hasSession{false};
    std::atomic<quint32> m_literalRules{0}; // the session's TSqlLiteralRules::Bits()
    mutable QMutex m_charsetMutex; // guards m_clientCharset, read without the main lock
    QByteArray m_clientCharset;
    std::atomic<bool> m_lost{false};
    std::atomic<bool> m_lostInTransaction{false};
    bool m_lostReported = false;
    // Stop requests on their way (each sent from a detached thread, which may outlive this).
    struct TRequestsInFlight
    {
        std::mutex Mutex;
        std::condition_variable Changed;
        int Count = 0;
    };
    std::shared_ptr<TRequestsInFlight> m_inFlight = std::make_shared<TRequestsInFlight>();
    // The watch after a stop request: does the operation end (the lock come free) within the
    // grace time?
    std::thread m_abortThread;
    std::mutex m_abortStateMutex;
    bool m_abortBusy = false;
    bool m_stopWatch = false;
    // The session answered "nothing runs" while an operation held the lock: the watch asks
    // again until the operation's statement starts, or the operation ends.
    bool m_abortRetry = false;
    // The operation watched (the lock's serial). A stop for a later operation that comes while
    // the watch is still busy with an earlier one that has ended hands the watch over to it.
    quint64 m_abortSerial = 0;
    bool m_abortHandedOver = false;
    int m_abortGraceMs = 5000;
    static constexpr qint64 kAbortReadingLimitMs = 60000;
    // A server that does not answer the question whether it still works within this (or the
    // grace time, when longer) is taken for frozen.
    static constexpr int kQuestionLimitMs = 10000;
};

template <typename F> auto TDbConnection::Guard(F &&f) -> decltype(f())
{
    try {
        return f();
    } catch (...) {
        NoteFailure();
        throw;
    }
}
