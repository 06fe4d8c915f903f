#include "OdbcSession.h"

#include "OdbcCursor.h"

#include "platform/db/DbBufferedCursor.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/DbField.h"
#include "platform/db/DbSessionSupport.h"

#include <QDateTime>

namespace {
using DbSessionSupport::MakeSet;
using DbSessionSupport::MetadataColumns;

// Holds a QString's UTF-16 for a call; null() gives no argument at all.
struct WArg
{
    explicit WArg(const QString &s, bool isNull = false) : text(s), none(isNull) {}
    SQLWCHAR *ptr() const
    {
        return none ? nullptr
                    : const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(text.utf16()));
    }
    SQLSMALLINT len() const { return none ? 0 : SQLSMALLINT(text.size()); }
    QString text;
    bool none;
};

// Picks the 1-based columns of a driver's catalog result in our column order.
QVector<QVector<QVariant>> Pick(const QVector<QVector<QVariant>> &rows,
                                std::initializer_list<int> cols)
{
    QVector<QVector<QVariant>> out;
    for (const auto &r : rows) {
        QVector<QVariant> o;
        for (int c : cols)
            o.append(c > 0 ? r.value(c - 1) : QVariant());
        out.append(o);
    }
    return out;
}

bool IsLostState(const QString &state)
{
    return state == QLatin1String("08S01") || state == QLatin1String("08003") ||
           state == QLatin1String("08007") || state == QLatin1String("57P01");
}
} // namespace

TOdbcSession::TOdbcSession(std::shared_ptr<TOdbcApi> api) : m_api(std::move(api)) {}

TOdbcSession::~TOdbcSession()
{
    Disconnect();
}

QString TOdbcSession::ConnectValue(const QString &value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
        !value.contains(QLatin1Char('}')) && !value.contains(QLatin1Char('=')) &&
        value.trimmed() == value)
        return value;
    QString v = value;
    v.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

void TOdbcSession::Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle)
{
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)
        return;
    QStringList messages;
    QString firstState;
    int firstNative = 0;
    bool lost = false;
    if (rc == SQL_INVALID_HANDLE) {
        messages.append(QStringLiteral("Invalid ODBC handle."));
    } else {
        for (SQLSMALLINT i = 1; i < 20; ++i) {
            SQLWCHAR state[6] = {0}, msg[2048];
            SQLINTEGER native = 0;
            SQLSMALLINT len = 0;
            const SQLRETURN r = m_api->GetDiagRec(type, handle, i, state, &native, msg, 2048, &len);
            if (!SQL_SUCCEEDED(r))
                break;
            const QString st = QString::fromUtf16(reinterpret_cast<const char16_t *>(state), 5);
            if (firstState.isEmpty()) {
                firstState = st;
                firstNative = int(native);
            }
            lost = lost || IsLostState(st);
            messages.append(QString::fromUtf16(reinterpret_cast<const char16_t *>(msg),
                                               std::min<int>(len, 2047))
                                .trimmed());
        }
    }
    if (messages.isEmpty())
        messages.append(QStringLiteral("ODBC call failed."));
    if (!lost && m_connected && m_dbc != SQL_NULL_HDBC) {
        SQLUINTEGER dead = SQL_CD_FALSE;
        if (SQL_SUCCEEDED(
                m_api->GetConnectAttr(m_dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
            dead == SQL_CD_TRUE)
            lost = true;
    }
    const QString text = messages.join(QLatin1Char('\n'));
    if (lost && m_connected) {
        m_lost = true;
        throw EDbConnectionLost(text, firstState, firstNative);
    }
    throw EDbError(text, firstState, firstNative);
}

void TOdbcSession::Connect(const TDbConnectionProperties &props)
{
    if (!SQL_SUCCEEDED(m_api->AllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env)))
        throw EDbError(QStringLiteral("Couldn't allocate an Environment handle"));
    if (!SQL_SUCCEEDED(m_api->SetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION,
                                         reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3_80), 0)))
        Check(m_api->SetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION,
                                reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, m_env);
    if (!SQL_SUCCEEDED(m_api->AllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc)))
        throw EDbError(QStringLiteral("Couldn't allocate a DBC handle"));
    m_api->SetConnectAttr(m_dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
    if (props.ReadOnly)
        m_api->SetConnectAttr(m_dbc, SQL_ATTR_ACCESS_MODE,
                              reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);

    QString cs = props.Database.contains(QLatin1Char('='))
                     ? props.Database
                     : QStringLiteral("DSN=") + ConnectValue(props.Database);
    QString upper = cs.toUpper();
    // Without its step mode the SQLite driver reads a whole result into memory before the first
    // row: a huge result exhausts memory, and a stopped fetch still waits for all of it.
    if (upper.contains(QLatin1String("DRIVER=")) && upper.contains(QLatin1String("SQLITE")) &&
        !upper.contains(QLatin1String("STEPAPI="))) {
        cs += QStringLiteral(";StepAPI=1");
        upper = cs.toUpper();
    }
    if (!props.User.isEmpty() && !upper.contains(QLatin1String("UID=")))
        cs += QStringLiteral(";UID=") + ConnectValue(props.User);
    if (!props.Password.isEmpty() && !upper.contains(QLatin1String("PWD=")))
        cs += QStringLiteral(";PWD={") +
              QString(props.Password).replace(QLatin1Char('}'), QLatin1String("}}")) +
              QLatin1Char('}');
    SQLWCHAR out[1024];
    SQLSMALLINT outLen = 0;
    WArg arg(cs);
    Check(m_api->DriverConnect(m_dbc, nullptr, arg.ptr(), SQL_NTS, out, 1024, &outLen,
                               SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, m_dbc);
    m_connected = true;
    m_lost = false;
    m_dbms = Info(SQL_DBMS_NAME);
    SetAutoCommit(props.AutoCommit);
    SetTransactIsolation(props.TransactIsolationLevel);
    if (props.ReadOnly && m_dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
        Execute(QStringLiteral("SET default_transaction_read_only = on"), {}, 0)->Close();
    // The SQLite driver accepts the access mode but writes anyway.
    if (props.ReadOnly && m_dbms.contains(QLatin1String("SQLite"), Qt::CaseInsensitive))
        Execute(QStringLiteral("PRAGMA query_only = ON"), {}, 0)->Close();
}

void TOdbcSession::Disconnect() noexcept
{
    {
        QMutexLocker lock(&m_cancelMutex);
        m_running = SQL_NULL_HSTMT;
    }
    if (m_dbc != SQL_NULL_HDBC) {
        if (m_connected)
            m_api->Disconnect(m_dbc);
        m_api->FreeHandle(SQL_HANDLE_DBC, m_dbc);
        m_dbc = SQL_NULL_HDBC;
    }
    if (m_env != SQL_NULL_HENV) {
        m_api->FreeHandle(SQL_HANDLE_ENV, m_env);
        m_env = SQL_NULL_HENV;
    }
    m_connected = false;
}

bool TOdbcSession::IsClosed() const
{
    if (!m_connected || m_lost)
        return true;
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(
               m_api->GetConnectAttr(m_dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
           dead == SQL_CD_TRUE;
}

SQLHSTMT TOdbcSession::NewStatement()
{
    if (!m_connected)
        throw EDbConnectionLost(QStringLiteral("Not connected."), QStringLiteral("08003"));
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    Check(m_api->AllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt), SQL_HANDLE_DBC, m_dbc);
    return stmt;
}

void TOdbcSession::StatementStarted(SQLHSTMT stmt)
{
    QMutexLocker lock(&m_cancelMutex);
    m_running = stmt;
}

void TOdbcSession::StatementEnded(SQLHSTMT stmt)
{
    QMutexLocker lock(&m_cancelMutex);
    if (m_running == stmt)
        m_running = SQL_NULL_HSTMT;
}

bool TOdbcSession::Cancel() noexcept
{
    QMutexLocker lock(&m_cancelMutex);
    if (m_running == SQL_NULL_HSTMT)
        return false;
    return SQL_SUCCEEDED(m_api->Cancel(m_running));
}

void TOdbcSession::Ping()
{
    // A catalog call is answered by every driver and, for client-server drivers, goes to the
    // server.
    SQLHSTMT stmt = NewStatement();
    TOdbcCursor cursor(*this, stmt);
    WArg table(QStringLiteral("ZPINGZ"));
    Check(m_api->Tables(stmt, nullptr, 0, nullptr, 0, table.ptr(), table.len(), nullptr, 0),
          SQL_HANDLE_STMT, stmt);
}

void TOdbcSession::SetAutoCommit(bool on)
{
    m_autoCommit = on;
    if (!m_explicit)
        Check(m_api->SetConnectAttr(
                  m_dbc, SQL_ATTR_AUTOCOMMIT,
                  reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0),
              SQL_HANDLE_DBC, m_dbc);
}

void TOdbcSession::SetTransactIsolation(TTransactIsolationLevel level)
{
    SQLULEN v = 0;
    switch (level) {
    case tiNone:
        return;
    case tiReadUncommitted:
        v = SQL_TXN_READ_UNCOMMITTED;
        break;
    case tiReadCommitted:
        v = SQL_TXN_READ_COMMITTED;
        break;
    case tiRepeatableRead:
        v = SQL_TXN_REPEATABLE_READ;
        break;
    case tiSerializable:
        v = SQL_TXN_SERIALIZABLE;
        break;
    }
    // Drivers that do not offer a level answer with an error; the session keeps its default.
    m_api->SetConnectAttr(m_dbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(v), 0);
}

void TOdbcSession::StartTransaction()
{
    Check(m_api->SetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          SQL_HANDLE_DBC, m_dbc);
    m_explicit = true;
}

void TOdbcSession::Commit()
{
    Check(m_api->EndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT), SQL_HANDLE_DBC, m_dbc);
    if (m_explicit) {
        m_explicit = false;
        SetAutoCommit(m_autoCommit);
    }
}

void TOdbcSession::Rollback()
{
    Check(m_api->EndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK), SQL_HANDLE_DBC, m_dbc);
    if (m_explicit) {
        m_explicit = false;
        SetAutoCommit(m_autoCommit);
    }
}

QString TOdbcSession::Info(SQLUSMALLINT what)
{
    SQLWCHAR buf[512];
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(m_api->GetInfo(m_dbc, what, buf, sizeof buf, &len)) || len <= 0)
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(buf), std::min<int>(len / 2, 511));
}

QString TOdbcSession::ClientVersion() const
{
    return const_cast<TOdbcSession *>(this)->Info(SQL_DM_VER);
}

QString TOdbcSession::ServerVersion() const
{
    return const_cast<TOdbcSession *>(this)->Info(SQL_DBMS_VER);
}

TDbDatabaseInfo TOdbcSession::DatabaseInfo()
{
    TDbDatabaseInfo i;
    i.ProductName = m_dbms;
    i.ProductVersion = Info(SQL_DBMS_VER);
    i.DriverName = Info(SQL_DRIVER_NAME);
    i.DriverVersion = Info(SQL_DRIVER_VER);
    i.IdentifierQuoteString = Info(SQL_IDENTIFIER_QUOTE_CHAR).trimmed();
    SQLUSMALLINT icase = 0;
    m_api->GetInfo(m_dbc, SQL_IDENTIFIER_CASE, &icase, sizeof icase, nullptr);
    i.StoresUpperCaseIdentifiers = icase == SQL_IC_UPPER;
    i.StoresLowerCaseIdentifiers = icase == SQL_IC_LOWER;
    i.SupportsMixedCaseIdentifiers = icase == SQL_IC_SENSITIVE;
    i.StoresMixedCaseIdentifiers = icase == SQL_IC_MIXED || icase == SQL_IC_SENSITIVE;
    i.SupportsCatalogs = !Info(SQL_CATALOG_TERM).isEmpty();
    i.SupportsSchemas = !Info(SQL_SCHEMA_TERM).isEmpty();
    i.SupportsStoredProcedures = Info(SQL_PROCEDURES) == QLatin1String("Y");
    return i;
}

QString TOdbcSession::CurrentCatalog()
{
    return Info(SQL_DATABASE_NAME);
}

QString TOdbcSession::CurrentSchema()
{
    if (!m_dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
        return QString();
    std::unique_ptr<IDbCursor> c = Execute(QStringLiteral("SELECT current_schema()"), {}, 0);
    const auto rows = TDbBufferedCursor::ReadAll(*c);
    return rows.isEmpty() ? QString() : rows[0].value(0).toString();
}

namespace {
SQLSMALLINT SqlTypeOf(TFieldType t)
{
    switch (StorageForFieldType(t)) {
    case TDbStorage::Bool:
        return SQL_BIT;
    case TDbStorage::Int32:
        return SQL_INTEGER;
    case TDbStorage::Int64:
        return SQL_BIGINT;
    case TDbStorage::Double:
        return SQL_DOUBLE;
    case TDbStorage::Date:
        return SQL_TYPE_DATE;
    case TDbStorage::Time:
        return SQL_TYPE_TIME;
    case TDbStorage::DateTime:
        return SQL_TYPE_TIMESTAMP;
    case TDbStorage::Bytes:
        return SQL_LONGVARBINARY;
    case TDbStorage::Text:
        return SQL_WVARCHAR;
    }
    return SQL_WVARCHAR;
}

// Binds parameter i (1-based); buffers live in the cursor.
void Bind(TOdbcSession &s, TOdbcCursor &c, SQLUSMALLINT i, const TDbBoundValue &p)
{
    const TOdbcApi &api = s.Api();
    SQLHSTMT stmt = c.Statement();
    SQLSMALLINT io = SQL_PARAM_INPUT;
    if (p.Direction == ptOutput || p.Direction == ptResult)
        io = SQL_PARAM_OUTPUT;
    else if (p.Direction == ptInputOutput)
        io = SQL_PARAM_INPUT_OUTPUT;
    QByteArray &buf = c.Buffers[i - 1];
    SQLLEN &ind = c.Indicators[i - 1];
    const QVariant &v = p.Value;
    if (io != SQL_PARAM_INPUT) {
        // Outputs come back as text, converted by the caller.
        const QString text = (v.isValid() && !v.isNull()) ? v.toString() : QString();
        buf = QByteArray(8002, 0);
        std::memcpy(buf.data(), text.utf16(), size_t(std::min<qsizetype>(text.size(), 4000)) * 2);
        ind = (v.isValid() && !v.isNull()) ? SQL_NTS : SQL_NULL_DATA;
        s.Check(api.BindParameter(stmt, i, io, SQL_C_WCHAR,
                                  SqlTypeOf(p.DataType) == SQL_WVARCHAR ? SQL_WVARCHAR
                                                                        : SqlTypeOf(p.DataType),
                                  4000, 0, buf.data(), SQLLEN(buf.size()), &ind),
                SQL_HANDLE_STMT, stmt);
        return;
    }
    if (!v.isValid() || v.isNull()) {
        ind = SQL_NULL_DATA;
        s.Check(api.BindParameter(stmt, i, io, SQL_C_WCHAR, SqlTypeOf(p.DataType), 1, 0, nullptr, 0,
                                  &ind),
                SQL_HANDLE_STMT, stmt);
        return;
    }
    SQLSMALLINT ctype = SQL_C_WCHAR, stype = SQL_WVARCHAR, digits = 0;
    SQLULEN size = 0;
    switch (v.typeId()) {
    case QMetaType::Bool: {
        buf = QByteArray(1, v.toBool() ? 1 : 0);
        ctype = SQL_C_BIT;
        stype = SQL_BIT;
        size = 1;
        break;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const SQLBIGINT n = v.toLongLong();
        buf = QByteArray(reinterpret_cast<const char *>(&n), sizeof n);
        ctype = SQL_C_SBIGINT;
        stype = SQL_BIGINT;
        size = 19;
        break;
    }
    case QMetaType::Double: {
        const double d = v.toDouble();
        buf = QByteArray(reinterpret_cast<const char *>(&d), sizeof d);
        ctype = SQL_C_DOUBLE;
        stype = SQL_DOUBLE;
        size = 15;
        break;
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        SQL_DATE_STRUCT ds{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())};
        buf = QByteArray(reinterpret_cast<const char *>(&ds), sizeof ds);
        ctype = SQL_C_TYPE_DATE;
        stype = SQL_TYPE_DATE;
        size = 10;
        break;
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        SQL_TIME_STRUCT ts{SQLUSMALLINT(t.hour()), SQLUSMALLINT(t.minute()),
                           SQLUSMALLINT(t.second())};
        buf = QByteArray(reinterpret_cast<const char *>(&ts), sizeof ts);
        ctype = SQL_C_TYPE_TIME;
        stype = SQL_TYPE_TIME;
        size = 8;
        break;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        SQL_TIMESTAMP_STRUCT ts{
            SQLSMALLINT(dt.date().year()),           SQLUSMALLINT(dt.date().month()),
            SQLUSMALLINT(dt.date().day()),           SQLUSMALLINT(dt.time().hour()),
            SQLUSMALLINT(dt.time().minute()),        SQLUSMALLINT(dt.time().second()),
            SQLUINTEGER(dt.time().msec()) * 1000000u};
        buf = QByteArray(reinterpret_cast<const char *>(&ts), sizeof ts);
        ctype = SQL_C_TYPE_TIMESTAMP;
        stype = SQL_TYPE_TIMESTAMP;
        size = 23;
        digits = 3;
        break;
    }
    case QMetaType::QByteArray:
        buf = v.toByteArray();
        ctype = SQL_C_BINARY;
        stype = SQL_LONGVARBINARY;
        size = SQLULEN(std::max<qsizetype>(buf.size(), 1));
        break;
    default: {
        const QString text = v.toString();
        buf = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        size = SQLULEN(std::max<qsizetype>(text.size(), 1));
        stype = text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
        break;
    }
    }
    ind = SQLLEN(buf.size());
    s.Check(api.BindParameter(stmt, i, io, ctype, stype, size, digits, buf.data(),
                              SQLLEN(buf.size()), &ind),
            SQL_HANDLE_STMT, stmt);
}
} // namespace

std::unique_ptr<IDbCursor> TOdbcSession::Execute(const QString &sql,
                                                 const QVector<TDbBoundValue> &params, int)
{
    SQLHSTMT stmt = NewStatement();
    auto cursor = std::make_unique<TOdbcCursor>(*this, stmt);
    StatementStarted(stmt);
    WArg text(sql);
    if (params.isEmpty()) {
        Check(m_api->ExecDirect(stmt, text.ptr(), SQL_NTS), SQL_HANDLE_STMT, stmt);
    } else {
        Check(m_api->Prepare(stmt, text.ptr(), SQL_NTS), SQL_HANDLE_STMT, stmt);
        cursor->Buffers.resize(size_t(params.size()));
        cursor->Indicators.resize(size_t(params.size()));
        for (int i = 0; i < params.size(); ++i)
            Bind(*this, *cursor, SQLUSMALLINT(i + 1), params[i]);
        Check(m_api->Execute(stmt), SQL_HANDLE_STMT, stmt);
    }
    cursor->Describe();
    return cursor;
}

QString TOdbcSession::EscapePattern(const QString &name)
{
    const QString esc = Info(SQL_SEARCH_PATTERN_ESCAPE);
    if (esc.isEmpty())
        return name;
    QString out;
    for (QChar c : name) {
        if (c == QLatin1Char('_') || c == QLatin1Char('%') || QString(c) == esc)
            out += esc;
        out += c;
    }
    return out;
}

QVector<QVector<QVariant>> TOdbcSession::ReadCatalog(SQLHSTMT stmt, SQLRETURN rc)
{
    TOdbcCursor cursor(*this, stmt);
    Check(rc, SQL_HANDLE_STMT, stmt);
    cursor.Describe();
    return TDbBufferedCursor::ReadAll(cursor);
}

std::unique_ptr<TDbDataSet> TOdbcSession::Metadata(TDbMetadataKind kind, const TDbMetadataArgs &a)
{
    const WArg cat(a.Catalog, a.Catalog.isEmpty());
    auto pattern = [](const QString &p) { return WArg(p, p.isEmpty()); };
    switch (kind) {
    case TDbMetadataKind::Catalogs: {
        SQLHSTMT s = NewStatement();
        WArg all(QStringLiteral(SQL_ALL_CATALOGS)), empty{QString()};
        const auto rows = ReadCatalog(
            s, m_api->Tables(s, all.ptr(), all.len(), empty.ptr(), 0, empty.ptr(), 0, nullptr, 0));
        return MakeSet(MetadataColumns(TDbMetadataKind::Catalogs), Pick(rows, {1}));
    }
    case TDbMetadataKind::Schemas: {
        SQLHSTMT s = NewStatement();
        WArg all(QStringLiteral(SQL_ALL_SCHEMAS)), empty{QString()};
        const auto rows = ReadCatalog(
            s, m_api->Tables(s, empty.ptr(), 0, all.ptr(), all.len(), empty.ptr(), 0, nullptr, 0));
        return MakeSet(MetadataColumns(TDbMetadataKind::Schemas), Pick(rows, {2, 1}));
    }
    case TDbMetadataKind::TableTypes: {
        SQLHSTMT s = NewStatement();
        WArg all(QStringLiteral(SQL_ALL_TABLE_TYPES)), empty{QString()};
        const auto rows = ReadCatalog(s, m_api->Tables(s, empty.ptr(), 0, empty.ptr(), 0,
                                                       empty.ptr(), 0, all.ptr(), all.len()));
        return MakeSet(MetadataColumns(TDbMetadataKind::TableTypes), Pick(rows, {4}));
    }
    case TDbMetadataKind::Tables: {
        SQLHSTMT s = NewStatement();
        const WArg schema = pattern(a.SchemaPattern);
        const WArg table(a.TablePattern.isEmpty() ? QStringLiteral("%") : a.TablePattern);
        QStringList types;
        for (QString t : a.TableTypes)
            types.append(QLatin1Char('\'') + t.remove(QLatin1Char('\'')) + QLatin1Char('\''));
        const WArg typeArg(types.join(QLatin1Char(',')), types.isEmpty());
        const auto rows =
            ReadCatalog(s, m_api->Tables(s, cat.ptr(), cat.len(), schema.ptr(), schema.len(),
                                         table.ptr(), table.len(), typeArg.ptr(), typeArg.len()));
        return MakeSet(MetadataColumns(TDbMetadataKind::Tables), Pick(rows, {1, 2, 3, 4, 5}));
    }
    case TDbMetadataKind::Columns: {
        SQLHSTMT s = NewStatement();
        const WArg schema(EscapePattern(a.Schema), a.Schema.isEmpty());
        const WArg table(EscapePattern(a.Table));
        const WArg column(a.ColumnPattern.isEmpty() ? QStringLiteral("%") : a.ColumnPattern);
        auto rows = Pick(
            ReadCatalog(s, m_api->Columns(s, cat.ptr(), cat.len(), schema.ptr(), schema.len(),
                                          table.ptr(), table.len(), column.ptr(), column.len())),
            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 18});
        for (auto &r : rows) {
            r[4] = int(TOdbcCursor::FieldTypeOfSql(SQLSMALLINT(r[4].toInt())));
            // Some drivers leave IS_NULLABLE empty; NULLABLE says the same.
            if (r[14].toString().isEmpty() && !r[10].isNull())
                r[14] =
                    r[10].toInt() == SQL_NO_NULLS ? QStringLiteral("NO") : QStringLiteral("YES");
        }
        return MakeSet(MetadataColumns(TDbMetadataKind::Columns), rows);
    }
    case TDbMetadataKind::PrimaryKeys: {
        SQLHSTMT s = NewStatement();
        const WArg schema(a.Schema, a.Schema.isEmpty());
        const WArg table(a.Table);
        auto rows = Pick(ReadCatalog(s, m_api->PrimaryKeys(s, cat.ptr(), cat.len(), schema.ptr(),
                                                           schema.len(), table.ptr(), table.len())),
                         {1, 2, 3, 4, 5, 6});
        std::sort(rows.begin(), rows.end(),
                  [](const auto &x, const auto &y) { return x[4].toInt() < y[4].toInt(); });
        return MakeSet(MetadataColumns(TDbMetadataKind::PrimaryKeys), rows);
    }
    case TDbMetadataKind::IndexInfo: {
        SQLHSTMT s = NewStatement();
        const WArg schema(a.Schema, a.Schema.isEmpty());
        const WArg table(a.Table);
        const auto all = ReadCatalog(
            s, m_api->Statistics(s, cat.ptr(), cat.len(), schema.ptr(), schema.len(), table.ptr(),
                                 table.len(), a.UniqueOnly ? SQL_INDEX_UNIQUE : SQL_INDEX_ALL,
                                 SQL_QUICK));
        QVector<QVector<QVariant>> rows;
        for (const auto &r : Pick(all, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})) {
            if (r[6].toInt() == SQL_TABLE_STAT)
                continue;
            QVector<QVariant> o = r;
            o[3] = r[3].toInt() != 0;
            rows.append(o);
        }
        std::stable_sort(rows.begin(), rows.end(), [](const auto &x, const auto &y) {
            if (x[3].toBool() != y[3].toBool())
                return !x[3].toBool();
            if (x[5].toString() != y[5].toString())
                return x[5].toString() < y[5].toString();
            return x[7].toInt() < y[7].toInt();
        });
        return MakeSet(MetadataColumns(TDbMetadataKind::IndexInfo), rows);
    }
    case TDbMetadataKind::Procedures: {
        SQLHSTMT s = NewStatement();
        const WArg schema = pattern(a.SchemaPattern);
        const WArg proc(a.ProcedurePattern.isEmpty() ? QStringLiteral("%") : a.ProcedurePattern);
        const auto rows = ReadCatalog(s, m_api->Procedures(s, cat.ptr(), cat.len(), schema.ptr(),
                                                           schema.len(), proc.ptr(), proc.len()));
        return MakeSet(MetadataColumns(TDbMetadataKind::Procedures), Pick(rows, {1, 2, 3, 7, 8}));
    }
    case TDbMetadataKind::ProcedureColumns: {
        SQLHSTMT s = NewStatement();
        const WArg schema(EscapePattern(a.Schema), a.Schema.isEmpty());
        const WArg proc(EscapePattern(a.Procedure));
        const WArg column(QStringLiteral("%"));
        auto rows = Pick(ReadCatalog(s, m_api->ProcedureColumns(
                                            s, cat.ptr(), cat.len(), schema.ptr(), schema.len(),
                                            proc.ptr(), proc.len(), column.ptr(), column.len())),
                         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
        for (auto &r : rows) {
            switch (r[4].toInt()) {
            case SQL_PARAM_INPUT:
                r[4] = int(pctIn);
                break;
            case SQL_PARAM_INPUT_OUTPUT:
                r[4] = int(pctInOut);
                break;
            case SQL_RESULT_COL:
                r[4] = int(pctResultSet);
                break;
            case SQL_PARAM_OUTPUT:
                r[4] = int(pctOut);
                break;
            case SQL_RETURN_VALUE:
                r[4] = int(pctReturn);
                break;
            default:
                r[4] = int(pctUnknown);
                break;
            }
            r[5] = int(TOdbcCursor::FieldTypeOfSql(SQLSMALLINT(r[5].toInt())));
        }
        return MakeSet(MetadataColumns(TDbMetadataKind::ProcedureColumns), rows);
    }
    }
    throw EDbNotSupported(QStringLiteral("Unknown metadata request."));
}

QVector<TDbProcParamDesc> TOdbcSession::DescribeProcedure(const QString &schema,
                                                          const QString &name)
{
    TDbMetadataArgs a;
    a.Schema = schema;
    a.Procedure = name;
    std::unique_ptr<TDbDataSet> cols = Metadata(TDbMetadataKind::ProcedureColumns, a);
    QVector<TDbProcParamDesc> out;
    for (cols->First(); !cols->Eof(); cols->Next()) {
        const int kind = cols->FieldByName(QStringLiteral("COLUMN_TYPE"))->AsInteger();
        if (kind == pctResultSet)
            continue;
        TDbProcParamDesc d;
        d.Name = cols->FieldByName(QStringLiteral("COLUMN_NAME"))->AsString();
        d.Direction = kind == pctReturn  ? ptResult
                      : kind == pctOut   ? ptOutput
                      : kind == pctInOut ? ptInputOutput
                                         : ptInput;
        d.DataType = TFieldType(cols->FieldByName(QStringLiteral("DATA_TYPE"))->AsInteger());
        d.TypeName = cols->FieldByName(QStringLiteral("TYPE_NAME"))->AsString();
        d.Precision = cols->FieldByName(QStringLiteral("PRECISION"))->AsInteger();
        d.Length = cols->FieldByName(QStringLiteral("LENGTH"))->AsInteger();
        d.Scale = cols->FieldByName(QStringLiteral("SCALE"))->AsInteger();
        out.append(d);
    }
    if (out.isEmpty()) {
        TDbMetadataArgs p;
        p.SchemaPattern = EscapePattern(schema);
        p.ProcedurePattern = EscapePattern(name);
        if (Metadata(TDbMetadataKind::Procedures, p)->IsEmpty())
            throw EDbError(QStringLiteral("Stored procedure %1 not found.")
                               .arg(schema.isEmpty() ? name : schema + QLatin1Char('.') + name),
                           QStringLiteral("42000"));
    }
    return out;
}

std::unique_ptr<IDbCursor> TOdbcSession::CallProcedure(const QString &schema, const QString &name,
                                                       const QVector<TDbBoundValue> &params)
{
    const QVector<TDbProcParamDesc> descs = DescribeProcedure(schema, name);
    const QString q = DatabaseInfo().IdentifierQuoteString;
    auto quote = [&](QString s) {
        if (q.isEmpty())
            return s;
        return q + s.replace(q, q + q) + q;
    };
    const QString target =
        schema.isEmpty() ? quote(name) : quote(schema) + QLatin1Char('.') + quote(name);
    const bool hasResult = !descs.isEmpty() && descs[0].Direction == ptResult;
    QStringList marks;
    for (int i = hasResult ? 1 : 0; i < descs.size(); ++i)
        marks.append(QStringLiteral("?"));
    const QString sql = QStringLiteral("{%1call %2(%3)}")
                            .arg(hasResult ? QStringLiteral("? = ") : QString(), target,
                                 marks.join(QStringLiteral(", ")));
    QVector<TDbBoundValue> bound;
    for (int i = 0; i < descs.size(); ++i) {
        TDbBoundValue v = i < params.size() ? params[i] : TDbBoundValue();
        v.Direction = descs[i].Direction;
        v.DataType = descs[i].DataType;
        bound.append(v);
    }
    std::unique_ptr<IDbCursor> base = Execute(sql, bound, 0);
    auto *cursor = static_cast<TOdbcCursor *>(base.get());
    QVector<QVector<QVariant>> rows;
    if (!cursor->Columns().isEmpty())
        rows = TDbBufferedCursor::ReadAll(*cursor);
    const QVector<TDbColumnDesc> columns = cursor->Columns();
    // Output parameters are complete once every result has been read.
    while (SQL_SUCCEEDED(m_api->MoreResults(cursor->Statement()))) {
    }
    QVector<QVariant> outputs(descs.size());
    for (int i = 0; i < descs.size(); ++i) {
        if (descs[i].Direction == ptInput || descs[i].Direction == ptUnknown)
            continue;
        if (cursor->Indicators[size_t(i)] == SQL_NULL_DATA)
            continue;
        const QByteArray &b = cursor->Buffers[size_t(i)];
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(b.constData()));
        try {
            outputs[i] = TDbField::ConvertTo(descs[i].DataType, text);
        } catch (const Exception &) {
            outputs[i] = text;
        }
    }
    if (hasResult && outputs[0].isNull() && !rows.isEmpty() && rows[0].size() == 1 &&
        descs.size() == 1)
        outputs[0] = rows[0][0];
    base->Close();
    return std::make_unique<TDbBufferedCursor>(columns, rows, -1, outputs);
}
