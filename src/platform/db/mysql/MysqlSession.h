#pragma once

#include "MysqlApi.h"
#include "platform/db/DbLinkWatch.h"

#include "platform/db/DbCharset.h"
#include "platform/db/DbSession.h"

#include <QMutex>

#include <atomic>
#include <optional>
#include <utility>

// A session of the MariaDB/MySQL client library. Statements go over the text protocol, except
// procedure calls and reading statements whose result has single-precision columns (the binary
// protocol gives those whole, the text protocol in six digits); parameter values are sent as
// hexadecimal literals (text with its character set's introducer), which no character set the
// session may speak can end early, never as SQL text of their own.
class TMysqlSession : public IDbSession
{
public:
    explicit TMysqlSession(std::shared_ptr<TMysqlApi> api);
    ~TMysqlSession() override;

    // The client plug-in folder to hand the library for the MYSQL_PLUGIN_DIR asked for: that
    // folder when it exists, else "libmariadb3/plugin" beside the library (libraryPath) when
    // that exists; empty: the library's own default.
    static QString PluginDir(const QString &asked, const QString &libraryPath);

    void Connect(const TDbConnectionProperties &props) override;
    void SetSourceCharset(std::optional<TDbCharset> charset) override
    {
        m_source = std::move(charset);
    }
    QByteArray ClientCharsetName() override { return m_clientCharset.Name(); }
    void Disconnect() noexcept override;
    bool IsClosed() const override;
    void Ping() override;
    bool Cancel() noexcept override;
    std::function<bool()> CancelRequest() override;
    bool IsStopAnswer(const EDbError &e) const override;
    bool TransactionOpen(bool recorded) override;
    bool TransactionOpenAtLastRequest() const override { return m_transactionAtRequest; }
    std::optional<bool> TransactionOpenNow() const override;
    // COMMIT, XA COMMIT and XA PREPARE, the statements the server commits the transaction
    // before (DDL, BEGIN, LOCK TABLES, SET autocommit and the rest), a procedure call, and
    // under autocommit outside a transaction any statement but a plain read.
    bool MayCommit(const QString &sql) const override;
    void ShutdownLink() noexcept override;
    std::function<bool()> WorkingRequest() override;

    void SetAutoCommit(bool on) override;
    void SetTransactIsolation(TTransactIsolationLevel level) override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;

    QString ClientVersion() const override;
    QString ServerVersion() const override { return m_serverVersion; }
    QString LibraryPath() const override { return m_api->Library.ResolvedPath(); }
    TDbDatabaseInfo DatabaseInfo() override;
    TSqlLiteralRules LiteralRules() override;
    // How a session in this SQL mode (@@sql_mode) reads literals: NO_BACKSLASH_ESCAPES and
    // ANSI_QUOTES ("..." is a name) change them.
    static TSqlLiteralRules LiteralRulesOf(const QString &sqlMode);
    QString CurrentCatalog() override;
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
    // The server names a view's column by the table under it, so a view beside its own table
    // would read as a second reading of nothing: a result whose text names a view is refused.
    QString ResolveBaseColumns(const QString &sql, QVector<TDbColumnDesc> &columns) override;
    // As SHOW KEYS gives them, for the table the session reads (a TEMPORARY table hides a base
    // table of its name, which information_schema still describes).
    std::optional<TDbTableKeys> TableKeys(const QString &catalog, const QString &schema,
                                          const QString &table) override;
    QString TriggerWithoutUndo(const QString &catalog, const QString &schema,
                               const QString &table) override;

    // The statement text with each "?" outside literals, quoted names and comments replaced by
    // the literal of its value; throws EDbUsageError when the counts differ. With longParams,
    // a value too large for the text is replaced by the variable that carries it instead
    // (MysqlLongValues) and its index is added there.
    // The text goes out in textCharset (clientCharset when null) and is read, as the server
    // reads it, by the characters of clientCharset and the literalRules of its SQL mode; the
    // values go in clientCharset. backslashEscapes: how the session reads a backslash in a
    // value's literal, when known.
    static QByteArray BindText(const QString &sql, const QVector<TDbBoundValue> &params,
                               const TDbCharset &clientCharset,
                               const TSqlLiteralRules &literalRules,
                               QVector<int> *longParams = nullptr,
                               const TDbCharset *textCharset = nullptr,
                               std::optional<bool> backslashEscapes = std::nullopt);

    // For the cursor.
    const TMysqlApi &Api() const { return *m_api; }
    MYSQL *Handle() const { return m_my; }
    // Throws the connection's current error (EDbConnectionLost when the link is gone, or when
    // the server's answer could not be read whole: then the link is closed, so that nothing
    // waits on it for an answer that is not coming).
    [[noreturn]] void Fail();
    [[noreturn]] void Fail(unsigned code, QString msg, QString state);
    void CursorClosed(IDbCursor *cursor);
    // Takes the character sets the server's last answer reported (a script's SET NAMES):
    // statements are sent in the client's, results read in the results'. True when it
    // reported either. A time zone it reported is taken too.
    bool NoteCharsets();
    const TDbCharset &ResultsCharset() const { return m_resultsCharset; }
    // The zone the running statement's TIMESTAMP values are shown in: an offset ("+03:00";
    // "+00:00" for the server's own zone where that is UTC), the name the session set
    // ("Europe/Moscow", "SYSTEM (MSK)"), or empty when the statement may change it itself.
    QString ResultTimeZone() const;
    // Once a result's rows are all read: the zone is asked again, and its TIMESTAMP columns
    // keep theirs only where it is still that one (a stored function the query called may have
    // changed it, which neither the text nor the server's answer shows). Never throws.
    void ProveResultZone(QVector<TDbColumnDesc> &columns) noexcept;
    quint64 Progress() const noexcept override { return m_progress.load(std::memory_order_relaxed); }
    void NoteProgress() noexcept { m_progress.fetch_add(1, std::memory_order_relaxed); }
    // Held around every call that waits on the link for the server's answer (never around work
    // of the program's own, such as building a long statement's text).
    TDbLinkWatch::TWaiting Waiting() { return TDbLinkWatch::TWaiting(m_watch.get()); }

private:
    // forKill: the short-lived connection of a stop request, with short time limits.
    static MYSQL *Open(const TMysqlApi &api, const TDbConnectionProperties &props, QString *error,
                       unsigned *code, QString *state, bool forKill = false);
    // Asks the server, over a connection of its own, to stop the statement of session id.
    static bool Kill(const TMysqlApi &api, TDbConnectionProperties props,
                     unsigned long id) noexcept;
    // Asked over a connection of its own: does the server still work on session id's statement?
    static bool Working(const TMysqlApi &api, TDbConnectionProperties props,
                        unsigned long id) noexcept;
    // Asked over a connection of its own: the COMMAND the server's process list shows for
    // session id (empty: no such session); false when the server cannot be asked.
    static bool Command(const TMysqlApi &api, TDbConnectionProperties props, unsigned long id,
                        QByteArray *command) noexcept;
    // Shuts the link down, noting why (m_linkCut, m_linkStalled): the call waiting on it returns
    // with the session lost.
    void CutLink(std::atomic<bool> &reason) noexcept;
    // Runs ask on a short-lived connection of its own; false when it cannot be opened.
    static bool OnOwnConnection(const TMysqlApi &api, TDbConnectionProperties props,
                                const std::function<bool(MYSQL *)> &ask) noexcept;
    void Exec(const QByteArray &sql);
    // The statement prepared and run over the binary protocol when it is a procedure call or
    // its result has a single-precision column; null (nothing run) otherwise or when it cannot
    // be prepared. Every query costs the Prepare's round trip: only the result's description
    // tells of a FLOAT column, and once the text has gone out its rows come in text, which no
    // second run may fetch again (the query may change data or read NOW()). The Close of one
    // without is a packet the server does not answer.
    std::unique_ptr<IDbCursor> ExecuteForSingles(const QByteArray &sql);
    // A statement that may change the session's character sets.
    static bool MaySetCharsets(const QByteArray &sql);
    // A statement that may change the session's time zone.
    static bool MaySetTimeZone(const QByteArray &sql);
    // A statement that reads what the last one left (ROW_COUNT(), SHOW WARNINGS, ...).
    static bool ReadsLastStatement(const QString &sql);
    // Reads the session's time zone from the server; it stays unknown where that fails.
    void AskTimeZone();
    // The zone TIMESTAMP values are shown in when the session's time_zone is zone.
    QString ShownZone(const QString &zone) const;
    // Reads the session's character sets from the server.
    void AskCharsets();
    // Reads the session's sql_mode from the server, which a script may have changed: whether
    // a backslash escapes in a string literal; none when the server cannot answer now (an XA
    // transaction in its IDLE state).
    std::optional<bool> AskBackslashEscapes();
    // A character set just chosen that the program cannot convert exactly is set back to the
    // one before, and the statement fails saying so.
    void RefuseUnconvertibleCharsets();
    // Notes the transaction state just before a request goes out.
    void NoteTransactionState();
    // Follows the XA branch's state after a statement of the session's SQL succeeded.
    void NoteXaBranch(const QString &sql);
    QVector<QVector<QVariant>> Query(const QString &sql, const QVector<TDbBoundValue> &params,
                                     QVector<TDbColumnDesc> *columns = nullptr);
    struct ProcInfo
    {
        QString schema, name;
        bool function = false;
        QVector<TDbProcParamDesc> params;
    };
    ProcInfo FindProcedure(const QString &schema, const QString &name);
    // Why the rows of a result may be history rows of a system-versioned table, which share
    // their key with the current row: the session reads as of another time, or the statement
    // names a history partition. Empty when they are current rows.
    QString HistoryRowsReason(const QString &sql, const QVector<TDbColumnDesc> &columns);
    static QString QuoteName(QString name);

    std::shared_ptr<TMysqlApi> m_api;
    MYSQL *m_my = nullptr;
    std::atomic<bool> m_lost{false};
    std::atomic<quint64> m_progress{0};
    QString m_serverVersion;
    // The server's lower_case_table_names: 0 names kept and compared exactly, 1 stored in lower
    // case, 2 kept as written but compared in lower case.
    int m_lowerCaseTableNames = 0;
    TSqlLiteralRules m_literalRules; // as the session's SQL mode reads literals
    TDbCharset m_clientCharset, m_resultsCharset; // utf8mb4 at connect
    TDbCharset m_convertibleClient, m_convertibleResults; // the last ones that were
    std::optional<TDbCharset> m_source;           // for the next Execute
    // The last statement may have changed the character sets unreported, and the server is
    // still to be asked.
    bool m_charsetsUnknown = false;
    bool m_zoneUnknown = false; // the same for the time zone
    // The session's time_zone as the server names it, the server's system_time_zone, and the
    // zone of the running statement's rows (empty: unknown).
    QString m_timeZone, m_systemTimeZone, m_resultTimeZone;
    bool m_zoneReported = false; // the last answer reported time_zone
    IDbCursor *m_active = nullptr;
    bool m_transactionAtRequest = false;
    // An XA PREPARE of the session's SQL succeeded and no XA COMMIT or ROLLBACK has ended the
    // branch since: the server still reports it as the session's transaction, but it outlives
    // the session and no ROLLBACK reaches it.
    bool m_xaPrepared = false;
    // What a cancel request needs to open its own connection.
    mutable QMutex m_cancelMutex;
    TDbConnectionProperties m_props;
    unsigned long m_threadId = 0;
    int m_socket = -1;                  // the link, for ShutdownLink (under m_cancelMutex)
    std::atomic<bool> m_linkCut{false}; // ShutdownLink ended the session
    std::atomic<bool> m_linkStalled{false}; // the watch ended it
    std::unique_ptr<TDbLinkWatch> m_watch; // while connected

    // After an error: bytes of the server wait unread on the link, where the answer has ended
    // as far as the library can tell (its stream lost step).
    bool LinkOutOfStep() const;
};
