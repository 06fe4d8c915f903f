// The driver layer's own parts that need no server: row store, data set navigation and sort,
// parameter parsing, connect-string values, type table and client-library loading.
#include "platform/db/DbConnection.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbRowStore.h"
#include "platform/db/odbc/OdbcSession.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// The process's resident size in MB.
double ResidentMb()
{
    // The line looks like "VmRSS:" followed by blanks, a number and "kB". Cutting the six
    // characters of the label, trimming and taking the first word leaves the number, and dividing
    // by 1024 turns kB into MB. The result is -1 if the file cannot be opened or has no such line.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

TEST(DbRowStore, MillionRowsStayCompactAndRandomlyReadable)
{
    TDbRowStore store({TDbStorage::Int32, TDbStorage::Text, TDbStorage::Double,
                       TDbStorage::DateTime, TDbStorage::Bool});
    const int rows = 1000000;
    for (int i = 0; i < rows; ++i) {
        store.BeginRow();
        store.SetInt32(0, i);
        // The product is formed in 64 bits because the last row gives 999999 * 7919 = 7918992081,
        // which is more than a 32-bit int holds.
        const QByteArray text = QByteArray::number(qint64(i) * 7919);
        store.SetText(1, text.constData(), int(text.size()));
        // Rows whose number divides by three never set column 2. A column not set between BeginRow
        // and EndRow stays null, which the IsNull check below relies on.
        if (i % 3)
            store.SetDouble(2, i * 1.5);
        store.SetDateTime(3, int64_t(i) * 1000000);
        store.SetBool(4, i % 2 == 0);
        store.EndRow();
    }
    ASSERT_EQ(store.RowCount(), rows);
    // The values of a row take at most 31 bytes: 4 for the integer, up to 10 digits of text, 8 for
    // the double, 8 for the time stamp and 1 for the flag. The limit leaves 29 bytes for whatever
    // the store adds.
    EXPECT_LT(store.MemoryUsed() / rows, 60) << "bytes per row";
    // Reads jump from the first rows to the middle and the end, as rows must be reachable by
    // number without reading those before. Of these four only row 1 has a double; 0, 777777 and
    // 999999 divide by three.
    for (int r : {0, 1, 777777, rows - 1}) {
        EXPECT_EQ(store.GetInt32(r, 0), r);
        EXPECT_EQ(store.GetText(r, 1), QString::number(qint64(r) * 7919));
        EXPECT_EQ(store.IsNull(r, 2), r % 3 == 0);
        EXPECT_EQ(store.GetDateTime(r, 3), int64_t(r) * 1000000);
        EXPECT_EQ(store.GetBool(r, 4), r % 2 == 0);
    }
}

// A large result fetched and freed on a worker thread, as the query worker does, again and
// again: each time its memory goes back to the system, though small allocations made during
// the fetch live on beside it (as a driver's or the program's would).
TEST(DbRowStore, AFreedLargeStoreGoesBackToTheSystem)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator keeps freed memory in quarantine";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    // The test for __has_feature is nested, not joined with &&, because a preprocessor that lacks
    // it could not parse the call even when the first half is false.
    GTEST_SKIP() << "AddressSanitizer's allocator keeps freed memory in quarantine";
#endif
#endif
    // Declared outside the rounds so the blocks stay allocated to the end of the test. Each round
    // adds 1500000 / 5000 = 300 blocks of 200 bytes, about 60 kB, far too little to matter against
    // the 40 MB limit but spread all through the time the store is growing.
    std::vector<std::unique_ptr<char[]>> livesOn;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Measured anew in each round, so that memory kept by one round is not counted again in
        // the next.
        const double before = ResidentMb();
        double held = 0;
        // The store is local to the thread's function, so it is destroyed on the worker before
        // join returns. held is written just before that and read after join, which makes sharing
        // it by reference sound without a lock.
        std::thread worker([&] {
            TDbRowStore store({TDbStorage::Int64, TDbStorage::Text});
            const QByteArray text(100, 'x');
            for (int i = 0; i < 1500000; ++i) {
                store.BeginRow();
                store.SetInt64(0, i);
                store.SetText(1, text.constData(), int(text.size()));
                store.EndRow();
                if (i % 5000 == 0)
                    livesOn.push_back(std::make_unique<char[]>(200));
            }
            held = store.MemoryUsed() / 1048576.0;
        });
        worker.join();
        // Makes sure the round really held a large store, or the next check would prove nothing.
        // The bare values take 1500000 * (8 + 100) bytes, about 154 MB.
        ASSERT_GT(held, 150);
        EXPECT_LT(ResidentMb() - before, 40) << "of a store of " << held << " MB";
    }
}

TEST(DbRowStore, NullIsNotEmptyAndValuesKeepTheirType)
{
    TDbRowStore store({TDbStorage::Text, TDbStorage::Bytes, TDbStorage::Date, TDbStorage::Time});
    store.BeginRow();
    // A null QString and a zero-length byte array are still values once set. Only a column that is
    // never set, or a row left empty as the second one, reads as null.
    store.SetText(0, QString());
    store.SetBytes(1, "", 0);
    // The day before the epoch, so a store that counts days from 1970 has to handle a negative
    // number.
    store.SetVariant(2, QDate(1969, 12, 31));
    store.SetVariant(3, QTime(23, 59, 58, 250));
    store.EndRow();
    store.BeginRow(); // all null
    store.EndRow();
    EXPECT_FALSE(store.IsNull(0, 0));
    EXPECT_FALSE(store.IsNull(0, 1));
    EXPECT_EQ(store.GetVariant(0, 0), QVariant(QString()));
    EXPECT_EQ(store.GetVariant(0, 2).toDate(), QDate(1969, 12, 31));
    EXPECT_EQ(store.GetVariant(0, 3).toTime(), QTime(23, 59, 58, 250));
    for (int c = 0; c < 4; ++c) {
        EXPECT_TRUE(store.IsNull(1, c));
        EXPECT_TRUE(store.GetVariant(1, c).isNull());
    }
    // Even a null keeps its column's type in the variant, so a caller can tell a missing date from
    // a missing text.
    EXPECT_EQ(store.GetVariant(1, 2).typeId(), QMetaType::QDate);
    // Microseconds before the epoch must borrow from the previous day: -1000 is one millisecond
    // before midnight, not after it.
    EXPECT_EQ(TDbRowStore::DateTimeFromUsecs(-1000),
              QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999)));
}

// Four records in memory, chosen for the sort tests. The second column's name holds a blank and
// quotes, so an index must quote it. Its values include a null and two words that differ only in
// case. The third holds decimals as text, whose order as characters differs from their order as
// numbers.
class DbDataSetFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TDbColumnDesc a, b, c;
        a.Name = QStringLiteral("a");
        a.DataType = ftInteger;
        b.Name = QStringLiteral("b \"q\"");
        b.DataType = ftWideString;
        c.Name = QStringLiteral("n");
        c.DataType = ftFMTBcd;
        ds.SetupColumns({a, b, c});
        ds.AppendRecord({1, QStringLiteral("pear"), QStringLiteral("10.5")});
        ds.AppendRecord({2, QStringLiteral("Apple"), QStringLiteral("9.25")});
        ds.AppendRecord({3, QVariant(), QStringLiteral("-1")});
        ds.AppendRecord({4, QStringLiteral("apple"), QStringLiteral("100")});
    }
    // Reads the integer key of each record in the current order. It leaves the data set at its
    // end, so a caller that needs a certain record must move there afterwards.
    QList<int> Order()
    {
        QList<int> out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out.append(ds.Fields(0)->AsInteger());
        return out;
    }
    TDbDataSet ds;
};

TEST_F(DbDataSetFixture, NavigationFollowsRecordNumbers)
{
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_FALSE(ds.Eof());
    ds.SetRecNo(3);
    EXPECT_EQ(ds.Fields(0)->AsInteger(), 3);
    EXPECT_TRUE(ds.Fields(1)->IsNull());
    ds.SetRecNo(99); // past the end: the last record
    EXPECT_EQ(ds.RecNo(), 4);
    // Moving on from the last record sets Eof but leaves the record number at 4; there is no
    // position 5.
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 4);
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    // Field names are found without regard to case: "N" finds the column "n", here on the last
    // record.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("N"))->AsString(), QStringLiteral("100"));
    EXPECT_THROW(ds.FieldByName(QStringLiteral("none")), EDbUsageError);
    EXPECT_THROW(ds.Edit(), EDbUsageError); // in-memory data cannot be written back
}

TEST_F(DbDataSetFixture, IndexFieldNamesSortsAndUnsorts)
{
    struct Case
    {
        const char *index;
        QList<int> order;
    };
    // A quote inside a quoted name is doubled, and fields are separated by a semicolon. Sorting
    // "n" as numbers gives -1, 9.25, 10.5, 100, records 3, 2, 1, 4; as characters 10.5 and 100
    // would come before 9.25. DESC is the exact reverse of ASC, so the equal words of records 2
    // and 4 come out as 4, 2. An empty index brings back the order in which the records were
    // appended.
    const Case cases[] = {
        {"\"b \"\"q\"\"\" ASC", {3, 2, 4, 1}}, // null first, case ignored, stable
        {"\"b \"\"q\"\"\" DESC", {1, 4, 2, 3}},
        {"n", {3, 2, 1, 4}}, // exact decimals compare as numbers
        {"n DESC; a", {4, 1, 2, 3}},
        {"", {1, 2, 3, 4}},
    };
    for (const Case &c : cases) {
        ds.SetIndexFieldNames(QString::fromUtf8(c.index));
        EXPECT_EQ(Order(), c.order) << c.index;
    }
    ds.SetIndexFieldNames(QStringLiteral("n"));
    // The bad name throws without touching the sort in force, so both the record order and the
    // index text still belong to "n".
    EXPECT_THROW(ds.SetIndexFieldNames(QStringLiteral("missing DESC")), EDbUsageError);
    EXPECT_EQ(Order(), (QList<int>{3, 2, 1, 4})); // unchanged by the bad request
    EXPECT_EQ(ds.IndexFieldNames(), QStringLiteral("n"));
}

TEST(DbQueryParams, ParametersAreFoundOutsideLiteralsCommentsAndCasts)
{
    struct Case
    {
        const char *sql;
        QStringList names;
        const char *rewritten;
    };
    // The names list gets one entry for each place a parameter occurs, spelled as written there:
    // the first case yields a, B and a again. Merging equal names is left to the query's own
    // parameter list, checked at the end of this test.
    const Case cases[] = {
        {"SELECT :a, :B FROM t WHERE x = :a", {"a", "B", "a"}, "SELECT ?1, ?2 FROM t WHERE x = ?3"},
        {"SELECT ':lit', \"c:d\", x::int FROM t", {}, "SELECT ':lit', \"c:d\", x::int FROM t"},
        {"SELECT 1 -- :c\n/* :d */ , :e", {"e"}, "SELECT 1 -- :c\n/* :d */ , ?1"},
        {"DO $$ BEGIN x := :y; END $$; SELECT :z", {"z"}, "DO $$ BEGIN x := :y; END $$; SELECT ?1"},
        {"SELECT 'it''s :no', E'\\' :no', :yes", {"yes"}, "SELECT 'it''s :no', E'\\' :no', ?1"},
        {"SELECT :\"Quoted Name\"", {"Quoted Name"}, "SELECT ?1"},
        // An array slice's colon is none, a parameter inside a subscript's call is one.
        {"SELECT a[1:2], a[:k], a[f(:i)], (b)[1][:2], : x", {"i"},
         "SELECT a[1:2], a[:k], a[f(?1)], (b)[1][:2], : x"},
        // An ARRAY constructor's brackets hold values: parameters.
        {"SELECT ARRAY[:v], array [ :w, 1 ][:k], \"a\"[:k]", {"v", "w"},
         "SELECT ARRAY[?1], array [ ?2, 1 ][:k], \"a\"[:k]"},
        // Block comments nest as the statements were cut.
        {"SELECT /* a /* nested */ :w */ :x", {"x"}, "SELECT /* a /* nested */ :w */ ?1"},
    };
    // The callback supplies the placeholder for each parameter from its zero-based position.
    // Numbering them from ?1 makes a skipped, doubled or misplaced parameter visible in the
    // rewritten text, which must otherwise equal the input.
    const auto check = [](const Case &c, const TSqlLiteralRules &rules) {
        QStringList names;
        const QString out = TDbQuery::ParseParams(
            QString::fromUtf8(c.sql), &names,
            [](int i) { return QStringLiteral("?%1").arg(i + 1); }, rules);
        EXPECT_EQ(names, c.names) << c.sql;
        EXPECT_EQ(out, QString::fromUtf8(c.rewritten)) << c.sql;
    };
    for (const Case &c : cases)
        check(c, TSqlLiteralRules::ForProtocol(QStringLiteral("postgresql")));
    // MySQL's literals: a backslash escapes the next character in '...' and "..." (not in
    // `names`); elsewhere a backslash is an ordinary character. "#" and "-- " open comments,
    // "--" before anything else does not.
    const Case mysqlCases[] = {
        {"SELECT 'it\\'s :x', :y", {"y"}, "SELECT 'it\\'s :x', ?1"},
        {"SELECT \"a\\\" :x\", :y", {"y"}, "SELECT \"a\\\" :x\", ?1"},
        {"SELECT 'a\\\\', :y, 'b'", {"y"}, "SELECT 'a\\\\', ?1, 'b'"},
        {"SELECT `a\\`, :y", {"y"}, "SELECT `a\\`, ?1"},
        {"SELECT 'x''y :z', :y", {"y"}, "SELECT 'x''y :z', ?1"},
        {"BEGIN l1:LOOP LEAVE l1; END LOOP; SELECT :y, 1+:z; END", {"y", "z"},
         "BEGIN l1:LOOP LEAVE l1; END LOOP; SELECT ?1, 1+?2; END"},
        {"SELECT 1 # it's :x\n, `:n`, :y", {"y"}, "SELECT 1 # it's :x\n, `:n`, ?1"},
        {"SELECT 1--:x\n, 2 --\t:z\n", {"x"}, "SELECT 1--?1\n, 2 --\t:z\n"},
        // A label with blanks before its colon; a comment the server runs holds parameters;
        // comments do not nest.
        {"BEGIN l1 :LOOP LEAVE l1; END LOOP; l2 : begin end; SELECT x :y; END", {"y"},
         "BEGIN l1 :LOOP LEAVE l1; END LOOP; l2 : begin end; SELECT x ?1; END"},
        // A quoted label; comments between a label, its colon and its word.
        {"BEGIN `l1` :LOOP LEAVE l1; END LOOP; `l2`:BEGIN END; SELECT `x` :y; END", {"y"},
         "BEGIN `l1` :LOOP LEAVE l1; END LOOP; `l2`:BEGIN END; SELECT `x` ?1; END"},
        {"BEGIN l1 /* c */ :LOOP LEAVE l1; END LOOP; l2 # c\n: /* c */ BEGIN END; "
         "SELECT 1 /* c */ :y; END",
         {"y"},
         "BEGIN l1 /* c */ :LOOP LEAVE l1; END LOOP; l2 # c\n: /* c */ BEGIN END; "
         "SELECT 1 /* c */ ?1; END"},
        {"SELECT /*!100000 :a, */ /* /* :b */ :c", {"a", "c"},
         "SELECT /*!100000 ?1, */ /* /* :b */ ?2"},
    };
    for (const Case &c : mysqlCases)
        check(c, TSqlLiteralRules::ForProtocol(QStringLiteral("mysql")));
    // SQLite's [names]; PostgreSQL with standard_conforming_strings off reads backslashes in
    // '...' only; "#" is an operator there.
    check({"SELECT [a:b], :y", {"y"}, "SELECT [a:b], ?1"},
          TSqlLiteralRules::ForProduct(QStringLiteral("SQLite")));
    TSqlLiteralRules pgOff = TSqlLiteralRules::ForProtocol(QStringLiteral("postgresql"));
    pgOff.BackslashEscapes = true;
    // In the single quotes the doubled backslash is one character and the next backslash escapes
    // the quote, so the literal runs on past :x. In the double quotes the backslash is ordinary
    // and the name ends at the quote after it. That leaves :y, and :z after the operator.
    check({"SELECT 'c:\\\\d\\' :x', \"a\\\", :y # :z",
           {"y", "z"},
           "SELECT 'c:\\\\d\\' :x', \"a\\\", ?1 # ?2"},
          pgOff);
    {
        // Without backslash escapes the quote after the backslash ends the literal.
        QStringList names;
        // No rules are passed, so the defaults apply. The callback's result is not looked at; only
        // the names matter here.
        TDbQuery::ParseParams(QStringLiteral("SELECT 'it\\'s :x'"), &names,
                              [](int) { return QString(); });
        EXPECT_EQ(names, QStringList{QStringLiteral("x")});
    }

    TDbQuery q;
    q.SetSQL(QStringLiteral("SELECT :a, :A, :b"));
    // :a and :A are one parameter to the query, so three places give two entries.
    ASSERT_EQ(q.Params().Count(), 2);
    q.Params().ParamByName(QStringLiteral("b")).SetValue(5);
    // Setting new SQL rebuilds the parameter list: a name that is still present keeps its value, a
    // new one starts unassigned, and one that is gone can no longer be looked up.
    q.SetSQL(QStringLiteral("SELECT :b, :c"));
    EXPECT_EQ(q.Params().ParamByName(QStringLiteral("b")).Value().toInt(), 5); // kept by name
    EXPECT_FALSE(q.Params().ParamByName(QStringLiteral("c")).IsAssigned());
    EXPECT_THROW(q.Params().ParamByName(QStringLiteral("a")), EDbUsageError);
}

TEST(DbOdbc, ConnectStringValuesAreBracedWhenNeeded)
{
    EXPECT_EQ(TOdbcSession::ConnectValue(QStringLiteral("plain")), QStringLiteral("plain"));
    // In a connect string a semicolon ends a value, so a value holding one is put in braces and
    // stays one value. Inside braces a closing brace is doubled, which turns x}y into {x}}y}. A
    // leading blank calls for braces too.
    EXPECT_EQ(TOdbcSession::ConnectValue(QStringLiteral("a;DRIVER=evil")),
              QStringLiteral("{a;DRIVER=evil}"));
    EXPECT_EQ(TOdbcSession::ConnectValue(QStringLiteral("x}y")), QStringLiteral("{x}}y}"));
    EXPECT_EQ(TOdbcSession::ConnectValue(QStringLiteral(" lead")), QStringLiteral("{ lead}"));
}

TEST(DbTypes, TheTypeTableHasStableNamesAndGroups)
{
    EXPECT_EQ(FieldTypeName(ftUnknown), QStringLiteral("Unknown"));
    EXPECT_EQ(FieldTypeName(ftWideMemo), QStringLiteral("WideMemo"));
    // The numeric values are pinned as well as the names, because metadata results carry a field
    // type as a plain integer in their DATA_TYPE column.
    EXPECT_EQ(int(ftWideMemo), 39);
    EXPECT_EQ(FieldTypeName(ftSingle), QStringLiteral("Single"));
    EXPECT_EQ(int(ftSingle), 51);
    // Lookup by name ignores case and answers ftUnknown for a name it does not have, without
    // throwing.
    EXPECT_EQ(FieldTypeFromName(QStringLiteral("largeint")), ftLargeint);
    EXPECT_EQ(FieldTypeFromName(QStringLiteral("nonsense")), ftUnknown);
    EXPECT_TRUE(IsNumericFieldType(ftFMTBcd));
    EXPECT_FALSE(IsNumericFieldType(ftWideString));
    // The whole text must be a number: "12x" throws and is not cut to 12. A null passes through as
    // null and is not an error.
    EXPECT_THROW(TDbField::ConvertTo(ftInteger, QStringLiteral("12x")), EConvertError);
    EXPECT_EQ(TDbField::ConvertTo(ftBoolean, QStringLiteral("t")), QVariant(true));
    EXPECT_EQ(TDbField::ConvertTo(ftDate, QStringLiteral("2024-02-29")).toDate(),
              QDate(2024, 2, 29));
    EXPECT_TRUE(TDbField::ConvertTo(ftInteger, QVariant()).isNull());
}

// Runs the same test once for each protocol name given at its instantiation below.
class DbMissingLibrary : public ::testing::TestWithParam<const char *>
{
};

TEST_P(DbMissingLibrary, ConnectNamesTheFileAndTheReason)
{
    TDbConnection conn;
    conn.SetProtocol(QString::fromLatin1(GetParam()));
    conn.SetLibraryLocation(QStringLiteral("/nonexistent/folder/libclient.so.9"));
    // Only a driver-load error is caught, so an error of another kind would fail the test. The
    // message must carry both the configured path and the system's own reason, so that a user can
    // see which file was tried.
    try {
        conn.Connect();
        FAIL() << "connected without a client library";
    } catch (const EDbDriverLoadError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("/nonexistent/folder/libclient.so.9")))
            << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("No such file"))) << e.what();
    }
    // The failed attempt must leave the object as unconnected as before. AbortOperation then
    // answers false, while PingServer throws a usage error.
    EXPECT_FALSE(conn.Connected());
    EXPECT_FALSE(conn.AbortOperation());
    EXPECT_THROW(conn.PingServer(), EDbUsageError);
}

INSTANTIATE_TEST_SUITE_P(Protocols, DbMissingLibrary, ::testing::Values("postgresql", "odbc_w"));

TEST(DbDrivers, ProtocolsWithoutAClientLibraryHereSaySo)
{
    // "oracle" and "ORACLE" must lead to the same message, as protocol names are matched without
    // regard to case.
    for (const char *protocol : {"oracle", "OleDB", "ORACLE"}) {
        TDbConnection conn;
        conn.SetProtocol(QString::fromLatin1(protocol));
        try {
            conn.Connect();
            FAIL() << protocol;
        } catch (const EDbDriverLoadError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("not available on this platform")))
                << e.what();
        }
    }
    TDbConnection unknown;
    unknown.SetProtocol(QStringLiteral("nosuchdb"));
    EXPECT_THROW(unknown.Connect(), EDbDriverLoadError);
}

} // namespace
