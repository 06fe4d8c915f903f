// Type mapping of the "mysql" backend without a server: result fields, text values, literals.
#include "platform/db/DbError.h"
#include "platform/KeptBytesUtf8.h"
#include "platform/db/mysql/MysqlSession.h"
#include "platform/db/mysql/MysqlTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace {

MYSQL_FIELD Field(enum_field_types type, unsigned long length, unsigned flags = 0,
                  unsigned decimals = 0, unsigned charset = 45)
{
    MYSQL_FIELD f;
    std::memset(&f, 0, sizeof f);
    f.type = type;
    f.length = length;
    f.flags = flags;
    f.decimals = decimals;
    f.charsetnr = charset;
    return f;
}

TEST(DbMysqlTypes, FieldsMapOntoTheFieldTypeTable)
{
    struct Case
    {
        MYSQL_FIELD field;
        TFieldType type;
        int size, precision, scale;
    };
    const Case cases[] = {
        {Field(MYSQL_TYPE_TINY, 4), ftShortint, 0, 3, 0},
        {Field(MYSQL_TYPE_TINY, 3, UNSIGNED_FLAG), ftByte, 0, 3, 0},
        {Field(MYSQL_TYPE_SHORT, 5, UNSIGNED_FLAG), ftWord, 0, 5, 0},
        {Field(MYSQL_TYPE_LONG, 11), ftInteger, 0, 10, 0},
        {Field(MYSQL_TYPE_LONG, 10, UNSIGNED_FLAG), ftLongWord, 0, 10, 0},
        {Field(MYSQL_TYPE_LONGLONG, 20), ftLargeint, 0, 19, 0},
        // Past the signed 64-bit range: kept exact as a decimal.
        {Field(MYSQL_TYPE_LONGLONG, 20, UNSIGNED_FLAG), ftFMTBcd, 0, 20, 0},
        // DECIMAL(12,3): the width counts the sign and the point.
        {Field(MYSQL_TYPE_NEWDECIMAL, 14, 0, 3), ftFMTBcd, 0, 12, 3},
        {Field(MYSQL_TYPE_NEWDECIMAL, 13, UNSIGNED_FLAG, 3), ftFMTBcd, 0, 12, 3},
        {Field(MYSQL_TYPE_BIT, 1), ftBoolean, 0, 1, 0},
        {Field(MYSQL_TYPE_BIT, 10), ftLargeint, 0, 10, 0},
        {Field(MYSQL_TYPE_BIT, 64), ftFMTBcd, 0, 64, 0},
        {Field(MYSQL_TYPE_DATETIME, 23, 0, 3), ftDateTime, 0, 0, 3},
        {Field(MYSQL_TYPE_TIME, 10), ftTime, 0, 0, 0},
        {Field(MYSQL_TYPE_VAR_STRING, 200), ftWideString, 50, 0, 0},
        {Field(MYSQL_TYPE_VAR_STRING, 8, BINARY_FLAG, 0, 63), ftVarBytes, 8, 0, 0},
        {Field(MYSQL_TYPE_STRING, 16), ftFixedWideChar, 4, 0, 0},
        {Field(MYSQL_TYPE_STRING, 4, BINARY_FLAG, 0, 63), ftBytes, 4, 0, 0},
        {Field(MYSQL_TYPE_BLOB, 262140, BLOB_FLAG), ftWideMemo, 0, 0, 0},
        {Field(MYSQL_TYPE_BLOB, 65535, BLOB_FLAG | BINARY_FLAG, 0, 63), ftBlob, 0, 0, 0},
        {Field(MYSQL_TYPE_STRING, 20, ENUM_FLAG), ftWideString, 5, 0, 0},
    };
    for (const Case &c : cases) {
        TDbColumnDesc d;
        MysqlTypes::Describe(c.field, d);
        SCOPED_TRACE(std::to_string(int(c.field.type)) + " " + std::to_string(c.field.length));
        EXPECT_EQ(d.DataType, c.type);
        if (c.size) {
            EXPECT_EQ(d.Size, c.size);
        }
        EXPECT_EQ(d.Precision, c.precision);
        EXPECT_EQ(d.Scale, c.scale);
    }
}

TEST(DbMysqlTypes, TextValuesDecodeIntoTheRowStore)
{
    TDbRowStore store({TDbStorage::Int64, TDbStorage::Date, TDbStorage::DateTime, TDbStorage::Time,
                       TDbStorage::Double, TDbStorage::Text, TDbStorage::Bool});
    auto put = [&](int col, TDbStorage st, TFieldType type, const char *text) {
        MysqlTypes::Decode(store, col, st, type, text, (unsigned long)std::strlen(text));
    };
    store.BeginRow();
    put(0, TDbStorage::Int64, ftLargeint, "-9223372036854775808");
    put(1, TDbStorage::Date, ftDate, "2024-02-29");
    put(2, TDbStorage::DateTime, ftDateTime, "1969-12-31 23:59:59.250000");
    put(3, TDbStorage::Time, ftTime, "13:14:15.5");
    put(4, TDbStorage::Double, ftFloat, "-1.5e-3");
    put(5, TDbStorage::Text, ftFMTBcd, "18446744073709551615");
    MysqlTypes::DecodeBits(store, 6, TDbStorage::Bool, "\x01", 1);
    store.EndRow();
    // Values without a calendar or clock value (zero dates, durations past a day) and a number
    // that does not read keep the server's text.
    store.BeginRow();
    put(1, TDbStorage::Date, ftDate, "0000-00-00");
    put(2, TDbStorage::DateTime, ftDateTime, "0000-00-00 00:00:00");
    put(3, TDbStorage::Time, ftTime, "-838:59:59");
    put(0, TDbStorage::Int64, ftLargeint, "12x");
    store.EndRow();

    EXPECT_EQ(store.GetInt64(0, 0), INT64_MIN);
    EXPECT_EQ(store.GetVariant(0, 1).toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(store.GetVariant(0, 2).toDateTime(),
              QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 250)));
    EXPECT_EQ(store.GetTime(0, 3), ((13 * 60 + 14) * 60 + 15) * 1000000LL + 500000);
    EXPECT_DOUBLE_EQ(store.GetDouble(0, 4), -0.0015);
    EXPECT_EQ(store.GetText(0, 5), QStringLiteral("18446744073709551615"));
    EXPECT_TRUE(store.GetBool(0, 6));
    const char *exact[] = {"12x", "0000-00-00", "0000-00-00 00:00:00", "-838:59:59"};
    for (int c : {0, 1, 2, 3}) {
        EXPECT_TRUE(store.IsExactText(1, c)) << c;
        EXPECT_EQ(store.GetText(1, c), QLatin1String(exact[c])) << c;
    }

    TDbRowStore bits({TDbStorage::Int64, TDbStorage::Text});
    bits.BeginRow();
    MysqlTypes::DecodeBits(bits, 0, TDbStorage::Int64, "\x02\x01", 2);
    MysqlTypes::DecodeBits(bits, 1, TDbStorage::Text, "\xff\xff\xff\xff\xff\xff\xff\xff", 8);
    bits.EndRow();
    EXPECT_EQ(bits.GetInt64(0, 0), 513);
    EXPECT_EQ(bits.GetText(0, 1), QStringLiteral("18446744073709551615"));
}

TEST(DbMysqlTypes, LiteralsKeepValuesData)
{
    const auto escape = [](const QString &text) {
        return MysqlTypes::TextLiteral(text, TDbCharset());
    };
    EXPECT_EQ(MysqlTypes::Literal(QVariant(), escape), QByteArray("NULL"));
    EXPECT_EQ(MysqlTypes::Literal(QVariant(QMetaType(QMetaType::Int)), escape), QByteArray("NULL"));
    EXPECT_EQ(MysqlTypes::Literal(-42, escape), QByteArray("-42"));
    EXPECT_EQ(MysqlTypes::Literal(qulonglong(18446744073709551615ULL), escape),
              QByteArray("18446744073709551615"));
    EXPECT_EQ(MysqlTypes::Literal(true, escape), QByteArray("TRUE"));
    EXPECT_EQ(MysqlTypes::Literal(1.5, escape), QByteArray("1.5"));
    EXPECT_THROW(MysqlTypes::Literal(std::numeric_limits<double>::quiet_NaN(), escape),
                 EDbUsageError);
    EXPECT_EQ(MysqlTypes::Literal(QDate(2024, 2, 29), escape), QByteArray("'2024-02-29'"));
    EXPECT_EQ(MysqlTypes::Literal(QDateTime(QDate(2024, 2, 29), QTime(1, 2, 3, 4)), escape),
              QByteArray("'2024-02-29 01:02:03.004'"));
    // Bytes, and text with a backslash where the session's sql_mode is not known, go as
    // hexadecimal: no byte of them can end the literal, in any character set.
    EXPECT_EQ(MysqlTypes::Literal(QStringLiteral("it's \\ \u00e9"), escape),
              QByteArray("_utf8mb4 X'69742773205c20c3a9'"));
    EXPECT_EQ(MysqlTypes::Literal(QStringLiteral(""), escape), QByteArray("''"));
    EXPECT_EQ(MysqlTypes::Literal(QByteArray("'\\\x00", 3), escape), QByteArray("X'275c00'"));
    EXPECT_EQ(MysqlTypes::Literal(QByteArray(""), escape), QByteArray("''"));
    // Where the session's set holds the text it is a plain literal, which every place of the
    // grammar takes: each quote and backslash that is a character of its own escaped (a
    // backslash only where the session's sql_mode is known), a second byte of 0x5C left alone.
    const struct
    {
        const char *Text, *Set;
        std::optional<bool> Backslash;
        QByteArray Literal;
    } plain[] = {
        {"it's \u00e9", "utf8mb4", std::nullopt, QByteArray("'it''s \xc3\xa9'")},
        {"\u4e57'\\", "gbk", true, QByteArray("'\x81\x5c''\\\\'")},
        {"\u4e57'\\", "gbk", false, QByteArray("'\x81\x5c''\\'")},
        {"\u8868'", "sjis", std::nullopt, QByteArray("'\x95\x5c'''")},
        {"a\\b", "utf8mb4", std::nullopt, QByteArray("_utf8mb4 X'615c62'")},
        {"\U0001F600", "utf8mb3", true, QByteArray("_utf8mb4 X'f09f9880'")},
        {"\u00e9", "ascii", true, QByteArray("_utf8mb4 X'c3a9'")},
        {"\u00e9", "sjis", true, QByteArray("_utf8mb4 X'c3a9'")},
    };
    for (const auto &p : plain)
        EXPECT_EQ(MysqlTypes::TextLiteral(QString::fromUtf8(p.Text), TDbCharset::FromMysql(p.Set),
                                          p.Backslash)
                      .toHex(),
                  p.Literal.toHex())
            << p.Text << " " << p.Set;
    EXPECT_EQ(MysqlTypes::TextLiteral(QString(QChar(0)), TDbCharset(), true),
              QByteArray("_utf8mb4 X'00'"));
    // A kept byte stays that byte, beside the session's own characters: in a plain literal in
    // a UTF-8 session, as the client sends it, and elsewhere where the set holds it (an SJIS
    // character read byte by byte, its 0x5C no backslash).
    const QString kept = QStringLiteral("\u00e9") + QChar(0xDC00 + 0x81) + u'\'';
    EXPECT_EQ(MysqlTypes::TextLiteral(kept, TDbCharset()), QByteArray("'\xc3\xa9\x81'''"));
    EXPECT_EQ(MysqlTypes::TextLiteral(kept, TDbCharset::FromMysql("latin1")),
              QByteArray("'\xe9\x81'''"));
    const QString sjis = QString(QChar(0xDC00 + 0x95)) + QChar(0xDC00 + 0x5C) + u'\'';
    EXPECT_EQ(MysqlTypes::TextLiteral(sjis, TDbCharset::FromMysql("sjis"), true),
              QByteArray("'\x95\x5c'''"));
}

// The markers of a statement's text are found as the server reads it: by the characters of the
// session's client set, where a lead byte takes the next one only when the set takes it second.
// A 0x5C or 0x60 second byte neither escapes nor ends a name; alone it does.
TEST(DbMysqlTypes, MarkersAreFoundByTheClientSetsCharacters)
{
    const struct
    {
        const char *Set, *Text; // the statement's bytes
        bool BackslashEscapes;
        const char *Bound; // the bytes sent; null: the counts differ
    } cases[] = {
        {"sjis", "select '\x95\x5c', ?", true, "select '\x95\x5c', 'v'"},
        {"cp932", "select '\x95\x5c', ?", true, "select '\x95\x5c', 'v'"},
        {"gbk", "select '\x81\x5c', ?", true, "select '\x81\x5c', 'v'"},
        {"big5", "select '\xa4\x5c', ?", true, "select '\xa4\x5c', 'v'"},
        {"sjis", "select 1 as `\x81\x60`, ?", true, "select 1 as `\x81\x60`, 'v'"},
        {"big5", "select 1 as `\xa4\x60`, ?", false, "select 1 as `\xa4\x60`, 'v'"},
        {"sjis", "insert into t values ('\x95\x5c', 'p ? q') /*!999999 ? */", true,
         "insert into t values ('\x95\x5c', 'p ? q') /*!999999 'v' */"},
        // Bytes no character of the set holds stand alone, as the server reads them.
        {"sjis", "select '\x95', ?", true, "select '\x95', 'v'"},
        {"big5", "select '\x81\x5c', ?", true, nullptr},
        {"euckr", "select '\x81\x5c', ?", true, nullptr},
        {"euckr", "select '\x81\x5c', ?", false, "select '\x81\x5c', 'v'"},
        {"utf8mb4", "select '\xc3\x81\x5c', ?", false, "select '\xc3\x81\x5c', 'v'"},
        {"latin1", "select '\x95\x5c', ?", true, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Set) + " " + QByteArray(c.Text).toHex().toStdString());
        TSqlLiteralRules rules = TSqlLiteralRules::ForProtocol(QStringLiteral("mysql"));
        rules.BackslashEscapes = c.BackslashEscapes;
        const TDbCharset bytes; // the text's bytes as they are
        const auto bind = [&] {
            return TMysqlSession::BindText(KeptBytesUtf8::Decode(c.Text),
                                           {TDbBoundValue{ptInput, ftUnknown, QStringLiteral("v"), {}}},
                                           TDbCharset::FromMysql(c.Set), rules, nullptr, &bytes);
        };
        QByteArray bound;
        try {
            bound = bind();
        } catch (const EDbUsageError &) {
            bound = "(fails)";
        }
        EXPECT_EQ(bound.toHex(), QByteArray(c.Bound ? c.Bound : "(fails)").toHex());
    }
}

} // namespace
