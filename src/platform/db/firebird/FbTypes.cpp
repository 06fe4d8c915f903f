/*
 * Carries Firebird values into the layer in two stages. Describe turns an XSQLVAR into a column
 * description, and Decode later reads the data of such an XSQLVAR into the row store, in the form
 * the storage argument asks for. TypeOfField answers the same question as Describe from the codes
 * in the system tables, which are numbered differently, so a type added to one switch usually
 * needs a case in the others. Scaled integers become decimal text through ScaledText and so stay
 * exact. No state is kept between calls.
 */
#include "FbTypes.h"

#include "platform/db/DbSingle.h"

#include <cstring>

namespace FbTypes {

namespace {
// The most bytes a character of the set can take, used to turn a byte length into a character
// count: 40 bytes of UTF8 are a CHAR(10). A set not listed counts as one byte per character, so
// its byte length serves as its size.
int BytesPerChar(int charset)
{
    switch (charset) {
    case 4:
        return 4; // UTF8
    case 3:
        return 3; // UNICODE_FSS
    case 69:
        return 4; // GB18030
    default:
        return 1;
    }
}

// Cuts UTF-8 text to at most n characters (CHAR(n) values arrive padded to their byte width).
int Utf8Prefix(const char *p, int len, int n)
{
    int i = 0, chars = 0;
    while (i < len && chars < n) {
        const unsigned char c = uint8_t(p[i]);
        // The lead byte tells how long the sequence is, so the cut falls between characters, not
        // inside one.
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++chars;
    }
    // A sequence broken off at the end of the data would carry i past len.
    return i > len ? len : i;
}

template <typename T> T Read(const char *p)
{
    // Copied instead of read through a cast pointer, because p need not be aligned for T.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
} // namespace

// Writes the digits from the end of the buffer backwards, lowest first, and puts the point in once
// as many digits as there are decimals are out. 5 at scale -2 writes "5", "0", ".", then the
// leading zero, which gives "0.05".
QString ScaledText(__int128 value, int scale)
{
    const bool neg = value < 0;
    // The lowest 128-bit value has no positive counterpart, so negating it directly would
    // overflow. Adding 1 first and giving it back in unsigned arithmetic works for every negative
    // value.
    unsigned __int128 u = neg ? (unsigned __int128)(-(value + 1)) + 1 : (unsigned __int128)value;
    char buf[64];
    int pos = 63;
    buf[pos] = '\0';
    const int decimals = scale < 0 ? -scale : 0;
    int digits = 0;
    // Runs at least once, so 0 yields a digit, and goes on after u reaches 0 until all decimals
    // are written.
    do {
        buf[--pos] = char('0' + int(u % 10));
        u /= 10;
        ++digits;
        if (digits == decimals)
            buf[--pos] = '.';
    } while (u != 0 || digits < decimals);
    if (buf[pos] == '.')
        buf[--pos] = '0';
    if (neg)
        buf[--pos] = '-';
    QString s = QString::fromLatin1(buf + pos);
    // A positive scale counts zeros dropped from the right: 12 at scale 2 is "1200".
    for (int i = 0; i < scale; ++i)
        s += QLatin1Char('0');
    return s;
}

void Describe(const XSQLVAR &v, TDbColumnDesc &d)
{
    // The lowest bit of sqltype only says that the value may be null; the type code is the rest.
    const int type = v.sqltype & ~1;
    // For text types the low byte of the subtype is the character set and the byte above it the
    // collation. For other types this value means nothing and is not used.
    const int charset = v.sqlsubtype & 0xFF;
    d.Nullable = (v.sqltype & 1) != 0;
    // Only the scale decides here: SQL_LONG at scale -2 becomes ftFMTBcd with precision 9 and
    // Scale 2, while at scale 0 it stays ftInteger. The precision is the number of digits the
    // integer can hold whatever their values, as the XSQLVAR does not carry the declared one.
    auto numeric = [&](TFieldType integer, int precision, const char *name) {
        if (v.sqlscale < 0) {
            d.DataType = ftFMTBcd;
            d.Precision = precision;
            d.Scale = -v.sqlscale;
            d.TypeName = QStringLiteral("NUMERIC");
        } else {
            d.DataType = integer;
            d.Precision = precision;
            d.TypeName = QLatin1String(name);
        }
    };
    switch (type) {
    case SQL_TEXT:
        if (charset == kCharsetOctets) {
            d.DataType = ftBytes;
            d.Size = v.sqllen;
            d.TypeName = QStringLiteral("CHAR CHARACTER SET OCTETS");
        } else {
            d.DataType = ftFixedWideChar;
            d.Size = v.sqllen / BytesPerChar(charset);
            d.TypeName = QStringLiteral("CHAR");
        }
        break;
    case SQL_VARYING:
        if (charset == kCharsetOctets) {
            d.DataType = ftVarBytes;
            d.Size = v.sqllen;
            d.TypeName = QStringLiteral("VARCHAR CHARACTER SET OCTETS");
        } else {
            d.DataType = ftWideString;
            d.Size = v.sqllen / BytesPerChar(charset);
            d.TypeName = QStringLiteral("VARCHAR");
        }
        break;
    case SQL_SHORT:
        numeric(ftSmallint, 4, "SMALLINT");
        break;
    case SQL_LONG:
        numeric(ftInteger, 9, "INTEGER");
        break;
    case SQL_INT64:
        numeric(ftLargeint, 18, "BIGINT");
        break;
    case kSqlInt128:
        // Stays ftFMTBcd even at scale 0, as 38 digits do not fit a 64-bit integer.
        d.DataType = ftFMTBcd;
        d.Precision = 38;
        d.Scale = v.sqlscale < 0 ? -v.sqlscale : 0;
        d.TypeName = v.sqlscale < 0 ? QStringLiteral("NUMERIC") : QStringLiteral("INT128");
        break;
    case SQL_FLOAT:
        d.DataType = ftFloat;
        d.Precision = 7;
        d.TypeName = QStringLiteral("FLOAT");
        break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        d.DataType = ftFloat;
        d.Precision = 15;
        d.TypeName = QStringLiteral("DOUBLE PRECISION");
        break;
    case SQL_TYPE_DATE:
        d.DataType = ftDate;
        d.TypeName = QStringLiteral("DATE");
        break;
    case SQL_TYPE_TIME:
        d.DataType = ftTime;
        // Firebird counts time in units of 1/10000 second, hence four decimals here and for
        // TIMESTAMP.
        d.Scale = 4;
        d.TypeName = QStringLiteral("TIME");
        break;
    case SQL_TIMESTAMP:
        d.DataType = ftDateTime;
        d.Scale = 4;
        d.TypeName = QStringLiteral("TIMESTAMP");
        break;
    case SQL_BOOLEAN:
        d.DataType = ftBoolean;
        d.TypeName = QStringLiteral("BOOLEAN");
        break;
    case SQL_BLOB:
        if (v.sqlsubtype == 1) {
            d.DataType = ftWideMemo;
            d.TypeName = QStringLiteral("BLOB SUB_TYPE TEXT");
        } else {
            d.DataType = ftBlob;
            d.TypeName = QStringLiteral("BLOB");
        }
        break;
    case SQL_NULL:
        d.DataType = ftWideString;
        d.TypeName = QStringLiteral("NULL");
        break;
    default: // arrays and types of later server versions this client cannot read
        d.DataType = ftBytes;
        // Decode has no case for such a type and stores null whatever the column holds.
        d.ReadOnly = true;
        d.TypeName = QStringLiteral("UNSUPPORTED");
        break;
    }
}

// The codes are those of RDB$FIELD_TYPE, not the SQL_ constants that Describe switches on. The
// name is written without a check, so the pointer must not be null.
TFieldType TypeOfField(int fieldType, int subType, int scale, int charset, QString *name)
{
    auto num = [&](TFieldType integer, const char *n) {
        // Subtype 1 marks NUMERIC and 2 DECIMAL, and either makes the type exact even at scale 0.
        // A negative scale with subtype 0 still counts as NUMERIC.
        if (scale < 0 || subType == 1 || subType == 2) {
            *name = subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC");
            return ftFMTBcd;
        }
        *name = QLatin1String(n);
        return integer;
    };
    switch (fieldType) {
    case 7:
        return num(ftSmallint, "SMALLINT");
    case 8:
        return num(ftInteger, "INTEGER");
    case 16:
        return num(ftLargeint, "BIGINT");
    case 26:
        *name = QStringLiteral("INT128");
        return ftFMTBcd;
    case 10:
        *name = QStringLiteral("FLOAT");
        return ftFloat;
    case 27:
        *name = QStringLiteral("DOUBLE PRECISION");
        return ftFloat;
    case 12:
        *name = QStringLiteral("DATE");
        return ftDate;
    case 13:
        *name = QStringLiteral("TIME");
        return ftTime;
    case 35:
        *name = QStringLiteral("TIMESTAMP");
        return ftDateTime;
    case 23:
        *name = QStringLiteral("BOOLEAN");
        return ftBoolean;
    case 14:
        *name = QStringLiteral("CHAR");
        return charset == kCharsetOctets ? ftBytes : ftFixedWideChar;
    case 37:
        *name = QStringLiteral("VARCHAR");
        return charset == kCharsetOctets ? ftVarBytes : ftWideString;
    case 261:
        *name = subType == 1 ? QStringLiteral("BLOB SUB_TYPE TEXT") : QStringLiteral("BLOB");
        return subType == 1 ? ftWideMemo : ftBlob;
    default:
        *name = QStringLiteral("UNKNOWN");
        return ftUnknown;
    }
}

// The null indicator of the XSQLVAR is not looked at, so the caller must handle nulls first.
// Integers of all widths are gathered in one 128-bit variable and stored by the switch at the end;
// the other types store their value and return at once.
void Decode(TDbRowStore &store, int col, TDbStorage storage, const XSQLVAR &v,
            const std::function<QByteArray(const ISC_QUAD &)> &readBlob)
{
    const char *p = v.sqldata;
    const int type = v.sqltype & ~1;
    __int128 integer = 0;
    switch (type) {
    case SQL_TEXT: {
        const int charset = v.sqlsubtype & 0xFF;
        if (storage == TDbStorage::Bytes) {
            store.SetBytes(col, p, v.sqllen);
        } else {
            const int bpc = BytesPerChar(charset);
            // A CHAR(3) in UTF8 has sqllen 12. With "ab" in it, 12 / 4 = 3 characters are kept,
            // which is "ab" and one blank, not the padding up to 12 bytes.
            const int len = bpc > 1 ? Utf8Prefix(p, v.sqllen, v.sqllen / bpc) : v.sqllen;
            store.SetText(col, p, len);
        }
        return;
    }
    case SQL_VARYING: {
        // The data starts with a two-byte length, and the text follows it. sqllen is only the
        // longest length the column allows.
        const int len = Read<ISC_USHORT>(p);
        if (storage == TDbStorage::Bytes)
            store.SetBytes(col, p + 2, len);
        else
            store.SetText(col, p + 2, len);
        return;
    }
    case SQL_SHORT:
        integer = Read<ISC_SHORT>(p);
        break;
    case SQL_LONG:
        integer = Read<ISC_LONG>(p);
        break;
    case SQL_INT64:
        integer = Read<ISC_INT64>(p);
        break;
    case kSqlInt128:
        integer = Read<__int128>(p);
        break;
    case SQL_FLOAT:
        store.SetDouble(col, DbSingle::AsDouble(Read<float>(p)));
        return;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        store.SetDouble(col, Read<double>(p));
        return;
    case SQL_TYPE_DATE:
        // Day 40587 becomes 0, which is 1970-01-01; earlier dates become negative.
        store.SetDate(col, Read<ISC_DATE>(p) - kDateOffset);
        return;
    case SQL_TYPE_TIME:
        // Units of 1/10000 second become microseconds. The value is widened first, because a full
        // day times 100 does not fit 32 bits.
        store.SetTime(col, int64_t(Read<ISC_TIME>(p)) * 100);
        return;
    case SQL_TIMESTAMP: {
        const ISC_TIMESTAMP ts = Read<ISC_TIMESTAMP>(p);
        // Microseconds since 1970-01-01: day 40588 at 01:00 is 1 * 86400000000 + 36000000 * 100 =
        // 90000000000. Before 1970 the day part is negative and the time is still added to it.
        store.SetDateTime(col, (int64_t(ts.timestamp_date) - kDateOffset) * 86400000000LL +
                                   int64_t(ts.timestamp_time) * 100);
        return;
    }
    case SQL_BOOLEAN:
        store.SetBool(col, Read<FB_BOOLEAN>(p) != 0);
        return;
    case SQL_BLOB: {
        // The row holds only the id of the blob; its content comes from the callback.
        const QByteArray data = readBlob(Read<ISC_QUAD>(p));
        if (storage == TDbStorage::Bytes)
            store.SetBytes(col, data.constData(), int(data.size()));
        else
            store.SetText(col, data.constData(), int(data.size()));
        return;
    }
    default:
        store.SetNull(col);
        return;
    }
    // The two integer forms ignore sqlscale, so they suit only unscaled columns. Everything else
    // becomes text: 12345 at scale -2 is stored as "123.45".
    switch (storage) {
    case TDbStorage::Int32:
        store.SetInt32(col, int32_t(integer));
        return;
    case TDbStorage::Int64:
        store.SetInt64(col, int64_t(integer));
        return;
    default:
        store.SetText(col, ScaledText(integer, v.sqlscale));
        return;
    }
}

} // namespace FbTypes
