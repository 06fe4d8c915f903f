/*
 * Turns what a MariaDB/MySQL server sends into typed row store values, and parameter values into
 * SQL text. Describe types a result column from the server's field description, and TypeOfName
 * does the same from type names. Decode and DecodeBits then choose by the column's storage how to
 * read the bytes; where the typed form would lose something, the server's text is kept beside it
 * or DbTimeText takes over. In the other direction Literal writes a value as SQL and hands text to
 * a callback, a part TextLiteral can fill. The functions keep no state between calls.
 */
#include "MysqlTypes.h"

#include "platform/db/DbError.h"
#include "platform/db/DbTextParse.h"
#include "platform/db/DbTimeText.h"

#include "platform/KeptBytesUtf8.h"

#include <algorithm>

#include <cmath>
#include <cstring>

namespace MysqlTypes {

namespace {
// The character set number the server gives for binary data. For the string and BLOB type codes it
// is the one thing that tells bytes from text.
constexpr unsigned kBinaryCharset = 63;

using DbTextParse::DaysFromCivil;
using DbTextParse::Digits;
using DbTextParse::ParseDouble;
using DbTextParse::ParseInt64;

// "YYYY-MM-DD"; zero dates (and zero parts) have no calendar value: read by DbTimeText.
inline bool ParseDate(const char *p, unsigned long len, int32_t &days)
{
    int y, mo, d;
    // The length test comes first, so that the fixed positions can be read. Text longer than ten
    // characters passes, so the caller must check what follows the date.
    if (len < 10 || !Digits(p, 4, y) || p[4] != '-' || !Digits(p + 5, 2, mo) || p[7] != '-' ||
        !Digits(p + 8, 2, d))
        return false;
    // The month is checked before DaysInMonth is asked about it. "2023-02-29" fails here, and so
    // does "0000-00-00" by its year.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DbTextParse::DaysInMonth(y, mo))
        return false; // invalid dates the server may keep are read as exact text
    days = DaysFromCivil(y, mo, d);
    return true;
}

// "[-]HH:MM:SS[.ffffff]" within one day -> microseconds since midnight.
inline bool ParseTime(const char *p, unsigned long len, int64_t &usecs)
{
    int h, m, s;
    // The colon must stand at index 2, so a duration with a three-digit hour such as "100:00:00"
    // fails here, as "24:00:00" does by its hour.
    if (len < 8 || !Digits(p, 2, h) || p[2] != ':' || !Digits(p + 3, 2, m) || p[5] != ':' ||
        !Digits(p + 6, 2, s) || h > 23)
        return false;
    int64_t frac = 0;
    unsigned long i = 8;
    if (i < len && p[i] == '.') {
        int digits = 0;
        // Digits after the sixth are passed over without being added: they must still be consumed,
        // or the test for the end of the text below would fail.
        for (++i; i < len && unsigned(p[i] - '0') <= 9; ++i)
            if (digits < 6) {
                frac = frac * 10 + (p[i] - '0');
                ++digits;
            }
        // Scales a short fraction to microseconds: ".5" leaves frac 5 and digits 1, and five
        // rounds make it 500000.
        while (digits++ < 6)
            frac *= 10;
    }
    usecs = ((int64_t(h) * 60 + m) * 60 + s) * 1000000 + frac;
    // Anything left after the time makes the whole text unreadable. usecs is written by then, so a
    // caller may use it only when this returns true.
    return i == len;
}

// "-12.5", "3", ".5", "1.5e-3": a number literal of the SQL grammar, nothing else.
bool IsDecimalLiteral(const QByteArray &t)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    // Moves the shared index past a run of digits and returns how many there were, so that a
    // caller can tell an empty run.
    auto digits = [&] {
        const qsizetype start = i;
        while (i < n && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < n && (t[i] == '-' || t[i] == '+'))
        ++i;
    qsizetype mantissa = digits();
    if (i < n && t[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // At least one digit is needed on either side of the point: ".5" and "5." pass, while "." and
    // "-" do not.
    if (mantissa == 0)
        return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '-' || t[i] == '+'))
            ++i;
        // An exponent mark needs digits of its own: "1e" and "1e-" are refused.
        if (digits() == 0)
            return false;
    }
    // The whole text must have been consumed. Literal writes accepted text without quotes, so a
    // remainder such as the one in "1 2" must not get through.
    return i == n;
}
} // namespace

// Fills the description by the field's type code. Size is set for the CHAR and VARCHAR families,
// and Precision or Scale where the type has one; members a case does not set keep what the caller
// put there.
void Describe(const MYSQL_FIELD &f, TDbColumnDesc &d)
{
    const bool isUnsigned = (f.flags & UNSIGNED_FLAG) != 0;
    // Decides the width below as well: a length of 80 is 80 bytes for a binary column, but 20
    // characters for a text one.
    const bool binary = f.charsetnr == kBinaryCharset;
    // Display widths of texts count bytes of the result's character set (utf8mb4: 4 a
    // character).
    const int chars = int(binary ? f.length : f.length / 4);
    d.Nullable = (f.flags & NOT_NULL_FLAG) == 0;
    switch (f.type) {
    case MYSQL_TYPE_TINY:
        d.DataType = isUnsigned ? ftByte : ftShortint;
        d.Precision = 3;
        d.TypeName = QStringLiteral("TINYINT");
        break;
    case MYSQL_TYPE_SHORT:
        d.DataType = isUnsigned ? ftWord : ftSmallint;
        d.Precision = 5;
        d.TypeName = QStringLiteral("SMALLINT");
        break;
    case MYSQL_TYPE_INT24:
        // Signed and unsigned share one type, since 16777215, the largest unsigned MEDIUMINT, fits
        // a signed 32-bit integer.
        d.DataType = ftInteger;
        d.Precision = 8;
        d.TypeName = QStringLiteral("MEDIUMINT");
        break;
    case MYSQL_TYPE_LONG:
        d.DataType = isUnsigned ? ftLongWord : ftInteger;
        d.Precision = 10;
        d.TypeName = QStringLiteral("INT");
        break;
    case MYSQL_TYPE_LONGLONG:
        // An unsigned 64-bit value may not fit a signed one: kept exact as a decimal.
        d.DataType = isUnsigned ? ftFMTBcd : ftLargeint;
        // The largest values have 20 digits unsigned (18446744073709551615) and 19 signed
        // (9223372036854775807).
        d.Precision = isUnsigned ? 20 : 19;
        d.TypeName = QStringLiteral("BIGINT");
        break;
    case MYSQL_TYPE_YEAR:
        d.DataType = ftSmallint;
        d.Precision = 4;
        d.TypeName = QStringLiteral("YEAR");
        break;
    case MYSQL_TYPE_FLOAT:
        d.DataType = ftFloat;
        d.Precision = 7;
        d.TypeName = QStringLiteral("FLOAT");
        break;
    case MYSQL_TYPE_DOUBLE:
        d.DataType = ftFloat;
        d.Precision = 15;
        d.TypeName = QStringLiteral("DOUBLE");
        break;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        d.DataType = ftFMTBcd;
        // Set before Precision, which is worked out from it. A signed DECIMAL(10,2) has width 12:
        // less one for the point and one for the sign, that is 10.
        d.Scale = int(f.decimals);
        // The width counts the sign and the point.
        d.Precision = int(f.length) - (d.Scale > 0 ? 1 : 0) - (isUnsigned ? 0 : 1);
        d.TypeName = QStringLiteral("DECIMAL");
        break;
    case MYSQL_TYPE_BIT:
        // The length of a BIT column counts bits. Up to 63 bits fit a signed 64-bit integer; 64
        // bits may not, so they become an exact decimal, as an unsigned BIGINT does.
        d.DataType = f.length == 1 ? ftBoolean : (f.length < 64 ? ftLargeint : ftFMTBcd);
        d.Precision = int(f.length);
        d.TypeName = QStringLiteral("BIT");
        break;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        d.DataType = ftDate;
        d.TypeName = QStringLiteral("DATE");
        break;
    case MYSQL_TYPE_TIME:
        d.DataType = ftTime;
        d.Scale = int(f.decimals);
        d.TypeName = QStringLiteral("TIME");
        break;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        d.DataType = ftDateTime;
        d.Scale = int(f.decimals);
        d.TypeName = f.type == MYSQL_TYPE_DATETIME ? QStringLiteral("DATETIME")
                                                   : QStringLiteral("TIMESTAMP");
        break;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        // TEXT and BLOB columns arrive under the same type codes, so only the character set
        // separates them.
        d.DataType = binary ? ftBlob : ftWideMemo;
        d.TypeName = binary ? QStringLiteral("BLOB") : QStringLiteral("TEXT");
        break;
    case MYSQL_TYPE_GEOMETRY:
        d.DataType = ftBlob;
        d.TypeName = QStringLiteral("GEOMETRY");
        break;
    case MYSQL_TYPE_JSON:
        d.DataType = ftWideMemo;
        d.TypeName = QStringLiteral("JSON");
        break;
    case MYSQL_TYPE_STRING:
        // ENUM and SET columns come with the type code of CHAR and are known by their flags. The
        // flags are tested first, so such a column stays text even when its character set is
        // binary.
        if (f.flags & ENUM_FLAG) {
            d.DataType = ftWideString;
            d.TypeName = QStringLiteral("ENUM");
        } else if (f.flags & SET_FLAG) {
            d.DataType = ftWideString;
            d.TypeName = QStringLiteral("SET");
        } else {
            d.DataType = binary ? ftBytes : ftFixedWideChar;
            d.TypeName = binary ? QStringLiteral("BINARY") : QStringLiteral("CHAR");
        }
        d.Size = chars;
        break;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
        d.DataType = binary ? ftVarBytes : ftWideString;
        d.TypeName = binary ? QStringLiteral("VARBINARY") : QStringLiteral("VARCHAR");
        d.Size = chars;
        break;
    case MYSQL_TYPE_NULL:
        // The type of a column that is a bare NULL, as in SELECT NULL: it has no type of its own,
        // and text serves for it.
        d.DataType = ftWideString;
        d.TypeName = QStringLiteral("NULL");
        break;
    default:
        // A type code not listed above gets no TypeName here; only the character set decides
        // between bytes and text.
        d.DataType = binary ? ftBlob : ftWideString;
        break;
    }
}

// Works from names where Describe works from type codes. A change to how one of them types a
// number, date or BIT column belongs in the other too, or the same column would get two types.
TFieldType TypeOfName(const QString &dataType, const QString &columnType, int precision, int scale)
{
    const QString t = dataType.toLower();
    // The sign is looked for in columnType, because dataType holds the bare name: "int" for a
    // column of type "int(10) unsigned".
    const bool isUnsigned = columnType.contains(QLatin1String("unsigned"), Qt::CaseInsensitive);
    if (t == QLatin1String("tinyint"))
        return isUnsigned ? ftByte : ftShortint;
    if (t == QLatin1String("smallint"))
        return isUnsigned ? ftWord : ftSmallint;
    if (t == QLatin1String("mediumint"))
        return ftInteger;
    if (t == QLatin1String("int") || t == QLatin1String("integer"))
        return isUnsigned ? ftLongWord : ftInteger;
    if (t == QLatin1String("bigint"))
        return isUnsigned ? ftFMTBcd : ftLargeint;
    if (t == QLatin1String("year"))
        return ftSmallint;
    if (t == QLatin1String("float") || t == QLatin1String("double") || t == QLatin1String("real"))
        return ftFloat;
    if (t == QLatin1String("decimal") || t == QLatin1String("numeric"))
        return ftFMTBcd;
    // Follows the limits in Describe. With precision left at its default of 0 the result is
    // ftLargeint.
    if (t == QLatin1String("bit"))
        return precision == 1 ? ftBoolean : (precision < 64 ? ftLargeint : ftFMTBcd);
    if (t == QLatin1String("date"))
        return ftDate;
    if (t == QLatin1String("time"))
        return ftTime;
    if (t == QLatin1String("datetime") || t == QLatin1String("timestamp"))
        return ftDateTime;
    // Matching the ending takes in families of names at once: "tinyblob" and "longblob", or
    // "linestring" and "multilinestring".
    if (t.endsWith(QLatin1String("blob")) || t == QLatin1String("geometry") ||
        t == QLatin1String("point") || t.endsWith(QLatin1String("string")) ||
        t.endsWith(QLatin1String("polygon")) || t.endsWith(QLatin1String("collection")))
        return ftBlob;
    if (t.endsWith(QLatin1String("text")) || t == QLatin1String("json") ||
        t == QLatin1String("longtext"))
        return ftWideMemo;
    if (t == QLatin1String("binary"))
        return ftBytes;
    if (t == QLatin1String("varbinary"))
        return ftVarBytes;
    if (t == QLatin1String("char"))
        return ftFixedWideChar;
    Q_UNUSED(scale);
    return ftWideString; // varchar, enum, set, inet6, uuid ...
}

namespace {
// A FLOAT(M,D) or DOUBLE(M,D) column's text has its D decimals ("1.50"), a ZEROFILL one its
// leading zeros ("0001.50"): digits a double's shortest form drops, which the client shows.
bool HasFixedDigits(const char *p, unsigned long len)
{
    // Steps over a minus sign, so that "-0001.50" is judged by its digits as "0001.50" is.
    const unsigned long start = len > 0 && p[0] == '-' ? 1 : 0;
    // A zero followed by another digit is padding. In "0.5" a point follows the zero, so that one
    // is not.
    if (len > start + 1 && p[start] == '0' && p[start + 1] >= '0' && p[start + 1] <= '9')
        return true;
    const void *point = std::memchr(p, '.', len);
    // "1.50" ends in a zero that a double would drop, while "1.25" loses nothing. An exponent
    // rules the text out, since the last zero of "1.5e10" belongs to the exponent. The last
    // character is read only once a point is found, so len is not 0 there.
    return point && !std::memchr(p, 'e', len) && !std::memchr(p, 'E', len) && p[len - 1] == '0';
}
} // namespace

// Each storage has its own reader. Numbers are always stored, with the server's text added when
// the number alone would not show it; dates and times that the strict parsers refuse go to
// DbTimeText with their text.
void Decode(TDbRowStore &store, int col, TDbStorage storage, TFieldType type, const char *p,
            unsigned long len)
{
    switch (storage) {
    case TDbStorage::Bool: {
        int64_t v;
        if (ParseInt64(p, len, v))
            store.SetBool(col, v != 0);
        else
            store.SetNull(col);
    }
        return;
    case TDbStorage::Int32:
    case TDbStorage::Int64: {
        // What does not read as a number of the column's width keeps the server's text; so
        // does one the server writes with leading zeros (YEAR 0000, ZEROFILL columns): the
        // client shows them, and YEAR reads "0" back as 2000.
        int64_t v = 0;
        // The range test matters for Int32 only: 3000000000 parses, but a cast would change it, so
        // 0 is stored together with the text.
        const bool ok = ParseInt64(p, int64_t(len), v) &&
                        (storage == TDbStorage::Int64 || (v >= INT32_MIN && v <= INT32_MAX));
        if (storage == TDbStorage::Int32)
            store.SetInt32(col, int32_t(ok ? v : 0));
        else
            store.SetInt64(col, ok ? v : 0);
        // A single "0" needs no text, while "0042" is stored as 42 with "0042" beside it.
        if (!ok || (len > 1 && p[0] == '0'))
            store.SetExactText(col, p, int(len));
        return;
    }
    case TDbStorage::Double: {
        // The C notation, whatever the process's locale.
        double v = 0;
        const bool ok = ParseDouble(p, int64_t(len), v);
        store.SetDouble(col, v);
        // The value is stored in either case; "1.50" becomes 1.5 and keeps its text for display.
        if (!ok || HasFixedDigits(p, len))
            store.SetExactText(col, p, int(len));
        return;
    }
    case TDbStorage::Date: {
        int32_t days;
        // The exact length is asked for because ParseDate accepts longer text and does not look at
        // the rest.
        if (len == 10 && ParseDate(p, len, days))
            store.SetDate(col, days);
        else
            DbTimeText::Store(store, col, storage, p, int64_t(len)); // zero dates
        return;
    }
    case TDbStorage::Time: {
        int64_t us;
        if (ParseTime(p, len, us))
            store.SetTime(col, us);
        else // negative or past a day: a duration, not a time of day
            DbTimeText::Store(store, col, storage, p, int64_t(len));
        return;
    }
    case TDbStorage::DateTime: {
        int32_t days;
        // Stays 0 for a value of ten characters, where ParseTime is not called and the time is
        // midnight.
        int64_t us = 0;
        // Takes a date alone, or a date, one blank and a time from index 11 on. Days and time are
        // joined in microseconds: day 1 at 00:00:01 gives 86400000000 + 1000000 = 86401000000.
        if (ParseDate(p, len, days) &&
            (len == 10 || (len > 11 && p[10] == ' ' && ParseTime(p + 11, len - 11, us))))
            store.SetDateTime(col, int64_t(days) * 86400000000LL + us);
        else
            DbTimeText::Store(store, col, storage, p, int64_t(len));
        return;
    }
    case TDbStorage::Text:
        store.SetText(col, p, int(len));
        return;
    case TDbStorage::Bytes:
        store.SetBytes(col, p, int(len));
        return;
    }
}

// BIT values come as raw bytes and not as digits, so Decode cannot read them; the caller must send
// such columns here.
void DecodeBits(TDbRowStore &store, int col, TDbStorage storage, const char *p, unsigned long len)
{
    uint64_t u = 0;
    // The first byte is the highest: 0x01 0x02 gives 258. Eight bytes fill the 64-bit integer, and
    // a further one would push the first out.
    for (unsigned long i = 0; i < len && i < 8; ++i)
        u = (u << 8) | uint8_t(p[i]);
    switch (storage) {
    case TDbStorage::Bool:
        store.SetBool(col, u != 0);
        break;
    case TDbStorage::Int64:
        // A column that Describe types as ftLargeint has at most 63 bits, so the signed value does
        // not turn negative.
        store.SetInt64(col, int64_t(u));
        break;
    case TDbStorage::Int32:
        store.SetInt32(col, int32_t(u));
        break;
    default:
        // Written as unsigned decimal digits, so that 64 set bits read 18446744073709551615 and
        // not -1.
        store.SetText(col, QString::number(u));
        break;
    }
}

namespace {
// Sets that pass the program's UTF-8 through hold less than it: ascii no letter past 0x7F,
// utf8mb3 no character past the Basic Multilingual Plane.
bool HeldBySession(const QString &text, const TDbCharset &session)
{
    if (!session.IsUtf8())
        return true; // the converter says what it cannot hold
    // The names are compared in lower case, so the spelling of the session's set does not matter.
    const QByteArray name = session.Name().toLower();
    if (name == "ascii")
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    // QString holds UTF-16, where a character past that plane is a pair of surrogates; finding one
    // is enough to refuse the text.
    if (name == "utf8" || name == "utf8mb3")
        return std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
    return true;
}
} // namespace

// Tries a plain quoted literal first and falls back to hexadecimal, which needs no escaping. An
// empty result from QuotedLiteral means that the plain form is not to be had, so it must not be
// taken for a literal.
QByteArray TextLiteral(const QString &text, const TDbCharset &session,
                       std::optional<bool> BackslashEscapes)
{
    if (text.isEmpty())
        return QByteArrayLiteral("''");
    // Decides both the plain form and the fallback: kept bytes would be lost in a conversion to
    // UTF-8, so they must not reach the _utf8mb4 form. Text without them does, for example "é" as
    // _utf8mb4 X'c3a9'.
    const bool keptBytes = KeptBytesUtf8::HoldsKeptBytes(text);
    // A file's kept bytes go in a UTF-8 session as the client sends the file's text: the server
    // then takes or refuses them as it does the same literal written in the statement.
    if (QByteArray plain = HeldBySession(text, session) || (keptBytes && session.IsUtf8())
                               ? session.QuotedLiteral(text, BackslashEscapes)
                               : QByteArray();
        !plain.isEmpty())
        return plain;
    // UTF-8 with its own introducer reads the same whatever character set the session speaks.
    if (!keptBytes)
        return "_utf8mb4 X'" + text.toUtf8().toHex() + '\'';
    // Bytes no character holds go out as they are, in the session's character set around them.
    const QByteArray introducer = session.IsUtf8() ? QByteArrayLiteral("_binary")
                                                   : '_' + session.Name().toLower();
    // Only text with kept bytes gets here. In a session whose set is named latin1 the introducer
    // is _latin1, and Encode gives the bytes in that same set, so the two must stay together.
    return introducer + " X'" + session.Encode(text).toHex() + '\'';
}

QByteArray Literal(const QVariant &v, const std::function<QByteArray(const QString &)> &text,
                   TFieldType type)
{
    // Tested before the type, so that a null of whatever type becomes NULL and not an empty text
    // or a zero.
    if (!v.isValid() || v.isNull())
        return QByteArrayLiteral("NULL");
    if ((type == ftFMTBcd || type == ftBCD) && v.typeId() == QMetaType::QString) {
        // " +12.50 " becomes 12.50 with its last zero kept, which a double would drop. Text that
        // is no number falls through to the switch and is quoted. This local hides the callback of
        // the same name within the block.
        const QByteArray text = v.toString().trimmed().toLatin1();
        if (IsDecimalLiteral(text))
            return text.startsWith('+') ? text.mid(1) : text;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QByteArrayLiteral("TRUE") : QByteArrayLiteral("FALSE");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
        // The character types among these are written as their numeric codes, not as text.
        return QByteArray::number(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
        return QByteArray::number(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d)) // the server's floating-point types hold no such values
            throw EDbUsageError(
                QStringLiteral("A parameter value is not a finite number (%1).").arg(d));
        // Seventeen significant digits are enough to read the same double back; 0.1 is written as
        // 0.10000000000000001.
        return QByteArray::number(d, 'g', 17);
    }
    case QMetaType::QDate:
        return '\'' + v.toDate().toString(Qt::ISODate).toLatin1() + '\'';
    case QMetaType::QTime:
        // Three decimals carry all of a QTime, which counts in milliseconds.
        return '\'' + v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1() + '\'';
    case QMetaType::QDateTime:
        return '\'' + DbTimeText::WallClockText(v.toDateTime()).toLatin1() + '\'';
    case QMetaType::QByteArray: {
        // Raw bytes as a hexadecimal literal: nothing in them can end the literal.
        const QByteArray b = v.toByteArray();
        // Two digits for each byte: the bytes 00 27 give X'0027', though 27 is the code of a
        // quote.
        return b.isEmpty() ? QByteArrayLiteral("''") : "X'" + b.toHex() + '\'';
    }
    default:
        // Text and other types go out through their string form. Only the callback knows the
        // session's character set, which the quoting depends on.
        return text(v.toString());
    }
}

} // namespace MysqlTypes
