/*
 * Carries out the database work of query tasks: connecting, running statements and procedures, and
 * reading metadata. EnsureConnected, Open and ExecSQL act on the query they are given and its
 * connection, while RunStoredProc, RunMetaData and Abort use the connection owned here. Open and
 * ExecSQL do not connect by themselves here, so EnsureConnected belongs before them. Failures
 * reach the caller as exceptions, and m_reconnectGaveUp carries the outcome of one connecting
 * round over to the next.
 */
#include "DbQueryTaskOps.h"

#include "connections/metadata/DBSProcInfo.h"
#include "connections/metadata/DBTableInfo.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbStoredProc.h"
#include "shared/tasks/SProcInfo.h"
#include "shared/tasks/TaskResultMetaData.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <iterator>

namespace {

// An argument value that leaves the parameter's own value alone.
bool IsEmptyValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    // An empty string counts as no value, but 0 and false do not.
    return value.typeId() == QMetaType::QString && value.toString().isEmpty();
}

TDbConnection &RequireConnection(TDbConnection *connection)
{
    if (!connection)
        throw EDbUsageError(QStringLiteral("No database connection."));
    return *connection;
}

} // namespace

TDbQueryTaskOps::TDbQueryTaskOps() : m_connection(std::make_unique<TDbConnection>()) {}

TDbQueryTaskOps::~TDbQueryTaskOps()
{
    // An exception leaving a destructor would end the program, so a failing disconnect is
    // swallowed.
    try {
        if (m_connection->Connected())
            m_connection->Disconnect();
    } catch (...) {
    }
}

void TDbQueryTaskOps::ConnectOnce(TDbConnection &connection)
{
    // Checked and connected under the lock, so a login on the main thread cannot interleave.
    QMutexLocker lock(&connection.Mutex());
    if (connection.Connected())
        return;
    if (connection.IsClosed())
        connection.Reconnect();
    else
        connection.Connect();
}

TDbConnection *TDbQueryTaskOps::ConnectionOf(TDbQuery *query)
{
    return query ? query->Connection() : nullptr;
}

void TDbQueryTaskOps::EnsureConnected(TDbQuery *query, const std::function<bool()> &cancelled)
{
    TDbConnection *connection = query ? query->Connection() : nullptr;
    // A statement bound to its session never runs in a new one (the query refuses it).
    if (!connection || query->Session() != 0)
        return;
    // Once a round has failed for good, later calls make a single try without pausing, until a
    // connect succeeds and clears the flag.
    const int pauses = m_reconnectGaveUp ? 0 : int(std::size(kReconnectPausesMs));
    // There is one more try than there are pauses: with three pauses, attempts 0 to 2 are each
    // followed by their own pause and attempt 3 rethrows. The index into kReconnectPausesMs
    // therefore stays inside the array.
    for (int attempt = 0;; ++attempt) {
        try {
            ConnectOnce(*connection);
            m_reconnectGaveUp = false;
            return;
        } catch (const EDbDriverLoadError &) {
            throw; // no pause brings a missing client library
        } catch (const EDbUsageError &) {
            // A usage error goes to the caller at once, without a retry and without setting
            // m_reconnectGaveUp.
            throw;
        } catch (const EDbError &) {
            if (attempt >= pauses) {
                m_reconnectGaveUp = true;
                throw;
            }
        }
        // Outside the lock, so that the main thread is never held by the pause.
        QElapsedTimer paused;
        paused.start();
        // The pause is slept in slices of 20 ms, so a cancel is noticed soon and not only when the
        // whole pause is over.
        while (paused.elapsed() < kReconnectPausesMs[attempt]) {
            if (cancelled && cancelled())
                return; // the caller sees the cancel and runs nothing
            QThread::msleep(20);
        }
    }
}

QString TDbQueryTaskOps::Protocol(TDbQuery *query)
{
    TDbConnection *connection = query ? query->Connection() : nullptr;
    return connection ? connection->Protocol().toUpper() : QString();
}

void TDbQueryTaskOps::Open(TDbQuery *query, int recLimit,
                           const std::function<bool(int rowsFetched)> &rowHook)
{
    if (!query)
        throw EDbUsageError(QStringLiteral("No query to run."));
    // Ask the server for no more rows at a time than the limit lets us keep.
    if (recLimit > 0 && (query->FetchRow() <= 0 || query->FetchRow() > recLimit))
        query->SetFetchRow(recLimit);
    // Clears the hook on every way out, also when Open throws, so the query does not keep a
    // callback beyond this call.
    struct THookReset
    {
        TDbQuery *Query;
        ~THookReset() { Query->SetRowHook({}); }
    } reset{query};
    query->SetRowHook(rowHook);
    query->Open();
    // A result to be edited learns its key here, off the main thread.
    if (query->EditRequested())
        query->CanModify();
}

// Gives a row count in both cases: the rows kept when the statement answered with some, otherwise
// the rows affected. Header rows are not counted, so 12 records with 2 header rows give 10.
qint64 TDbQueryTaskOps::ExecSQL(TDbQuery *query)
{
    if (!query)
        throw EDbUsageError(QStringLiteral("No query to run."));
    // Rows the server answers with (EXECUTE of a prepared SELECT, a procedure's result) are
    // kept: they are shown where a query's rows are.
    if (query->ExecSQL(true))
        return query->RecordCount() - query->HeaderRows();
    return query->RowsAffected();
}

void TDbQueryTaskOps::RunStoredProc(TSProcInfo &info, std::shared_ptr<TDbStoredProc> &proc)
{
    // Handed to the caller before anything else is done, so the caller holds the object even if a
    // later step throws.
    proc = std::make_shared<TDbStoredProc>(m_connection.get());
    // Held to the end of the method, which covers the parameter setup as well as the run itself.
    QMutexLocker lock(&m_connection->Mutex());
    proc->SetStoredProcName(info.ProcName);

    info.HasResult = false;
    int offset = 0;
    TDbParams &params = proc->Params();
    // A leading result parameter has no entry in ParamVarValues, so the values are matched from
    // the parameter after it.
    if (params.Count() > 0 && params[0].ParamType() == ptResult) {
        info.HasResult = true;
        offset = 1;
    }
    for (int p = offset; p < params.Count(); ++p) {
        TDbParam &param = params[p];
        if (param.ParamType() == ptInput || param.ParamType() == ptInputOutput) {
            // With a result, A and B, p = 1 reads value 0 and p = 2 reads value 1. Output
            // parameters are not filled but still take up a position: for in, out, in the third
            // parameter reads value 2.
            const int i = p - offset;
            // A list that is too short is no error; the remaining parameters keep their own
            // values, as they do for an empty value.
            if (i < info.ParamVarValues.size() && !IsEmptyValue(info.ParamVarValues.at(i))) {
                const QVariant &value = info.ParamVarValues.at(i);
                try {
                    // Without a known type there is nothing to convert to, so the value is passed
                    // as it came.
                    param.SetValue(param.DataType() == ftUnknown
                                       ? value
                                       : TDbField::ConvertTo(param.DataType(), value));
                } catch (const EConvertError &) {
                    throw Exception(QStringLiteral(
                        "Could not convert parameter value, check that it is correct."));
                }
            }
        }
        // Done for output parameters too, and only after the value was converted to the original
        // type.
        if (param.DataType() == ftMemo || param.DataType() == ftWideMemo)
            param.SetDataType(ftWideString);
    }
    if (info.ReturnsDataSet)
        proc->Open();
    else
        proc->ExecProc();
}

// Each kind fills one field of the result: DBInfo for the database information, ResultSet for the
// lists, ObjectInfo for a single table or procedure.
void TDbQueryTaskOps::RunMetaData(TKvMetaType kind, const QString &catalog, const QString &schema,
                                  const QString &name, TTaskResultMetaData &result)
{
    // Returns before the connection is required, so zolNone works without one.
    if (kind == zolNone)
        return;
    TDbConnection &connection = RequireConnection(m_connection.get());
    TDbMetadataArgs args;
    switch (kind) {
    case zolNone:
        break;
    case zolDatabaseInfo:
        result.DBInfo = connection.DatabaseInfo();
        break;
    case zolCatalogs:
        result.ResultSet = connection.Metadata(TDbMetadataKind::Catalogs, args);
        break;
    case zolSchemas:
        result.ResultSet = connection.Metadata(TDbMetadataKind::Schemas, args);
        break;
    case zolTableTypes:
        result.ResultSet = connection.Metadata(TDbMetadataKind::TableTypes, args);
        break;
    case zolTables:
        // The schema is a name, not a pattern: "_" and "%" in it are literal.
        args.Catalog = catalog;
        args.SchemaPattern = ExactNamePattern(schema);
        result.ResultSet = connection.Metadata(TDbMetadataKind::Tables, args);
        break;
    case zolTableInfo: {
        auto info = std::make_shared<TDBTableInfo>(catalog, schema, name);
        // Stored before loading, so that the result keeps the columns read so far if LoadFromDB
        // throws.
        result.ObjectInfo = info;
        info->LoadFromDB(&connection, toPrimaryKey);
        break;
    }
    case zolColumns: {
        auto info = std::make_shared<TDBTableInfo>(catalog, schema, name);
        result.ObjectInfo = info;
        // No options: only the columns are read, so HasPrimaryKey stays false and each PKOrdNum 0.
        info->LoadFromDB(&connection, {});
        break;
    }
    case zolSProcs:
        args.Catalog = catalog;
        args.SchemaPattern = ExactNamePattern(schema);
        result.ResultSet = connection.Metadata(TDbMetadataKind::Procedures, args);
        break;
    case zolSProcInfo: {
        auto info = std::make_shared<TDBSProcInfo>(catalog, schema, name);
        result.ObjectInfo = info;
        info->LoadFromDB(&connection);
        break;
    }
    }
}

bool TDbQueryTaskOps::Abort() noexcept
{
    // Takes no lock here: RunStoredProc holds the connection's mutex during its run, and an abort
    // waiting for it would come too late.
    return m_connection && m_connection->AbortOperation();
}

QString TDbQueryTaskOps::ExactNamePattern(const QString &name)
{
    QString pattern;
    pattern.reserve(name.size());
    for (const QChar c : name) {
        // The backslash is escaped as well, or one in the name would act as an escape for the next
        // character. The name my_app becomes my\_app.
        if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('%'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern;
}
