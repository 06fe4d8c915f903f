// Values as the client libraries hand them over, without a server: numbers read the same under
// a comma-decimal locale, and what the field types cannot hold (BC dates, infinity, durations,
// microseconds) comes through exactly instead of as null or a different value.
#include "platform/db/DbDataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/DbRowStore.h"
#include "platform/db/DbTimeText.h"
#include "platform/db/mysql/MysqlTypes.h"
#include "platform/db/pg/PgTypes.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr const char *kCommaLocale = "de_DE.UTF-8";

#define REQUIRE_COMMA_LOCALE(guard)                                                                \
    TestSupport::ScopedCLocale guard(kCommaLocale);                                                \
    if (!guard.Active())                                                                           \
    GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/install-deps.sh makes it)"

// One value decoded into a one-column store: null, typed (then its variant), or exact text.
struct Decoded
{
    bool null, exact;
    QVariant value;
};

template <typename DecodeFn> Decoded DecodeOne(TDbStorage storage, DecodeFn decode)
{
    TDbRowStore store({storage});
    store.BeginRow();
    decode(store);
    store.EndRow();
    return {store.IsNull(0, 0), store.IsExactText(0, 0), store.GetVariant(0, 0)};
}

struct TextCase
{
    TDbStorage storage;
    TFieldType type;
    const char *text;
    QVariant typed; // invalid: the value must stay exact text
};

void ExpectDecoded(const TextCase &c, const Decoded &d)
{
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(d.null);
    if (!c.typed.isValid()) {
        EXPECT_TRUE(d.exact);
        EXPECT_EQ(d.value, QVariant(QString::fromUtf8(c.text)));
        return;
    }
    EXPECT_FALSE(d.exact);
    EXPECT_EQ(d.value, c.typed);
}

const QDate kDay(2024, 1, 2);

TEST(DbValues, PostgresTextValuesKeepEveryDigitEraAndOffset)
{
    REQUIRE_COMMA_LOCALE(locale);
    const TextCase cases[] = {
        {TDbStorage::Double, ftFloat, "3.75", 3.75},
        {TDbStorage::Double, ftFloat, "0.1", 0.1},
        {TDbStorage::Double, ftFloat, "-2.5e-07", -2.5e-7},
        {TDbStorage::Double, ftCurrency, "-$1,234.56", -1234.56},
        // money past a double's digits, or in another notation: the server's text
        {TDbStorage::Double, ftCurrency, "$92,233,720,368,547,758.07", {}},
        {TDbStorage::Double, ftCurrency, "1.234,56 \xe2\x82\xac", {}},
        {TDbStorage::Int64, ftLargeint, "-9223372036854775808", qlonglong(INT64_MIN)},
        {TDbStorage::Date, ftDate, "2024-02-29", QDate(2024, 2, 29)},
        {TDbStorage::Date, ftDate, "0044-03-15 BC", {}},
        {TDbStorage::Date, ftDate, "10000-01-01", {}},
        {TDbStorage::Date, ftDate, "infinity", {}},
        {TDbStorage::Date, ftDate, "-infinity", {}},
        {TDbStorage::Time, ftTime, "13:14:15.5", QTime(13, 14, 15, 500)},
        {TDbStorage::Time, ftTime, "13:14:15.123456", QStringLiteral("13:14:15.123456")},
        {TDbStorage::Time, ftTime, "24:00:00", {}},
        {TDbStorage::DateTime, ftDateTime, "2024-01-02 03:04:05.123456",
         QStringLiteral("2024-01-02 03:04:05.123456")},
        // A time stamp with a zone keeps its offset: the autumn's repeated hour shows twice.
        {TDbStorage::DateTime, ftDateTime, "2024-01-02 03:04:05.25+01", {}},
        {TDbStorage::DateTime, ftDateTime, "2024-10-27 02:30:00+02", {}},
        {TDbStorage::DateTime, ftDateTime, "0044-03-15 10:00:00 BC", {}},
        {TDbStorage::DateTime, ftDateTime, "0044-03-15 10:00:00+00:53:28 BC", {}},
        {TDbStorage::DateTime, ftDateTime, "12345-06-07 08:09:10", {}},
        {TDbStorage::DateTime, ftDateTime, "infinity", {}},
    };
    for (const TextCase &c : cases)
        ExpectDecoded(c, DecodeOne(c.storage, [&](TDbRowStore &s) {
                          PgTypes::Decode(s, 0, c.storage, c.type, c.text,
                                          int(std::strlen(c.text)));
                      }));

    // A time of day with its zone offset is the server's text for the whole column.
    TDbColumnDesc timetz;
    PgTypes::Describe(1266, -1, timetz);
    EXPECT_TRUE(IsTextFieldType(timetz.DataType));
}

TEST(DbValues, MariadbTextValuesOutsideTheFieldTypesStayExact)
{
    REQUIRE_COMMA_LOCALE(locale);
    const TextCase cases[] = {
        {TDbStorage::Double, ftFloat, "3.75", 3.75},
        {TDbStorage::Double, ftFloat, "1.5e300", 1.5e300},
        {TDbStorage::Date, ftDate, "0000-00-00", {}},
        {TDbStorage::Date, ftDate, "2024-00-10", {}},
        {TDbStorage::Date, ftDate, "2024-02-30", {}}, // kept by ALLOW_INVALID_DATES
        {TDbStorage::DateTime, ftDateTime, "0000-00-00 00:00:00", {}},
        {TDbStorage::DateTime, ftDateTime, "1999-12-31 23:59:59.999999",
         QStringLiteral("1999-12-31 23:59:59.999999")},
        {TDbStorage::Time, ftTime, "838:59:59", {}},
        {TDbStorage::Time, ftTime, "-00:00:01.500000", {}},
        {TDbStorage::Time, ftTime, "23:59:59.250000", QTime(23, 59, 59, 250)},
        {TDbStorage::Int64, ftLargeint, "12x", {}},
    };
    for (const TextCase &c : cases)
        ExpectDecoded(c, DecodeOne(c.storage, [&](TDbRowStore &s) {
                          MysqlTypes::Decode(s, 0, c.storage, c.type, c.text,
                                             (unsigned long)std::strlen(c.text));
                      }));
}

TEST(DbValues, ExactTextCellsSitBesideTypedAndVariableCells)
{
    // Exact-text cells between and after text columns, in rows of their own and mixed.
    TDbRowStore store({TDbStorage::Text, TDbStorage::Date, TDbStorage::Time, TDbStorage::Bytes,
                       TDbStorage::DateTime, TDbStorage::Bool, TDbStorage::Text});
    auto time = [&](int col, TDbStorage st, const char *text) {
        DbTimeText::Store(store, col, st, text, int64_t(std::strlen(text)));
    };
    store.BeginRow();
    store.SetText(0, QStringLiteral("first"));
    time(1, TDbStorage::Date, "infinity");
    time(2, TDbStorage::Time, "-838:59:59");
    store.SetBytes(3, "\x00\x01", 2);
    time(4, TDbStorage::DateTime, "0044-03-15 10:00:00 BC");
    store.SetBool(5, true);
    store.SetText(6, QStringLiteral("last \u00e9"));
    store.EndRow();
    store.BeginRow();
    time(1, TDbStorage::Date, "2024-01-02");
    time(2, TDbStorage::Time, "100:00:00");
    store.SetText(6, QString());
    store.EndRow();
    store.BeginRow(); // an exact text set, then the cell cleared again
    time(1, TDbStorage::Date, "infinity");
    store.SetNull(1);
    store.SetText(6, QStringLiteral("after"));
    store.EndRow();

    EXPECT_EQ(store.GetText(0, 0), QStringLiteral("first"));
    EXPECT_EQ(store.GetVariant(0, 1), QVariant(QStringLiteral("infinity")));
    EXPECT_EQ(store.GetVariant(0, 2), QVariant(QStringLiteral("-838:59:59")));
    EXPECT_EQ(store.GetBytes(0, 3), QByteArray("\x00\x01", 2));
    EXPECT_EQ(store.GetVariant(0, 4), QVariant(QStringLiteral("0044-03-15 10:00:00 BC")));
    EXPECT_TRUE(store.GetBool(0, 5));
    EXPECT_EQ(store.GetText(0, 6), QStringLiteral("last \u00e9"));
    EXPECT_EQ(store.GetVariant(1, 1), QVariant(QDate(2024, 1, 2)));
    EXPECT_EQ(store.GetVariant(1, 2), QVariant(QStringLiteral("100:00:00")));
    EXPECT_TRUE(store.IsNull(1, 0));
    EXPECT_FALSE(store.IsNull(1, 6));
    EXPECT_EQ(store.GetText(1, 6), QString());
    EXPECT_TRUE(store.IsNull(2, 1));
    EXPECT_FALSE(store.IsExactText(2, 1));
    EXPECT_EQ(store.GetText(2, 6), QStringLiteral("after"));

    // Values read back as text (an edit buffer written again) stay what they were.
    TDbRowStore numbers({TDbStorage::Double, TDbStorage::Int64, TDbStorage::Time});
    numbers.BeginRow();
    numbers.SetVariant(0, QStringLiteral("$92,233,720,368,547,758.07"));
    numbers.SetVariant(1, QStringLiteral("12"));
    numbers.SetVariant(2, QStringLiteral("-838:59:59"));
    numbers.EndRow();
    EXPECT_EQ(numbers.GetVariant(0, 0), QVariant(QStringLiteral("$92,233,720,368,547,758.07")));
    EXPECT_EQ(numbers.GetVariant(0, 1), QVariant(qlonglong(12)));
    EXPECT_EQ(numbers.GetVariant(0, 2), QVariant(QStringLiteral("-838:59:59")));
    // An integer past what a double holds (SQLite's NUMERIC key 2^53 + 1) stays its text; one
    // the double holds, or a decimal, is the double.
    TDbRowStore big({TDbStorage::Double, TDbStorage::Double, TDbStorage::Double});
    big.BeginRow();
    big.SetVariant(0, QStringLiteral("9007199254740993"));
    big.SetVariant(1, QStringLiteral("-9007199254740992"));
    big.SetVariant(2, QStringLiteral("0.30000000000000004"));
    big.EndRow();
    EXPECT_TRUE(big.IsExactText(0, 0));
    EXPECT_EQ(big.GetVariant(0, 0).toString(), QStringLiteral("9007199254740993"));
    EXPECT_FALSE(big.IsExactText(0, 1));
    EXPECT_EQ(big.GetDouble(0, 1), -9007199254740992.0);
    EXPECT_FALSE(big.IsExactText(0, 2));
    EXPECT_EQ(big.GetDouble(0, 2), 0.30000000000000004);
}

TEST(DbValues, RetypingOneColumnKeepsTheExactTextOfTheOthers)
{
    // A column read as numbers that turns out to hold text is rewritten; an exact-text date in
    // the next column must come through that rewrite untouched.
    TDbRowStore store({TDbStorage::Int64, TDbStorage::Date});
    store.BeginRow();
    store.SetInt64(0, 7);
    DbTimeText::Store(store, 1, TDbStorage::Date, "infinity", 8);
    store.EndRow();
    store.BeginRow();
    store.SetInt64(0, 8);
    DbTimeText::Store(store, 1, TDbStorage::Date, "2024-01-02", 10);
    store.EndRow();

    store.RetypeColumn(0, TDbStorage::Text, [&](TDbRowStore &to, int row) {
        to.SetText(0, QString::number(row + 7));
    });
    EXPECT_EQ(store.GetText(0, 0), QStringLiteral("7"));
    EXPECT_EQ(store.GetText(1, 0), QStringLiteral("8"));
    EXPECT_TRUE(store.IsExactText(0, 1));
    EXPECT_EQ(store.GetVariant(0, 1), QVariant(QStringLiteral("infinity")));
    EXPECT_EQ(store.GetVariant(1, 1), QVariant(QDate(2024, 1, 2)));
}

// A time stamp with a zone offset is held as its instant and offset, a few bytes, and reads
// back as the very text the server wrote; one those cannot give back stays its text. Either
// way its slot is its instant, which it sorts by.
TEST(DbValues, ZonedTimeStampsAreHeldAsInstantAndOffsetAndReadBackExactly)
{
    struct Case
    {
        const char *text;
        bool held;       // as instant and offset
        int64_t instant; // seconds since 1970 UTC
    };
    const Case cases[] = {
        {"2024-10-27 02:30:00+02", true, 1729989000},
        {"2024-10-27 02:00:00+01", true, 1729990800},
        {"2024-06-01 12:00:00.5+05:30", true, 1717223400},
        {"2024-06-01 12:00:00.000001-03:30", true, 1717255800},
        {"1895-01-01 00:00:00+00:53:28", true, -2366758408},
        {"1969-12-31 23:59:59.999999+00", true, -1},
        {"9999-12-31 23:59:59+00", true, 253402300799},
        {"0001-01-01 00:00:00+00", true, -62135596800},
        {"0044-03-15 12:53:28+00:53:28 BC", false, -63517780800},
        {"2024-01-02 03:04:05.10+00", false, 1704164645}, // not the server's digits
        {"2024-01-02T03:04:05+00", false, 1704164645},
        {"infinity", false, INT64_MAX / 1000000},
    };
    TDbRowStore store({TDbStorage::Text, TDbStorage::DateTime, TDbStorage::Text});
    for (const Case &c : cases) {
        store.BeginRow();
        store.SetText(0, QStringLiteral("before"));
        DbTimeText::Store(store, 1, TDbStorage::DateTime, c.text, int64_t(std::strlen(c.text)));
        store.SetText(2, QStringLiteral("after"));
        store.EndRow();
    }
    for (int row = 0; row < int(std::size(cases)); ++row) {
        const Case &c = cases[row];
        SCOPED_TRACE(c.text);
        EXPECT_EQ(store.IsZoned(row, 1), c.held);
        EXPECT_EQ(store.GetVariant(row, 1), QVariant(QString::fromLatin1(c.text)));
        EXPECT_EQ(store.GetText(row, 2), QStringLiteral("after"));
        const int64_t micros = store.GetDateTime(row, 1);
        EXPECT_EQ(micros / 1000000 - (micros < 0 && micros % 1000000 != 0), c.instant);
    }
    // Held so, a million values take far less room than as their text.
    TDbRowStore held({TDbStorage::DateTime}), text({TDbStorage::DateTime});
    const char *sample = cases[2].text;
    const int length = int(std::strlen(sample));
    for (int i = 0; i < 1000000; ++i) {
        held.BeginRow();
        DbTimeText::Store(held, 0, TDbStorage::DateTime, sample, length);
        held.EndRow();
        text.BeginRow();
        text.SetDateTime(0, held.GetDateTime(0, 0));
        text.SetExactText(0, sample, length);
        text.EndRow();
    }
    EXPECT_LT(held.MemoryUsed() * 3, text.MemoryUsed() * 2);

    // Rewriting another column keeps them as they were.
    store.RetypeColumn(0, TDbStorage::Bytes, [](TDbRowStore &to, int) { to.SetBytes(0, "b", 1); });
    for (int row = 0; row < int(std::size(cases)); ++row) {
        EXPECT_EQ(store.IsZoned(row, 1), cases[row].held);
        EXPECT_EQ(store.GetText(row, 1), QString::fromLatin1(cases[row].text));
    }
}

// An in-memory data set filled from text, as a server's values arrive.
class DbValuesDataSet : public ::testing::Test
{
protected:
    void Setup(std::initializer_list<std::pair<const char *, TFieldType>> columns)
    {
        QVector<TDbColumnDesc> descs;
        for (const auto &[name, type] : columns) {
            TDbColumnDesc d;
            d.Name = QLatin1String(name);
            d.DataType = type;
            descs.append(d);
        }
        ds.SetupColumns(descs);
    }
    QList<int> OrderBy(const char *index)
    {
        ds.SetIndexFieldNames(QLatin1String(index));
        QList<int> out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out.append(ds.Fields(0)->AsInteger());
        return out;
    }
    TDbDataSet ds;
};

TEST_F(DbValuesDataSet, DecimalsSortByTheirValueUnderACommaLocale)
{
    REQUIRE_COMMA_LOCALE(locale);
    Setup({{"id", ftInteger}, {"n", ftFMTBcd}});
    const char *values[] = {"0.5",
                            "0.25",
                            "-0.75",
                            "1234567890123456789012.35",
                            "1234567890123456789012.34",
                            "NaN",
                            "-10",
                            "-9.5",
                            "007.50",
                            "-Infinity"};
    for (int i = 0; i < int(std::size(values)); ++i)
        ds.AppendRecord({i + 1, QString::fromLatin1(values[i])});
    EXPECT_EQ(OrderBy("n"), (QList<int>{10, 7, 8, 3, 2, 1, 9, 5, 4, 6}));
    EXPECT_EQ(OrderBy("n DESC"), (QList<int>{6, 4, 5, 9, 1, 2, 3, 8, 7, 10}));
}

TEST_F(DbValuesDataSet, ValuesOutsideTheCalendarSortInTheirPlace)
{
    Setup({{"id", ftInteger}, {"d", ftDate}, {"ts", ftDateTime}, {"t", ftTime}});
    struct Row
    {
        const char *d, *ts, *t;
    };
    const Row rows[] = {
        {"2024-01-02", "2024-01-02 03:04:05.000002", "00:00:00"},
        {"infinity", "infinity", "838:59:59"},
        {"0044-03-15 BC", "0044-03-15 10:00:00 BC", "-00:00:01.5"},
        {"10000-01-01", "10000-01-01 00:00:00", "23:59:59.999999"},
        {"-infinity", "-infinity", "100:00:00"},
        {"0001-01-01", "2024-01-02 03:04:05.000001", "-838:59:59"},
    };
    for (int i = 0; i < int(std::size(rows)); ++i)
        ds.AppendRecord({i + 1, QString::fromLatin1(rows[i].d), QString::fromLatin1(rows[i].ts),
                         QString::fromLatin1(rows[i].t)});
    EXPECT_EQ(OrderBy("d"), (QList<int>{5, 3, 6, 1, 4, 2}));
    EXPECT_EQ(OrderBy("ts"), (QList<int>{5, 3, 6, 1, 4, 2}));
    EXPECT_EQ(OrderBy("t"), (QList<int>{6, 3, 1, 4, 5, 2}));
    // Each reads back exactly as it was written.
    ds.SetIndexFieldNames(QString());
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const Row &r = rows[ds.RecNo() - 1];
        EXPECT_EQ(ds.Fields(1)->AsString(), QLatin1String(r.d));
        EXPECT_EQ(ds.Fields(2)->AsString(), QLatin1String(r.ts));
        EXPECT_EQ(ds.Fields(3)->AsString(), QLatin1String(r.t));
    }
}

TEST_F(DbValuesDataSet, MicrosecondsAreKeptInValuesAndTexts)
{
    Setup({{"id", ftInteger}, {"ts", ftDateTime}, {"t", ftTime}});
    ds.AppendRecord(
        {1, QStringLiteral("2024-01-02 03:04:05.123456"), QStringLiteral("13:14:15.000001")});
    ds.AppendRecord({2, QDateTime(kDay, QTime(3, 4, 5, 120)), QTime(13, 14, 15, 100)});
    TDbField *ts = ds.Fields(1), *t = ds.Fields(2);

    EXPECT_EQ(ds.Store().GetDateTime(0, 1) % 1000000, 123456);
    EXPECT_EQ(ts->AsString(), QStringLiteral("2024-01-02 03:04:05.123456"));
    EXPECT_EQ(t->AsString(), QStringLiteral("13:14:15.000001"));
    EXPECT_EQ(ts->DisplayText(), QStringLiteral("2024-01-02 03:04:05.123456"));
    // A display format shows what it asks for; the value itself keeps its microseconds.
    TDbFormatSettings formats;
    formats.DisplayDateTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz");
    ds.SetFormatSettings(formats);
    EXPECT_EQ(ts->DisplayText(), QStringLiteral("02.01.2024 03:04:05.123"));
    EXPECT_EQ(ts->AsDateTime(), QDateTime(kDay, QTime(3, 4, 5, 123)));
    // The text form is read back to the microsecond, as an edit buffer hands it over.
    EXPECT_EQ(TDbField::ConvertTo(ftDateTime, ts->Value()), ts->Value());
    EXPECT_EQ(TDbField::ConvertTo(ftDateTime, QStringLiteral("2024-01-02 03:04:05.5")),
              QVariant(QDateTime(kDay, QTime(3, 4, 5, 500))));

    ds.Next(); // whole milliseconds stay Qt values
    EXPECT_EQ(ts->Value(), QVariant(QDateTime(kDay, QTime(3, 4, 5, 120))));
    EXPECT_EQ(t->Value(), QVariant(QTime(13, 14, 15, 100)));
    EXPECT_EQ(t->AsString(), QStringLiteral("13:14:15.1"));
}

TEST(DbValues, TimeStampTextIsQtsIsoDateAndTheClock)
{
    // The date part is Qt's ISO text at every year, including the edges it will not write.
    const int64_t day = 86400LL * 1000000LL;
    const struct
    {
        QDate date;
        int64_t usecs; // of the day
        bool trim;
        QString clock;
    } cases[] = {
        {QDate(1970, 1, 1), 0, true, "00:00:00"},
        {QDate(2024, 2, 29), 45296123456, true, "12:34:56.123456"},
        {QDate(2024, 2, 29), 45296120000, true, "12:34:56.12"},
        {QDate(2024, 2, 29), 45296120000, false, "12:34:56.120"},
        {QDate(1, 1, 1), 1, false, "00:00:00.000001"},
        {QDate(9999, 12, 31), day - 1, true, "23:59:59.999999"},
        {QDate(10000, 1, 1), 0, true, "00:00:00"},
        {QDate(-1, 12, 31), 5000000, true, "00:00:05"},
        {QDate(-4713, 1, 1), 0, true, "00:00:00"},
    };
    for (const auto &c : cases) {
        const int64_t usecs = int64_t(TDbRowStore::DaysFromDate(c.date)) * day + c.usecs;
        EXPECT_EQ(DbTimeText::DateTimeText(usecs, c.trim),
                  c.date.toString(Qt::ISODate) + u' ' + c.clock)
            << c.date.toString().toStdString();
    }
}

TEST(DbValues, FloatParametersGivenAsTextStayExactDecimals)
{
    REQUIRE_COMMA_LOCALE(locale);
    struct Case
    {
        TFieldType type;
        QVariant value;
        QVariant sent; // invalid: refused
        TFieldType sentAs;
    };
    const Case cases[] = {
        {ftFloat, QStringLiteral("1234567890123456.78"), QStringLiteral("1234567890123456.78"),
         ftFMTBcd},
        {ftFloat, QStringLiteral(" -1.5e3 "), QStringLiteral("-1.5e3"), ftFMTBcd},
        {ftCurrency, QStringLiteral("0.10"), QStringLiteral("0.10"), ftFMTBcd},
        {ftFloat, 2.5, 2.5, ftFloat},
        {ftInteger, QStringLiteral("12"), 12, ftInteger},
        {ftFloat, QStringLiteral("1,5"), {}, ftFloat},
        {ftFloat, QStringLiteral("inf"), {}, ftFloat},
        {ftFloat, QStringLiteral("12 OR 1=1"), {}, ftFloat},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        TFieldType sentAs = ftUnknown;
        if (!c.sent.isValid()) {
            EXPECT_THROW(TDbField::ParamValue(c.type, c.value, &sentAs), EConvertError);
            continue;
        }
        EXPECT_EQ(TDbField::ParamValue(c.type, c.value, &sentAs), c.sent);
        EXPECT_EQ(sentAs, c.sentAs);
    }

    // MariaDB gets exact decimals as number literals; anything else stays a string.
    const auto escape = [](const QString &text) { return '\'' + text.toUtf8() + '\''; };
    EXPECT_EQ(MysqlTypes::Literal(QStringLiteral("1234567890123456.78"), escape, ftFMTBcd),
              QByteArray("1234567890123456.78"));
    EXPECT_EQ(MysqlTypes::Literal(QStringLiteral("-1.5e3"), escape, ftFMTBcd),
              QByteArray("-1.5e3"));
    EXPECT_EQ(MysqlTypes::Literal(QStringLiteral("1; DROP TABLE t"), escape, ftFMTBcd),
              QByteArray("'1; DROP TABLE t'"));
    EXPECT_EQ(MysqlTypes::Literal(QStringLiteral("12"), escape), QByteArray("'12'"));
}

} // namespace
