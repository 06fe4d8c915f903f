#include "PgTypes.h"

#include "platform/KeptBytesUtf8.h"
#include "platform/db/DbSingle.h"
#include "platform/db/DbTextParse.h"
#include "platform/db/DbTimeText.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace PgTypes {

void Describe(unsigned oid, int fmod, TDbColumnDesc &d)
{
    const int mod = fmod >= 4 ? fmod - 4 : -1;
    switch (oid) {
    case 16:
        d.DataType = ftBoolean;
        d.TypeName = QStringLiteral("bool");
        break;
    case 20:
        d.DataType = ftLargeint;
        d.Precision = 19;
        d.TypeName = QStringLiteral("int8");
        break;
    case 21:
        d.DataType = ftSmallint;
        d.Precision = 5;
        d.TypeName = QStringLiteral("int2");
        break;
    case 23:
        d.DataType = ftInteger;
        d.Precision = 10;
        d.TypeName = QStringLiteral("int4");
        break;
    case 26:
        d.DataType = ftLongWord;
        d.Precision = 10;
        d.TypeName = QStringLiteral("oid");
        break;
    case 700:
        d.DataType = ftFloat;
        d.Precision = 7;
        d.TypeName = QStringLiteral("float4");
        break;
    case 701:
        d.DataType = ftFloat;
        d.Precision = 15;
        d.TypeName = QStringLiteral("float8");
        break;
    case 790:
        d.DataType = ftCurrency;
        d.Precision = 19;
        d.Scale = 2;
        d.TypeName = QStringLiteral("money");
        break;
    case 1700:
        d.DataType = ftFMTBcd;
        d.TypeName = QStringLiteral("numeric");
        if (mod >= 0) {
            d.Precision = (mod >> 16) & 0xFFFF;
            d.Scale = mod & 0xFFFF;
        }
        break;
    case 18:
        d.DataType = ftFixedWideChar;
        d.Size = 1;
        d.TypeName = QStringLiteral("char");
        break;
    case 19:
        d.DataType = ftWideString;
        d.Size = 63;
        d.TypeName = QStringLiteral("name");
        break;
    case 1042:
        d.DataType = ftFixedWideChar;
        d.Size = mod > 0 ? mod : 1;
        d.TypeName = QStringLiteral("bpchar");
        break;
    case 1043:
        if (mod >= 0) {
            d.DataType = ftWideString;
            d.Size = mod;
        } else {
            d.DataType = ftWideMemo;
        }
        d.TypeName = QStringLiteral("varchar");
        break;
    case 25:
        d.DataType = ftWideMemo;
        d.TypeName = QStringLiteral("text");
        break;
    case 114:
        d.DataType = ftWideMemo;
        d.TypeName = QStringLiteral("json");
        break;
    case 3802:
        d.DataType = ftWideMemo;
        d.TypeName = QStringLiteral("jsonb");
        break;
    case 142:
        d.DataType = ftWideMemo;
        d.TypeName = QStringLiteral("xml");
        break;
    case 17:
        d.DataType = ftBlob;
        d.TypeName = QStringLiteral("bytea");
        break;
    case 1082:
        d.DataType = ftDate;
        d.TypeName = QStringLiteral("date");
        break;
    case 1083:
        d.DataType = ftTime;
        d.Scale = fmod >= 0 ? fmod : 6;
        d.TypeName = QStringLiteral("time");
        break;
    case 1266:
        // A time of day with its zone offset: no field type holds the offset, so the column is
        // the server's text.
        d.DataType = ftWideString;
        d.Scale = fmod >= 0 ? fmod : 6;
        d.TypeName = QStringLiteral("timetz");
        break;
    case 1114:
    case 1184:
        d.DataType = ftDateTime;
        d.Scale = fmod >= 0 ? fmod : 6;
        d.TypeName = oid == 1114 ? QStringLiteral("timestamp") : QStringLiteral("timestamptz");
        break;
    case 2950:
        d.DataType = ftGuid;
        d.Size = 38;
        d.TypeName = QStringLiteral("uuid");
        break;
    default:
        d.DataType = ftWideString;
        break;
    }
}

bool MayHoldDates(unsigned oid)
{
    // The first OID of objects a database creates itself.
    constexpr unsigned firstUserOid = 16384;
    static const unsigned builtIn[] = {
        1182, 1115, 1185,       // date[], timestamp[], timestamptz[]
        3912, 3908, 3910,       // daterange, tsrange, tstzrange
        3913, 3909, 3911,       // their arrays
        4535, 4533, 4534,       // datemultirange, tsmultirange, tstzmultirange
        6155, 6152, 6153,       // their arrays
        2249, 2287,             // record, record[]
    };
    return oid >= firstUserOid || std::find(std::begin(builtIn), std::end(builtIn), oid) !=
                                      std::end(builtIn);
}

unsigned ParamOid(TFieldType type)
{
    switch (type) {
    case ftBoolean:
        return 16;
    case ftSmallint:
    case ftShortint:
    case ftByte:
        return 21;
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return 23;
    case ftLargeint:
    case ftLongWord:
        return 20;
    case ftFloat:
    case ftSingle:
    case ftExtended:
        return 701;
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return 1700;
    case ftDate:
        return 1082;
    case ftTime:
        return 1083;
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
        return 1114;
    case ftGuid:
        return 2950;
    default:
        return IsBinaryFieldType(type) ? 17 : 0;
    }
}

QByteArray ParamText(const QVariant &v, bool *binary)
{
    *binary = false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? "t" : "f";
    case QMetaType::Double: {
        // The shortest exact digits, with the sign of -0 (Qt's text drops it).
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, v.toDouble());
        return QByteArray(buf, int(r.ptr - buf));
    }
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime:
        return DbTimeText::WallClockText(v.toDateTime()).toLatin1();
    case QMetaType::QByteArray:
        *binary = true;
        return v.toByteArray();
    default:
        // A byte kept from a file's text (a character of the session's set read byte by
        // byte) goes out as that byte, not as "?".
        return KeptBytesUtf8::Encode(v.toString());
    }
}

namespace {
using DbTextParse::DaysFromCivil;
using DbTextParse::Digits;
using DbTextParse::ParseDouble;
using DbTextParse::ParseInt64;

// "HH:MM:SS[.ffffff]" -> microseconds since midnight; *used gets the characters read.
inline bool ParseTime(const char *p, int len, int64_t &usecs, int *used)
{
    int h, m, s;
    if (len < 8 || !Digits(p, 2, h) || p[2] != ':' || !Digits(p + 3, 2, m) || p[5] != ':' ||
        !Digits(p + 6, 2, s))
        return false;
    int i = 8;
    int64_t frac = 0;
    if (i < len && p[i] == '.') {
        ++i;
        int digits = 0;
        while (i < len && unsigned(p[i] - '0') <= 9) {
            if (digits < 6) {
                frac = frac * 10 + (p[i] - '0');
                ++digits;
            }
            ++i;
        }
        while (digits++ < 6)
            frac *= 10;
    }
    usecs = ((int64_t(h) * 60 + m) * 60 + s) * 1000000 + frac;
    *used = i;
    return true;
}

// "YYYY-MM-DD" of years 1 to 9999; what follows is the caller's.
inline bool ParseDate(const char *p, int len, int32_t &days)
{
    int y, mo, d;
    if (len < 10 || !Digits(p, 4, y) || p[4] != '-' || !Digits(p + 5, 2, mo) || p[7] != '-' ||
        !Digits(p + 8, 2, d) || y == 0)
        return false;
    days = DaysFromCivil(y, mo, d);
    return true;
}

// money in the server's C-like notation ("-$1,234.56"), digits grouped by commas and a point
// before the cents; false for another notation or more digits than a double holds exactly.
inline bool ParseMoney(const char *p, int len, double &v)
{
    char buf[40];
    int n = 0, digits = 0;
    int i = 0;
    bool point = false;
    if (i < len && p[i] == '-')
        buf[n++] = p[i++];
    if (i < len && p[i] == '$')
        ++i;
    for (; i < len; ++i) {
        const char c = p[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 15)
                return false;
            buf[n++] = c;
        } else if (c == '.' && !point) {
            point = true;
            buf[n++] = c;
        } else if (c != ',' || point) {
            return false;
        }
    }
    return digits > 0 && ParseDouble(buf, n, v);
}
} // namespace

void Decode(TDbRowStore &store, int col, TDbStorage storage, TFieldType type, const char *p,
            int len, bool single)
{
    switch (storage) {
    case TDbStorage::Bool:
        store.SetBool(col, len > 0 && (p[0] == 't' || p[0] == 'T' || p[0] == '1'));
        return;
    case TDbStorage::Int32:
    case TDbStorage::Int64: {
        int64_t v = 0;
        const bool ok = ParseInt64(p, len, v) &&
                        (storage == TDbStorage::Int64 || (v >= INT32_MIN && v <= INT32_MAX));
        if (storage == TDbStorage::Int32)
            store.SetInt32(col, int32_t(ok ? v : 0));
        else
            store.SetInt64(col, ok ? v : 0);
        if (!ok)
            store.SetExactText(col, p, len);
        return;
    }
    case TDbStorage::Double: {
        // Read in the C notation whatever the process's locale; what does not read exactly
        // (money in another notation or past a double's digits) keeps the server's text.
        double v = 0;
        const bool ok = type == ftCurrency ? ParseMoney(p, len, v) : ParseDouble(p, len, v);
        // The server's shortest digits of the largest single lie past it, where other servers
        // (and a file loaded into them) refuse them.
        if (ok && single)
            v = DbSingle::AsDouble(float(v));
        store.SetDouble(col, v);
        if (!ok)
            store.SetExactText(col, p, len);
        return;
    }
    case TDbStorage::Date: {
        int32_t days;
        if (len == 10 && ParseDate(p, len, days))
            store.SetDate(col, days);
        else
            DbTimeText::Store(store, col, storage, p, len); // BC, years past 9999, infinity
        return;
    }
    case TDbStorage::Time: {
        int64_t us;
        int used;
        if (ParseTime(p, len, us, &used) && used == len && us < 86400000000LL)
            store.SetTime(col, us);
        else
            DbTimeText::Store(store, col, storage, p, len);
        return;
    }
    case TDbStorage::DateTime: {
        // A time stamp with a zone offset (timestamptz) keeps it, held as its instant and
        // offset: the wall-clock time alone is the same for two instants of the autumn's
        // repeated hour.
        int32_t days;
        int64_t us = 0;
        int used = 0;
        if (len > 11 && p[10] == ' ' && ParseDate(p, len, days) &&
            ParseTime(p + 11, len - 11, us, &used) && us < 86400000000LL && 11 + used == len)
            store.SetDateTime(col, int64_t(days) * 86400000000LL + us);
        else
            DbTimeText::Store(store, col, storage, p, len);
        return;
    }
    case TDbStorage::Text:
        store.SetText(col, p, len);
        return;
    case TDbStorage::Bytes: {
        if (len >= 2 && p[0] == '\\' && p[1] == 'x') {
            QByteArray raw = QByteArray::fromHex(QByteArray::fromRawData(p + 2, len - 2));
            store.SetBytes(col, raw.constData(), int(raw.size()));
        } else {
            store.SetBytes(col, p, len);
        }
        return;
    }
    }
}

} // namespace PgTypes
