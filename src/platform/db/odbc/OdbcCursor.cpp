#include "OdbcCursor.h"

#include "OdbcSession.h"

#include <QString>

namespace {
QString FromW(const SQLWCHAR *s, qsizetype chars)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(s), chars);
}

int64_t DaysFromCivil(int y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return int64_t(era) * 146097 + int64_t(doe) - 719468;
}
} // namespace

TOdbcCursor::TOdbcCursor(TOdbcSession &session, SQLHSTMT stmt) : m_session(session), m_stmt(stmt)
{
    m_wbuf.resize(4096);
}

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
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(n); ++i) {
        SQLWCHAR name[512];
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        m_session.Check(
            api.DescribeCol(m_stmt, i, name, 512, &nameLen, &type, &size, &digits, &nullable),
            SQL_HANDLE_STMT, m_stmt);
        TDbColumnDesc d;
        d.Name = FromW(name, std::min<qsizetype>(nameLen, 511));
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
        d.BaseCatalog = Attribute(i, SQL_DESC_CATALOG_NAME);
        d.BaseSchema = Attribute(i, SQL_DESC_SCHEMA_NAME);
        d.BaseTable = Attribute(i, SQL_DESC_BASE_TABLE_NAME);
        if (d.BaseTable.isEmpty())
            d.BaseTable = Attribute(i, SQL_DESC_TABLE_NAME);
        d.BaseColumn = Attribute(i, SQL_DESC_BASE_COLUMN_NAME);
        if (d.BaseTable.isEmpty())
            d.BaseColumn.clear();
        m_columns.append(d);
        m_storage.append(StorageForFieldType(d.DataType));
    }
    if (n == 0) {
        SQLLEN rows = -1;
        if (SQL_SUCCEEDED(api.RowCount(m_stmt, &rows)))
            m_rowsAffected = rows;
        m_done = true;
    }
}

int TOdbcCursor::Fetch(TDbRowStore &store, int maxRows)
{
    const TOdbcApi &api = m_session.Api();
    int stored = 0;
    while (!m_done && stored < maxRows) {
        SQLRETURN rc = api.Fetch(m_stmt);
        if (rc == SQL_NO_DATA) {
            m_done = true;
            break;
        }
        m_session.Check(rc, SQL_HANDLE_STMT, m_stmt);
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
                SQLINTEGER v = 0;
                m_session.Check(api.GetData(m_stmt, col, SQL_C_SLONG, &v, sizeof v, &ind),
                                SQL_HANDLE_STMT, m_stmt);
                ind == SQL_NULL_DATA ? store.SetNull(c) : store.SetInt32(c, v);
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
            case TDbStorage::Date: {
                SQL_DATE_STRUCT v{};
                m_session.Check(api.GetData(m_stmt, col, SQL_C_TYPE_DATE, &v, sizeof v, &ind),
                                SQL_HANDLE_STMT, m_stmt);
                if (ind == SQL_NULL_DATA)
                    store.SetNull(c);
                else
                    store.SetDate(c, int32_t(DaysFromCivil(v.year, v.month, v.day)));
                break;
            }
            case TDbStorage::Time: {
                SQL_TIME_STRUCT v{};
                m_session.Check(api.GetData(m_stmt, col, SQL_C_TYPE_TIME, &v, sizeof v, &ind),
                                SQL_HANDLE_STMT, m_stmt);
                if (ind == SQL_NULL_DATA)
                    store.SetNull(c);
                else
                    store.SetTime(c, ((int64_t(v.hour) * 60 + v.minute) * 60 + v.second) * 1000000);
                break;
            }
            case TDbStorage::DateTime: {
                SQL_TIMESTAMP_STRUCT v{};
                m_session.Check(api.GetData(m_stmt, col, SQL_C_TYPE_TIMESTAMP, &v, sizeof v, &ind),
                                SQL_HANDLE_STMT, m_stmt);
                if (ind == SQL_NULL_DATA)
                    store.SetNull(c);
                else
                    store.SetDateTime(c, DaysFromCivil(v.year, v.month, v.day) * 86400000000LL +
                                             ((int64_t(v.hour) * 60 + v.minute) * 60 + v.second) *
                                                 1000000 +
                                             v.fraction / 1000);
                break;
            }
            case TDbStorage::Text: {
                // Long texts arrive in pieces; each piece but the last fills the buffer.
                QString text;
                bool isNull = false;
                for (;;) {
                    rc = api.GetData(m_stmt, col, SQL_C_WCHAR, m_wbuf.data(),
                                     SQLLEN(m_wbuf.size() * sizeof(SQLWCHAR)), &ind);
                    if (rc == SQL_NO_DATA)
                        break;
                    m_session.Check(rc, SQL_HANDLE_STMT, m_stmt);
                    if (ind == SQL_NULL_DATA) {
                        isNull = true;
                        break;
                    }
                    const qsizetype room = qsizetype(m_wbuf.size()) - 1;
                    const qsizetype got =
                        (ind == SQL_NO_TOTAL || ind / qsizetype(sizeof(SQLWCHAR)) > room)
                            ? room
                            : ind / qsizetype(sizeof(SQLWCHAR));
                    text += FromW(m_wbuf.data(), got);
                    if (rc == SQL_SUCCESS)
                        break;
                }
                if (isNull) {
                    store.SetNull(c);
                } else {
                    const QByteArray utf8 = text.toUtf8();
                    store.SetText(c, utf8.constData(), int(utf8.size()));
                }
                break;
            }
            case TDbStorage::Bytes: {
                QByteArray data;
                bool isNull = false;
                char buf[8192];
                for (;;) {
                    rc = api.GetData(m_stmt, col, SQL_C_BINARY, buf, sizeof buf, &ind);
                    if (rc == SQL_NO_DATA)
                        break;
                    m_session.Check(rc, SQL_HANDLE_STMT, m_stmt);
                    if (ind == SQL_NULL_DATA) {
                        isNull = true;
                        break;
                    }
                    const SQLLEN got = (ind == SQL_NO_TOTAL || ind > SQLLEN(sizeof buf))
                                           ? SQLLEN(sizeof buf)
                                           : ind;
                    data.append(buf, int(got));
                    if (rc == SQL_SUCCESS)
                        break;
                }
                isNull ? store.SetNull(c) : store.SetBytes(c, data.constData(), int(data.size()));
                break;
            }
            }
        }
        store.EndRow();
        ++stored;
    }
    return stored;
}

void TOdbcCursor::Close() noexcept
{
    if (m_stmt == SQL_NULL_HSTMT)
        return;
    m_session.StatementEnded(m_stmt);
    m_session.Api().FreeHandle(SQL_HANDLE_STMT, m_stmt);
    m_stmt = SQL_NULL_HSTMT;
    m_done = true;
}
