#pragma once

#include <optional>

#include "DbCharset.h"
#include "DbDataSet.h"
#include "DbEditStatement.h"
#include "DbEditValue.h"
#include "DbParams.h"
#include "DbSqlLexRules.h"
#include "DbTableKeys.h"

#include <QPointer>

#include <exception>
#include <functional>

class TDbConnection;
class TDbEditBatch;
class IDbCursor;
class QElapsedTimer;

// A statement on a connection: a query whose rows are fetched into the data set, or a
// command. ":name" in the text marks a parameter (not inside literals, quoted names,
// comments, or PostgreSQL's "::" casts); values are always sent bound, never spliced.
class TDbQuery : public TDbDataSet
{
public:
    explicit TDbQuery(TDbConnection *connection = nullptr);
    ~TDbQuery() override;

    TDbConnection *Connection() const { return m_connection; }
    void SetConnection(TDbConnection *connection);

    const QString &SQL() const { return m_sql; }
    // Sets the text; with ParamCheck the parameter list is rebuilt from it (values of
    // parameters that keep their name are kept).
    void SetSQL(const QString &sql);
    bool ParamCheck() const { return m_paramCheck; }
    void SetParamCheck(bool on) { m_paramCheck = on; }
    // With ParamCheck, parameters are looked for only in the first end characters of the text
    // (-1: all of it); the rest goes to the server as written. Set before SetSQL.
    void SetParamTextEnd(qsizetype end) { m_paramTextEnd = end; }
    TDbParams &Params() { return m_params; }

    // The data of a COPY ... FROM STDIN statement (sent as the client sends its standard
    // input); none for other statements.
    void SetCopyData(std::optional<QByteArray> data) { m_copyData = std::move(data); }
    // The character set the SQL text was read in from its file (IDbSession::SetSourceCharset).
    void SetSourceCharset(std::optional<TDbCharset> charset) { m_sourceCharset = std::move(charset); }
    // The set the caller found the text cut for (the connection's ClientCharsetName when it
    // looked): a session made again since then that meets the text's quotes and delimiters
    // elsewhere runs it not (EDbError, ClientCharsetChanged). Empty: the text was not checked.
    // kUncheckedCharset: it needed a check while no session lived to say its set, and runs
    // only in a session whose set's characters never end in an ASCII byte.
    void SetCheckedClientCharset(QByteArray name) { m_checkedCharset = std::move(name); }
    static constexpr char kUncheckedCharset[] = "?";
    // The last run refused the statement so.
    bool ClientCharsetChanged() const { return m_charsetChanged; }

    // The session (TDbConnection::Generation) the statement must run in, as a script's next
    // statement must run where the script set its database, schema path, character set and
    // variables: in any other it runs not (EDbConnectionLost), and the query worker does not
    // connect again for it. 0: any session, one made again included.
    void SetSession(quint64 generation) { m_session = generation; }
    quint64 Session() const { return m_session; }
    // The session the last run reached (0: none).
    quint64 RanInSession() const { return m_generation; }

    // Rows asked from the server at a time (0: the backend's default).
    int FetchRow() const { return m_fetchRow; }
    void SetFetchRow(int rows) { m_fetchRow = rows; }

    // Called after each fetched row is stored with the number of rows so far; returning false
    // ends the fetch there (rows not fetched are dropped; the server stops a reading statement,
    // anything else is read to its end). Runs on the fetching thread while the connection is
    // locked: it must not use the connection. The query worker applies its record limit and
    // its cancel check here.
    using TRowHook = std::function<bool(int rowsFetched)>;
    void SetRowHook(TRowHook hook) { m_rowHook = std::move(hook); }
    // The last Open ended because the hook said stop.
    bool FetchStopped() const { return m_fetchStopped; }
    // Rows of the last Open that arrived after the hook said stop and were dropped.
    qint64 RowsDroppedAfterStop() const { return m_rowsDropped; }

    // Runs the statement and fetches its rows (streamed in chunks of FetchRow, each row
    // through the hook); positions on the first record. Throws EDbError; a statement that
    // returns no rows throws EDbUsageError.
    void Open();
    // Runs the statement without keeping rows; RowsAffected tells what it changed. With
    // keepRows, a result set the server answers with is kept as Open keeps one (every row,
    // no hook) and true is returned.
    bool ExecSQL(bool keepRows = false);
    qint64 RowsAffected() const { return m_rowsAffected; }
    // Rows of the last result that are no records (the header line of a COPY ... TO STDOUT in
    // CSV with HEADER).
    qint64 HeaderRows() const { return m_headerRows; }
    // Open and ExecSQL keep the rows that arrived before a failure where the server's own
    // client shows them (COPY ... TO STDOUT): the error is thrown with the data set open.
    // Milliseconds of the last Open or ExecSQL until the first rows were there, and for the
    // rest of the fetch.
    qint64 ExecuteMs() const { return m_executeMs; }
    qint64 FetchMs() const { return m_fetchMs; }

    void Close() override;

    // Keep the rows readable after the connection was closed or lost (they always are held in
    // memory; without this the data set reports its result set as closed).
    bool TryKeepDataOnDisconnect() const { return m_keepData; }
    void SetTryKeepDataOnDisconnect(bool on) { m_keepData = on; }
    bool IsResultSetClosed() const override;

    // True when every result column comes from one table with a primary key (or a unique index
    // whose columns are all NOT NULL) whose columns are all in the result: record edits are
    // written back with bound parameters, the row is found by its key, and an edit that would
    // change any number of rows but one is undone and raises.
    bool CanModify() const override;
    QString ReadOnlyReason() const override;
    // The table record edits are written to, with its schema ("hr.employees"), as the server
    // names them; empty when the result cannot be modified.
    QString EditedTable() const;
    // The key was looked up since the last Open (or nothing is open).
    bool ModifiableKnown() const override { return m_keyResolved || !Active(); }
    // Reads the current record again by its key; throws EDbUsageError when not modifiable.
    void RefreshCurrentRow() override;
    // Deletes until EndEditBatch run in one transaction (or under one savepoint inside the
    // user's); each still changes exactly one row or is undone alone and raises.
    void BeginEditBatch() override;
    void EndEditBatch() override;

    // Splits ":name" parameters out of a text: returns the text with each parameter replaced
    // through placeholder(i) (i counts occurrences) and the names in occurrence order. Nothing
    // inside a literal, a quoted name or a comment is a parameter; rules say which of those the
    // server knows and where a backslash escapes the next character.
    static QString ParseParams(const QString &sql, QStringList *names,
                               const std::function<QString(int)> &placeholder,
                               const TSqlLiteralRules &rules = TSqlLiteralRules::Default());

protected:
    void WriteInsert(const QVector<QVariant> &values, const QVector<bool> &modified) override;
    void WriteUpdate(int row, const QVector<QVariant> &values,
                     const QVector<bool> &modified) override;
    void WriteDelete(int row) override;
    void AfterWrite(QVector<QVariant> &values) override;
    char WrittenClass(int field) const override
    {
        return field >= 0 && field < m_writtenClasses.size() ? m_writtenClasses[field] : 0;
    }

private:
    std::unique_ptr<IDbCursor> Run(bool wantRows);
    // Whose rules a typed value of a record edit is bound by.
    DbEditValue::TServer EditServer() const;
    // The value a record edit binds for a column (DbEditValue::ForColumn); SQLite's numbers
    // typed as text are read by SQLite.
    QVariant EditValue(DbEditValue::TServer server, const TDbColumnDesc &column,
                       const QVariant &value);
    // The same, noting the storage class it reaches SQLite in where its column keeps the
    // class it is given (m_writtenClasses).
    QVariant WrittenValue(DbEditValue::TServer server, int field, const QVariant &value);
    // Reads the cursor's rows into the data set; the failure after rows that stand, if any.
    std::exception_ptr StoreRows(IDbCursor &cursor, const TRowHook &hook, QElapsedTimer &timer);
    // The rules of the query's server (the default ones without a connection).
    TSqlLiteralRules LiteralRules() const;
    // Parameters only up to the parameter text's end (see SetParamTextEnd).
    QString ParseOwnParams(QStringList *names,
                           const std::function<QString(int)> &placeholder) const;
    void RebuildParams();
    void ResolveKey();
    // The table's keys as the generic catalog functions give them: the primary key, and with
    // unique its unique indexes and NOT NULL columns too.
    TDbTableKeys TableKeysFromMetadata(const QString &catalog, const QString &schema,
                                       const QString &table, bool unique) const;
    QVector<QVariant> KeyValues(int row) const;
    QString QualifiedTable() const;
    QString QuoteName(const QString &name) const;
    // The base columns of the result, quoted and in field order.
    QString BaseColumns() const;
    // SELECT of the base columns of the table's rows where the condition holds.
    TDbEditStatement SelectRows(const TDbEditStatement &where) const;
    // Runs a statement; returns the rows it changed, or with readOnly (a row read again, which
    // may run twice) the rows it read, up to 2. A single row given back is kept in
    // m_pendingKey and m_returnedRow.
    qint64 RunWrite(const TDbEditStatement &statement, bool readOnly = false);
    // Where the driver gave no RETURNING row of an insert: the row read back by what the
    // session tells of its last insert (m_pendingKey), or nothing.
    void ReadInsertedRow();
    // The server gives back the row an UPDATE leaves (RETURNING).
    bool UpdateReturnsRow() const;
    // The server gives back the row an INSERT wrote (RETURNING).
    bool InsertReturnsRow() const;
    // The storage classes of a row read again (RefreshCurrentRow), where the store keeps them.
    QByteArray RefreshedClasses(int row);
    // Runs write in a transaction of its own, or under a savepoint in the user's, and keeps
    // it only where it changed one row and did not throw.
    void RunEdit(const std::function<qint64()> &write);
    // RunEdit's work, on the thread it runs on.
    void RunEditHere(const std::function<qint64()> &write);
    // Runs write; where it changed one row but stands() finds it not as written, throws.
    qint64 ProvenWrite(const TDbEditStatement &write, const std::function<bool()> &stands);
    // Reads the row written back (into m_pendingKey) under the key the write left it under:
    // the row the server gave back, else key (with its SQLite classes); true where exactly one
    // row is there and its typed columns hold what the server makes of the typed values.
    bool ReadBack(QVector<QVariant> key, QByteArray classes,
                  const QVector<std::pair<int, QVariant>> &typed);
    // SQLite: the storage classes the grid row keeps its key values in (0 where not told).
    QByteArray KeyClasses(int row) const;
    // The typed values of key columns put into key, with the classes they are written in.
    void PutTypedKey(const QVector<std::pair<int, QVariant>> &typed, QVector<QVariant> &key,
                     QByteArray &classes) const;
    // The condition naming a row by its key: the grid row's, or key values with their classes.
    TDbEditStatement KeyCondition(int row) const;
    TDbEditStatement KeyCondition(const QVector<QVariant> &key, const QByteArray &classes) const;
    // A value compared with a column, as the column holds it.
    TDbEditStatement ValueTerm(const TDbColumnDesc &column, const QVariant &value) const;
    // The field holds what the server makes of value.
    TDbEditStatement TypedMatch(int field, const QVariant &value) const;
    // SQLite: the field keeps each value in the storage class it is bound in.
    bool KeepsClass(int field) const;
    // SQLite: the storage class a row keeps a field's value in (0 when not told).
    char RowClass(int row, int field) const;
    // SQLite: the k-th key value in the storage class cls, where the column keeps classes
    // apart (no TypeOf where it does not).
    DbEditValue::TSqliteKey SqliteKeyClass(int k, char cls, const QVariant &value) const;

    QPointer<TDbConnection> m_connection;
    QString m_sql;
    bool m_paramCheck = true;
    qsizetype m_paramTextEnd = -1;
    TDbParams m_params;
    int m_fetchRow = 0;
    std::optional<QByteArray> m_copyData;
    std::optional<TDbCharset> m_sourceCharset;
    QByteArray m_checkedCharset;
    bool m_charsetChanged = false;
    TRowHook m_rowHook;
    bool m_fetchStopped = false;
    qint64 m_rowsDropped = 0;
    qint64 m_rowsAffected = 0;
    qint64 m_headerRows = 0;
    qint64 m_executeMs = 0;
    qint64 m_fetchMs = 0;
    bool m_keepData = false;
    quint64 m_generation = 0;
    quint64 m_session = 0;
    // Write-back: the base table and the fields of its key (resolved on first need).
    bool m_keyResolved = false;
    QString m_baseCatalog, m_baseSchema, m_baseTable;
    QVector<int> m_keyFields;
    QStringList m_keyCollations; // by key field: the collation its index compares by, or empty
    QString m_readOnlyReason; // why m_keyFields is empty
    QVector<QVariant> m_pendingKey;
    QByteArray m_pendingClasses; // the classes of the row in m_pendingKey, where told
    std::unique_ptr<TDbRowStore> m_returnedRow; // the row in m_pendingKey as the store held it
    QByteArray m_writtenClasses;                // (WrittenClass) of the last insert or update
    // The open batch of record edits (BeginEditBatch), if any.
    std::unique_ptr<TDbEditBatch> m_editBatch;
};
