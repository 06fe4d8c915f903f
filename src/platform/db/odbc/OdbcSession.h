#pragma once

#include "OdbcApi.h"

#include "platform/db/DbSession.h"

#include <QMutex>

#include <atomic>
#include <functional>

class TOdbcConnectString;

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

    bool TransactionOpen(bool recorded) override;
    std::optional<bool> TransactionOpenNow() const override;

    void SetAutoCommit(bool on) override;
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

    QString Placeholder(int) const override { return QStringLiteral("?"); }
    std::unique_ptr<IDbCursor> Execute(const QString &sql, const QVector<TDbBoundValue> &params,
                                       int fetchSize) override;
    QVector<TDbProcParamDesc> DescribeProcedure(const QString &schema,
                                                const QString &name) override;
    std::unique_ptr<IDbCursor> CallProcedure(const QString &schema, const QString &name,
                                             const QVector<TDbBoundValue> &params) override;
    std::unique_ptr<TDbDataSet> Metadata(TDbMetadataKind kind,
                                         const TDbMetadataArgs &args) override;
    // SQLite: each column's database, table and origin column from SQLite itself (the
    // driver gives a column's label as its base column); keys from SQLite's own pragmas.
    QString ResolveBaseColumns(const QString &sql, QVector<TDbColumnDesc> &columns) override;
    std::optional<TDbTableKeys> TableKeys(const QString &catalog, const QString &schema,
                                          const QString &table) override;
    // A rowid table's rowid under a name no column hides, against last_insert_rowid().
    QString InsertedRowCondition(const QString &catalog, const QString &schema,
                                 const QString &table) override;

    // For the cursor.
    const TOdbcApi &Api() const { return *m_api; }
    // Throws the diagnostics of a handle when rc is an error; notes a lost connection.
    void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle);
    // Marks the statement as executing (Cancel may interrupt it) and then, once the execution
    // returned, as being fetched (Cancel only raises the flag the fetch checks between rows).
    void StatementStarted(SQLHSTMT stmt);
    void StatementExecuted(SQLHSTMT stmt);
    void StatementEnded(SQLHSTMT stmt);
    // A stop was asked for since the running call began.
    bool CancelRequested() const { return m_cancelRequested.load(); }
    bool CancelNeedsRepeating() const override;
    // Throws the error of a stopped call.
    [[noreturn]] static void ThrowCancelled();
    // SQLite through its ODBC driver: values come as text and are typed by the layer.
    bool IsSqlite() const { return m_sqlite; }
    bool IsPostgres() const { return m_postgres; }
    // The driver has only the narrow functions: text goes to it as UTF-8.
    bool Narrow() const { return m_narrow; }
    // SQLite's storage classes of the row just fetched, one letter a column ('i' integer,
    // 'r' real, 't' text, 'b' blob, 'n' null), from the statement the driver steps (which the
    // driver's text does not tell apart); null when they cannot be learnt. The values
    // themselves are then read from that statement too (below), each as its class holds it:
    // the driver's text has only 15 digits of a real.
    bool CanReadValueClasses() const { return m_sqliteColumnType != nullptr; }
    void *ReadValueClasses(int Columns, char *Classes) const;
    int64_t SqliteInteger(void *Stmt, int Col) const { return m_sqliteColumnInt64(Stmt, Col); }
    double SqliteReal(void *Stmt, int Col) const { return m_sqliteColumnDouble(Stmt, Col); }
    // Text (UTF-8) or blob bytes; the pointer holds until the driver steps on.
    const char *SqliteText(void *Stmt, int Col, int *Len) const;
    const char *SqliteBlob(void *Stmt, int Col, int *Len) const;
    // The column is a table's column declared without a type (false when not known).
    bool SqliteUndeclared(void *Stmt, int Col) const;
    // The same from the table's own description, where no statement stands on a row.
    bool SqliteColumnUndeclared(const QString &Table, const QString &Column) const;
    // With parameters bound the driver reads every row at once as its text and resets
    // SQLite's statement: the statement that only reads and has just run that way (null when
    // none is known for sure), for the cursor to run again and step itself.
    void *FinishedReadingStatement(int Columns, int Params) const;
    // Steps that statement to its next row and reads the row's classes (as ReadValueClasses);
    // false, with the statement reset, at its end or on a failure.
    bool StepReadingStatement(void *Stmt, int Columns, char *Classes) const;
    void ResetReadingStatement(void *Stmt) const;
    // Binds parameter Index (1-based) of that statement again, as SQLite's own copy of the
    // value the cursor handed the driver (CType and Buffer as bound, Null for SQL_NULL_DATA):
    // what the driver bound may be freed once its own reading ended. False for a C type it
    // does not know.
    bool SqliteBindCopy(void *Stmt, int Index, SQLSMALLINT CType, const QByteArray &Buffer,
                        bool Null) const;
    // A connect string value, braced when it holds characters that would end or break it.
    static QString ConnectValue(const QString &value);
    // Refuses a value for the connect string that the user did not write as connect-string
    // text (user name, password) when it could end the value or add an attribute.
    static void CheckPlainValue(const QString &what, const QString &value);

private:
    enum class TDriverKind
    {
        Other,
        Sqlite,
        Postgres
    };
    SQLHSTMT NewStatement();
    QString Info(SQLUSMALLINT what);
    QString EscapePattern(const QString &name);
    QVector<QVector<QVariant>> ReadCatalog(SQLHSTMT stmt, SQLRETURN rc);
    TDriverKind GuessDriver(const TOdbcConnectString &cs);
    static void AddDriverOptions(TDriverKind kind, TOdbcConnectString &cs);
    void DriverConnect(const QString &text, const QString &sqliteFile);
    void Release() noexcept;
    void FindSqliteHandle();
    bool ClassesOf(void *Stmt, int Columns, char *Classes) const;
    // SQLite has a transaction open (false when its handle is not known).
    bool SqliteTransactionOpen() const;
    // The user's own SQL ended the transaction StartTransaction began.
    void TransactionEndedBySql();
    void EndTransaction(bool commit);
    struct TDiag
    {
        QString Text;
        QString State;
        int Native = 0;
        bool Lost = false;
    };
    TDiag Diagnose(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle);
    // SQLite answered that another process holds a lock on the file.
    bool IsBusy(const TDiag &d) const;
    [[noreturn]] void ThrowBusy(const TDiag &d) const;
    // Runs an execution (again while the file is locked by another process, until the lock
    // ends, a stop or the deadline).
    void ExecuteRetrying(SQLHSTMT stmt, const std::function<SQLRETURN()> &run);

    std::shared_ptr<TOdbcApi> m_api;
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_connected = false;
    bool m_lost = false;
    bool m_autoCommit = true;
    bool m_explicit = false;
    QString m_dbms;
    bool m_sqlite = false;
    bool m_postgres = false;
    bool m_narrow = false;
    bool m_retryBusy = true; // false when the user chose the driver's busy Timeout=
    QString m_file;          // the SQLite database file
    // The SQLite driver's SQLCancel frees what a running fetch uses; sqlite3_interrupt on its
    // database handle is safe from any thread.
    void *m_sqliteDb = nullptr;
    void (*m_sqliteInterrupt)(void *) = nullptr;
    int (*m_sqliteAutocommit)(void *) = nullptr;
    void *(*m_sqliteNextStmt)(void *, void *) = nullptr;
    int (*m_sqliteStmtBusy)(void *) = nullptr;
    int (*m_sqliteColumnCount)(void *) = nullptr;
    int (*m_sqliteColumnType)(void *, int) = nullptr;
    int64_t (*m_sqliteColumnInt64)(void *, int) = nullptr;
    double (*m_sqliteColumnDouble)(void *, int) = nullptr;
    const unsigned char *(*m_sqliteColumnText)(void *, int) = nullptr;
    const void *(*m_sqliteColumnBlob)(void *, int) = nullptr;
    int (*m_sqliteColumnBytes)(void *, int) = nullptr;
    const char *(*m_sqliteColumnDecltype)(void *, int) = nullptr;
    int (*m_sqliteTableColumnMetadata)(void *, const char *, const char *, const char *,
                                       const char **, const char **, int *, int *,
                                       int *) = nullptr;
    int (*m_sqliteStep)(void *) = nullptr;
    int (*m_sqliteReset)(void *) = nullptr;
    int (*m_sqliteStmtReadonly)(void *) = nullptr;
    int (*m_sqliteBindParameterCount)(void *) = nullptr;
    int (*m_sqlitePrepare)(void *, const char *, int, void **, const char **) = nullptr;
    int (*m_sqliteFinalize)(void *) = nullptr;
    const char *(*m_sqliteErrmsg)(void *) = nullptr;
    using TSqliteAuthorizer = int (*)(void *, int, const char *, const char *, const char *,
                                      const char *);
    int (*m_sqliteSetAuthorizer)(void *, TSqliteAuthorizer, void *) = nullptr;
    // sqlite3_column_database_name, _table_name and _origin_name.
    const char *(*m_sqliteColumnBase[3])(void *, int) = {};
    int (*m_sqliteBindNull)(void *, int) = nullptr;
    int (*m_sqliteBindInt64)(void *, int, int64_t) = nullptr;
    int (*m_sqliteBindDouble)(void *, int, double) = nullptr;
    int (*m_sqliteBindText)(void *, int, const char *, int, void (*)(void *)) = nullptr;
    int (*m_sqliteBindBlob)(void *, int, const void *, int, void (*)(void *)) = nullptr;
    mutable QMutex m_cancelMutex;
    SQLHSTMT m_running = SQL_NULL_HSTMT;  // executing: SQLCancel may interrupt it
    SQLHSTMT m_fetching = SQL_NULL_HSTMT; // being fetched: only the flag stops it
    bool m_connecting = false;
    std::atomic<bool> m_cancelRequested{false};
};
