// The "firebird" backend (fbclient) against the server named by TAVRIMOOR_TEST_FB: what this
// server adds to the behaviours DbConformanceTest checks on every backend (its types,
// selectable procedures and blocks, upper-case names, isolation).
#include "DbTestBackends.h"

#include "platform/KeptBytesUtf8.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbStoredProc.h"

#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using DbTest::UniqueName;

// Runs SQL through the Firebird driver and compares the values, types, row counts and errors that
// come back with what was sent. The usual path is to create an object under a unique name, bind
// values by parameter name, execute, then read the result back through a separate query or a
// metadata call. The tests share the inherited connection conn, its settings props, and the list
// drops, to which a test adds the DROP statement for an object it made by plain DDL. Those entries
// are added after the CREATE has succeeded, so a failed CREATE leaves none behind. Tests that need
// a second session or different settings copy props and connect on their own, leaving conn as it
// was.
class DbFirebird : public DbTest::BackendTest
{
protected:
    // GoogleTest builds a new fixture object for each test, so this runs again before every one,
    // and no transaction state carries over through the fixture.
    void SetUp() override { Open(DbTest::Kind::Firebird); }

    // DDL, run again when it meets an update conflict with another session's DDL.
    void Ddl(const QString &sql) { DbTest::Ddl(*conn, sql); }
};

// Three rows cover three states of the same columns: row 1 has a value everywhere, row 2 is null
// except for its key, and row 3 has empty strings in s and txt. One prepared INSERT writes them
// all, so values left in the parameters from one run to the next matter.
TEST_F(DbFirebird, TypesAndNullsRoundTrip)
{
    const QString t = CreateTable(
        "tvm_fb_types",
        QStringLiteral("id integer primary key, i integer, big bigint, f double precision, "
                       "n numeric(12,3), n2 numeric(4,2), s varchar(50), txt blob sub_type text, "
                       "b boolean, d date, ts timestamp, tm time, bin blob, "
                       "vb varchar(8) character set octets, ch char(4), sm smallint"));
    // 5,000 two-byte characters and an ASCII tail make 5,003 characters but 10,003 bytes in UTF-8,
    // so counting one as the other shows up as a cut or overlong text. The tail proves the end
    // arrived.
    const QString longText = QString(5000, QChar(0x00E9)) + QStringLiteral("end");
    QByteArray bytes;
    // 70,000 bytes is more than one blob segment can carry, whose length is a 16-bit number, so
    // the value has to be written and read in pieces. The pattern repeats every 251 bytes, which
    // divides no power of two, so a lost or swapped piece of such a size changes the content.
    for (int i = 0; i < 70000; ++i)
        bytes.append(char(i % 251));
    const QDateTime ts(QDate(2024, 2, 29), QTime(13, 14, 15, 123));
    auto ins = Query(
        QStringLiteral(
            "INSERT INTO %1 VALUES (:id, :i, :big, :f, :n, :n2, :s, :txt, :b, :d, :ts, :tm, :bin, "
            ":vb, :ch, :sm)")
            .arg(t));
    // One parameter for each of the 16 columns. ASSERT rather than EXPECT, because the lines below
    // look the parameters up by name and mean nothing if parsing went wrong.
    ASSERT_EQ(ins->Params().Count(), 16);
    auto set = [&](const char *name, const QVariant &v) {
        ins->Params().ParamByName(QLatin1String(name)).SetValue(v);
    };
    set("id", 1);
    set("i", -42);
    set("big", qlonglong(9007199254740993LL));
    set("f", 1.5);
    set("n", QStringLiteral("-12345.678"));
    set("n2", 0.05);
    set("s", QStringLiteral("h\u00e9llo \u2713 ' \" ?"));
    set("txt", longText);
    set("b", true);
    set("d", QDate(2024, 2, 29));
    set("ts", ts);
    set("tm", QTime(23, 59, 58, 250));
    set("bin", bytes);
    set("vb", QByteArray("\x00\x01?'", 4));
    set("ch", QStringLiteral("\u00e9b"));
    set("sm", -7);
    ins->ExecSQL();
    EXPECT_EQ(ins->RowsAffected(), 1);
    // Clearing all 16 parameters and then setting only id makes row 2 null in its other columns. A
    // parameter keeps its value between executions, so without this loop row 2 would repeat the
    // values of row 1.
    for (int i = 0; i < ins->Params().Count(); ++i)
        ins->Params()[i].Clear();
    set("id", 2);
    ins->ExecSQL();
    set("id", 3);
    set("s", QString(""));
    set("txt", QString(""));
    // Only id, s and txt were set since the clearing, so the other 13 columns of row 3 are null
    // again, which the check on i below relies on.
    ins->ExecSQL();

    auto q = Query(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(t));
    q->Open();
    ASSERT_EQ(q->RecordCount(), 3);
    // Looks the field up on each call and reads the row q stands on, so the same f("s") gives
    // another value after q->Next().
    auto f = [&](const char *name) { return q->FieldByName(QLatin1String(name)); };
    EXPECT_EQ(f("i")->AsInteger(), -42);
    // The value is 2^53 + 1, the first whole number a double cannot hold. A detour through
    // floating point would give 9007199254740992.
    EXPECT_EQ(f("big")->AsLargeInt(), 9007199254740993LL);
    EXPECT_DOUBLE_EQ(f("f")->AsFloat(), 1.5);
    // NUMERIC must arrive as a decimal type with its declared scale, so that -12345.678 keeps its
    // exact digits instead of a binary approximation.
    EXPECT_EQ(f("n")->DataType(), ftFMTBcd);
    EXPECT_EQ(f("n")->Desc().Scale, 3);
    EXPECT_EQ(f("n")->AsString(), QStringLiteral("-12345.678"));
    // This one was bound as the double 0.05, not as text, and must still land on two exact
    // decimals, printed with the leading zero.
    EXPECT_EQ(f("n2")->AsString(), QStringLiteral("0.05"));
    EXPECT_EQ(f("s")->AsString(), QStringLiteral("h\u00e9llo \u2713 ' \" ?"));
    // The size is in characters as declared, not in bytes: in UTF8 the same column can take up to
    // 200 bytes.
    EXPECT_EQ(f("s")->Desc().Size, 50);
    EXPECT_EQ(f("txt")->DataType(), ftWideMemo);
    EXPECT_EQ(f("txt")->AsString(), longText);
    EXPECT_EQ(f("b")->DataType(), ftBoolean);
    EXPECT_TRUE(f("b")->AsBoolean());
    EXPECT_EQ(f("d")->AsDateTime().date(), QDate(2024, 2, 29));
    EXPECT_EQ(f("ts")->AsDateTime(), ts);
    EXPECT_EQ(f("tm")->Value().toTime(), QTime(23, 59, 58, 250));
    EXPECT_EQ(f("bin")->DataType(), ftBlob);
    EXPECT_EQ(f("bin")->AsBytes(), bytes);
    EXPECT_EQ(f("vb")->DataType(), ftVarBytes);
    // The length 4 is given explicitly because the value begins with a zero byte; built from the
    // literal alone, the QByteArray would be empty.
    EXPECT_EQ(f("vb")->AsBytes(), QByteArray("\x00\x01?'", 4));
    // CHAR(4) keeps its own padding, not the padding to the byte width of UTF8.
    EXPECT_EQ(f("ch")->AsString(), QStringLiteral("\u00e9b  "));
    EXPECT_EQ(f("sm")->AsInteger(), -7);

    q->Next();
    // Starts at column 1 because column 0 is id, the one value row 2 has. The field name in the
    // message tells which type lost its null.
    for (int c = 1; c < q->FieldCount(); ++c)
        EXPECT_TRUE(q->Fields(c)->IsNull()) << q->Fields(c)->FieldName().toStdString();
    q->Next();
    // An empty string must stay distinct from null, both in the varchar and in the text blob.
    EXPECT_FALSE(f("s")->IsNull());
    EXPECT_EQ(f("s")->AsString(), QString());
    EXPECT_FALSE(f("txt")->IsNull());
    EXPECT_TRUE(f("i")->IsNull());
}

// A NONE column's bytes are no text in any set: each is read as the server holds it, and a
// value read so, bound as the key of an UPDATE or DELETE, reaches its own row and never the row
// whose bytes are the UTF-8 reading of it.
TEST_F(DbFirebird, NoneBytesReadAsHeldFindTheirOwnRow)
{
    const QString t = CreateTable(
        "tvm_fb_none", QStringLiteral("k varchar(10) character set none not null primary key, "
                                      "c char(8) character set none, v integer"));
    // The first key is the UTF-8 form of U+FFFD, the replacement character that decoders put in
    // place of bad bytes. The next three are not valid UTF-8, and the last one is. A lossy reading
    // of \x80 would turn it into U+FFFD, and so into the first key.
    const QByteArray keys[] = {"\xEF\xBF\xBD", "\x80", "\xE9", "\xE9\xFF", "caf\xC3\xA9"};
    // The bytes travel as hexadecimal literals, so the SQL text stays plain ASCII and no character
    // conversion touches them on the way in. The loop index goes into v, which later gives the
    // reading order and identifies the rows.
    for (int i = 0; i < int(std::size(keys)); ++i)
        conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (x'%2', x'%2', %3)")
                                .arg(t, QString::fromLatin1(keys[i].toHex()))
                                .arg(i));
    auto q = Query(QStringLiteral("SELECT k, c FROM %1 ORDER BY v").arg(t));
    q->Open();
    QStringList read;
    for (int i = 0; i < int(std::size(keys)); ++i, q->Next()) {
        ASSERT_FALSE(q->Eof());
        read << q->Fields(0)->AsString();
        // Encode turns the text that was read back into bytes. Comparing hexadecimal forms keeps a
        // mismatch readable, since several of these bytes cannot be printed.
        EXPECT_EQ(KeptBytesUtf8::Encode(read.last()).toHex(' '), keys[i].toHex(' ')) << i;
        // The server pads CHAR(8) with spaces, so the key \x80 is expected as 80 followed by seven
        // times 20.
        EXPECT_EQ(KeptBytesUtf8::Encode(q->Fields(1)->AsString()).toHex(' '),
                  keys[i].leftJustified(8, ' ').toHex(' '))
            << i;
    }
    q->Close();
    // Row 0 is left out on purpose: its v must still be 0 at the end, which shows that no other
    // key was bound as U+FFFD. Every other row gains 100 through its own key, and exactly one row
    // may match each time.
    for (int i = 1; i < int(std::size(keys)); ++i) {
        auto upd = Query(QStringLiteral("UPDATE %1 SET v = v + 100 WHERE k = :k").arg(t));
        upd->Params().ParamByName(QStringLiteral("k")).SetValue(read[i]);
        upd->ExecSQL();
        EXPECT_EQ(upd->RowsAffected(), 1) << i;
    }
    // Removes the row of key \x80, whose v is 101 by now.
    auto del = Query(QStringLiteral("DELETE FROM %1 WHERE k = :k").arg(t));
    del->Params().ParamByName(QStringLiteral("k")).SetValue(read[1]);
    del->ExecSQL();
    EXPECT_EQ(del->RowsAffected(), 1);
    auto left = Query(QStringLiteral("SELECT v FROM %1 ORDER BY v").arg(t));
    left->Open();
    QList<int> values;
    for (; !left->Eof(); left->Next())
        values << left->Fields(0)->AsInteger();
    // 0 is the untouched U+FFFD row, 101 was deleted, and 2, 3 and 4 each gained 100 once. A key
    // that hit a wrong row would change this list even where the affected count was still 1.
    EXPECT_EQ(values, (QList<int>{0, 102, 103, 104}));
}

TEST_F(DbFirebird, ParametersAndRowsAffected)
{
    const QString t =
        CreateTable("tvm_fb_params", QStringLiteral("id integer primary key, name varchar(100)"));
    // The statement is built once and executed five times with new values, giving ids 1 to 5 and
    // names n1 to n5.
    auto ins = Query(QStringLiteral("INSERT INTO %1 (id, name) VALUES (:id, :name)").arg(t));
    for (int i = 1; i <= 5; ++i) {
        ins->Params().ParamByName(QStringLiteral("id")).SetValue(i);
        ins->Params().ParamByName(QStringLiteral("name")).SetValue(QStringLiteral("n%1").arg(i));
        ins->ExecSQL();
    }
    // A colon inside a string literal or a comment starts no parameter, and :lo counts once
    // although it is used twice. That leaves two names, lo and hi.
    auto q = Query(QStringLiteral("SELECT id, ':lit' AS lit FROM %1 -- :comment\n"
                                  "WHERE id >= :lo AND id <= :hi AND id <> :lo ORDER BY id")
                       .arg(t));
    ASSERT_EQ(q->Params().Count(), 2);
    q->Params().ParamByName(QStringLiteral("lo")).SetValue(2);
    q->Params().ParamByName(QStringLiteral("hi")).SetValue(4);
    q->Open();
    // With lo = 2 and hi = 4 the range holds 2, 3 and 4, and the second use of :lo takes out 2, so
    // rows 3 and 4 remain. If only the first :lo got the value, the result would differ.
    ASSERT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->Fields(0)->AsInteger(), 3);
    EXPECT_EQ(q->FieldByName(QStringLiteral("lit"))->AsString(), QStringLiteral(":lit"));

    // Quotes, a semicolon and a comment mark in a bound value are data: the text must be stored
    // unchanged and the table must still exist for the queries that follow.
    const QString evil = QStringLiteral("x'); DROP TABLE %1; -- '\"").arg(t);
    auto upd = Query(QStringLiteral("UPDATE %1 SET name = :v WHERE id > :min").arg(t));
    upd->Params().ParamByName(QStringLiteral("v")).SetValue(evil);
    upd->Params().ParamByName(QStringLiteral("min")).SetValue(3);
    upd->ExecSQL();
    // The condition id > 3 matches ids 4 and 5 of the five rows.
    EXPECT_EQ(upd->RowsAffected(), 2);
    auto check = Query(QStringLiteral("SELECT name FROM %1 WHERE id = 5").arg(t));
    check->Open();
    EXPECT_EQ(check->Fields(0)->AsString(), evil);
    auto del = Query(QStringLiteral("DELETE FROM %1 WHERE id = :id").arg(t));
    del->Params().ParamByName(QStringLiteral("id")).SetValue(1);
    del->ExecSQL();
    EXPECT_EQ(del->RowsAffected(), 1);
    // The parameter is never given a value, yet the query must open. It counts 0 because a
    // comparison with null is true for no row.
    auto unset = Query(QStringLiteral("SELECT count(*) AS c FROM %1 WHERE name = :nothing").arg(t));
    unset->Open();
    EXPECT_EQ(unset->Fields(0)->AsInteger(), 0);
}

TEST_F(DbFirebird, TransactionsAndIsolation)
{
    const QString t = CreateTable("tvm_fb_tx", QStringLiteral("id integer primary key"));
    // Row 1 is rolled back and row 2 committed, so the table holds exactly one row when the second
    // session starts. The counts further down build on that.
    conn->StartTransaction();
    EXPECT_TRUE(conn->InTransaction());
    conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (1)").arg(t));
    conn->Rollback();
    EXPECT_FALSE(conn->InTransaction());
    conn->StartTransaction();
    conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (2)").arg(t));
    conn->Commit();

    // A second session with auto-commit off: its INSERT opens a transaction without
    // StartTransaction and stays pending until something ends it.
    TDbConnectionProperties p = props;
    p.AutoCommit = false;
    p.TransactIsolationLevel = tiReadCommitted;
    TDbConnection manual;
    manual.SetProperties(p);
    manual.Connect();
    manual.ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (3)").arg(t));
    TDbQuery iso(&manual);
    // Asks the server for the isolation level in force instead of trusting the property.
    // RDB$DATABASE always has one row, which makes it the usual table for selecting a single
    // expression.
    iso.SetSQL(QStringLiteral(
        "SELECT RDB$GET_CONTEXT('SYSTEM', 'ISOLATION_LEVEL') AS i FROM RDB$DATABASE"));
    iso.Open();
    EXPECT_EQ(iso.Fields(0)->AsString().trimmed(), QStringLiteral("READ COMMITTED"));
    auto count = Query(QStringLiteral("SELECT count(*) FROM %1").arg(t));
    count->Open();
    // The first session sees only row 2, because row 3 is not yet committed in the other one.
    EXPECT_EQ(count->Fields(0)->AsInteger(), 1);
    manual.Commit();
    // The same query object is opened again without a Close, and the new count shows that it
    // really runs again and sees what has been committed meanwhile.
    count->Open();
    EXPECT_EQ(count->Fields(0)->AsInteger(), 2);
    // A COMMIT statement ends the session's transaction as Commit does.
    manual.ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (4)").arg(t));
    manual.ExecuteDirect(QStringLiteral("COMMIT"));
    count->Open();
    EXPECT_EQ(count->Fields(0)->AsInteger(), 3);
    // ... and the next statement runs in a new one.
    manual.ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (5)").arg(t));
    manual.ExecuteDirect(QStringLiteral("ROLLBACK"));
    count->Open();
    // Row 5 went with the ROLLBACK, so rows 2, 3 and 4 remain.
    EXPECT_EQ(count->Fields(0)->AsInteger(), 3);
}

// Firebird does some work only when the transaction commits (building an index is one): a
// failure there is the statement's (or the commit's) error, and nothing of it stays.
TEST_F(DbFirebird, AFailureAtCommitTimeRaises)
{
    const QString t = CreateTable("tvm_fb_late", QStringLiteral("id integer, code integer"));
    // Both rows carry code 7, so a unique index on code cannot be built.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (1, 7)").arg(t));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 VALUES (2, 7)").arg(t));
    // The index names are created unquoted and therefore stored in upper case, so the lookup must
    // fold the name too. Without that the count would be 0 whether or not the index existed, and
    // the checks would prove nothing.
    auto indexCount = [&](const QString &index) {
        auto q = Query(QStringLiteral("SELECT count(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = "
                                      ":n"));
        q->Params().ParamByName(QStringLiteral("n")).SetValue(index.toUpper());
        q->Open();
        return q->Fields(0)->AsInteger();
    };

    // Auto-commit: the statement's own commit fails.
    const QString ix1 = UniqueName("tvm_fb_ux");
    try {
        conn->ExecuteDirect(QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (code)").arg(ix1, t));
        FAIL() << "a unique index over duplicates was built";
    } catch (const EDbError &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("duplicate"), Qt::CaseInsensitive))
            << e.Message().toStdString();
    }
    EXPECT_EQ(indexCount(ix1), 0);

    // An explicit transaction: Commit raises; the transaction stays open (as the server keeps
    // it) until it is rolled back, and nothing of it was kept.
    const QString ix2 = UniqueName("tvm_fb_ux");
    conn->StartTransaction();
    // Inside an explicit transaction the statement itself must pass, as the index is only built at
    // commit. An exception here would end the test before Commit is tried.
    conn->ExecuteDirect(QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (code)").arg(ix2, t));
    EXPECT_THROW(conn->Commit(), EDbError);
    EXPECT_TRUE(conn->Connected());
    EXPECT_TRUE(conn->InTransaction());
    // The failed Commit leaves the transaction open, so this Rollback is needed before the
    // connection can go on, here with the count on the next lines.
    conn->Rollback();
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(indexCount(ix2), 0);
}

// A text value goes to a non-blob parameter as a counted string of at most 32,765 bytes; a
// longer one is refused with a clear error before anything is sent, and a blob takes it.
TEST_F(DbFirebird, LongTextForANonBlobParameterIsRefusedClearly)
{
    const QString t = CreateTable(
        "tvm_fb_long", QStringLiteral("id integer, s varchar(8000), b blob sub_type text"));
    // 40,000 ASCII characters are 40,000 bytes in UTF-8, above the 32,765 limit as well as the
    // 8,000 characters of the column. The error type and text tell which of the two refused it.
    const QString tooLong(40000, QLatin1Char('x'));
    auto ins = Query(QStringLiteral("INSERT INTO %1 (id, s) VALUES (1, :s)").arg(t));
    ins->Params().ParamByName(QStringLiteral("s")).SetValue(tooLong);
    try {
        ins->ExecSQL();
        FAIL() << "a 40,000-byte text went to a varchar parameter";
    } catch (const EDbUsageError &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("too long for a non-blob parameter")))
            << e.Message().toStdString();
    }
    // The limit is the protocol's, not the column's: 32,765 bytes still go (and the column's
    // own size then refuses them on the server).
    ins->Params().ParamByName(QStringLiteral("s")).SetValue(QString(32765, QLatin1Char('y')));
    // The error type tells who refused the value: EDbUsageError comes from the client and fails
    // the test, while another EDbError is the server's. The narrower handler has to stand first,
    // as the first matching one is taken. Should no error come at all, the row count at the end of
    // the test catches it.
    try {
        ins->ExecSQL();
    } catch (const EDbUsageError &e) {
        FAIL() << "refused by the client: " << e.Message().toStdString();
    } catch (const EDbError &) {
        // string truncation on the server, as expected for varchar(8000)
    }

    auto blob = Query(QStringLiteral("INSERT INTO %1 (id, b) VALUES (2, :b)").arg(t));
    // The same 40,000 bytes that the varchar parameter refused are accepted when the target is a
    // blob.
    blob->Params().ParamByName(QStringLiteral("b")).SetValue(tooLong);
    blob->ExecSQL();
    auto check = Query(QStringLiteral("SELECT b FROM %1 WHERE id = 2").arg(t));
    check->Open();
    EXPECT_EQ(check->Fields(0)->AsString(), tooLong);
    // Neither attempt with id 1 may have left a row, whether it was refused by the client or by
    // the server.
    auto none = Query(QStringLiteral("SELECT count(*) FROM %1 WHERE id = 1").arg(t));
    none->Open();
    EXPECT_EQ(none->Fields(0)->AsInteger(), 0);
}

TEST_F(DbFirebird, ProcedureCallsReturnOutputValues)
{
    const QString fn = UniqueName("tvm_fb_add");
    Ddl(QStringLiteral(
            "CREATE FUNCTION %1(a integer, b integer) RETURNS integer AS BEGIN RETURN a + b; END")
            .arg(fn));
    drops.append(QStringLiteral("DROP FUNCTION ") + fn);
    const QString proc = UniqueName("tvm_fb_proc");
    Ddl(QStringLiteral(
            "CREATE PROCEDURE %1(a integer, b integer) RETURNS (total integer, c varchar(20)) "
            "AS BEGIN total = a + b; c = 'x' || a; END")
            .arg(proc));
    drops.append(QStringLiteral("DROP PROCEDURE ") + proc);
    const QString rows = UniqueName("tvm_fb_rows");
    // Each SUSPEND hands one row to the caller, so n = 3 gives the rows 1, 2 and 3 before x
    // reaches 4 and the loop ends.
    Ddl(QStringLiteral("CREATE PROCEDURE %1(n integer) RETURNS (x integer) "
                       "AS BEGIN x = 1; WHILE (x <= n) DO BEGIN SUSPEND; x = x + 1; END END")
            .arg(rows));
    drops.append(QStringLiteral("DROP PROCEDURE ") + rows);

    TDbStoredProc f(conn.get());
    f.SetStoredProcName(fn);
    // Naming the function is enough to fill the parameter list. The result comes first, at index
    // 0, so the inputs a and b are at 1 and 2.
    ASSERT_EQ(f.Params().Count(), 3);
    EXPECT_EQ(f.Params()[0].ParamType(), ptResult);
    EXPECT_EQ(f.Params()[1].ParamType(), ptInput);
    f.Params()[1].SetValue(2);
    f.Params()[2].SetValue(3);
    f.ExecProc();
    EXPECT_EQ(f.Params()[0].Value().toInt(), 5);

    TDbStoredProc p(conn.get());
    p.SetStoredProcName(proc);
    // For a procedure the outputs follow the inputs: a, b, total, c. With a = 4 and b = 5 they
    // become 9 and x4.
    ASSERT_EQ(p.Params().Count(), 4);
    EXPECT_EQ(p.Params()[2].ParamType(), ptOutput);
    p.Params().ParamByName(QStringLiteral("a")).SetValue(4);
    p.Params().ParamByName(QStringLiteral("b")).SetValue(5);
    p.ExecProc();
    EXPECT_EQ(p.Params().ParamByName(QStringLiteral("total")).Value().toInt(), 9);
    EXPECT_EQ(p.Params().ParamByName(QStringLiteral("c")).AsString(), QStringLiteral("x4"));

    TDbStoredProc s(conn.get());
    s.SetStoredProcName(rows);
    s.Params().ParamByName(QStringLiteral("n")).SetValue(3);
    // Open instead of ExecProc, because this procedure is read as a set of rows and not for a
    // single set of output values.
    s.Open();
    EXPECT_EQ(s.RecordCount(), 3);

    // EXECUTE BLOCK with SUSPEND returns rows like a selectable procedure.
    auto block = Query(QStringLiteral(
        "EXECUTE BLOCK RETURNS (x integer) AS BEGIN x = 1; SUSPEND; x = 2; SUSPEND; END"));
    block->Open();
    EXPECT_EQ(block->RecordCount(), 2);

    TDbStoredProc missing(conn.get());
    // An unknown name is already refused when it is set, since the parameters are looked up at
    // that point, before any execution.
    EXPECT_THROW(missing.SetStoredProcName(UniqueName("tvm_nothing")), EDbError);
}

// FLOAT values arrive as the double their fewest digits read as (not the widened single's
// noise: 0.1 as 0.100000001490116), in a query, a procedure's outputs and its rows; the largest
// single in digits the server takes back (its own shortest digits lie past it).
TEST_F(DbFirebird, SinglesKeepTheirDigits)
{
    const QString t = CreateTable("tvm_fb_single", QStringLiteral("id integer, f float"));
    // The values are written into the SQL text, so the server does the rounding to single
    // precision, not the client. The last entry becomes a SQL null.
    const char *const values[] = {"0.1", "19.99", "16777217", "3.4028234e38", "1.17549435e-38",
                                  "-1234.567", "NULL"};
    // 16777217 is 2^24 + 1, which a single cannot hold, so 16777216 is expected. 1.17549435e-38
    // needs only the digits 1.1754944e-38 to name the same single. The largest single is about
    // 3.40282347e38; its shortest form 3.4028235e38 lies above it, hence 3.4028234e38.
    const QVariant singles[] = {0.1,           19.99,     16777216.0, 3.4028234e38,
                                1.1754944e-38, -1234.567, QVariant()};
    for (int i = 0; i < 7; ++i)
        Ddl(QStringLiteral("INSERT INTO %1 VALUES (%2, %3)").arg(t).arg(i).arg(values[i]));
    const QString rows = UniqueName("tvm_fb_srows"), out = UniqueName("tvm_fb_sout");
    Ddl(QStringLiteral("CREATE PROCEDURE %1 RETURNS (f float) AS BEGIN FOR SELECT f FROM %2 "
                       "ORDER BY id INTO :f DO SUSPEND; END")
            .arg(rows, t));
    drops.append(QStringLiteral("DROP PROCEDURE ") + rows);
    Ddl(QStringLiteral("CREATE PROCEDURE %1(a float) RETURNS (r float) AS BEGIN r = a; END")
            .arg(out));
    drops.append(QStringLiteral("DROP PROCEDURE ") + out);

    auto q = Query(QStringLiteral("SELECT f FROM %1 ORDER BY id").arg(t));
    q->Open();
    TDbStoredProc s(conn.get());
    s.SetStoredProcName(rows);
    s.Open();
    // The query and the selectable procedure return the same seven rows in the same order, so one
    // loop checks both through their common base class. The casts give the list a single element
    // type.
    for (TDbDataSet *set : {static_cast<TDbDataSet *>(q.get()), static_cast<TDbDataSet *>(&s)}) {
        ASSERT_EQ(set->RecordCount(), 7);
        for (int i = 0; i < 7; ++i) {
            const TDbField *f = set->Fields(0);
            EXPECT_EQ(f->IsNull(), singles[i].isNull()) << values[i];
            if (!f->IsNull())
                EXPECT_EQ(f->Value(), singles[i]) << values[i] << ": " << f->AsString().toStdString();
            set->Next();
        }
    }
    TDbStoredProc p(conn.get());
    p.SetStoredProcName(out);
    // 0.1 passes through a FLOAT in both directions, as input a and output r, and must come back
    // as 0.1 and not as the widened single.
    p.Params().ParamByName(QStringLiteral("a")).SetValue(0.1);
    p.ExecProc();
    EXPECT_EQ(p.Params().ParamByName(QStringLiteral("r")).Value(), QVariant(0.1));
}

TEST_F(DbFirebird, MetadataOfEveryKind)
{
    // The underscore is a one-character wildcard in LIKE patterns, so it is taken out of the
    // common prefix. The two tables then differ only in an underscore against an X, and a name
    // used as a pattern would match both.
    const QString base = UniqueName("tvmmeta").remove(QLatin1Char('_'));
    const QString t1 = (base + QStringLiteral("_a")).toUpper();
    const QString t2 = (base + QStringLiteral("xa")).toUpper();
    Ddl(QStringLiteral("CREATE TABLE %1 (id integer primary key, code varchar(20) not null unique, "
                       "note blob sub_type text, amount numeric(10,2) default 0)")
            .arg(t1));
    drops.append(QStringLiteral("DROP TABLE ") + t1);
    Ddl(QStringLiteral("CREATE TABLE %1 (other integer)").arg(t2));
    drops.append(QStringLiteral("DROP TABLE ") + t2);

    auto names = [](TDbDataSet &ds) {
        return ds.FieldNames().join(QLatin1Char(',')).toStdString();
    };
    auto column = [](TDbDataSet &ds, const char *name) {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out.append(ds.FieldByName(QLatin1String(name))->AsString());
        return out;
    };
    TDbMetadataArgs a;
    a.TablePattern = base + QStringLiteral("%"); // unquoted names are stored in upper case
    auto tables = conn->Metadata(TDbMetadataKind::Tables, a);
    EXPECT_EQ(names(*tables), "TABLE_CAT,TABLE_SCHEM,TABLE_NAME,TABLE_TYPE,REMARKS");
    QStringList found = column(*tables, "TABLE_NAME");
    // Both lists are sorted before the comparison, so the test does not depend on the order in
    // which the server lists tables.
    found.sort();
    QStringList expected{t1, t2};
    expected.sort();
    EXPECT_EQ(found, expected);
    EXPECT_EQ(column(*tables, "TABLE_TYPE"),
              (QStringList{QStringLiteral("TABLE"), QStringLiteral("TABLE")}));
    EXPECT_TRUE(conn->GetTableNames(QString(), t1).contains(t1));

    TDbMetadataArgs c;
    c.Table = t1;
    auto cols = conn->Metadata(TDbMetadataKind::Columns, c);
    EXPECT_EQ(
        names(*cols),
        "TABLE_CAT,TABLE_SCHEM,TABLE_NAME,COLUMN_NAME,DATA_TYPE,TYPE_NAME,COLUMN_SIZE,BUFFER_"
        "LENGTH,"
        "DECIMAL_DIGITS,NUM_PREC_RADIX,NULLABLE,REMARKS,COLUMN_DEF,ORDINAL_POSITION,IS_NULLABLE");
    // The columns must come in the order of their definition, because the checks below step
    // through them with Next instead of looking them up by name.
    EXPECT_EQ(column(*cols, "COLUMN_NAME"),
              (QStringList{QStringLiteral("ID"), QStringLiteral("CODE"), QStringLiteral("NOTE"),
                           QStringLiteral("AMOUNT")}));
    cols->First();
    EXPECT_TRUE(IsIntegerFieldType(
        TFieldType(cols->FieldByName(QStringLiteral("DATA_TYPE"))->AsInteger())));
    cols->Next();
    EXPECT_EQ(cols->FieldByName(QStringLiteral("COLUMN_SIZE"))->AsInteger(), 20);
    EXPECT_EQ(cols->FieldByName(QStringLiteral("IS_NULLABLE"))->AsString(), QStringLiteral("NO"));
    EXPECT_EQ(cols->FieldByName(QStringLiteral("ORDINAL_POSITION"))->AsInteger(), 2);
    cols->Next();
    EXPECT_EQ(cols->FieldByName(QStringLiteral("DATA_TYPE"))->AsInteger(), int(ftWideMemo));
    cols->Next();
    EXPECT_EQ(cols->FieldByName(QStringLiteral("DATA_TYPE"))->AsInteger(), int(ftFMTBcd));
    EXPECT_EQ(cols->FieldByName(QStringLiteral("COLUMN_SIZE"))->AsInteger(), 10);
    EXPECT_EQ(cols->FieldByName(QStringLiteral("DECIMAL_DIGITS"))->AsInteger(), 2);
    // The default is given as the bare value 0, without the keyword DEFAULT from the table
    // definition.
    EXPECT_EQ(cols->FieldByName(QStringLiteral("COLUMN_DEF"))->AsString(), QStringLiteral("0"));
    // Table is an exact name, not a pattern: read as LIKE, this text would match both tables, so
    // an empty result is the right one.
    c.Table = base + QStringLiteral("_%");
    EXPECT_TRUE(conn->Metadata(TDbMetadataKind::Columns, c)->IsEmpty());
    c.Table = t1.toLower(); // an unquoted name as typed

    auto pk = conn->Metadata(TDbMetadataKind::PrimaryKeys, c);
    EXPECT_EQ(names(*pk), "TABLE_CAT,TABLE_SCHEM,TABLE_NAME,COLUMN_NAME,KEY_SEQ,PK_NAME");
    EXPECT_EQ(column(*pk, "COLUMN_NAME"), QStringList{QStringLiteral("ID")});
    EXPECT_EQ(column(*pk, "KEY_SEQ"), QStringList{QStringLiteral("1")});
    // The argument set is reused, so the lower-case table name set above applies to the index
    // listing too. Each index listed must then be unique, among them the one behind the UNIQUE on
    // CODE.
    c.UniqueOnly = true;
    auto ix = conn->Metadata(TDbMetadataKind::IndexInfo, c);
    EXPECT_EQ(names(*ix), "TABLE_CAT,TABLE_SCHEM,TABLE_NAME,NON_UNIQUE,INDEX_QUALIFIER,INDEX_NAME,"
                          "TYPE,ORDINAL_POSITION,"
                          "COLUMN_NAME,ASC_OR_DESC,CARDINALITY,PAGES,FILTER_CONDITION");
    EXPECT_TRUE(column(*ix, "COLUMN_NAME").contains(QStringLiteral("CODE")));
    for (ix->First(); !ix->Eof(); ix->Next())
        EXPECT_FALSE(ix->FieldByName(QStringLiteral("NON_UNIQUE"))->AsBoolean());

    EXPECT_EQ(names(*conn->Metadata(TDbMetadataKind::Catalogs, {})), "TABLE_CAT");
    EXPECT_EQ(names(*conn->Metadata(TDbMetadataKind::Schemas, {})), "TABLE_SCHEM,TABLE_CATALOG");
    EXPECT_TRUE(column(*conn->Metadata(TDbMetadataKind::TableTypes, {}), "TABLE_TYPE")
                    .contains(QStringLiteral("TABLE")));

    // Upper-cased at once, so that the name can be compared directly with the stored form the
    // metadata returns.
    const QString fn = UniqueName("tvm_fb_meta_fn").toUpper();
    Ddl(QStringLiteral(
            "CREATE FUNCTION %1(a integer, b varchar(10)) RETURNS integer AS BEGIN RETURN a; END")
            .arg(fn));
    drops.append(QStringLiteral("DROP FUNCTION ") + fn);
    TDbMetadataArgs pa;
    pa.ProcedurePattern = fn;
    auto procs = conn->Metadata(TDbMetadataKind::Procedures, pa);
    EXPECT_EQ(names(*procs), "PROCEDURE_CAT,PROCEDURE_SCHEM,PROCEDURE_NAME,REMARKS,PROCEDURE_TYPE");
    EXPECT_EQ(column(*procs, "PROCEDURE_NAME"), QStringList{fn});
    // In PROCEDURE_TYPE a function is listed as 2, a procedure as 1, as the next listing shows.
    EXPECT_EQ(column(*procs, "PROCEDURE_TYPE"), QStringList{"2"});
    // A procedure with output parameters is listed as a procedure, not as a function.
    const QString proc = UniqueName("tvm_fb_meta_sp").toUpper();
    Ddl(QStringLiteral("CREATE PROCEDURE %1(a integer) RETURNS (b integer) AS BEGIN b = a; "
                       "SUSPEND; END")
            .arg(proc));
    drops.append(QStringLiteral("DROP PROCEDURE ") + proc);
    TDbMetadataArgs sp;
    sp.ProcedurePattern = proc;
    auto procList = conn->Metadata(TDbMetadataKind::Procedures, sp);
    EXPECT_EQ(column(*procList, "PROCEDURE_NAME"), QStringList{proc});
    EXPECT_EQ(column(*procList, "PROCEDURE_TYPE"), QStringList{"1"});
    TDbMetadataArgs p;
    p.Procedure = fn;
    auto pc = conn->Metadata(TDbMetadataKind::ProcedureColumns, p);
    EXPECT_EQ(
        names(*pc),
        "PROCEDURE_CAT,PROCEDURE_SCHEM,PROCEDURE_NAME,COLUMN_NAME,COLUMN_TYPE,DATA_TYPE,TYPE_NAME,"
        "PRECISION,LENGTH,SCALE,RADIX,NULLABLE,REMARKS");
    // The function's return value is listed before its two inputs, the same order TDbStoredProc
    // uses for its parameters.
    EXPECT_EQ(
        column(*pc, "COLUMN_TYPE"),
        (QStringList{QString::number(pctReturn), QString::number(pctIn), QString::number(pctIn)}));

    EXPECT_FALSE(conn->ServerVersion().isEmpty());
    EXPECT_TRUE(conn->ClientVersion().contains(QLatin1String("Firebird")))
        << conn->ClientVersion().toStdString();
    EXPECT_TRUE(conn->LibraryPath().contains(QLatin1String("libfbclient")))
        << conn->LibraryPath().toStdString();
}

TEST_F(DbFirebird, ConnectFailuresAreClear)
{
    TDbConnectionProperties p = props;
    p.LibraryLocation = QStringLiteral("/nonexistent/libfbclient.so.2");
    TDbConnection missing;
    missing.SetProperties(p);
    try {
        missing.Connect();
        FAIL() << "connected without a client library";
    } catch (const EDbDriverLoadError &e) {
        // The message must name the path that was tried, so that a wrong setting can be found from
        // the error alone.
        EXPECT_TRUE(e.Message().contains(QLatin1String("/nonexistent/libfbclient.so.2")));
    }
    // Starts again from the working settings. Otherwise the bad library path would still be in p
    // and Connect would fail before the password was ever checked.
    p = props;
    p.Password = QStringLiteral("wrong");
    TDbConnection denied;
    denied.SetProperties(p);
    EXPECT_THROW(denied.Connect(), EDbError);
    EXPECT_FALSE(denied.Connected());
}

} // namespace
