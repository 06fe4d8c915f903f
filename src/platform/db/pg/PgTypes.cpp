#include "PgTypes.h"

#include "platform/db/DbTextParse.h"

#include <QDateTime>

#include <algorithm>
#include <cstdlib>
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
    case 1266:
        d.DataType = ftTime;
        d.Scale = fmod >= 0 ? fmod : 6;
        d.TypeName = oid == 1083 ? QStringLiteral("time") : QStringLiteral("timetz");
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
    case QMetaType::Double:
        return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toLatin1();
    case QMetaType::QByteArray:
        *binary = true;
        return v.toByteArray();
    default:
        return v.toString().toUtf8();
    }
}

namespace {
using DbTextParse::DaysFromCivil;
using DbTextParse::Digits;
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

inline bool ParseDate(const char *p, int len, int32_t &days)
{
    int y, mo, d;
    if (len < 10 || !Digits(p, 4, y) || p[4] != '-' || !Digits(p + 5, 2, mo) || p[7] != '-' ||
        !Digits(p + 8, 2, d))
        return false;
    if (len > 10 && p[10] != ' ' && p[10] != 'T')
        return false; // years past 9999, " BC"
    days = DaysFromCivil(y, mo, d);
    return true;
}
} // namespace

void Decode(TDbRowStore &store, int col, TDbStorage storage, TFieldType type, const char *p,
            int len)
{
    switch (storage) {
    case TDbStorage::Bool:
        store.SetBool(col, len > 0 && (p[0] == 't' || p[0] == 'T' || p[0] == '1'));
        return;
    case TDbStorage::Int32: {
        int64_t v;
        if (ParseInt64(p, len, v))
            store.SetInt32(col, int32_t(v));
        else
            store.SetNull(col);
        return;
    }
    case TDbStorage::Int64: {
        int64_t v;
        if (ParseInt64(p, len, v))
            store.SetInt64(col, v);
        else
            store.SetNull(col);
        return;
    }
    case TDbStorage::Double: {
        char buf[64];
        int n = 0;
        if (type == ftCurrency) {
            // money: "-$1,234.56" in the server's locale; keep digits, sign and point.
            for (int i = 0; i < len && n < 63; ++i)
                if ((p[i] >= '0' && p[i] <= '9') || p[i] == '-' || p[i] == '.')
                    buf[n++] = p[i];
        } else {
            n = std::min(len, 63);
            std::memcpy(buf, p, size_t(n));
        }
        buf[n] = 0;
        char *end = nullptr;
        const double v = std::strtod(buf, &end);
        if (end == buf)
            store.SetNull(col);
        else
            store.SetDouble(col, v);
        return;
    }
    case TDbStorage::Date: {
        int32_t days;
        if (ParseDate(p, len, days))
            store.SetDate(col, days);
        else
            store.SetNull(col);
        return;
    }
    case TDbStorage::Time: {
        int64_t us;
        int used;
        if (ParseTime(p, len, us, &used))
            store.SetTime(col, us);
        else
            store.SetNull(col);
        return;
    }
    case TDbStorage::DateTime: {
        int32_t days;
        int64_t us = 0;
        int used = 0;
        if (!ParseDate(p, len, days) || (len > 11 && !ParseTime(p + 11, len - 11, us, &used))) {
            store.SetNull(col);
            return;
        }
        // A zone offset after the time is dropped: the session runs in the local time zone.
        store.SetDateTime(col, int64_t(days) * 86400000000LL + us);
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
