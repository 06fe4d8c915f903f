// Type mapping of the "firebird" backend without a server: described values, system-table
// type codes, scaled integers.
#include "platform/db/firebird/FbTypes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// These tests pin down how server values become text, field types and stored rows, with no
// connection open. ScaledText is checked on its own with integers of up to 38 digits. Describe and
// TypeOfField are checked against tables of expected types, one starting from a described value
// and the other from system-table codes. The last test decodes raw buffers into a TDbRowStore and
// reads them back. The descriptors come from Var, and a test that decodes must also point sqldata
// at memory that outlives the Decode calls.
TEST(DbFirebirdTypes, ScaledIntegersAreExactText)
{
    EXPECT_EQ(FbTypes::ScaledText(-12345678, -3), QStringLiteral("-12345.678"));
    EXPECT_EQ(FbTypes::ScaledText(5, -2), QStringLiteral("0.05"));
    EXPECT_EQ(FbTypes::ScaledText(-5, -2), QStringLiteral("-0.05"));
    EXPECT_EQ(FbTypes::ScaledText(0, -2), QStringLiteral("0.00"));
    EXPECT_EQ(FbTypes::ScaledText(42, 0), QStringLiteral("42"));
    // The lowest 64-bit integer has no positive counterpart in 64 bits, so forming its digits by
    // plain negation would overflow. All 19 digits must survive, the last four of them after the
    // point.
    EXPECT_EQ(FbTypes::ScaledText(INT64_MIN, -4), QStringLiteral("-922337203685477.5808"));
    // There is no literal for a 128-bit integer, so 10^38 is built by multiplication. It still
    // fits, as the type reaches about 1.7 * 10^38, and big - 1 is then 38 nines.
    __int128 big = 1;
    for (int i = 0; i < 38; ++i)
        big *= 10;
    EXPECT_EQ(FbTypes::ScaledText(big - 1, -10),
              QStringLiteral("9999999999999999999999999999.9999999999"));
    EXPECT_EQ(FbTypes::ScaledText(-(big - 1), 0),
              QString(QLatin1Char('-')) + QString(38, QLatin1Char('9')));
}

XSQLVAR Var(int type, int len, int scale = 0, int subtype = 0)
{
    XSQLVAR v;
    std::memset(&v, 0, sizeof v);
    // The low bit of sqltype marks a value that may be null. Setting it here is what makes the
    // Nullable check hold for each case of the mapping test.
    v.sqltype = short(type | 1);
    v.sqllen = short(len);
    v.sqlscale = short(scale);
    v.sqlsubtype = short(subtype);
    return v;
}

TEST(DbFirebirdTypes, DescribedValuesMapOntoTheFieldTypeTable)
{
    struct Case
    {
        XSQLVAR var;
        TFieldType type;
        int size, precision, scale;
    };
    // The server's scale is a negative power of ten, while the descriptor holds a count of
    // decimals: -2 becomes 2. An integer with a scale leaves the integer types for ftFMTBcd, so
    // SQL_SHORT gives ftSmallint alone and ftFMTBcd with scale -2.
    const Case cases[] = {
        {Var(SQL_SHORT, 2), ftSmallint, 0, 4, 0},
        {Var(SQL_SHORT, 2, -2), ftFMTBcd, 0, 4, 2},
        {Var(SQL_LONG, 4, -1), ftFMTBcd, 0, 9, 1},
        {Var(SQL_INT64, 8), ftLargeint, 0, 18, 0},
        {Var(SQL_INT64, 8, -3), ftFMTBcd, 0, 18, 3},
        {Var(FbTypes::kSqlInt128, 16), ftFMTBcd, 0, 38, 0},
        {Var(SQL_DOUBLE, 8), ftFloat, 0, 15, 0},
        {Var(SQL_BOOLEAN, 1), ftBoolean, 0, 0, 0},
        {Var(SQL_TYPE_DATE, 4), ftDate, 0, 0, 0},
        {Var(SQL_TIMESTAMP, 8), ftDateTime, 0, 0, 4},
        {Var(SQL_VARYING, 200, 0, 4), ftWideString, 50, 0, 0}, // UTF8: 4 bytes a character
        {Var(SQL_TEXT, 16, 0, 4), ftFixedWideChar, 4, 0, 0},
        {Var(SQL_VARYING, 8, 0, 1), ftVarBytes, 8, 0, 0}, // OCTETS
        {Var(SQL_BLOB, 8, 0, 1), ftWideMemo, 0, 0, 0},    // SUB_TYPE TEXT
        {Var(SQL_BLOB, 8, 0, 0), ftBlob, 0, 0, 0},
    };
    for (const Case &c : cases) {
        TDbColumnDesc d;
        FbTypes::Describe(c.var, d);
        SCOPED_TRACE(std::to_string(c.var.sqltype) + " " + std::to_string(c.var.sqlscale));
        EXPECT_EQ(d.DataType, c.type);
        // A zero size in the table means the size is not compared, not that zero is expected.
        if (c.size) {
            EXPECT_EQ(d.Size, c.size);
        }
        EXPECT_EQ(d.Precision, c.precision);
        EXPECT_EQ(d.Scale, c.scale);
        EXPECT_TRUE(d.Nullable);
    }
    QString name;
    EXPECT_EQ(FbTypes::TypeOfField(8, 1, -2, 0, &name), ftFMTBcd);
    EXPECT_EQ(name, QStringLiteral("NUMERIC"));
    EXPECT_EQ(FbTypes::TypeOfField(16, 2, -2, 0, &name), ftFMTBcd);
    EXPECT_EQ(name, QStringLiteral("DECIMAL"));
    EXPECT_EQ(FbTypes::TypeOfField(37, 0, 0, 1, &name), ftVarBytes);
    EXPECT_EQ(FbTypes::TypeOfField(261, 1, 0, 4, &name), ftWideMemo);
    EXPECT_EQ(FbTypes::TypeOfField(26, 0, 0, 0, &name), ftFMTBcd);
    EXPECT_EQ(name, QStringLiteral("INT128"));
}

TEST(DbFirebirdTypes, ValuesDecodeIntoTheRowStore)
{
    TDbRowStore store({TDbStorage::Text, TDbStorage::Date, TDbStorage::DateTime, TDbStorage::Text,
                       TDbStorage::Text});
    const auto noBlobs = [](const ISC_QUAD &) { return QByteArray(); };
    XSQLVAR num = Var(SQL_INT64, 8, -2);
    const ISC_INT64 n = -105;
    // sqldata is a pointer to non-const char, hence the casts. It refers to the local itself, so
    // n, d and t must live until the Decode calls are done.
    num.sqldata = const_cast<char *>(reinterpret_cast<const char *>(&n));
    XSQLVAR date = Var(SQL_TYPE_DATE, 4);
    const ISC_DATE d = 40587 + 1; // 1970-01-02
    date.sqldata = const_cast<char *>(reinterpret_cast<const char *>(&d));
    XSQLVAR ts = Var(SQL_TIMESTAMP, 8);
    // The time part counts ten-thousandths of a second, so this is 23:59:59.1234 on the day before
    // 1970-01-01. In microseconds from the epoch that is -1000000 + 123400 = -876600, the value
    // expected below.
    const ISC_TIMESTAMP t{40587 - 1, (23 * 3600 + 59 * 60 + 59) * 10000 + 1234};
    ts.sqldata = const_cast<char *>(reinterpret_cast<const char *>(&t));
    // CHAR(3) in UTF8 arrives padded to 12 bytes; the value keeps 3 characters.
    const char padded[] = "\xc3\xa9"
                          "a           ";
    XSQLVAR ch = Var(SQL_TEXT, 12, 0, 4);
    ch.sqldata = const_cast<char *>(padded);
    XSQLVAR var = Var(SQL_VARYING, 20, 0, 4);
    // The first two bytes are the length, low byte first: 3. The literal is split because a, b and
    // c are hex digits and would otherwise be read as part of the \x00 escape.
    const char varying[] = "\x03\x00"
                           "abc";
    var.sqldata = const_cast<char *>(varying);
    store.BeginRow();
    FbTypes::Decode(store, 0, TDbStorage::Text, num, noBlobs);
    FbTypes::Decode(store, 1, TDbStorage::Date, date, noBlobs);
    FbTypes::Decode(store, 2, TDbStorage::DateTime, ts, noBlobs);
    FbTypes::Decode(store, 3, TDbStorage::Text, ch, noBlobs);
    FbTypes::Decode(store, 4, TDbStorage::Text, var, noBlobs);
    store.EndRow();
    EXPECT_EQ(store.GetText(0, 0), QStringLiteral("-1.05"));
    EXPECT_EQ(store.GetVariant(0, 1).toDate(), QDate(1970, 1, 2));
    EXPECT_EQ(store.GetDateTime(0, 2), -1000000LL + 123400);
    EXPECT_EQ(store.GetText(0, 3), QStringLiteral("\u00e9a "));
    EXPECT_EQ(store.GetText(0, 4), QStringLiteral("abc"));
}

} // namespace
