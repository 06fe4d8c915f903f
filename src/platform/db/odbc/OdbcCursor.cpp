#include "OdbcCursor.h"

#include "OdbcSession.h"

#include "platform/DoubleText.h"
#include "platform/db/DbError.h"
#include "platform/db/DbTextParse.h"
#include "platform/db/DbTimeText.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

namespace {
using DbTextParse::CivilFromDays;
using DbTextParse::DaysFromCivil;

QString FromW(const SQLWCHAR *s, qsizetype chars)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(s), chars);
}

__attribute__((format(printf, 1, 2))) QByteArray Fmt(const char *format, ...)
{
    char buf[64];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return QByteArray(buf, std::clamp(n, 0, int(sizeof buf) - 1));
}

// The text forms SQLite values are compared with: a value converts only when its text is the
// one these give back, so a column turned into text keeps every value as it was read.
QByteArray IntText(int64_t v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QByteArray(buf, int(r.ptr - buf));
}

// A real as SQLite writes it ("1.0", "1.0e+300": always with a point), in the fewest digits
// that read back as the same double.
QByteArray DoubleText(double v)
{
    if (std::isinf(v)) // SQLite's words for the infinities
        return v > 0 ? QByteArrayLiteral("Inf") : QByteArrayLiteral("-Inf");
    QByteArray t = DoubleGeneralText(v).toLatin1();
    if (!t.contains('.')) {
        const qsizetype e = t.indexOf('e');
        t.insert(e < 0 ? t.size() : e, ".0");
    }
    return t;
}

QByteArray BlobLiteral(const char *p, int len)
{
    return "X'" + QByteArray::fromRawData(p, len).toHex().toUpper() + '\'';
}

// The storage class of a stored cell, from the store's column of classes (none: -1); 0 when
// not known.
char StoredClass(const TDbRowStore &store, int row, int col, int classes)
{
    if (classes < 0 || store.IsNull(row, classes))
        return 0;
    int len = 0;
    const char *p = store.GetData(row, classes, &len);
    return col < len ? p[col] : 0;
}

QByteArray DateText(int32_t days)
{
    int y = 0, m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    return Fmt("%04d-%02d-%02d", y, m, d);
}

QByteArray TimeText(int64_t usecs)
{
    const int64_t secs = usecs / 1000000, frac = usecs % 1000000;
    QByteArray t = Fmt("%02d:%02d:%02d", int(secs / 3600), int(secs / 60 % 60), int(secs % 60));
    if (frac % 1000 == 0 && frac)
        t += Fmt(".%03d", int(frac / 1000));
    else if (frac)
        t += Fmt(".%06d", int(frac));
    return t;
}

QByteArray DateTimeText(int64_t usecs)
{
    const int64_t day = 86400LL * 1000000LL;
    int64_t days = usecs / day, rest = usecs % day;
    if (rest < 0) {
        rest += day;
        --days;
    }
    return DateText(int32_t(days)) + ' ' + TimeText(rest);
}

bool Digits(const char *p, int n, int *v)
{
    *v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        *v = *v * 10 + (p[i] - '0');
    }
    return true;
}

bool ParseInt(const char *p, qsizetype n, int64_t *v)
{
    // Only the canonical form: no sign but "-", no leading zeros, no "-0".
    if (n == 0 || (p[0] == '0' && n > 1) || (p[0] == '-' && (n == 1 || p[1] == '0')))
        return false;
    const auto r = std::from_chars(p, p + n, *v);
    return r.ec == std::errc() && r.ptr == p + n;
}

bool ParseDouble(const char *p, qsizetype n, double *v)
{
    if (n == 0 || !((p[0] >= '0' && p[0] <= '9') || p[0] == '-' || p[0] == '.'))
        return false; // (from_chars would take "inf" and "nan")
    const auto r = std::from_chars(p, p + n, *v);
    if (r.ec == std::errc::result_out_of_range && r.ptr == p + n) {
        // The driver writes doubles with 15 digits, which rounds the largest ones past the
        // largest double: such a text stands for it, not for an infinity. (A text too small
        // for a double is the smallest one the driver rounded, read as the nearest.)
        *v = std::strtod(std::string(p, size_t(n)).c_str(), nullptr);
        if (std::isinf(*v))
            *v = std::copysign(std::numeric_limits<double>::max(), *v);
        return true;
    }
    return r.ec == std::errc() && r.ptr == p + n && std::isfinite(*v);
}

// A value of a floating-point column: its digits, or SQLite's text for an infinity.
bool ParseReal(const char *p, qsizetype n, double *v)
{
    if (ParseDouble(p, n, v))
        return true;
    const QByteArrayView text(p, n);
    if (text != "Inf" && text != "-Inf")
        return false;
    *v = text[0] == '-' ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    return true;
}

bool ParseDate(const char *p, qsizetype n, int32_t *days)
{
    int y, m, d;
    if (n != 10 || p[4] != '-' || p[7] != '-' || !Digits(p, 4, &y) || !Digits(p + 5, 2, &m) ||
        !Digits(p + 8, 2, &d) || !QDate(y, m, d).isValid() || y == 0)
        return false;
    *days = DaysFromCivil(y, m, d);
    return true;
}

bool ParseTime(const char *p, qsizetype n, int64_t *usecs)
{
    int h, mi, s, f = 0;
    if (n < 8 || p[2] != ':' || p[5] != ':' || !Digits(p, 2, &h) || !Digits(p + 3, 2, &mi) ||
        !Digits(p + 6, 2, &s) || h > 23 || mi > 59 || s > 59)
        return false;
    if (n == 12 || n == 15) {
        if (p[8] != '.' || !Digits(p + 9, int(n - 9), &f))
            return false;
        if (n == 12)
            f *= 1000;
    } else if (n != 8) {
        return false;
    }
    // Canonical as TimeText writes it: 3 digits of a whole millisecond, else 6; none for 0.
    if ((n == 12 && f == 0) || (n == 15 && f % 1000 == 0))
        return false;
    *usecs = ((int64_t(h) * 60 + mi) * 60 + s) * 1000000 + f;
    return true;
}

bool ParseDateTime(const char *p, qsizetype n, int64_t *usecs)
{
    int32_t days = 0;
    int64_t t = 0;
    if (n < 19 || p[10] != ' ' || !ParseDate(p, 10, &days) || !ParseTime(p + 11, n - 11, &t))
        return false;
    *usecs = int64_t(days) * 86400LL * 1000000LL + t;
    return true;
}

// The text of a typed cell, as ParseX would have read it.
QByteArray CellText(const TDbRowStore &store, int row, int col, int classes)
{
    switch (store.ColumnStorage(col)) {
    case TDbStorage::Bool:
        return store.GetBool(row, col) ? "1" : "0";
    case TDbStorage::Int32:
        return IntText(store.GetInt32(row, col));
    case TDbStorage::Int64:
        return IntText(store.GetInt64(row, col));
    case TDbStorage::Double:
        if (store.IsExactText(row, col))
            break;
        // An integer that a REAL column's neighbours made a double stays an integer.
        if (StoredClass(store, row, col, classes) == 'i')
            return IntText(int64_t(store.GetDouble(row, col)));
        return DoubleText(store.GetDouble(row, col));
    case TDbStorage::Date:
        return DateText(store.GetDate(row, col));
    case TDbStorage::Time:
        return TimeText(store.GetTime(row, col));
    case TDbStorage::DateTime:
        return DateTimeText(store.GetDateTime(row, col));
    case TDbStorage::Text:
    case TDbStorage::Bytes:
        break;
    }
    int len = 0; // text, bytes and the exact text of a number
    const char *data = store.GetData(row, col, &len);
    return QByteArray(data, len);
}
constexpr size_t kFirstPiece = 512;
} // namespace

TOdbcCursor::TOdbcCursor(TOdbcSession &session, SQLHSTMT stmt) : m_session(session), m_stmt(stmt) {}

TOdbcCursor::~TOdbcCursor()
{
    Close();
}

TFieldType TOdbcCursor::FieldTypeOfSql(SQLSMALLINT t)
{
    switch (t) {
    case SQL_CHAR:
    case SQL_WCHAR:
        return ftFixedWideChar;
    case SQL_VARCHAR:
    case SQL_WVARCHAR:
        return ftWideString;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
        return ftWideMemo;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return ftFMTBcd;
    case SQL_SMALLINT:
    case SQL_TINYINT:
        return ftSmallint;
    case SQL_INTEGER:
        return ftInteger;
    case SQL_BIGINT:
        return ftLargeint;
    case SQL_BIT:
        return ftBoolean;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return ftFloat;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return ftDate;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return ftTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return ftDateTime;
    case SQL_BINARY:
        return ftBytes;
    case SQL_VARBINARY:
        return ftVarBytes;
    case SQL_LONGVARBINARY:
        return ftBlob;
    case SQL_GUID:
        return ftGuid;
    default:
        return ftWideString;
    }
}

QString TOdbcCursor::Attribute(SQLUSMALLINT col, SQLUSMALLINT field)
{
    if (m_session.Narrow()) {
        char buf[1024];
        SQLSMALLINT len = 0;
        const SQLRETURN rc =
            m_session.Api().ColAttributeA(m_stmt, col, field, buf, sizeof buf, &len, nullptr);
        if (!SQL_SUCCEEDED(rc) || len <= 0)
            return QString();
        return QString::fromUtf8(buf, std::min<qsizetype>(len, 1023));
    }
    SQLWCHAR buf[512];
    SQLSMALLINT len = 0;
    const SQLRETURN rc =
        m_session.Api().ColAttribute(m_stmt, col, field, buf, sizeof buf, &len, nullptr);
    if (!SQL_SUCCEEDED(rc) || len <= 0)
        return QString();
    return FromW(buf, std::min<qsizetype>(len / qsizetype(sizeof(SQLWCHAR)), 511));
}

void TOdbcCursor::Describe()
{
    const TOdbcApi &api = m_session.Api();
    SQLSMALLINT n = 0;
    m_session.Check(api.NumResultCols(m_stmt, &n), SQL_HANDLE_STMT, m_stmt);
    m_columns.clear();
    m_storage.clear();
    m_provisional.clear();
    m_declaredTypesRead = false;
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(n); ++i) {
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        TDbColumnDesc d;
        if (m_session.Narrow()) {
            SQLCHAR name[1024];
            m_session.Check(
                api.DescribeColA(m_stmt, i, name, 1024, &nameLen, &type, &size, &digits, &nullable),
                SQL_HANDLE_STMT, m_stmt);
            d.Name = QString::fromUtf8(reinterpret_cast<const char *>(name),
                                       std::min<qsizetype>(nameLen, 1023));
        } else {
            SQLWCHAR name[512];
            m_session.Check(
                api.DescribeCol(m_stmt, i, name, 512, &nameLen, &type, &size, &digits, &nullable),
                SQL_HANDLE_STMT, m_stmt);
            d.Name = FromW(name, std::min<qsizetype>(nameLen, 511));
        }
        d.DataType = FieldTypeOfSql(type);
        if (IsTextFieldType(d.DataType) && d.DataType != ftWideMemo)
            d.Size = size > 0 && size < 1000000 ? int(size) : 0;
        if (IsBinaryFieldType(d.DataType))
            d.Size = size > 0 && size < 1000000 ? int(size) : 0;
        if (IsNumericFieldType(d.DataType)) {
            d.Precision = int(size);
            d.Scale = digits;
        }
        d.Nullable = nullable != SQL_NO_NULLS;
        d.TypeName = Attribute(i, SQL_DESC_TYPE_NAME);
        if (m_session.IsPostgres())
            MarkRewrittenKeys(d);
        // SQLite's BLOB is its large object, whatever fixed size the driver gives it.
        if (m_session.IsSqlite() && d.DataType == ftBytes &&
            d.TypeName.compare(QLatin1String("blob"), Qt::CaseInsensitive) == 0) {
            d.DataType = ftBlob;
            d.Size = 0;
        }
        d.BaseCatalog = Attribute(i, SQL_DESC_CATALOG_NAME);
        d.BaseSchema = Attribute(i, SQL_DESC_SCHEMA_NAME);
        d.BaseTable = Attribute(i, SQL_DESC_BASE_TABLE_NAME);
        if (d.BaseTable.isEmpty())
            d.BaseTable = Attribute(i, SQL_DESC_TABLE_NAME);
        d.BaseColumn = Attribute(i, SQL_DESC_BASE_COLUMN_NAME);
        if (d.BaseTable.isEmpty())
            d.BaseColumn.clear();
        // An SQLite expression has no declared type (the driver calls it varchar): its values
        // decide, starting with the first one that is not null.
        const bool provisional = m_valueTyping && m_session.IsSqlite() && type == SQL_VARCHAR &&
                                 d.BaseTable.isEmpty() && d.TypeName == QLatin1String("varchar");
        if (provisional) {
            d.DataType = ftLargeint;
            d.Size = 0;
        }
        m_provisional.append(provisional);
        m_columns.append(d);
        m_storage.append(StorageForFieldType(d.DataType));
    }
    if (n == 0) {
        SQLLEN rows = -1;
        if (SQL_SUCCEEDED(api.RowCount(m_stmt, &rows)))
            m_rowsAffected = rows;
        m_done = true;
    }
    m_cells.assign(size_t(n), {});
    m_cellLen.assign(size_t(n), 0);
    m_cellData.assign(size_t(n), nullptr);
    m_cellNull.assign(size_t(n), false);
    m_values.resize(size_t(n));
}

void TOdbcCursor::MarkRewrittenKeys(TDbColumnDesc &d)
{
    // psqlODBC reads dates and time stamps into its own structures even when asked for text:
    // a date loses its era ("0044-03-15 BC" comes as its AD twin), a time stamp with time zone
    // its offset (the two instants of a fall-back hour come alike), and a time stamp's
    // infinities and years past 9999 come as these texts, which a real row may hold.
    if (d.TypeName == QLatin1String("date") || d.TypeName == QLatin1String("timestamptz"))
        d.InexactKey = true;
    else if (d.TypeName == QLatin1String("timestamp without time zone"))
        d.StandInKeys = {QStringLiteral("9999-12-31 23:59:59"),
                         QStringLiteral("9999-01-01 00:00:00 BC"),
                         QStringLiteral("0000-00-00 00:00:00")};
}

bool TOdbcCursor::ReadChars(SQLUSMALLINT col, SQLSMALLINT ctype, std::vector<char> &buf,
                            qsizetype *len)
{
    const TOdbcApi &api = m_session.Api();
    const qsizetype term = ctype == SQL_C_CHAR ? 1 : ctype == SQL_C_WCHAR ? 2 : 0;
    // A small first piece: drivers may pad the whole buffer (strncpy), and most values are
    // short; a longer one comes in a second call of its known length.
    if (buf.size() != kFirstPiece)
        buf.resize(kFirstPiece);
    SQLLEN ind = 0;
    SQLRETURN rc = api.GetData(m_stmt, col, ctype, buf.data(), SQLLEN(buf.size()), &ind);
    if (rc == SQL_NO_DATA) {
        *len = 0;
        return true;
    }
    m_session.Check(rc, SQL_HANDLE_STMT, m_stmt);
    if (ind == SQL_NULL_DATA)
        return false;
    if (rc == SQL_SUCCESS) {
        *len = qsizetype(ind);
        return true;
    }
    // Only a piece fitted. Once the driver told the length the rest comes in one call;
    // otherwise the buffer doubles until it holds all.
    qsizetype got = qsizetype(buf.size()) - term;
    for (;;) {
        const bool known = ind != SQL_NO_TOTAL;
        const qsizetype size = known ? qsizetype(ind) + term : qsizetype(buf.size()) * 2;
        if (known && qsizetype(ind) <= got) {
            got = qsizetype(ind);
            break;
        }
        buf.resize(size_t(size));
        rc = api.GetData(m_stmt, col, ctype, buf.data() + got, SQLLEN(size - got), &ind);
        if (rc == SQL_NO_DATA)
            break;
        m_session.Check(rc, SQL_HANDLE_STMT, m_stmt);
        if (rc == SQL_SUCCESS) {
            got += qsizetype(ind);
            break;
        }
        if (known) { // (a driver that misreported the length)
            got = size - term;
            ind = SQL_NO_TOTAL;
        } else {
            got = size - term;
        }
    }
    *len = got;
    return true;
}

bool TOdbcCursor::ReadWide(SQLUSMALLINT col, QString *text)
{
    qsizetype len = 0;
    if (!ReadChars(col, SQL_C_WCHAR, m_scratch, &len))
        return false;
    *text = FromW(reinterpret_cast<const SQLWCHAR *>(m_scratch.data()), len / 2);
    return true;
}

void TOdbcCursor::Retype(TDbRowStore &store, int col, TDbStorage storage)
{
    if (storage == TDbStorage::Int64 && store.ColumnStorage(col) == TDbStorage::Int32) {
        store.RetypeColumn(col, storage, [&](TDbRowStore &to, int row) {
            to.SetInt64(col, store.GetInt32(row, col));
        });
        m_columns[col].DataType = ftLargeint;
    } else if (storage == TDbStorage::Double) { // a provisional column, no value yet
        store.RetypeColumn(col, storage, [](TDbRowStore &, int) {});
        m_columns[col].DataType = ftFloat;
    } else {
        const int n = int(m_storage.size());
        const int classes = store.ColumnCount() > n ? n : -1;
        store.RetypeColumn(col, TDbStorage::Text, [&](TDbRowStore &to, int row) {
            const QByteArray text = CellText(store, row, col, classes);
            to.SetText(col, text.constData(), int(text.size()));
        });
        m_columns[col].DataType = ftWideString;
        m_columns[col].Size = 0;
    }
    m_storage[col] = store.ColumnStorage(col);
}

void TOdbcCursor::TypeColumnsLike(const QVector<TDbColumnDesc> &earlier)
{
    // SQLite's values decide a column's type (a time stamp column holding one other text is
    // text): one row read alone could be typed otherwise than the same row among the others.
    // (The driver calls a column binary when the one row it read holds a blob there.)
    if (!m_session.IsSqlite())
        return;
    for (int c = 0; c < int(m_storage.size()) && c < earlier.size(); ++c) {
        const TDbStorage storage = StorageForFieldType(earlier[c].DataType);
        if (storage == m_storage[c] || storage == TDbStorage::Bytes)
            continue;
        m_storage[c] = storage;
        m_columns[c].DataType = earlier[c].DataType;
        m_columns[c].Size = earlier[c].Size;
        m_provisional[c] = false;
    }
}

bool TOdbcCursor::TellsValueClasses() const
{
    return m_session.IsSqlite() && m_session.CanReadValueClasses();
}

void TOdbcCursor::ReadSqliteValues(void *stmt)
{
    // Each value as its storage class holds it: an integer's 64 bits and a real's double,
    // which the driver's text (15 digits of a real) would not keep; text and blobs as they are.
    // Numbers get a text only where their column needs one.
    const int n = int(m_storage.size());
    TCellValue *v = m_values.data();
    for (int c = 0; c < n; ++c) {
        const char cls = m_classes[size_t(c)];
        m_cellNull[size_t(c)] = cls == 'n';
        int len = 0;
        const char *p = "";
        const TDbStorage storage = m_storage[c];
        const bool numeric = storage == TDbStorage::Int32 || storage == TDbStorage::Int64 ||
                             storage == TDbStorage::Double;
        QByteArray text;
        switch (cls) {
        case 'i':
            v[c].i = m_session.SqliteInteger(stmt, c);
            if (!numeric)
                text = IntText(v[c].i);
            break;
        case 'r':
            v[c].d = m_session.SqliteReal(stmt, c);
            if (storage != TDbStorage::Double || std::isinf(v[c].d))
                text = DoubleText(v[c].d);
            break;
        case 't':
            p = m_session.SqliteText(stmt, c, &len);
            break;
        case 'b':
            p = m_session.SqliteBlob(stmt, c, &len);
            // A blob among texts reads as its literal, as the driver hands it over.
            if (storage != TDbStorage::Bytes)
                text = BlobLiteral(p, len);
            break;
        default:
            break;
        }
        if (!text.isNull()) {
            std::vector<char> &cell = m_cells[size_t(c)];
            cell.assign(text.constData(), text.constData() + text.size());
            p = cell.data();
            len = int(text.size());
        }
        m_cellData[size_t(c)] = p;
        m_cellLen[size_t(c)] = len;
    }
}

void *TOdbcCursor::SqliteRowStatement(int columns)
{
    m_classes.resize(size_t(columns));
    const bool first = std::exchange(m_firstRow, false);
    if (!m_ownStep) {
        if (void *stmt = m_session.ReadValueClasses(columns, m_classes.data()))
            return stmt;
        // With parameters bound the driver reads the whole result as text, which has no
        // classes: a statement that only reads is run again from its first row and stepped
        // here in step with the driver's rows.
        if (!first || !m_mayReadAgain)
            return nullptr;
        m_ownStep = m_session.FinishedReadingStatement(columns, int(Buffers.size()));
        if (!m_ownStep)
            return nullptr;
        // The driver's own bindings of the statement may point at what it freed after its
        // reading: SQLite gets copies of the values this cursor bound.
        for (size_t i = 0; i < Buffers.size(); ++i)
            if (!m_session.SqliteBindCopy(m_ownStep, int(i + 1), CTypes[i], Buffers[i],
                                          Indicators[i] == SQL_NULL_DATA)) {
                m_session.ResetReadingStatement(m_ownStep);
                m_ownStep = nullptr;
                return nullptr;
            }
    }
    if (m_session.StepReadingStatement(m_ownStep, columns, m_classes.data()))
        return m_ownStep;
    m_ownStep = nullptr; // (ended early: the driver's text from here on)
    return nullptr;
}

void TOdbcCursor::FetchSqliteRow(TDbRowStore &store)
{
    const int n = int(m_storage.size());
    // The storage classes, read while SQLite's statement still stands on this row.
    const bool withClasses = store.ColumnCount() > n;
    void *stmt = withClasses ? SqliteRowStatement(n) : nullptr;
    if (stmt && !m_declaredTypesRead) {
        // The driver calls a column without a declared type varchar as any other.
        m_declaredTypesRead = true;
        for (int c = 0; c < n; ++c)
            m_columns[c].AnyClass = !m_columns[c].BaseColumn.isEmpty() &&
                                    IsTextFieldType(m_columns[c].DataType) &&
                                    m_session.SqliteUndeclared(stmt, c);
    }
    if (stmt) {
        ReadSqliteValues(stmt);
    } else {
        // Every value as the driver's text (bytes as bytes).
        for (int c = 0; c < n; ++c) {
            const SQLSMALLINT ctype =
                m_storage[c] == TDbStorage::Bytes ? SQL_C_BINARY : SQL_C_CHAR;
            m_cellNull[size_t(c)] = !ReadChars(SQLUSMALLINT(c + 1), ctype, m_cells[size_t(c)],
                                               &m_cellLen[size_t(c)]);
            m_cellData[size_t(c)] = m_cells[size_t(c)].data();
        }
    }
    // Then typed by the column, which becomes text when a value would not convert exactly.
    TCellValue *v = m_values.data();
    for (int c = 0; c < n; ++c) {
        if (m_cellNull[size_t(c)])
            continue;
        const char cls = stmt ? m_classes[size_t(c)] : 0;
        const char *p = m_cellData[size_t(c)];
        const qsizetype len = m_cellLen[size_t(c)];
        bool ok = true;
        int32_t days = 0;
        switch (m_storage[c]) {
        case TDbStorage::Bool:
            ok = len == 1 && (p[0] == '0' || p[0] == '1');
            v[c].i = ok && p[0] == '1';
            break;
        case TDbStorage::Int32:
        case TDbStorage::Int64:
            ok = cls == 'i' || (cls != 'r' && ParseInt(p, len, &v[c].i));
            if (ok && m_storage[c] == TDbStorage::Int32 &&
                (v[c].i < INT32_MIN || v[c].i > INT32_MAX))
                Retype(store, c, TDbStorage::Int64);
            break;
        case TDbStorage::Double:
            if (cls == 'i')
                v[c].d = double(v[c].i);
            else if (cls != 'r')
                ok = ParseReal(p, len, &v[c].d);
            break;
        case TDbStorage::Date:
            ok = ParseDate(p, len, &days);
            v[c].i = days;
            break;
        case TDbStorage::Time:
            ok = ParseTime(p, len, &v[c].i);
            break;
        case TDbStorage::DateTime:
            ok = ParseDateTime(p, len, &v[c].i);
            break;
        case TDbStorage::Text:
        case TDbStorage::Bytes:
            break;
        }
        if (m_provisional[c]) {
            m_provisional[c] = false;
            if (!ok && cls == 'r') {
                Retype(store, c, TDbStorage::Double);
                ok = true;
            } else if (!ok && cls == 0 && ParseDouble(p, len, &v[c].d)) {
                Retype(store, c, TDbStorage::Double);
                ok = true;
            }
        }
        if (!ok)
            Retype(store, c, TDbStorage::Text);
    }
    store.BeginRow();
    for (int c = 0; c < n; ++c) {
        if (m_cellNull[size_t(c)]) {
            store.SetNull(c);
            continue;
        }
        const char *p = m_cellData[size_t(c)];
        const int len = int(m_cellLen[size_t(c)]);
        switch (m_storage[c]) {
        case TDbStorage::Bool:
            store.SetBool(c, v[c].i != 0);
            break;
        case TDbStorage::Int32:
            store.SetInt32(c, int32_t(v[c].i));
            break;
        case TDbStorage::Int64:
            store.SetInt64(c, v[c].i);
            break;
        case TDbStorage::Double: {
            store.SetDouble(c, v[c].d);
            // An integer in a NUMERIC (or untyped) column stays one: past 15 digits a double
            // would show it with an exponent, past 2^53 as a neighbour. An infinity keeps
            // SQLite's word for it.
            int64_t whole = 0;
            if (stmt && m_classes[size_t(c)] == 'i') {
                const QByteArray digits = IntText(v[c].i);
                if (digits.size() > 15)
                    store.SetExactText(c, digits.constData(), int(digits.size()));
            } else if ((len > 15 && ParseInt(p, len, &whole)) || std::isinf(v[c].d)) {
                store.SetExactText(c, p, len);
            }
            break;
        }
        case TDbStorage::Date:
            store.SetDate(c, int32_t(v[c].i));
            break;
        case TDbStorage::Time:
            store.SetTime(c, v[c].i);
            break;
        case TDbStorage::DateTime:
            store.SetDateTime(c, v[c].i);
            break;
        case TDbStorage::Text:
            store.SetText(c, p, len);
            break;
        case TDbStorage::Bytes:
            store.SetBytes(c, p, len);
            break;
        }
    }
    if (withClasses) {
        if (stmt)
            store.SetText(n, m_classes.data(), n);
        else
            store.SetNull(n);
    }
    store.EndRow();
}

void TOdbcCursor::FetchTypedRow(TDbRowStore &store)
{
    const TOdbcApi &api = m_session.Api();
    store.BeginRow();
    for (int c = 0; c < m_storage.size(); ++c) {
        const SQLUSMALLINT col = SQLUSMALLINT(c + 1);
        SQLLEN ind = 0;
        switch (m_storage[c]) {
        case TDbStorage::Bool: {
            unsigned char v = 0;
            m_session.Check(api.GetData(m_stmt, col, SQL_C_BIT, &v, 1, &ind), SQL_HANDLE_STMT,
                            m_stmt);
            ind == SQL_NULL_DATA ? store.SetNull(c) : store.SetBool(c, v != 0);
            break;
        }
        case TDbStorage::Int32: {
            // Read wide, so that a driver reporting more than 32 bits is caught, not cut.
            SQLBIGINT v = 0;
            m_session.Check(api.GetData(m_stmt, col, SQL_C_SBIGINT, &v, sizeof v, &ind),
                            SQL_HANDLE_STMT, m_stmt);
            if (ind == SQL_NULL_DATA) {
                store.SetNull(c);
            } else if (v < INT32_MIN || v > INT32_MAX) {
                throw EDbError(QStringLiteral("The value %1 of column \"%2\" does not fit the "
                                              "32-bit integer type the driver reported.")
                                   .arg(v)
                                   .arg(m_columns[c].Name),
                               QStringLiteral("22003"));
            } else {
                store.SetInt32(c, int32_t(v));
            }
            break;
        }
        case TDbStorage::Int64: {
            SQLBIGINT v = 0;
            m_session.Check(api.GetData(m_stmt, col, SQL_C_SBIGINT, &v, sizeof v, &ind),
                            SQL_HANDLE_STMT, m_stmt);
            ind == SQL_NULL_DATA ? store.SetNull(c) : store.SetInt64(c, v);
            break;
        }
        case TDbStorage::Double: {
            double v = 0;
            m_session.Check(api.GetData(m_stmt, col, SQL_C_DOUBLE, &v, sizeof v, &ind),
                            SQL_HANDLE_STMT, m_stmt);
            ind == SQL_NULL_DATA ? store.SetNull(c) : store.SetDouble(c, v);
            break;
        }
        case TDbStorage::Date:
        case TDbStorage::Time:
        case TDbStorage::DateTime: {
            // As text: the time structure has no fraction and no 24:00:00, and a key read
            // short would match another row. A value the typed slot cannot hold stays as that
            // text.
            qsizetype len = 0;
            if (!ReadChars(col, SQL_C_CHAR, m_scratch, &len))
                store.SetNull(c);
            else
                DbTimeText::Store(store, c, m_storage[c], m_scratch.data(), int64_t(len));
            break;
        }
        case TDbStorage::Text: {
            QString text;
            if (!ReadWide(col, &text)) {
                store.SetNull(c);
            } else {
                // psqlODBC writes a uuid in capitals; the server's own text is lower case.
                if (m_columns[c].DataType == ftGuid && m_session.IsPostgres())
                    text = text.toLower();
                const QByteArray utf8 = text.toUtf8();
                store.SetText(c, utf8.constData(), int(utf8.size()));
            }
            break;
        }
        case TDbStorage::Bytes: {
            qsizetype len = 0;
            if (!ReadChars(col, SQL_C_BINARY, m_scratch, &len))
                store.SetNull(c);
            else
                store.SetBytes(c, m_scratch.data(), int(len));
            break;
        }
        }
    }
    store.EndRow();
}

int TOdbcCursor::Fetch(TDbRowStore &store, int maxRows)
{
    const TOdbcApi &api = m_session.Api();
    int stored = 0;
    while (!m_done && stored < maxRows) {
        // A stop during the fetch is seen here, between rows (SQLCancel is not safe now).
        if (m_session.CancelRequested())
            TOdbcSession::ThrowCancelled();
        const SQLRETURN rc = api.Fetch(m_stmt);
        if (rc == SQL_NO_DATA) {
            m_done = true;
            // No row told the declared types: the tables do, so that a value typed into an
            // empty table's untyped column is read as in a table with rows.
            if (!m_declaredTypesRead && m_session.IsSqlite() &&
                store.ColumnCount() > int(m_storage.size())) {
                m_declaredTypesRead = true;
                for (TDbColumnDesc &c : m_columns)
                    c.AnyClass = !c.BaseColumn.isEmpty() && IsTextFieldType(c.DataType) &&
                                 m_session.SqliteColumnUndeclared(c.BaseTable, c.BaseColumn);
            }
            if (m_ownStep) // (it ends where the driver's rows end)
                m_session.ResetReadingStatement(std::exchange(m_ownStep, nullptr));
            break;
        }
        if (!SQL_SUCCEEDED(rc) && m_session.CancelRequested())
            TOdbcSession::ThrowCancelled(); // (interrupted)
        m_session.Check(rc, SQL_HANDLE_STMT, m_stmt);
        if (m_session.IsSqlite())
            FetchSqliteRow(store);
        else
            FetchTypedRow(store);
        ++stored;
    }
    return stored;
}

void TOdbcCursor::Close() noexcept
{
    if (m_stmt == SQL_NULL_HSTMT)
        return;
    if (m_ownStep)
        m_session.ResetReadingStatement(std::exchange(m_ownStep, nullptr));
    m_session.StatementEnded(m_stmt);
    m_session.Api().FreeHandle(SQL_HANDLE_STMT, m_stmt);
    m_stmt = SQL_NULL_HSTMT;
    m_done = true;
}
