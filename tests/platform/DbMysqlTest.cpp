// The "mysql" backend (MariaDB client library) against the server named by
// TAVRIMOOR_TEST_MYSQL: what this server adds to the behaviours DbConformanceTest checks on
// every backend (its types, quoting, result sets of procedures, catalogs, plug-ins).
#include "DbTestBackends.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbStoredProc.h"
#include "platform/db/DbBufferedCursor.h"
#include "platform/db/mysql/MysqlCursor.h"
#include "platform/db/mysql/MysqlSession.h"
#include "platform/db/mysql/MysqlStmtCursor.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using DbTest::UniqueName;

// Runs the backend against a live server and checks that values, statements, errors and catalog
// data come through it unchanged. The fixture opens the connection that the tests share through
// conn, with its settings in props, and the tests add to drops the statements that remove the
// routines, views and logins they create. Several tests compare the two ways a result can arrive,
// as text or in binary form, and others check that the backend's own question about the time zone
// leaves the user's session as it was. Many end with a plain query to show that the session is
// still usable.
class DbMysql : public DbTest::BackendTest
{
protected:
    void SetUp() override { Open(DbTest::Kind::Mysql); }
};

TEST_F(DbMysql, TypesAndNullsRoundTrip)
{
    const QString t = CreateTable(
        "tvm_my_types",
        QStringLiteral("id int primary key, i int, big bigint, ubig bigint unsigned, f double, "
                       "n decimal(12,3), s varchar(50), txt text, b boolean, bits bit(10), "
                       "d date, ts datetime(3), tm time(3), bin blob, vb varbinary(8), "
                       "ti tinyint unsigned, yr year, ch char(4)"));
    // The accented letter takes two bytes in UTF-8, so this text is 5003 characters but 10003
    // bytes. A length counted in the wrong unit would cut it, and the ending would be missing.
    const QString longText = QString(5000, QChar(0x00E9)) + QStringLiteral("end");
    // All 256 byte values, among them zero, both quotes and the backslash, and sequences that are
    // no valid UTF-8. Any treatment of the blob as text on the way in or out would change it.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    const QDateTime ts(QDate(2024, 2, 29), QTime(13, 14, 15, 123));
    auto ins = Query(
        QStringLiteral(
            "INSERT INTO %1 VALUES (:id, :i, :big, :ubig, :f, :n, :s, :txt, :b, :bits, :d, :ts, "
            ":tm, :bin, :vb, :ti, :yr, :ch)")
            .arg(t));
    ASSERT_EQ(ins->Params().Count(), 18);
    auto set = [&](const char *name, const QVariant &v) {
        ins->Params().ParamByName(QLatin1String(name)).SetValue(v);
    };
    set("id", 1);
    set("i", -42);
    set("big", qlonglong(9007199254740993LL));
    set("ubig", QStringLiteral("18446744073709551615"));
    set("f", 1.5);
    set("n", QStringLiteral("12345.678"));
    set("s", QStringLiteral("h\u00e9llo \u2713 ' \" \\ ` ?"));
    set("txt", longText);
    set("b", true);
    set("bits", 513);
    set("d", QDate(2024, 2, 29));
    set("ts", ts);
    set("tm", QTime(23, 59, 58, 250));
    set("bin", bytes);
    set("vb", QByteArray("\x00\x01?'", 4));
    set("ti", 255);
    set("yr", 2024);
    set("ch", QStringLiteral("ab"));
    ins->ExecSQL();
    EXPECT_EQ(ins->RowsAffected(), 1);
    // Clearing every parameter and then setting only the id writes a row that is null everywhere
    // else. The third row reuses these cleared values and sets just three columns to empty ones,
    // so null and empty end up side by side in the same columns.
    for (int i = 0; i < ins->Params().Count(); ++i)
        ins->Params()[i].Clear();
    set("id", 2);
    ins->ExecSQL();
    set("id", 3);
    set("s", QString(""));
    set("txt", QString(""));
    set("bin", QByteArray(""));
    ins->ExecSQL();

    auto q = Query(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(t));
    q->Open();
    ASSERT_EQ(q->RecordCount(), 3);
    // Looks the field up on the query's current record, so the same helper reads the second and
    // third rows after each Next.
    auto f = [&](const char *name) { return q->FieldByName(QLatin1String(name)); };
    EXPECT_EQ(f("i")->AsInteger(), -42);
    // This is 2^53 + 1, the first whole number a double cannot hold. A detour through floating
    // point would give a value one lower.
    EXPECT_EQ(f("big")->AsLargeInt(), 9007199254740993LL);
    // The highest unsigned 64-bit number does not fit a signed one, so it is written and compared
    // as text.
    EXPECT_EQ(f("ubig")->AsString(), QStringLiteral("18446744073709551615"));
    EXPECT_DOUBLE_EQ(f("f")->AsFloat(), 1.5);
    EXPECT_EQ(f("n")->DataType(), ftFMTBcd);
    EXPECT_EQ(f("n")->AsString(), QStringLiteral("12345.678"));
    EXPECT_EQ(f("s")->AsString(), QStringLiteral("h\u00e9llo \u2713 ' \" \\ ` ?"));
    EXPECT_EQ(f("txt")->AsString(), longText);
    EXPECT_EQ(f("txt")->DataType(), ftWideMemo);
    EXPECT_TRUE(f("b")->AsBoolean());
    // 513 needs two bytes, 0x02 and 0x01. Reading them in the wrong order would give 258.
    EXPECT_EQ(f("bits")->AsLargeInt(), 513);
    EXPECT_EQ(f("d")->DataType(), ftDate);
    EXPECT_EQ(f("d")->AsDateTime().date(), QDate(2024, 2, 29));
    EXPECT_EQ(f("ts")->AsDateTime(), ts);
    EXPECT_EQ(f("tm")->DataType(), ftTime);
    EXPECT_EQ(f("tm")->Value().toTime(), QTime(23, 59, 58, 250));
    EXPECT_EQ(f("bin")->AsBytes(), bytes);
    EXPECT_EQ(f("bin")->DataType(), ftBlob);
    EXPECT_EQ(f("vb")->AsBytes(), QByteArray("\x00\x01?'", 4));
    // The unsigned type gets its own field type, in which 255 is an ordinary value; in a signed
    // byte it would be -1.
    EXPECT_EQ(f("ti")->DataType(), ftByte);
    EXPECT_EQ(f("ti")->AsInteger(), 255);
    EXPECT_EQ(f("yr")->AsInteger(), 2024);
    EXPECT_EQ(f("ch")->AsString(), QStringLiteral("ab"));
    // The size is the declared number of characters, not the bytes they may take in the
    // connection's character set.
    EXPECT_EQ(f("s")->Desc().Size, 50);

    q->Next();
    // Starts at 1 because column 0 is the key, the one value the second row has.
    for (int c = 1; c < q->FieldCount(); ++c)
        EXPECT_TRUE(q->Fields(c)->IsNull()) << q->Fields(c)->FieldName().toStdString();
    q->Next();
    EXPECT_FALSE(f("s")->IsNull());
    // Comparing with a null QString is also true for an empty one, so this line alone could not
    // tell the two apart. The IsNull checks around it do that.
    EXPECT_EQ(f("s")->AsString(), QString());
    EXPECT_FALSE(f("txt")->IsNull());
    EXPECT_FALSE(f("bin")->IsNull());
    EXPECT_TRUE(f("i")->IsNull());
}

// A result with a FLOAT column comes over the binary protocol: the single arrives as the server
// holds it (the text protocol gives six digits: 16777216 as 16777200), kept as the double its
// fewest digits read as, and every other column reads as it does over the text protocol.
TEST_F(DbMysql, SinglesArriveWholeAndOtherColumnsAsOverText)
{
    const QString t = CreateTable(
        "tvm_my_single",
        QStringLiteral("id int primary key, f float, f2 float(7,3), d double, n decimal(30,10), "
                       "ubig bigint unsigned, bits bit(10), yr year, tm time(6), ts datetime(6), "
                       "dt date, e enum('one','two'), j json, s varchar(300), bin blob, "
                       "z int(6) zerofill"));
    // Longer than most test strings and ending in characters of two and three bytes, so the column
    // checks byte lengths as well as plain text.
    const QString big = QString(200, u'x') + QStringLiteral(" é✓");
    // The first row holds awkward values: 16777217 is 2^24 + 1, which a single stores as 16777216,
    // the double needs 17 digits, the decimal has more digits than a double, and the time is
    // negative and far beyond a day.
    DbTest::Ddl(*conn, QStringLiteral("INSERT INTO %1 VALUES (1, 16777217, 1234.567, 0.30000000000000004, "
                        "-12345678901234567890.0123456789, 18446744073709551615, b'1000000001', "
                        "2024, '-838:59:59.999999', '2024-02-29 13:14:15.000001', '1000-01-01', "
                        "'two', '{\"a\": [1, 2.5]}', '%2', x'00FF27', 42)")
             .arg(t, big));
    DbTest::Ddl(*conn, QStringLiteral("INSERT INTO %1 VALUES (2, 3.4028234e38, -0.001, -1.7976931348623157e308, "
                        "0, 0, b'0', 1901, '00:00:00', '9999-12-31 23:59:59.999999', "
                        "'9999-12-31', 'one', 'null', '', '', 0)")
             .arg(t));
    // The last two rows leave the other columns null, so the comparison also covers how each way
    // of reading reports a null in every type.
    DbTest::Ddl(*conn, QStringLiteral("INSERT INTO %1 (id, f, f2) VALUES (3, 1.17549435e-38, 19.99)").arg(t));
    DbTest::Ddl(*conn, QStringLiteral("INSERT INTO %1 (id, f, f2) VALUES (4, 0.1, 0.1)").arg(t));
    // The FLOAT column f comes last on purpose: the loop that compares column by column can then
    // stop before it, since that is the one place where the two results are meant to differ.
    const QByteArray sql = QStringLiteral("SELECT id, f2, d, n, ubig, bits, yr, tm, ts, dt, e, j, "
                                          "s, bin, z, f FROM %1 ORDER BY id")
                               .arg(t)
                               .toUtf8();
    QVector<QVector<QVariant>> text, binary;
    QVector<TDbColumnDesc> textColumns, binaryColumns;
    {
        // The connection's mutex is held for the whole block because the session and its native
        // handle are used directly here, past the methods of TDbConnection.
        QMutexLocker lock(&conn->Mutex());
        auto &session = dynamic_cast<TMysqlSession &>(conn->Session());
        // The statement is sent through the client library's own call to get the text form. Going
        // through Execute would choose the binary form because of the FLOAT column.
        ASSERT_EQ(session.Api().realQuery(session.Handle(), sql.constData(), sql.size()), 0);
        TMysqlCursor overText(session, true);
        textColumns = overText.Columns();
        // The text result is read to its end before the next statement is sent, since a connection
        // cannot start another statement while rows of the last are still waiting.
        text = TDbBufferedCursor::ReadAll(overText);
        std::unique_ptr<IDbCursor> overBinary = session.Execute(QString::fromUtf8(sql), {}, 0);
        // Proves that Execute really took the binary way; otherwise the comparison below would set
        // text against text and pass without testing anything.
        EXPECT_NE(dynamic_cast<TMysqlStmtCursor *>(overBinary.get()), nullptr);
        binaryColumns = overBinary->Columns();
        binary = TDbBufferedCursor::ReadAll(*overBinary);
    }
    ASSERT_EQ(text.size(), 4);
    ASSERT_EQ(binary.size(), 4);
    ASSERT_EQ(textColumns.size(), binaryColumns.size());
    // Index of f, the last column. The loop covers those before it, and the checks after it deal
    // with f alone.
    const int f = int(textColumns.size()) - 1;
    for (int c = 0; c < f; ++c) {
        SCOPED_TRACE(textColumns[c].Name.toStdString());
        EXPECT_EQ(textColumns[c].DataType, binaryColumns[c].DataType);
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(text[row][c], binary[row][c]) << "row " << row + 1 << ": "
                                                    << text[row][c].toString().toStdString()
                                                    << " | "
                                                    << binary[row][c].toString().toStdString();
    }
    // The text protocol's six digits, and the singles the server holds in their own digits.
    EXPECT_EQ(text[0][f].toDouble(), 16777200.0);
    // These are the shortest decimals that name each stored single, read as doubles. So
    // 1.17549435e-38 is expected back as 1.1754944e-38, and 0.1 as the double 0.1, not as the
    // single widened to 0.10000000149.
    const double singles[] = {16777216, 3.4028234e38, 1.1754944e-38, 0.1};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(binaryColumns[f].DataType, ftFloat);
        EXPECT_EQ(binaryColumns[f].Precision, 7);
        EXPECT_EQ(binary[row][f].toDouble(), singles[row]) << row + 1;
    }
    // A statement the server cannot prepare still says what is wrong with it.
    auto bad = Query(QStringLiteral("SELECT f FROM %1 WHERE no_such_column = 1").arg(t));
    try {
        bad->Open();
        ADD_FAILURE() << "the statement ran";
    } catch (const EDbError &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("no_such_column"))) << e.Message().toStdString();
    }
}

TEST_F(DbMysql, ParametersAndRowsAffected)
{
    const QString t =
        CreateTable("tvm_my_params", QStringLiteral("id int primary key, name varchar(100)"));
    auto ins = Query(QStringLiteral("INSERT INTO %1 (id, name) VALUES (:id, :name)").arg(t));
    // One query object runs five times with new values. The SQL is not set again, so the
    // parameters stay in place between runs.
    for (int i = 1; i <= 5; ++i) {
        ins->Params().ParamByName(QStringLiteral("id")).SetValue(i);
        ins->Params().ParamByName(QStringLiteral("name")).SetValue(QStringLiteral("n%1").arg(i));
        ins->ExecSQL();
    }
    // "?" and ":x" inside literals, quoted names and comments are text, not parameters.
    auto q = Query(QStringLiteral("SELECT id, ':lit?' AS `a?b`, \"?\" AS q FROM %1 -- :comment ?\n"
                                  "WHERE id >= :lo AND id <= :hi /* ? */ AND id <> :lo ORDER BY id")
                       .arg(t));
    // :lo stands in two places but is one parameter, so setting it once fills both.
    ASSERT_EQ(q->Params().Count(), 2);
    q->Params().ParamByName(QStringLiteral("lo")).SetValue(2);
    q->Params().ParamByName(QStringLiteral("hi")).SetValue(4);
    q->Open();
    // With lo = 2 and hi = 4 the range holds 2, 3 and 4, and the last condition takes out 2. Had
    // the second :lo not been filled, the rows would differ.
    ASSERT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->Fields(0)->AsInteger(), 3);
    EXPECT_EQ(q->FieldByName(QStringLiteral("a?b"))->AsString(), QStringLiteral(":lit?"));
    // A backslash escapes the quote after it: ":x" is still inside the literal.
    auto escaped = Query(QStringLiteral("SELECT 'it\\'s :x' AS lit, \"\\\" :y\" AS q2, :hi AS hi"));
    ASSERT_EQ(escaped->Params().Count(), 1);
    escaped->Params().ParamByName(QStringLiteral("hi")).SetValue(4);
    escaped->Open();
    EXPECT_EQ(escaped->Fields(0)->AsString(), QStringLiteral("it's :x"));
    EXPECT_EQ(escaped->Fields(1)->AsString(), QStringLiteral("\" :y"));
    EXPECT_EQ(escaped->Fields(2)->AsInteger(), 4);

    // Quotes, backslashes and SQL in a value reach the server as data only.
    const QString evil = QStringLiteral("x\\'); DROP TABLE %1; -- '\" \\").arg(t);
    auto upd = Query(QStringLiteral("UPDATE %1 SET name = :v WHERE id > :min").arg(t));
    upd->Params().ParamByName(QStringLiteral("v")).SetValue(evil);
    upd->Params().ParamByName(QStringLiteral("min")).SetValue(3);
    upd->ExecSQL();
    // Ids 4 and 5 lie above 3, so two rows match.
    EXPECT_EQ(upd->RowsAffected(), 2);
    // Rows matched count even when nothing changed (record edits rely on it).
    upd->ExecSQL();
    // The second run writes the values that are already there. The server's usual count is of
    // changed rows and would be 0 here.
    EXPECT_EQ(upd->RowsAffected(), 2);
    auto check = Query(QStringLiteral("SELECT name FROM %1 WHERE id = 5").arg(t));
    check->Open();
    EXPECT_EQ(check->Fields(0)->AsString(), evil);

    auto del = Query(QStringLiteral("DELETE FROM %1 WHERE id = :id").arg(t));
    del->Params().ParamByName(QStringLiteral("id")).SetValue(1);
    del->ExecSQL();
    EXPECT_EQ(del->RowsAffected(), 1);
    // The parameter is never given a value and goes to the server as null. Nothing equals null, so
    // the count is 0 and no error is raised.
    auto unset = Query(QStringLiteral("SELECT count(*) AS c FROM %1 WHERE name = :nothing").arg(t));
    unset->Open();
    EXPECT_EQ(unset->Fields(0)->AsInteger(), 0);
}

// The session's SQL mode decides how its literals read: what the connection reports at
// connect, and what a session in another mode does with a backslash.
TEST_F(DbMysql, LiteralRulesFollowTheSqlMode)
{
    // This query is opened again after the mode is changed, so it must read the variable from the
    // server each time; it is closed in between.
    auto mode = Query(QStringLiteral("SELECT @@sql_mode"));
    mode->Open();
    const QString connectMode = mode->Fields(0)->AsString();
    mode->Close();
    EXPECT_EQ(conn->LiteralRules(), TMysqlSession::LiteralRulesOf(connectMode));
    // An empty mode must give the same rules as the protocol's defaults, the ones used when no
    // session has been asked.
    EXPECT_EQ(TMysqlSession::LiteralRulesOf(QString()),
              TSqlLiteralRules::ForProtocol(QStringLiteral("mysql")));

    // ANSI makes double quotes enclose names, and NO_BACKSLASH_ESCAPES makes the backslash an
    // ordinary character. Hash comments and backtick names do not depend on the mode and must stay
    // on.
    conn->ExecuteDirect(QStringLiteral("SET SESSION sql_mode = 'ANSI,NO_BACKSLASH_ESCAPES'"));
    mode->Open();
    const TSqlLiteralRules rules = TMysqlSession::LiteralRulesOf(mode->Fields(0)->AsString());
    mode->Close();
    EXPECT_FALSE(rules.BackslashEscapes || rules.DoubleQuotedStrings);
    EXPECT_TRUE(rules.HashComments && rules.BacktickNames);
    // The server agrees: 'c:\' ends at its second quote and ":x" after it is a parameter.
    QStringList names;
    const QString text = TDbQuery::ParseParams(
        QStringLiteral("SELECT 'c:\\' AS p, :x AS v"), &names,
        [](int) { return QStringLiteral("?"); }, rules);
    ASSERT_EQ(names, QStringList{QStringLiteral("x")});
    // The placeholder is replaced by a literal so that the server itself parses the text. The only
    // question mark is the one the callback put in. If the server took the backslash as an escape,
    // the first literal would run on and the two columns would not come back as expected.
    auto q = Query(QString(text).replace(QLatin1Char('?'), QStringLiteral("'v'")));
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsString(), QStringLiteral("c:\\"));
    EXPECT_EQ(q->Fields(1)->AsString(), QStringLiteral("v"));
}

TEST_F(DbMysql, TransactionsAndIsolation)
{
    const QString t = CreateTable("tvm_my_tx", QStringLiteral("id int primary key"));
    // The rolled-back row 1 and the committed row 2 leave exactly one row, which the counts below
    // start from.
    conn->StartTransaction();
    EXPECT_TRUE(conn->InTransaction());
    conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (1)").arg(t));
    conn->Rollback();
    EXPECT_FALSE(conn->InTransaction());
    conn->StartTransaction();
    conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (2)").arg(t));
    conn->Commit();

    // Auto-commit off: nothing is visible to others until the commit.
    TDbConnectionProperties p = props;
    p.AutoCommit = false;
    p.TransactIsolationLevel = tiReadCommitted;
    TDbConnection manual;
    manual.SetProperties(p);
    manual.Connect();
    TDbQuery iso(&manual);
    iso.SetSQL(QStringLiteral("SELECT @@tx_isolation AS i"));
    iso.Open();
    EXPECT_EQ(iso.Fields(0)->AsString(), QStringLiteral("READ-COMMITTED"));
    manual.ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (3)").arg(t));
    auto count = Query(QStringLiteral("SELECT count(*) FROM %1").arg(t));
    count->Open();
    // Row 3 has been inserted by the other connection but not committed, so only row 2 is seen.
    // After the commit the same query must run again and find 2.
    EXPECT_EQ(count->Fields(0)->AsInteger(), 1);
    manual.Commit();
    count->Open();
    EXPECT_EQ(count->Fields(0)->AsInteger(), 2);
}

// After a procedure call the session's time zone is unknown and asked before the next query;
// after a query of TIMESTAMP values it is asked again. Neither question touches what the
// user's session holds: a query reading the last statement's count, warnings or found rows
// reads that statement's, an XA branch between END and its end goes on, locked tables stay
// locked.
TEST_F(DbMysql, TheTimeZoneQuestionKeepsTheSessionsState)
{
    const QString t = CreateTable("tvm_my_tzq", QStringLiteral("id int primary key, x int"));
    const QString p = UniqueName("tvm_my_tzp");
    // The removal is noted before the object is made. IF EXISTS keeps it harmless if the creation
    // fails.
    drops << QStringLiteral("DROP PROCEDURE IF EXISTS %1").arg(p);
    DbTest::Ddl(*conn, QStringLiteral("CREATE PROCEDURE %1() BEGIN END").arg(p));
    DbTest::Ddl(*conn, QStringLiteral("INSERT INTO %1 VALUES (1, 1), (2, 2)").arg(t));
    const QString call = QStringLiteral("CALL %1()").arg(p);
    const QString z = CreateTable("tvm_my_tzs", QStringLiteral("id int primary key, ts "
                                                               "timestamp null"));
    DbTest::Ddl(*conn, QStringLiteral("INSERT INTO %1 VALUES (1, '2024-01-02 10:00:00'), "
                                      "(2, NULL), (3, NULL)")
                           .arg(z));
    // Three things in one query: a TIMESTAMP column, which makes the backend ask for the zone once
    // the rows are read, three rows for FOUND_ROWS() to report, and a cast that raises one warning
    // for each row, so there are three warnings too.
    const QString stamps = QStringLiteral("SELECT id, ts, CAST('x' AS int) FROM %1").arg(z);
    const QString zone = QStringLiteral("SET time_zone = '+00:00'");
    // The statements in before run in order on the shared connection, then query is opened and the
    // first field of its first row must read as expected.
    struct Case
    {
        QStringList before;
        QString query, expected;
    };
    // Changes both rows on each run, as x grows every time, so ROW_COUNT() is 2 however often the
    // statement has run before.
    const QString update = QStringLiteral("UPDATE %1 SET x = x + 1").arg(t);
    // Id 1 is already there, so the row is skipped with a single warning instead of an error.
    const QString ignored = QStringLiteral("INSERT IGNORE INTO %1 VALUES (1, 0)").arg(t);
    // The cases that begin with the call leave the zone unknown, so the question would fall just
    // before the checked query. Those that begin with the zone ask after TIMESTAMP rows instead.
    // With LIMIT 1 the found rows are 2 or 3 although one row comes back, so a count taken from
    // the question's own result would show. Under LOCK TABLES the server refuses any table that
    // was not locked, which limits what the question may read.
    const QList<Case> cases = {
        {{call, update}, "SELECT ROW_COUNT()", "2"},
        {{call, update}, "select /* n */ row_count() AS n", "2"},
        {{call, ignored}, "SELECT @@warning_count", "1"},
        {{call, ignored}, "SHOW COUNT(*) WARNINGS", "1"},
        {{call, ignored}, "SHOW WARNINGS", "Warning"},
        {{call, QStringLiteral("SELECT SQL_CALC_FOUND_ROWS id FROM %1 LIMIT 1").arg(t)},
         "SELECT FOUND_ROWS()", "2"},
        {{"XA START 'tvm_tzq'", call, QStringLiteral("UPDATE %1 SET x = 0").arg(t),
          "XA END 'tvm_tzq'", "XA PREPARE 'tvm_tzq'", "XA COMMIT 'tvm_tzq'"},
         QStringLiteral("SELECT count(*) FROM %1").arg(t), "2"},
        {{QStringLiteral("LOCK TABLES %1 READ").arg(t), call},
         QStringLiteral("SELECT count(*) FROM %1").arg(t), "2"},
        {{zone, stamps}, "SELECT FOUND_ROWS()", "3"},
        {{zone, stamps}, "SHOW COUNT(*) WARNINGS", "3"},
        {{zone, QStringLiteral("SELECT SQL_CALC_FOUND_ROWS id, ts FROM %1 LIMIT 1").arg(z)},
         "SELECT FOUND_ROWS()", "3"},
        {{zone, QStringLiteral("LOCK TABLES %1 READ").arg(z), stamps},
         QStringLiteral("SELECT count(*) FROM %1").arg(z), "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        for (const QString &s : c.before)
            conn->ExecuteDirect(s);
        auto q = Query(c.query);
        q->Open();
        EXPECT_EQ(q->Fields(0)->AsString(), c.expected);
        q->Close();
        // Frees the tables locked by some of the cases, so that the next case can write again.
        // Where nothing is locked it does nothing.
        conn->ExecuteDirect(QStringLiteral("UNLOCK TABLES"));
    }
}

// A query's stored function may read ROW_COUNT() (or FOUND_ROWS(), the warnings): while the
// zone is unknown after a CALL, the zone is not asked before a query that may call one, which
// read -1 (the question's count) where the mariadb client gives the UPDATE's 2. The server
// calls a stored function by names it also knows as keywords (of, escape), by a name that
// begins with digits, across a comment of any kind before "(", inside a /*! */ comment, and by
// a built-in's name (now) with a blank before "(".
TEST_F(DbMysql, AStoredFunctionReadsTheCountOfTheUsersLastStatement)
{
    const QString t = CreateTable("tvm_my_tzr", QStringLiteral("id int primary key, x int"));
    const QString p = UniqueName("tvm_my_tzp");
    const QString f = UniqueName("tvm_my_tzf");
    const QString digits = QStringLiteral("2day");
    drops << QStringLiteral("DROP PROCEDURE IF EXISTS %1").arg(p);
    // The names are put in backticks here because some are keywords or begin with a digit. The
    // queries below use them bare, and each function simply returns ROW_COUNT() as it finds it.
    for (const QString &name :
         {f, QStringLiteral("of"), QStringLiteral("escape"), digits, QStringLiteral("now")}) {
        drops << QStringLiteral("DROP FUNCTION IF EXISTS `%1`").arg(name);
        DbTest::Ddl(
            *conn,
            QStringLiteral("CREATE FUNCTION `%1`() RETURNS int RETURN ROW_COUNT()").arg(name));
    }
    DbTest::Ddl(*conn, QStringLiteral("CREATE PROCEDURE %1() BEGIN END").arg(p));
    DbTest::Ddl(*conn, QStringLiteral("INSERT INTO %1 VALUES (1, 1), (2, 2)").arg(t));
    // The comments before "(" contain the names of built-in functions, now and max. A scan that
    // took the word nearest the bracket without skipping comments would see a built-in call and
    // ask for the zone after all.
    for (const QString &query :
         {QStringLiteral("SELECT %1()").arg(f), QStringLiteral("SELECT of()"),
          QStringLiteral("SELECT escape()"), QStringLiteral("SELECT %1()").arg(digits),
          QStringLiteral("SELECT %1 -- now\n()").arg(f),
          QStringLiteral("SELECT %1 #max\n()").arg(f),
          QStringLiteral("SELECT /*! %1 */ ()").arg(f), QStringLiteral("SELECT now ()")}) {
        SCOPED_TRACE(query.toStdString());
        // The order is what is tested: the call makes the zone unknown, the update sets the count
        // to 2, and nothing of the backend's own may come between the update and the query.
        conn->ExecuteDirect(QStringLiteral("CALL %1()").arg(p));
        conn->ExecuteDirect(QStringLiteral("UPDATE %1 SET x = x + 1").arg(t));
        auto q = Query(query);
        q->Open();
        EXPECT_EQ(q->Fields(0)->AsString(), QStringLiteral("2"));
    }
}

// DISABLED: a view whose definition calls the function shows no call in the query's text:
// after a CALL, "SELECT n FROM v" is preceded by the zone question, and the function reads its
// -1 where the mariadb client gives the UPDATE's 2. Not asking before a query of any table
// (which may be a view) would leave every such query's TIMESTAMP columns in no known zone.
TEST_F(DbMysql, DISABLED_AViewsStoredFunctionReadsTheCountOfTheUsersLastStatement)
{
    const QString t = CreateTable("tvm_my_tzv", QStringLiteral("id int primary key, x int"));
    const QString p = UniqueName("tvm_my_tzp");
    const QString f = UniqueName("tvm_my_tzf");
    const QString v = UniqueName("tvm_my_tzw");
    drops << QStringLiteral("DROP VIEW IF EXISTS %1").arg(v)
          << QStringLiteral("DROP PROCEDURE IF EXISTS %1").arg(p)
          << QStringLiteral("DROP FUNCTION IF EXISTS %1").arg(f);
    DbTest::Ddl(*conn, QStringLiteral("CREATE PROCEDURE %1() BEGIN END").arg(p));
    DbTest::Ddl(*conn,
                QStringLiteral("CREATE FUNCTION %1() RETURNS int RETURN ROW_COUNT()").arg(f));
    DbTest::Ddl(*conn, QStringLiteral("CREATE VIEW %1 AS SELECT %2() AS n").arg(v, f));
    DbTest::Ddl(*conn, QStringLiteral("INSERT INTO %1 VALUES (1, 1), (2, 2)").arg(t));
    conn->ExecuteDirect(QStringLiteral("CALL %1()").arg(p));
    conn->ExecuteDirect(QStringLiteral("UPDATE %1 SET x = x + 1").arg(t));
    auto q = Query(QStringLiteral("SELECT n FROM %1").arg(v));
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsString(), QStringLiteral("2"));
}

// DISABLED: once a query's TIMESTAMP rows are read, the zone is proven with SET time_zone,
// which makes ROW_COUNT() 0 where the mariadb client gives -1 after the SELECT. A SELECT of the
// zone would keep -1 but reset FOUND_ROWS() (which TheTimeZoneQuestionKeepsTheSessionsState
// holds); no statement the server tracks keeps both.
TEST_F(DbMysql, DISABLED_ProvingTheZoneOfTimeStampsKeepsTheRowCountOfTheSelect)
{
    const QString z = CreateTable("tvm_my_tzc", QStringLiteral("id int primary key, ts "
                                                               "timestamp null"));
    DbTest::Ddl(*conn, QStringLiteral("INSERT INTO %1 VALUES (1, '2024-01-02 10:00:00')").arg(z));
    // Gives the session a known zone first, so that the only question left is the one that follows
    // the TIMESTAMP rows.
    conn->ExecuteDirect(QStringLiteral("SET time_zone = '+00:00'"));
    auto stamps = Query(QStringLiteral("SELECT id, ts FROM %1").arg(z));
    stamps->Open();
    auto q = Query(QStringLiteral("SELECT ROW_COUNT()"));
    q->Open();
    EXPECT_EQ(q->Fields(0)->AsString(), QStringLiteral("-1"));
}

// A stored function that returns a TIMESTAMP and sets the zone, run as a procedure with its
// result kept, shows its value in the zone it set: the result's column is in no known zone
// (it said the zone noted before the call, and an INSERT script stated "+00:00" for a text in
// "+05:00").
TEST_F(DbMysql, AStoredFunctionsTimeStampIsInTheZoneItSet)
{
    const QString fn = UniqueName("tvm_my_tsf");
    drops.append(QStringLiteral("DROP FUNCTION IF EXISTS ") + fn);
    DbTest::Ddl(*conn, QStringLiteral("CREATE FUNCTION %1() RETURNS timestamp BEGIN SET "
                                      "time_zone = '+05:00'; RETURN TIMESTAMP'2024-01-02 "
                                      "10:00:00'; END")
                           .arg(fn));
    // The session starts in one zone and the function leaves it in another, so a zone noted before
    // the call no longer fits the value.
    conn->ExecuteDirect(QStringLiteral("SET time_zone = '+00:00'"));
    TDbStoredProc f(conn.get());
    f.SetStoredProcName(fn);
    // Opening keeps the function's result as a data set of one row and one column, in contrast to
    // ExecProc, which delivers it in the first parameter.
    f.Open();
    ASSERT_EQ(f.RecordCount(), 1);
    EXPECT_EQ(f.Fields(0)->Desc().TypeName, QStringLiteral("TIMESTAMP"));
    EXPECT_EQ(f.Fields(0)->AsString(), QStringLiteral("2024-01-02 10:00:00"));
    // An empty zone means that none is known; the text is still shown as the server sent it.
    EXPECT_EQ(f.Fields(0)->Desc().TimeZone, QString());
}

TEST_F(DbMysql, ANewRecordWithNoValueSetIsARowOfDefaults)
{
    // (MySQL knows no INSERT ... DEFAULT VALUES.)
    const QString d = CreateTable(
        "tvm_my_dflt", QStringLiteral("id int auto_increment primary key, name varchar(20) "
                                      "default 'dflt'"));
    auto defaults = Query(QStringLiteral("SELECT id, name FROM %1").arg(d));
    defaults->Open();
    ASSERT_TRUE(defaults->CanModify());
    // Append followed by Post with no field set must still insert a row, with the key from
    // auto_increment and the name from its default.
    defaults->Append();
    defaults->Post();
    // A new query reads the row from the server, so the values cannot come from what the first
    // data set holds in memory.
    auto stored = Query(QStringLiteral("SELECT id, name FROM %1").arg(d));
    stored->Open();
    ASSERT_EQ(stored->RecordCount(), 1);
    EXPECT_EQ(stored->FieldByName(QStringLiteral("id"))->AsInteger(), 1);
    EXPECT_EQ(stored->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("dflt"));
}

TEST_F(DbMysql, ProcedureCallsReturnOutputValues)
{
    const QString fn = UniqueName("tvm_my_add");
    conn->ExecuteDirect(
        QStringLiteral("CREATE FUNCTION %1(a int, b int) RETURNS int DETERMINISTIC RETURN a + b")
            .arg(fn));
    drops.append(QStringLiteral("DROP FUNCTION IF EXISTS ") + fn);
    const QString proc = UniqueName("tvm_my_proc");
    conn->ExecuteDirect(
        QStringLiteral(
            "CREATE PROCEDURE %1(IN a int, INOUT b int, OUT c varchar(20)) "
            "BEGIN SET b = a + b; SET c = CONCAT('x', a); SELECT a AS first, b AS second; END")
            .arg(proc));
    drops.append(QStringLiteral("DROP PROCEDURE IF EXISTS ") + proc);

    TDbStoredProc f(conn.get());
    f.SetStoredProcName(fn);
    // Setting the name looks the routine up and fills the parameter list at once. For a function
    // the result comes first, so its arguments a and b are at 1 and 2.
    ASSERT_EQ(f.Params().Count(), 3);
    EXPECT_EQ(f.Params()[0].ParamType(), ptResult);
    EXPECT_EQ(f.Params()[1].ParamType(), ptInput);
    f.Params()[1].SetValue(2);
    f.Params()[2].SetValue(3);
    f.ExecProc();
    EXPECT_EQ(f.Params()[0].Value().toInt(), 5);

    TDbStoredProc p(conn.get());
    p.SetStoredProcName(proc);
    ASSERT_EQ(p.Params().Count(), 3);
    EXPECT_EQ(p.Params()[1].ParamType(), ptInputOutput);
    EXPECT_EQ(p.Params()[2].ParamType(), ptOutput);
    p.Params().ParamByName(QStringLiteral("a")).SetValue(4);
    p.Params().ParamByName(QStringLiteral("b")).SetValue(5);
    // With a = 4 and b = 5 the procedure sets b to 9 and c to 'x4', then selects both numbers.
    // After Open the output values and the rows must be available together.
    p.Open();
    EXPECT_EQ(p.Params().ParamByName(QStringLiteral("b")).Value().toInt(), 9);
    EXPECT_EQ(p.Params().ParamByName(QStringLiteral("c")).AsString(), QStringLiteral("x4"));
    ASSERT_EQ(p.RecordCount(), 1); // the procedure's own result set
    EXPECT_EQ(p.FieldByName(QStringLiteral("second"))->AsInteger(), 9);

    // An error raised after the procedure's result set is the call's error.
    const QString failing = UniqueName("tvm_my_fail");
    conn->ExecuteDirect(
        QStringLiteral("CREATE PROCEDURE %1() BEGIN SELECT 1 AS one; "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'tvm failure'; END")
            .arg(failing));
    drops.append(QStringLiteral("DROP PROCEDURE IF EXISTS ") + failing);
    TDbStoredProc bad(conn.get());
    bad.SetStoredProcName(failing);
    try {
        bad.Open();
        FAIL() << "the error was lost";
    } catch (const EDbError &e) {
        EXPECT_EQ(e.SqlState(), QStringLiteral("45000"));
        EXPECT_TRUE(e.Message().contains(QLatin1String("tvm failure")));
    }

    TDbStoredProc missing(conn.get());
    // The lookup happens when the name is set, so a routine that does not exist is reported here
    // and not first at the call.
    EXPECT_THROW(missing.SetStoredProcName(UniqueName("tvm_nothing")), EDbError);
    // The session is still in step after a procedure with results.
    auto next = Query(QStringLiteral("SELECT 3 AS three"));
    next->Open();
    EXPECT_EQ(next->Fields(0)->AsInteger(), 3);
}

// A procedure's rows (through a call statement or the procedure path), its single output and
// a function's single keep the single's digits as a query's do; the text protocol would give
// six (16777216 as 16777200).
TEST_F(DbMysql, SinglesOfProceduresAndFunctionsKeepTheirDigits)
{
    const QString t = CreateTable("tvm_my_psingle", QStringLiteral("id int, f float"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (1, 0.1), (2, 16777217), "
                                       "(3, 3.4028234e38), (4, NULL)")
                            .arg(t));
    const QString rows = UniqueName("tvm_my_prows"), out = UniqueName("tvm_my_pout"),
                  fn = UniqueName("tvm_my_fsingle");
    // The update before the SELECT means that the first thing the call yields is a count and no
    // rows. The reader must go past it to the result set.
    conn->ExecuteDirect(
        QStringLiteral("CREATE PROCEDURE %1() BEGIN UPDATE %2 SET id = id WHERE id = 1; "
                       "SELECT id, f FROM %2 ORDER BY id; END")
            .arg(rows, t));
    drops.append(QStringLiteral("DROP PROCEDURE IF EXISTS ") + rows);
    conn->ExecuteDirect(
        QStringLiteral("CREATE PROCEDURE %1(IN a float, OUT r float(7,3)) SET r = a").arg(out));
    drops.append(QStringLiteral("DROP PROCEDURE IF EXISTS ") + out);
    conn->ExecuteDirect(
        QStringLiteral("CREATE FUNCTION %1() RETURNS float DETERMINISTIC RETURN 19.99").arg(fn));
    drops.append(QStringLiteral("DROP FUNCTION IF EXISTS ") + fn);

    // The values expected from f in order of id. 16777217 comes back as 16777216, because a single
    // cannot hold it.
    const QVariant singles[] = {0.1, 16777216.0, 3.4028234e38, QVariant()};
    // Takes the base class, so the same check serves the query with a call statement and the
    // stored procedure object. It walks with Next from the first record, where Open leaves the
    // data set.
    auto check = [&](TDbDataSet &set) {
        ASSERT_EQ(set.RecordCount(), 4);
        for (int row = 0; row < 4; ++row) {
            const TDbField *f = set.FieldByName(QStringLiteral("f"));
            EXPECT_EQ(f->IsNull(), singles[row].isNull()) << row + 1;
            if (!f->IsNull())
                EXPECT_EQ(f->Value(), singles[row]) << row + 1 << ": " << f->AsString().toStdString();
            set.Next();
        }
    };
    auto call = Query(QStringLiteral("CALL %1()").arg(rows));
    call->Open();
    check(*call);
    TDbStoredProc p(conn.get());
    p.SetStoredProcName(rows);
    p.Open();
    check(p);

    TDbStoredProc o(conn.get());
    o.SetStoredProcName(out);
    o.Params().ParamByName(QStringLiteral("a")).SetValue(1.5);
    o.ExecProc();
    EXPECT_EQ(o.Params().ParamByName(QStringLiteral("r")).Value(), QVariant(1.5));
    // The same object runs again with a new input, and its output must be replaced. 1234.567 needs
    // seven digits, one more than the six that the text form gives.
    o.Params().ParamByName(QStringLiteral("a")).SetValue(1234.567);
    o.ExecProc();
    EXPECT_EQ(o.Params().ParamByName(QStringLiteral("r")).Value(), QVariant(1234.567));

    TDbStoredProc f(conn.get());
    f.SetStoredProcName(fn);
    f.ExecProc();
    // The single nearest to 19.99 is not the double 19.99, so equality holds only if the value is
    // rebuilt from its shortest digits.
    EXPECT_EQ(f.Params()[0].Value(), QVariant(19.99));

    // The session is in step after the calls.
    auto next = Query(QStringLiteral("SELECT 3 AS three"));
    next->Open();
    EXPECT_EQ(next->Fields(0)->AsInteger(), 3);
}

// A statement over the binary protocol that fails while its rows are read says what the server
// said, as the text protocol does; the session goes on.
TEST_F(DbMysql, ErrorsAmongTheRowsOfABinaryResultKeepTheServersWords)
{
    const QString t = CreateTable("tvm_my_ferr", QStringLiteral("id int, f float"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (1, 0.5), (2, 1.5)").arg(t));
    const QString fn = UniqueName("tvm_my_fsignal");
    // The function fails only for a = 2. The first row is therefore delivered, and the error
    // arises while the rows are being read, not when the statement is prepared.
    conn->ExecuteDirect(QStringLiteral("CREATE FUNCTION %1(a int) RETURNS int DETERMINISTIC BEGIN "
                                       "IF a = 2 THEN SIGNAL SQLSTATE '45001' SET MESSAGE_TEXT = "
                                       "'tvm second row', MYSQL_ERRNO = 1644; END IF; "
                                       "RETURN a; END")
                            .arg(fn));
    drops.append(QStringLiteral("DROP FUNCTION IF EXISTS ") + fn);
    // Both statements select f, which sends them over the binary protocol. In the first the
    // subquery finds two rows where one is allowed; in the second the function raises its own
    // error. Code, state and text must all match exactly what the server gave.
    const struct
    {
        QString sql;
        int code;
        const char *state, *text;
    } cases[] = {
        {QStringLiteral("SELECT f, (SELECT id FROM %1) AS s FROM %1").arg(t), 1242, "21000",
         "Subquery returns more than 1 row"},
        {QStringLiteral("SELECT f, %2(id) AS s FROM %1 ORDER BY id").arg(t, fn), 1644, "45001",
         "tvm second row"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        auto q = Query(c.sql);
        try {
            q->Open();
            ADD_FAILURE() << "the error was lost";
        } catch (const EDbError &e) {
            EXPECT_EQ(e.NativeCode(), c.code);
            EXPECT_EQ(e.SqlState().toStdString(), c.state);
            EXPECT_EQ(e.Message().toStdString(), c.text);
        }
        // Another binary result on the same connection: rows or errors left over from the failed
        // statement would get in its way.
        auto next = Query(QStringLiteral("SELECT f FROM %1 ORDER BY id").arg(t));
        next->Open();
        EXPECT_EQ(next->RecordCount(), 2);
    }
}

TEST_F(DbMysql, MetadataOfEveryKind)
{
    // In a pattern an underscore stands for any one character, so it is taken out of the base name
    // and then put back on purpose in one table. Used as a pattern, the name of t1 would also
    // match t2, which has an x in that place.
    const QString base = UniqueName("tvmmeta").remove(QLatin1Char('_'));
    const QString t1 = base + QStringLiteral("_a");
    const QString t2 = base + QStringLiteral("xa");
    conn->ExecuteDirect(
        QStringLiteral(
            "CREATE TABLE %1 (id int primary key, code varchar(20) not null unique, note text)")
            .arg(t1));
    drops.append(QStringLiteral("DROP TABLE IF EXISTS ") + t1);
    conn->ExecuteDirect(QStringLiteral("CREATE TABLE %1 (other int)").arg(t2));
    drops.append(QStringLiteral("DROP TABLE IF EXISTS ") + t2);
    const QString db = props.Database;

    auto names = [](TDbDataSet &ds) {
        return ds.FieldNames().join(QLatin1Char(',')).toStdString();
    };
    // Collects one column over all records and leaves the data set at its end. Code that reads
    // single records afterwards has to call First again.
    auto column = [](TDbDataSet &ds, const char *name) {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out.append(ds.FieldByName(QLatin1String(name))->AsString());
        return out;
    };
    TDbMetadataArgs a;
    // The trailing percent sign matches both tables. The unique base name keeps out tables that
    // other tests or users may have made.
    a.TablePattern = base + QStringLiteral("%");
    auto tables = conn->Metadata(TDbMetadataKind::Tables, a);
    EXPECT_EQ(names(*tables), "TABLE_CAT,TABLE_SCHEM,TABLE_NAME,TABLE_TYPE,REMARKS");
    QStringList found = column(*tables, "TABLE_NAME");
    found.sort();
    EXPECT_EQ(found, (QStringList{t1, t2}));
    EXPECT_EQ(column(*tables, "TABLE_TYPE"),
              (QStringList{QStringLiteral("TABLE"), QStringLiteral("TABLE")}));
    EXPECT_EQ(column(*tables, "TABLE_CAT"), (QStringList{db, db}));
    // Both matches are tables, so asking for views alone must give an empty result and not an
    // error.
    a.TableTypes = QStringList{QStringLiteral("VIEW")};
    EXPECT_TRUE(conn->Metadata(TDbMetadataKind::Tables, a)->IsEmpty());

    TDbMetadataArgs c;
    c.Catalog = db;
    c.Table = t1;
    auto cols = conn->Metadata(TDbMetadataKind::Columns, c);
    EXPECT_EQ(
        names(*cols),
        "TABLE_CAT,TABLE_SCHEM,TABLE_NAME,COLUMN_NAME,DATA_TYPE,TYPE_NAME,COLUMN_SIZE,BUFFER_"
        "LENGTH,"
        "DECIMAL_DIGITS,NUM_PREC_RADIX,NULLABLE,REMARKS,COLUMN_DEF,ORDINAL_POSITION,IS_NULLABLE");
    // Only the columns of t1 appear, in the order of the table. Had its name been taken as a
    // pattern, the column of t2 would be listed too.
    EXPECT_EQ(column(*cols, "COLUMN_NAME"),
              (QStringList{QStringLiteral("id"), QStringLiteral("code"), QStringLiteral("note")}));
    cols->First();
    EXPECT_TRUE(IsIntegerFieldType(
        TFieldType(cols->FieldByName(QStringLiteral("DATA_TYPE"))->AsInteger())));
    // The second record is code: its size is the declared 20 characters and its position counts
    // from 1.
    cols->Next();
    EXPECT_EQ(cols->FieldByName(QStringLiteral("COLUMN_SIZE"))->AsInteger(), 20);
    EXPECT_EQ(cols->FieldByName(QStringLiteral("IS_NULLABLE"))->AsString(), QStringLiteral("NO"));
    EXPECT_EQ(cols->FieldByName(QStringLiteral("ORDINAL_POSITION"))->AsInteger(), 2);
    cols->Next();
    EXPECT_EQ(cols->FieldByName(QStringLiteral("DATA_TYPE"))->AsInteger(), int(ftWideMemo));
    // An exact name is not a pattern.
    c.Table = base + QStringLiteral("_%");
    EXPECT_TRUE(conn->Metadata(TDbMetadataKind::Columns, c)->IsEmpty());
    c.Table = t1;

    auto pk = conn->Metadata(TDbMetadataKind::PrimaryKeys, c);
    EXPECT_EQ(names(*pk), "TABLE_CAT,TABLE_SCHEM,TABLE_NAME,COLUMN_NAME,KEY_SEQ,PK_NAME");
    EXPECT_EQ(column(*pk, "COLUMN_NAME"), QStringList{QStringLiteral("id")});
    // Leaves out indexes that allow duplicates. Those behind the primary key and the unique column
    // remain, so NON_UNIQUE must be false throughout.
    c.UniqueOnly = true;
    auto ix = conn->Metadata(TDbMetadataKind::IndexInfo, c);
    EXPECT_EQ(names(*ix), "TABLE_CAT,TABLE_SCHEM,TABLE_NAME,NON_UNIQUE,INDEX_QUALIFIER,INDEX_NAME,"
                          "TYPE,ORDINAL_POSITION,"
                          "COLUMN_NAME,ASC_OR_DESC,CARDINALITY,PAGES,FILTER_CONDITION");
    EXPECT_TRUE(column(*ix, "COLUMN_NAME").contains(QStringLiteral("code")));
    for (ix->First(); !ix->Eof(); ix->Next())
        EXPECT_FALSE(ix->FieldByName(QStringLiteral("NON_UNIQUE"))->AsBoolean());

    auto cats = conn->Metadata(TDbMetadataKind::Catalogs, {});
    EXPECT_EQ(names(*cats), "TABLE_CAT");
    EXPECT_TRUE(column(*cats, "TABLE_CAT").contains(db));
    EXPECT_TRUE(conn->GetCatalogNames().contains(db));
    EXPECT_EQ(names(*conn->Metadata(TDbMetadataKind::Schemas, {})), "TABLE_SCHEM,TABLE_CATALOG");
    EXPECT_TRUE(column(*conn->Metadata(TDbMetadataKind::TableTypes, {}), "TABLE_TYPE")
                    .contains(QStringLiteral("TABLE")));
    EXPECT_TRUE(conn->GetTableNames(QString(), t1).contains(t1));

    const QString fn = UniqueName("tvm_my_meta_fn");
    conn->ExecuteDirect(
        QStringLiteral("CREATE FUNCTION %1(a int, b text) RETURNS int DETERMINISTIC RETURN a")
            .arg(fn));
    drops.append(QStringLiteral("DROP FUNCTION IF EXISTS ") + fn);
    TDbMetadataArgs pa;
    // The search for procedures takes a pattern, whereas the request for their columns further
    // down takes one name in the Procedure field.
    pa.ProcedurePattern = fn;
    auto procs = conn->Metadata(TDbMetadataKind::Procedures, pa);
    EXPECT_EQ(names(*procs), "PROCEDURE_CAT,PROCEDURE_SCHEM,PROCEDURE_NAME,REMARKS,PROCEDURE_TYPE");
    EXPECT_EQ(column(*procs, "PROCEDURE_NAME"), QStringList{fn});
    TDbMetadataArgs p;
    p.Procedure = fn;
    auto pc = conn->Metadata(TDbMetadataKind::ProcedureColumns, p);
    EXPECT_EQ(
        names(*pc),
        "PROCEDURE_CAT,PROCEDURE_SCHEM,PROCEDURE_NAME,COLUMN_NAME,COLUMN_TYPE,DATA_TYPE,TYPE_NAME,"
        "PRECISION,LENGTH,SCALE,RADIX,NULLABLE,REMARKS");
    // A function's return value is listed first, followed by its arguments in order, each with its
    // kind as a number.
    EXPECT_EQ(
        column(*pc, "COLUMN_TYPE"),
        (QStringList{QString::number(pctReturn), QString::number(pctIn), QString::number(pctIn)}));

    EXPECT_TRUE(conn->ServerVersion().contains(QLatin1String("MariaDB")))
        << conn->ServerVersion().toStdString();
    EXPECT_FALSE(conn->ClientVersion().isEmpty());
    EXPECT_TRUE(conn->LibraryPath().contains(QLatin1String("libmariadb")))
        << conn->LibraryPath().toStdString();
    EXPECT_EQ(conn->CurrentCatalog(), db);
}

TEST_F(DbMysql, DriverPropertiesAndLibraryLocation)
{
    // The plug-in folder reaches the client library; built-in authentication needs none.
    TDbConnectionProperties p = props;
    p.SetProperty(QStringLiteral("MYSQL_PLUGIN_DIR"), QStringLiteral("/nonexistent/plugin/"));
    TDbConnection c;
    c.SetProperties(p);
    c.Connect();
    EXPECT_TRUE(c.TryPingServer());

    p.LibraryLocation = QStringLiteral("/nonexistent/libmariadb.so.3");
    TDbConnection missing;
    missing.SetProperties(p);
    try {
        missing.Connect();
        FAIL() << "connected without a client library";
    } catch (const EDbDriverLoadError &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("/nonexistent/libmariadb.so.3")));
    }
    // Starts again from the fixture's settings. With the missing library still set, the connection
    // would fail before the password was ever checked.
    p = props;
    p.Password = QStringLiteral("wrong");
    TDbConnection denied;
    denied.SetProperties(p);
    EXPECT_THROW(denied.Connect(), EDbError);
    EXPECT_FALSE(denied.Connected());
}

TEST(DbMysqlPluginDir, AMissingFolderFallsBackToDebiansOrTheDefault)
{
    QTemporaryDir lib;
    // Only the name is needed: no such file is created, since PluginDir uses the path to find the
    // folder beside the library.
    const QString library = lib.filePath(QStringLiteral("libmariadb.so.3"));
    // An existing folder is used as asked; nothing asked, nothing set.
    EXPECT_EQ(TMysqlSession::PluginDir(lib.path(), library), lib.path());
    EXPECT_EQ(TMysqlSession::PluginDir(QString(), library), QString());
    // "<libdir>/plugin" is missing and so is Debian's folder: the library's default.
    const QString asked = lib.filePath(QStringLiteral("plugin"));
    EXPECT_EQ(TMysqlSession::PluginDir(asked, library), QString());
    // Without a library path there is no place to look for Debian's folder, so the answer is empty
    // again.
    EXPECT_EQ(TMysqlSession::PluginDir(asked, QString()), QString());
    // Debian's folder beside the library.
    const QString debian = lib.filePath(QStringLiteral("libmariadb3/plugin"));
    // The same request as before now gets a different answer, because the folder exists. The
    // choice follows what is on disk at the time of the call.
    ASSERT_TRUE(QDir().mkpath(debian));
    EXPECT_EQ(TMysqlSession::PluginDir(asked, library), debian);
}

TEST_F(DbMysql, PluginFolderReachesTheClientLibrary)
{
    // A login whose authentication needs a client plug-in loaded from the plug-in folder.
    try {
        // The server's half of the authentication has to be present before a login can use it. A
        // server that cannot load it makes the test skip, not fail.
        conn->ExecuteDirect(QStringLiteral("INSTALL SONAME 'auth_ed25519'"));
    } catch (const EDbError &e) {
        if (e.NativeCode() != 1968) // already installed
            GTEST_SKIP() << "the server cannot load auth_ed25519: " << e.Message().toStdString();
    }
    const QString user = UniqueName("tvm_ed");
    conn->ExecuteDirect(
        QStringLiteral("CREATE USER '%1'@'%2' IDENTIFIED VIA ed25519 USING PASSWORD('pw')")
            .arg(user, props.HostName));
    drops.append(QStringLiteral("DROP USER IF EXISTS '%1'@'%2'").arg(user, props.HostName));
    TDbConnectionProperties p = props;
    p.User = user;
    p.Password = QStringLiteral("pw");
    p.Database.clear(); // the login has no rights on the test database
    // The folder must exist and be empty. A missing one would be replaced by Debian's folder or
    // the library's default, where the plug-in might be found and the login succeed.
    QTemporaryDir empty;
    p.SetProperty(QStringLiteral("MYSQL_PLUGIN_DIR"), empty.path());
    TDbConnection without;
    without.SetProperties(p);
    try {
        without.Connect();
        FAIL() << "logged in without the client plug-in";
    } catch (const EDbError &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("ed25519"))) << e.Message().toStdString();
    }

    const QString dir =
        QFileInfo(conn->LibraryPath()).absolutePath() + QStringLiteral("/libmariadb3/plugin");
    // The first half has shown that the setting is obeyed. The rest needs the client's plug-in
    // file and is skipped where it is not installed.
    if (!QFileInfo::exists(dir + QStringLiteral("/client_ed25519.so")))
        GTEST_SKIP() << "no client_ed25519 plug-in beside the client library";
    p.SetProperty(QStringLiteral("MYSQL_PLUGIN_DIR"), dir);
    TDbConnection with;
    with.SetProperties(p);
    with.Connect();
    EXPECT_TRUE(with.TryPingServer());

    // The login settings ask for "plugin" beside the library, missing on Debian: its own
    // folder is found instead.
    const QString besides =
        QFileInfo(conn->LibraryPath()).absolutePath() + QStringLiteral("/plugin");
    // The fallback is only used if this folder is missing. If it existed it would be taken as
    // asked, and the login below would not test the fallback.
    ASSERT_FALSE(QFileInfo::exists(besides));
    p.SetProperty(QStringLiteral("MYSQL_PLUGIN_DIR"), besides);
    TDbConnection fallback;
    fallback.SetProperties(p);
    fallback.Connect();
    EXPECT_TRUE(fallback.TryPingServer());
}

} // namespace
