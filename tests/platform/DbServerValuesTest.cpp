// Values on real servers, every backend that is available: numbers read the same under a
// comma-decimal locale, values the field types cannot hold come through as the server's exact
// text (and survive record edits), and large parameter values leave the session and its
// transaction intact.
#include "DbTestBackends.h"

#include "platform/NumericLocale.h"
#include "platform/db/DbDataSet.h"

#include <gtest/gtest.h>

#include <optional>

using namespace DbTest;

namespace {

class DbServerValues : public ServerTest
{
protected:
    // The ids of a result in the order a sort on the given fields puts them.
    static QList<int> OrderBy(TDbDataSet &ds, const QString &index)
    {
        ds.SetIndexFieldNames(index);
        QList<int> out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out.append(ds.Fields(0)->AsInteger());
        return out;
    }
};

TEST_P(DbServerValues, NumbersReadTheSameUnderACommaLocale)
{
    TestSupport::ScopedCLocale locale("de_DE.UTF-8");
    if (!locale.Active())
        GTEST_SKIP()
            << "the de_DE.UTF-8 locale is not installed (scripts/install-deps.sh makes it)";
    // Our own readers must not depend on the locale at all; the ODBC drivers format with the C
    // library, so there the process keeps numbers in the C locale, as the program does.
    const bool odbc = kind == Kind::OdbcPg || kind == Kind::OdbcSqlite;
    if (odbc)
        UseCNumericLocale();

    const bool sqlite = kind == Kind::OdbcSqlite; // no exact decimals: reals
    const QString single = kind == Kind::Mysql      ? QStringLiteral("float")
                           : kind == Kind::Firebird ? QStringLiteral("float")
                                                    : QStringLiteral("real");
    const QString t =
        CreateTable("tvm_num", QStringLiteral("id integer primary key, f %1, r %2, n numeric(18,2)")
                                   .arg(Types(kind).Double, single));
    const QString big = sqlite ? QStringLiteral("12345.67") : QStringLiteral("1234567890123456.78");
    for (const QString &row :
         {QStringLiteral("1, 3.75, 0.5, 0.5"), QStringLiteral("2, 0.1, -0.25, 0.25"),
          QStringLiteral("3, -2.5e-7, 100, -0.75"), QStringLiteral("4, 1e300, 1.5, ") + big})
        conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(t, row));

    auto q = Query(QStringLiteral("SELECT id, f, r, n FROM %1 ORDER BY id").arg(t));
    q->Open();
    ASSERT_EQ(q->RecordCount(), 4);
    const double f[] = {3.75, 0.1, -2.5e-7, 1e300};
    const double r[] = {0.5, -0.25, 100, 1.5};
    const char *n[] = {"0.50", "0.25", "-0.75", nullptr};
    for (int i = 0; i < 4; ++i, q->Next()) {
        SCOPED_TRACE(i + 1);
        EXPECT_DOUBLE_EQ(q->Fields(1)->AsFloat(), f[i]);
        EXPECT_DOUBLE_EQ(q->Fields(2)->AsFloat(), r[i]);
        if (n[i] && !sqlite) {
            EXPECT_EQ(q->Fields(3)->AsString(), QLatin1String(n[i]));
        }
        EXPECT_DOUBLE_EQ(q->Fields(3)->AsFloat(),
                         QString(n[i] ? QLatin1String(n[i]) : big).toDouble());
    }
    q->Last();
    if (!sqlite) {
        EXPECT_EQ(q->Fields(3)->AsString(), big);
    }
    // Sorting in memory compares the values, not what a locale made of them.
    EXPECT_EQ(OrderBy(*q, QStringLiteral("n")), (QList<int>{3, 2, 1, 4}));
    EXPECT_EQ(OrderBy(*q, QStringLiteral("f")), (QList<int>{3, 2, 1, 4}));
    EXPECT_EQ(OrderBy(*q, QStringLiteral("r DESC")), (QList<int>{3, 4, 1, 2}));
}

// Values of PostgreSQL and MariaDB that no field type holds exactly, as each server writes
// them, in a table with a key so that record edits are possible.
struct ExactValues
{
    QString Columns;          // besides "id integer primary key" and "note varchar(10)"
    QStringList Rows;         // VALUES lists for the columns, in id order 1..n
    QStringList Fields;       // the columns to read
    QList<QStringList> Texts; // per row, each field's text as read back
    QList<int> SortedByFirst;
};

std::optional<ExactValues> ExactValuesOf(Kind kind)
{
    switch (kind) {
    case Kind::Pg:
        return ExactValues{
            QStringLiteral("d date, ts timestamp, t time, tz timetz"),
            {QStringLiteral("'0044-03-15 BC', '0044-03-15 10:00:00 BC', '13:14:15.123456', "
                            "'10:00:00+02'"),
             QStringLiteral("'infinity', '-infinity', '24:00:00', '23:59:59.5-03:30'"),
             QStringLiteral("'10000-01-01', '12345-06-07 08:09:10.000001', '00:00:00.000001', "
                            "'00:00:00+00'"),
             QStringLiteral("'2024-02-29', '2024-01-02 03:04:05.123456', '23:59:59.999999', "
                            "NULL")},
            {QStringLiteral("d"), QStringLiteral("ts"), QStringLiteral("t"), QStringLiteral("tz")},
            {{QStringLiteral("0044-03-15 BC"), QStringLiteral("0044-03-15 10:00:00 BC"),
              QStringLiteral("13:14:15.123456"), QStringLiteral("10:00:00+02")},
             {QStringLiteral("infinity"), QStringLiteral("-infinity"), QStringLiteral("24:00:00"),
              QStringLiteral("23:59:59.5-03:30")},
             {QStringLiteral("10000-01-01"), QStringLiteral("12345-06-07 08:09:10.000001"),
              QStringLiteral("00:00:00.000001"), QStringLiteral("00:00:00+00")},
             {QStringLiteral("2024-02-29"), QStringLiteral("2024-01-02 03:04:05.123456"),
              QStringLiteral("23:59:59.999999"), QString()}},
            {1, 4, 3, 2}};
    case Kind::Mysql:
        return ExactValues{
            QStringLiteral("d date, ts datetime(6), t time(6)"),
            {QStringLiteral("'0000-00-00', '0000-00-00 00:00:00', '838:59:59'"),
             QStringLiteral("'2024-02-29', '2024-01-02 03:04:05.123456', '-00:00:01.5'"),
             QStringLiteral("'1999-12-31', '1999-12-31 23:59:59.999999', '100:00:00'")},
            {QStringLiteral("d"), QStringLiteral("ts"), QStringLiteral("t")},
            {{QStringLiteral("0000-00-00"), QStringLiteral("0000-00-00 00:00:00.000000"),
              QStringLiteral("838:59:59.000000")},
             {QStringLiteral("2024-02-29"), QStringLiteral("2024-01-02 03:04:05.123456"),
              QStringLiteral("-00:00:01.500000")},
             {QStringLiteral("1999-12-31"), QStringLiteral("1999-12-31 23:59:59.999999"),
              QStringLiteral("100:00:00.000000")}},
            {1, 3, 2}};
    default:
        return std::nullopt;
    }
}

TEST_P(DbServerValues, ValuesNoFieldTypeHoldsComeAsTheServersTextAndSurviveEdits)
{
    const std::optional<ExactValues> v = ExactValuesOf(kind);
    if (!v)
        GTEST_SKIP() << "this server has no values outside the field types to check";
    const QString t = CreateTable(
        "tvm_exact", QStringLiteral("id integer primary key, note varchar(10), ") + v->Columns);
    const QString fields = v->Fields.join(QStringLiteral(", "));
    for (int i = 0; i < v->Rows.size(); ++i)
        conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 (id, %2) VALUES (%3, %4)")
                                .arg(t, fields)
                                .arg(i + 1)
                                .arg(v->Rows[i]));
    const QString select = QStringLiteral("SELECT id, note, %1 FROM %2 ORDER BY id").arg(fields, t);
    auto expectTexts = [&](TDbDataSet &ds, const char *when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(ds.RecordCount(), v->Rows.size());
        for (ds.First(); !ds.Eof(); ds.Next())
            for (int f = 0; f < v->Fields.size(); ++f) {
                const QString &want = v->Texts[ds.RecNo() - 1][f];
                TDbField *field = ds.FieldByName(v->Fields[f]);
                EXPECT_EQ(field->IsNull(), want.isNull()) << ds.RecNo() << " " << f;
                EXPECT_EQ(field->AsString(), want) << ds.RecNo() << " " << f;
            }
    };

    auto q = Query(select);
    q->Open();
    expectTexts(*q, "as read");
    EXPECT_EQ(OrderBy(*q, v->Fields[0]), v->SortedByFirst);

    // Editing another column of each row, and writing one value back as its own text, keeps
    // every value as it was, on the server too.
    q->SetIndexFieldNames(QString());
    ASSERT_TRUE(q->CanModify());
    for (q->First(); !q->Eof(); q->Next()) {
        q->Edit();
        q->FieldByName(QStringLiteral("note"))->SetAsString(QStringLiteral("edited"));
        TDbField *first = q->FieldByName(v->Fields[0]);
        first->SetAsString(first->AsString());
        q->Post();
    }
    expectTexts(*q, "after edits");
    auto again = Query(select);
    again->Open();
    expectTexts(*again, "read again");
    EXPECT_EQ(again->FieldByName(QStringLiteral("note"))->AsString(), QStringLiteral("edited"));
}

TEST_P(DbServerValues, ATimeStampKeyWithMicrosecondsFindsItsRow)
{
    if (kind == Kind::OdbcSqlite)
        GTEST_SKIP() << "SQLite keeps time stamps as text";
    const QString type =
        kind == Kind::Mysql ? QStringLiteral("datetime(6)") : Types(kind).Timestamp;
    const QString t =
        CreateTable("tvm_tskey", QStringLiteral("ts %1 primary key, note varchar(10)").arg(type));
    const QString value = kind == Kind::Firebird ? QStringLiteral("2024-01-02 03:04:05.1234")
                                                 : QStringLiteral("2024-01-02 03:04:05.123456");
    conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES ('%2', 'old')").arg(t, value));
    auto q = Query(QStringLiteral("SELECT ts, note FROM %1").arg(t));
    q->Open();
    ASSERT_TRUE(q->CanModify());
    EXPECT_EQ(q->Fields(0)->AsString(), value);
    q->Edit();
    q->Fields(1)->SetAsString(QStringLiteral("new"));
    q->Post(); // the key's microseconds reach the WHERE clause: the row is found
    auto check = Query(QStringLiteral("SELECT note FROM %1").arg(t));
    check->Open();
    EXPECT_EQ(check->Fields(0)->AsString(), QStringLiteral("new"));
}

// Keys that differ from a twin only in what a plain date or time struct drops: the fraction,
// the era, the infinities. Editing one row must change that row and no other.
TEST_P(DbServerValues, AKeyBesideItsShortenedTwinReachesItsOwnRow)
{
    if (kind != Kind::Pg && kind != Kind::OdbcPg)
        GTEST_SKIP() << "no such twins on this server";
    const struct
    {
        const char *type, *edited, *twin;
        bool odbc; // psqlODBC writes dates and time stamps without era or infinity
    } keys[] = {
        {"time", "12:00:00.5", "12:00:00", true},
        {"time", "23:59:59.999999", "23:59:59", true},
        {"time", "24:00:00", "00:00:00", true},
        {"date", "0044-03-15 BC", "0044-03-15", false},
        {"timestamp", "infinity", "9999-12-31 23:59:59", false},
        {"timestamptz", "-infinity", "0001-01-01 00:00:00+00", false},
    };
    for (const auto &k : keys) {
        if (kind == Kind::OdbcPg && !k.odbc)
            continue;
        SCOPED_TRACE(k.edited);
        const QString t = CreateTable(
            "tvm_twin", QStringLiteral("k %1 primary key, note varchar(10)").arg(k.type));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES ('%2', 'a'), ('%3', 'b')")
                                .arg(t, k.edited, k.twin));
        auto q = Query(QStringLiteral("SELECT k, note FROM %1 WHERE note = 'a'").arg(t));
        q->Open();
        ASSERT_TRUE(q->CanModify());
        q->Edit();
        q->Fields(1)->SetAsString(QStringLiteral("new"));
        q->Post();
        auto check = Query(
            QStringLiteral("SELECT CASE WHEN k = '%2' THEN 'edited ' ELSE 'twin ' END || note "
                           "FROM %1 ORDER BY 1")
                .arg(t, k.edited));
        check->Open();
        QStringList rows;
        for (; !check->Eof(); check->Next())
            rows << check->Fields(0)->AsString();
        EXPECT_EQ(rows, (QStringList{QStringLiteral("edited new"), QStringLiteral("twin b")}));
    }
}

TEST_P(DbServerValues, LargeParametersKeepTheSessionAndItsTransaction)
{
    // The other backends send parameters apart from the statement, as the server's protocol
    // has them; only MariaDB's statement text grows with its values.
    if (kind != Kind::Mysql)
        GTEST_SKIP() << "parameters travel apart from the statement text on this backend";
    const QString t = CreateTable(
        "tvm_large", QStringLiteral("id integer primary key, b %1, txt %2")
                         .arg(kind == Kind::Mysql ? QStringLiteral("longblob") : Types(kind).Blob,
                              kind == Kind::Mysql ? QStringLiteral("longtext") : Types(kind).Text));
    auto insert =
        Query(QStringLiteral("INSERT INTO %1 (id, b, txt) VALUES (:id, :b, :txt)").arg(t));
    auto bytes = [](qsizetype size) {
        QByteArray b(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            b[i] = char((i * 7 + i / 251) & 0xFF); // every byte value, quotes and NULs included
        return b;
    };
    // Text that escaping grows: quotes and backslashes.
    QString text = QString(10 * 1000 * 1000 / 4, QLatin1Char('a'));
    for (qsizetype i = 0; i < text.size(); i += 3)
        text[i] = i % 2 ? QLatin1Char('\'') : QLatin1Char('\\');
    const QByteArray blob12 = bytes(12 * 1000 * 1000);
    const QByteArray blob20 = bytes(20 * 1000 * 1000);

    conn->StartTransaction();
    conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 (id) VALUES (1)").arg(t));
    auto run = [&](int id, const QVariant &b, const QVariant &txt) {
        insert->Params().ParamByName(QStringLiteral("id")).SetValue(id);
        insert->Params().ParamByName(QStringLiteral("b")).SetValue(b);
        insert->Params().ParamByName(QStringLiteral("txt")).SetValue(txt);
        insert->ExecSQL();
    };
    run(2, blob12, QVariant());
    run(3, QVariant(), text + text + text + text); // 10 million characters
    bool stored20 = true;
    try {
        run(4, blob20, QVariant());
    } catch (const EDbError &e) {
        // Only where the server's packet limit is below the value; said before anything is sent.
        EXPECT_EQ(kind, Kind::Mysql) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QLatin1String("max_allowed_packet")))
            << e.Message().toStdString();
        stored20 = false;
    }
    ASSERT_TRUE(conn->Connected());
    ASSERT_TRUE(conn->InTransaction());
    conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 (id) VALUES (5)").arg(t));
    conn->Commit();

    auto q = Query(QStringLiteral("SELECT id, b, txt FROM %1 ORDER BY id").arg(t));
    q->Open();
    QList<int> ids;
    for (; !q->Eof(); q->Next()) {
        ids.append(q->Fields(0)->AsInteger());
        const int id = ids.last();
        EXPECT_TRUE(id != 2 || q->Fields(1)->AsBytes() == blob12);
        EXPECT_TRUE(id != 3 || q->Fields(2)->AsString() == text + text + text + text);
        EXPECT_TRUE(id != 4 || q->Fields(1)->AsBytes() == blob20);
    }
    EXPECT_EQ(ids, stored20 ? (QList<int>{1, 2, 3, 4, 5}) : (QList<int>{1, 2, 3, 5}));
}

INSTANTIATE_TEST_SUITE_P(Backends, DbServerValues,
                         ::testing::Values("pg", "odbc_sqlite", "odbc_pg", "mysql", "firebird"),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return info.param;
                         });

} // namespace
