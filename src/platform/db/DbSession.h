#pragma once

#include "DbCharset.h"
#include "DbConnectionProperties.h"
#include "DbCursor.h"
#include "DbDatabaseInfo.h"
#include "DbError.h"
#include "DbMetadataKind.h"
#include "DbProcParamDesc.h"
#include "DbSessionSupport.h"
#include "DbSqlLexRules.h"
#include "DbTableKeys.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>

class TDbDataSet;

// One open session of a backend (one client-library connection). The connection object
// serialises all calls with its lock, except Cancel, which may come from any thread while
// another call runs. Every failure throws EDbError (EDbConnectionLost when the session is
// gone).
class IDbSession
{
public:
    virtual ~IDbSession() = default;

    virtual void Connect(const TDbConnectionProperties &props) = 0;
    virtual void Disconnect() noexcept = 0;
    // True once the server closed the session or the link broke.
    virtual bool IsClosed() const = 0;
    virtual void Ping() = 0;
    // Asks the server to stop the running statement; safe from any thread; false when the
    // request could not be sent.
    virtual bool Cancel() noexcept = 0;
    // The same request as a call that may wait on the network (a second connection to the
    // server) and holds all it needs, so that the connection can send it from a helper thread
    // that may outlive the session. Empty: Cancel never waits on the network and is called
    // directly.
    virtual std::function<bool()> CancelRequest() { return {}; }
    // A stop request can be lost when it comes just before the statement starts working
    // (SQLite forgets an interrupt that finds nothing running): the connection repeats it
    // until the operation ends.
    virtual bool CancelNeedsRepeating() const { return false; }
    // The error is this server's answer to a stop request (the statement was stopped), not a
    // fault of the statement. Default: the layer's own stop.
    virtual bool IsStopAnswer(const EDbError &e) const
    {
        return e.SqlState() == QLatin1String("HY008");
    }
    // Breaks the link to the server at once, from any thread, so that a call blocked on a server
    // that no longer answers returns with EDbConnectionLost. Default: not available.
    virtual void ShutdownLink() noexcept {}
    // A call that may wait on the network (a second connection) and holds all it needs, like
    // CancelRequest: does the server still work on this session's statement, by this server's
    // own sign? Empty: the server cannot be asked.
    virtual std::function<bool()> WorkingRequest() { return {}; }
    // A count that grows while the session reads what the server still sends after a stop
    // (the rows already on their way), read from any thread: a session whose count grows is
    // slow, not frozen. Default: no count kept.
    virtual quint64 Progress() const noexcept { return 0; }

    // A transaction is open on the server: one the connection knows of (recorded), or one the
    // user's own SQL began. Backends that cannot tell trust the record.
    virtual bool TransactionOpen(bool recorded) { return recorded; }
    // A transaction was open on the server when the session last sent it a request, as far as
    // the client library tells without a round trip (a BEGIN the user typed included). Read
    // once the session is lost, when the server can no longer be asked. Backends that cannot
    // tell answer false and the connection's record stands.
    virtual bool TransactionOpenAtLastRequest() const { return false; }
    // Whether a transaction is open as the server's last answer said (a BEGIN or COMMIT of the
    // user's own SQL included, a COMMIT the server refused too), without a round trip; empty
    // where the backend cannot tell.
    virtual std::optional<bool> TransactionOpenNow() const { return std::nullopt; }

    // The statement may end the transaction it runs in by committing it, by this server's
    // rules: if its answer never came, whether its work was kept would be unknown. Default:
    // COMMIT or END in any of their forms.
    virtual bool MayCommit(const QString &sql) const { return DbSessionSupport::AsksToCommit(sql); }

    // The data a COPY ... FROM STDIN of the next Execute reads (the lines a script holds
    // after the statement); taken by that Execute. Without it such a COPY fails. Backends
    // without COPY ignore it.
    virtual void SetCopyInData(std::optional<QByteArray> data) { (void)data; }
    // The character set the next Execute's text (and COPY data) was read in from its file,
    // taken by that Execute: such text goes out as the file holds it, whatever the session's
    // character set, as the server's own client sends a file. Without it the text goes out in
    // the session's character set. Backends that convert nothing ignore it.
    virtual void SetSourceCharset(std::optional<TDbCharset> charset) { (void)charset; }
    // The server's name of the character set the session reads statement text in, as far as
    // it is known after the last Execute; empty for backends that convert nothing.
    virtual QByteArray ClientCharsetName() { return {}; }

    virtual void SetAutoCommit(bool on) = 0;
    virtual void SetTransactIsolation(TTransactIsolationLevel level) = 0;
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;

    virtual QString ClientVersion() const = 0;
    virtual QString ServerVersion() const = 0;
    // Client library file actually loaded.
    virtual QString LibraryPath() const = 0;
    virtual TDbDatabaseInfo DatabaseInfo() = 0;
    // How the server reads literals, quoted names and comments in this session (its settings
    // as they were at connect). Called once, right after Connect.
    virtual TSqlLiteralRules LiteralRules() = 0;
    virtual QString CurrentCatalog() = 0;
    virtual QString CurrentSchema() = 0;

    // Placeholder for the parameter at 0-based position index ("$1" or "?").
    virtual QString Placeholder(int index) const = 0;
    // Runs one statement with its parameters (already in placeholder form). fetchSize is the
    // number of rows the backend asks the server for at a time (0: its default).
    virtual std::unique_ptr<IDbCursor>
    Execute(const QString &sql, const QVector<TDbBoundValue> &params, int fetchSize) = 0;

    // Fills BaseCatalog, BaseSchema, BaseTable and BaseColumn of the result columns of sql (the
    // text as Execute was given it) where the backend did not name them while streaming, and
    // clears them where the server cannot vouch for them. Returns why the result cannot be
    // written back at all (a compound statement whose rows the server traces to its first
    // SELECT only), empty when the named columns hold. Default: nothing to do.
    virtual QString ResolveBaseColumns(const QString &sql, QVector<TDbColumnDesc> &columns)
    {
        return {};
    }
    // The keys of a table where the catalog functions cannot be trusted to name them (they
    // ignore the schema, or report a unique index as the primary key); nullopt: ask Metadata.
    virtual std::optional<TDbTableKeys> TableKeys(const QString &catalog, const QString &schema,
                                                  const QString &table)
    {
        return std::nullopt;
    }
    // Where the driver gives no row of INSERT ... RETURNING: a condition that finds the row the
    // session's last INSERT wrote into the table (SQLite's rowid), to be read right after it on
    // the same session; empty where there is none.
    virtual QString InsertedRowCondition(const QString &catalog, const QString &schema,
                                         const QString &table)
    {
        return {};
    }
    // A trigger that may change the rows an edit of the table writes, where the table's engine
    // cannot undo a write ("the trigger \"t_au\""); empty where every write can be undone.
    virtual QString TriggerWithoutUndo(const QString &catalog, const QString &schema,
                                       const QString &table)
    {
        return {};
    }

    // Parameters of a procedure (schema may be empty: the search path decides).
    virtual QVector<TDbProcParamDesc> DescribeProcedure(const QString &schema,
                                                        const QString &name) = 0;
    // Calls a procedure with all its parameters in declared order (a function result first,
    // its value ignored). Output values come back through the cursor's OutputValues; rows,
    // when the procedure returns some, through Fetch.
    virtual std::unique_ptr<IDbCursor> CallProcedure(const QString &schema, const QString &name,
                                                     const QVector<TDbBoundValue> &params) = 0;

    // A metadata result set, read completely into a new in-memory data set.
    virtual std::unique_ptr<TDbDataSet> Metadata(TDbMetadataKind kind,
                                                 const TDbMetadataArgs &args) = 0;
};
