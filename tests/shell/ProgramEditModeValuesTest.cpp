// The real program on a virtual display (xvfb-run, xdotool) under TZ=Europe/Berlin, against
// each server: a table run for editing with Ctrl+E, a value typed into a cell with F2 and
// posted by leaving the row, and every row compared with a twin row the server's own client
// wrote with UPDATE ... SET col = <the same text>. The program's own readers once kept part
// of such a text and stored the rest without a word: an era dropped, a zone other than +hh
// dropped, a clock time in the desktop's spring gap moved, money read through a double.
#include "../support/ServerClient.h"
#include "../support/TestLogins.h"
#include "support/OnlyLogin.h"
#include "support/VirtualDisplayRun.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using DbTest::Kind;

// $1 the program, $2 the login's key, $3 its password, $4 the script, $5 the clipboard's
// reader (ProgramGridCopyKeysTest.cpp), then for each case its row, its column's place and
// the text typed. Each refused post prints "refused <row>". The text "<delete>" clicks the
// cell with the mouse twice (a small table's narrow columns; the second click opens its
// editor) and presses the edit bar's Delete record, answering Yes.
const char *kTypeScenario = R"sh(
set -u
prog=$1; key=$2; password=$3; script=$4; reader=$5; shift 5
export QT_QPA_PLATFORM=xcb TZ=Europe/Berlin
"$prog" -u:"$key" ${password:+-p:"$password"} "$script" & pid=$!
w=$(await_window --onlyvisible --name "$key")
[ -n "$w" ] || { echo "no window"; kill $pid; exit 1; }
sleep 2
keys() { xdotool windowfocus --sync "$w" 2>/dev/null; xdotool key --delay 60 "$@"; sleep 0.2; }
# A message box of the program's: a visible window of its own besides the main one.
box() { xdotool search --onlyvisible --pid $pid 2>/dev/null | grep -vx "$w" | head -1; }
keys ctrl+e
# The grid takes the focus once the run has filled it (before, Ctrl+R leaves it in the
# editor, where Ctrl+C copies nothing): its first cell copied and read by a second program.
for i in $(seq 1 60); do
    sleep 0.5
    keys ctrl+r ctrl+Home ctrl+c
    [ -n "$("$reader" --tavrimoor-child=clipboard-hex 2>/dev/null)" ] && break
done
sleep 1
while [ $# -ge 3 ]; do
    row=$1; col=$2; text=$3; shift 3
    if [ "$text" = "<delete>" ]; then
        for i in 1 2; do
            xdotool mousemove --window "$w" $((45 + 35 * col)) $((383 + 20 * (row - 1))) click 1
            sleep 1
        done
        xdotool mousemove --window "$w" 232 333 click 1
        sleep 1
        b=$(box)
        [ -n "$b" ] && { xdotool windowfocus --sync "$b" 2>/dev/null; xdotool key Return; }
        sleep 1
        continue
    fi
    moves="ctrl+Home"
    for i in $(seq 2 "$row"); do moves="$moves Down"; done
    for i in $(seq 1 "$col"); do moves="$moves Right"; done
    keys $moves F2 ctrl+a BackSpace
    xdotool type --delay 40 "$text"
    # Leaving the row posts it; the last one leaves upwards, away from the insert row.
    if [ $# -ge 3 ]; then keys Down; else keys Up; fi
    sleep 0.5
    b=$(box)
    if [ -n "$b" ]; then
        echo "refused $row"
        xdotool windowfocus --sync "$b" 2>/dev/null; xdotool key Return; sleep 0.3
        keys Escape Escape
    fi
done
sleep 0.5
kill $pid; wait $pid 2>/dev/null
exit 0
)sh";

struct TypedCase
{
    const char *Column;
    const char *Typed;
};

struct ServerCases
{
    const char *Columns; // after the key
    const char *Shown;   // the client's text of column %1
    const char *Session; // the program's own session settings, given to the client too
    std::vector<TypedCase> Cases;
};

const char *const kGap = "2024-03-31T02:30:00";

ServerCases CasesFor(Kind kind)
{
    switch (kind) {
    case Kind::Pg:
        return {"d date, ts timestamp(6), tz timestamptz(6), m money, r real, f float8, n "
                "numeric(5,2), iv interval, b boolean",
                "coalesce('[' || %1::text || ']', '<null>')",
                "SET DateStyle = 'ISO, YMD';",
                {{"d", "0044-03-15 BC"},
                 {"ts", "0044-03-15 10:00:00 BC"},
                 {"ts", kGap},
                 {"tz", "2024-06-01 12:00:00 +05"},
                 {"tz", "2024-06-01 12:00:00 UTC"},
                 {"tz", "2024-06-01T12:00:00Z"},
                 {"m", "1234567890123456.78"},
                 {"m", "92233720368547758.07"},
                 {"m", "$1,234.56"},
                 {"r", "0.1"},
                 {"r", "3.14159265358979"},
                 {"f", "0.1"},
                 {"n", "1.005"},
                 {"n", "1.5"},
                 {"iv", "90 minutes"},
                 {"iv", "1 day 25:00"},
                 {"b", "yes"},
                 {"b", "on"},
                 {"b", "1"},
                 {"tz", "2024-06-01 12:00:00.1234567+05"},
                 {"ts", "2024-06-01 12:00:00.1234567"}}};
    case Kind::Mysql:
        // (An integer column rounds a typed fraction, a BINARY(n) pads with zero bytes: the
        // read-back once took such a row for one a trigger had changed, and undid the edit.)
        return {"dt datetime(6), ts timestamp(6) null, i int, bn binary(4), f float, dd double, n "
                "decimal(5,2), v varchar(10), c char(5), dt0 datetime",
                "coalesce(hex(%1), '<null>')",
                "",
                {{"dt", "2024-06-01 12:00:00 UTC"},
                 {"dt", kGap},
                 {"ts", "2024-06-01 12:00:00+05:00"},
                 {"ts", kGap},
                 {"i", "1.6"},
                 {"i", "2.5"},
                 {"bn", "ab"},
                 {"f", "0.1"},
                 {"f", "16777217"},
                 {"dd", "0.1"},
                 {"n", "1.005"},
                 {"n", "1.5"},
                 {"v", "ab  "},
                 {"c", "ab  "},
                 {"dt0", "2024-06-01 12:00:00.6"},
                 {"i", "1e1"}}};
    case Kind::Firebird:
        return {"ts timestamp, t time, n numeric(5,2), dc decimal(9,3), c char(5), v varchar(10), "
                "b boolean, f float, d double precision",
                "coalesce(cast(%1 as varchar(40)), '<null>')",
                "",
                {{"ts", kGap},
                 {"ts", "2024-03-31 02:30:00"},
                 {"t", "12:00:00.12345"},
                 {"n", "1.005"},
                 {"n", "1.5"},
                 {"dc", "2.0005"},
                 {"c", "ab"},
                 {"v", "ab  "},
                 {"b", "true"},
                 {"b", "TRUE"},
                 {"f", "0.1"},
                 {"d", "0.1"},
                 {"ts", "2024-06-01 12:00:00.12345"}}};
    default:
        return {"ts timestamp, i integer, n numeric, r real, t text, dm decimal(5,2)",
                "typeof(%1) || ':' || quote(%1)",
                "",
                {{"ts", kGap},
                 {"ts", "2024-03-31 02:30:00"},
                 {"i", "01"},
                 {"i", "1.0"},
                 {"i", " 1"},
                 {"n", "1.0"},
                 {"n", "1e2"},
                 {"n", "0.1"},
                 {"r", "1"},
                 {"r", "01"},
                 {"t", "01"},
                 {"dm", "1.005"},
                 {"i", "x"}}};
    }
}

class ProgramEditModeValues : public testing::TestWithParam<TestSupport::TTestBackend>
{
protected:
    // Saves the only login the program finds, to the test's server under a new key; false
    // where the server is not configured (login.Skip says why).
    bool SaveLogin(const char *prefix)
    {
        key = DbTest::UniqueName(prefix);
        login = TestSupport::MakeTestLogin(key, GetParam().protocol, GetParam().variable,
                                           QDir(dir.path()));
        if (!login.Item)
            return false;
        TestSupport::SaveOnlyLogin(login);
        return true;
    }

    QTemporaryDir dir;
    QString key;
    TestSupport::TTestLogin login;
};

} // namespace

TEST_P(ProgramEditModeValues, TypedTextIsStoredAsTheClientStoresTheSameLiteral)
{
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to press keys in the program";
    const TestSupport::TTestBackend &b = GetParam();
    if (!SaveLogin("tvm_etype"))
        GTEST_SKIP() << login.Skip.toStdString();
    const ServerCases s = CasesFor(b.kind);
    const QString sqlite = dir.filePath(QStringLiteral("t.db"));
    const QString session = QString::fromLatin1(s.Session);
    auto client = [&](const QString &sql) {
        return TestSupport::ClientRows(b.kind, session + sql, sqlite);
    };
    QStringList names;
    for (const QString &c : QString::fromLatin1(s.Columns).split(QStringLiteral(", ")))
        names << c.section(u' ', 0, 0);
    const QString edited = DbTest::UniqueName("tvm_etyp");
    const QString twin = DbTest::UniqueName("tvm_etwn");
    for (const QString &table : {edited, twin}) {
        client(QStringLiteral("create table %1 (id integer not null primary key, %2)")
                   .arg(table, QString::fromLatin1(s.Columns)));
        for (size_t i = 0; i < s.Cases.size(); ++i)
            client(QStringLiteral("insert into %1 (id) values (%2)").arg(table).arg(i + 1));
    }
    const QString script = dir.filePath(QStringLiteral("edit.sql"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("select id, %1 from %2 order by id;\n")
                       .arg(names.join(QStringLiteral(", ")), edited)
                       .toUtf8());
    }
    QStringList args{key, login.Password, script, TestSupport::executablePath()};
    for (size_t i = 0; i < s.Cases.size(); ++i) {
        const TypedCase &c = s.Cases[i];
        args << QString::number(i + 1) << QString::number(names.indexOf(c.Column) + 1)
             << QString::fromUtf8(c.Typed);
        client(QStringLiteral("UPDATE %1 SET %2 = '%3' WHERE id = %4")
                   .arg(twin, QLatin1String(c.Column), QString::fromUtf8(c.Typed))
                   .arg(i + 1));
    }
    const QString out = TestSupport::RunOnVirtualDisplay(
        dir.path(), QStringLiteral("1280x1024x24"), kTypeScenario, args);

    // Every row as the client shows it, in hex; a row the client refused stays empty in
    // both tables, and the program said so for exactly those rows.
    QStringList refusedByClient;
    for (size_t i = 0; i < s.Cases.size(); ++i) {
        const TypedCase &c = s.Cases[i];
        const QString read = QStringLiteral("select %1 from %2 where id = %3;")
                                 .arg(QString::fromLatin1(s.Shown).arg(QLatin1String(c.Column)));
        const QString want = client(read.arg(twin).arg(i + 1)).join(u'\n');
        const QString got = client(read.arg(edited).arg(i + 1)).join(u'\n');
        EXPECT_EQ(got.toUtf8().toHex(' ').toStdString(), want.toUtf8().toHex(' ').toStdString())
            << c.Column << " typed '" << c.Typed << "': " << got.toStdString() << " / "
            << want.toStdString();
        if (want.contains(QLatin1String("<null>")) || want == QLatin1String("null:NULL"))
            refusedByClient << QStringLiteral("refused %1").arg(i + 1);
    }
    QStringList refused = out.split(u'\n', Qt::SkipEmptyParts);
    refused.removeIf([](const QString &l) { return !l.startsWith(QLatin1String("refused")); });
    EXPECT_EQ(refused.join(u',').toStdString(), refusedByClient.join(u',').toStdString());
    for (const QString &table : {edited, twin})
        client(DbTest::DropTable(b.kind, table));
}

TEST_P(ProgramEditModeValues, ARowAnotherTableOrTimeHoldsIsNotWritten)
{
    // Rows typed over in edit mode that the table's current row of that key is not: a UNION's
    // rows from its second table (the server describes every row by the first table, which
    // once took the edit of a row it never held), and MariaDB history rows read by the session
    // reading as of another time or by a history partition named (each shares its key with
    // the current row, which an edit once overwrote); PostgreSQL rows keyed only by a unique
    // column that may be null, and tables whose rules write elsewhere or nothing; an edit in
    // the user's own transaction, never committed. Nothing of either table changes.
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to press keys in the program";
    const TestSupport::TTestBackend &b = GetParam();
    if (!SaveLogin("tvm_eunion"))
        GTEST_SKIP() << login.Skip.toStdString();
    const QString sqlite = dir.filePath(QStringLiteral("t.db"));
    auto client = [&](const QString &sql) { return TestSupport::ClientRows(b.kind, sql, sqlite); };
    struct Case
    {
        // %1 and %2 the two tables, %3 (in Script) the time the history row was current
        QStringList Setup;
        QString Script, Read, Row;
    };
    std::vector<Case> cases{
        {{"create table %1 (id integer not null primary key, v varchar(10))",
          "create table %2 (id integer not null primary key, v varchar(10))",
          "insert into %1 values (1, 'f1')", "insert into %1 values (2, 'f2')",
          "insert into %1 values (3, 'f3')", "insert into %2 values (1, 's1')",
          "insert into %2 values (2, 's2')", "insert into %2 values (3, 's3')"},
         "select v, id from %1 union all select v, id from %2",
         "select v from %1 union all select v from %2",
         // the second table's first row
         "4"}};
    if (b.kind == Kind::Mysql || b.kind == Kind::OdbcSqlite)
        // The user's own open transaction, never committed: the program ends and its edit
        // with it.
        cases.push_back({{"create table %1 (id integer not null primary key, v varchar(10))",
                          "insert into %1 values (1, 'a')", "insert into %1 values (2, 'b')",
                          "create table %2 (id integer)"},
                         b.kind == Kind::Mysql
                             ? "start transaction; select v, id from %1 order by id"
                             : "begin; select v, id from %1 order by id",
                         "select v from %1 order by id",
                         "1"});
    if (b.kind == Kind::Pg) {
        cases.push_back({{"create table %1 (id integer unique, v varchar(10))",
                          "insert into %1 values (null, 'a'), (null, 'b'), (1, 'c')",
                          "create table %2 (id integer)"},
                         "select v, id from %1 order by v",
                         "select coalesce(id::text, 'n') || v from %1 order by v",
                         "1"});
        cases.push_back(
            {{"create table %1 (id integer primary key, v varchar(10))",
              "insert into %1 values (1, 'a'), (2, 'b'), (3, 'c')", "create table %2 (id integer)",
              "create rule %1_r as on update to %1 do instead update %1 set v = "
              "new.v where id = old.id + 1"},
             "select v, id from %1 order by id",
             "select id || v from %1 order by id",
             "1"});
        cases.push_back(
            {{"create table %1 (id integer primary key, v varchar(10))",
              "insert into %1 values (1, 'a'), (2, 'b'), (3, 'c')", "create table %2 (id integer)",
              "create rule %1_r as on update to %1 do instead nothing"},
             "select v, id from %1 order by id",
             "select id || v from %1 order by id",
             "1"});
    }
    if (b.kind == Kind::Mysql) {
        const QStringList versioned{
            "create table %1 (id int primary key, v varchar(20)) with system versioning",
            "create table %2 (id int primary key, v varchar(20)) with system versioning "
            "partition by system_time (partition p_hist history, partition p_cur current)",
            "insert into %1 values (1, 'old'), (2, 'old')",
            "insert into %2 values (1, 'old'), (2, 'old')", "update %1 set v = 'cur'",
            "update %2 set v = 'cur'"};
        // (The current row's end is the far end of time.)
        const QString history =
            QStringLiteral("select concat_ws('|', id, v, row_end > '2030-01-01') from %1 for "
                           "system_time all union all select concat_ws('|', id, v, row_end > "
                           "'2030-01-01') from %2 for system_time all order by 1");
        // (Row 2 is typed over: leaving it upwards posts it.)
        cases.push_back({versioned,
                         "set system_versioning_asof = '%3'; select v, id from %1 order by id",
                         history, "2"});
        cases.push_back(
            {versioned, "select v, id from %2 partition (p_hist) order by id", history, "2"});
    }
    for (const Case &c : cases) {
        const QString first = DbTest::UniqueName("tvm_eufst");
        const QString second = DbTest::UniqueName("tvm_eusnd");
        const auto named = [&](QString sql) {
            return sql.replace(QStringLiteral("%1"), first).replace(QStringLiteral("%2"), second);
        };
        for (const QString &sql : c.Setup)
            client(named(sql));
        QString text = named(c.Script);
        if (text.contains(QLatin1String("%3")))
            text.replace(QStringLiteral("%3"),
                         client(named("select cast(row_start as char) from %1 for system_time "
                                      "all where v = 'old' and id = 1"))
                             .value(0));
        SCOPED_TRACE(text.toStdString());
        const QString before = client(named(c.Read)).join(u'\n');
        const QString script = dir.filePath(QStringLiteral("other.sql"));
        {
            QFile file(script);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write((text + QStringLiteral(";\n")).toUtf8());
        }
        // The row's first column is typed over.
        const QString out = TestSupport::RunOnVirtualDisplay(
            dir.path(), QStringLiteral("1280x1024x24"), kTypeScenario,
            {key, login.Password, script, TestSupport::executablePath(), c.Row, "0", "edited"});
        const QString after = client(named(c.Read)).join(u'\n');
        EXPECT_EQ(after.toUtf8().toHex(' ').toStdString(), before.toUtf8().toHex(' ').toStdString())
            << after.toStdString() << "\n" << out.toStdString();
        for (const QString &table : {first, second})
            client(DbTest::DropTable(b.kind, table));
    }
}

TEST_P(ProgramEditModeValues, SqliteRowsAreEditedAndDeletedAtOnce)
{
    // A row typed into the insert row of an INTEGER PRIMARY KEY table and then typed over at
    // once: the ODBC driver gives no RETURNING row, and the new row's key stayed unknown, so
    // the second edit was refused until the query ran again. A cell of a table whose key has
    // no type clicked, then Delete record: the record edit the click opened made Delete do
    // nothing.
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to press keys in the program";
    const TestSupport::TTestBackend &b = GetParam();
    if (b.kind != Kind::OdbcSqlite)
        GTEST_SKIP() << "SQLite rowid tables and keys without a type";
    if (!SaveLogin("tvm_enew"))
        GTEST_SKIP() << login.Skip.toStdString();
    const QString sqlite = dir.filePath(QStringLiteral("t.db"));
    auto client = [&](const QString &sql) { return TestSupport::ClientRows(b.kind, sql, sqlite); };
    struct Case
    {
        const char *Columns, *Rows, *Order;
        QStringList Steps;
        const char *Read, *Left;
    };
    const Case cases[] = {
        {"id integer primary key, v text, d text default 'dflt'", "(1, 'a', 'x'), (2, 'b', 'y')",
         "id",
         // Row 3 is the insert row: typed into, then the new row typed over.
         {"3", "1", "new", "3", "1", "changed"},
         "id || '|' || v || '|' || d",
         "1|a|x 2|b|y 3|changed|dflt"},
        {"k primary key, v", "('a', 'x'), (2, 'y'), (3.5, 'z'), (x'41', 'w')", "rowid",
         {"3", "1", "<delete>", "1", "0", "<delete>"},
         "quote(k) || ' ' || v",
         "2 y X'41' w"},
    };
    for (const Case &c : cases) {
        const QString table = DbTest::UniqueName("tvm_enew");
        client(QStringLiteral("create table %1 (%2)").arg(table, QLatin1String(c.Columns)));
        client(QStringLiteral("insert into %1 values %2").arg(table, QLatin1String(c.Rows)));
        const QString columns = QString::fromLatin1(c.Columns)
                                    .split(QStringLiteral(", "))
                                    .replaceInStrings(QRegularExpression(QStringLiteral(" .*")),
                                                      QString())
                                    .join(QStringLiteral(", "));
        const QString script = dir.filePath(QStringLiteral("new.sql"));
        {
            QFile file(script);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QStringLiteral("select %1 from %2 order by %3;\n")
                           .arg(columns, table, QLatin1String(c.Order))
                           .toUtf8());
        }
        const QString out = TestSupport::RunOnVirtualDisplay(
            dir.path(), QStringLiteral("1280x1024x24"), kTypeScenario,
            QStringList{key, login.Password, script, TestSupport::executablePath()} + c.Steps);
        EXPECT_FALSE(out.contains(QLatin1String("refused"))) << out.toStdString();
        EXPECT_EQ(client(QStringLiteral("select %1 from %2 order by %3")
                             .arg(QLatin1String(c.Read), table, QLatin1String(c.Order)))
                      .join(u' ')
                      .toStdString(),
                  c.Left)
            << out.toStdString();
    }
}

TEST_P(ProgramEditModeValues, AnAuditedTableIsEditedAndAMovedRowUndone)
{
    // A table with an audit trigger (a log row after each update) and a trigger that moves a
    // row's key when its v is set to a text starting with "m": the first edit stands and is
    // logged; the second is read back away from its key, undone and told, and nothing of it
    // stays, its log row neither.
    if (TestSupport::VirtualDisplayMissing())
        GTEST_SKIP() << "xvfb-run and xdotool are needed to press keys in the program";
    const TestSupport::TTestBackend &b = GetParam();
    if (!SaveLogin("tvm_eaudit"))
        GTEST_SKIP() << login.Skip.toStdString();
    const QString sqlite = dir.filePath(QStringLiteral("t.db"));
    auto client = [&](const QString &sql) { return TestSupport::ClientRows(b.kind, sql, sqlite); };
    const QString t = DbTest::UniqueName("tvm_eaud");
    QStringList ddl{"create table %1 (id integer not null primary key, v varchar(10))",
                    "create table %1_log (op varchar(10))",
                    "insert into %1 values (1, 'r1')", "insert into %1 values (2, 'r2')"};
    switch (b.kind) {
    case Kind::Pg:
        ddl << "create function %1_a() returns trigger language plpgsql as $$ begin insert "
               "into %1_log values (tg_op); return null; end $$"
            << "create trigger %1_a after insert or update or delete on %1 for each row "
               "execute function %1_a()"
            << "create function %1_m() returns trigger language plpgsql as $$ begin if new.v "
               "like 'm%' then update %1 set id = id + 10 where id = new.id; end if; return "
               "null; end $$"
            << "create trigger %1_m after update of v on %1 for each row execute function "
               "%1_m()";
        break;
    case Kind::Mysql:
        ddl << "create trigger %1_a after update on %1 for each row insert into %1_log values "
               "('UPDATE')"
            << "create trigger %1_m before update on %1 for each row set new.id = if(new.v "
               "like 'm%', new.id + 10, new.id)";
        break;
    case Kind::Firebird:
        // (isql reads a body's ";" as the end of the statement but for another terminator)
        ddl << "set term ^ ;\ncreate trigger %1_a for %1 after update as begin insert into "
               "%1_log values ('UPDATE'); end^\ncreate trigger %1_m for %1 before update as "
               "begin if (new.v starting with 'm') then new.id = new.id + 10; end^\nset term "
               "; ^\ncommit";
        break;
    default:
        ddl << "create trigger %1_a after update on %1 begin insert into %1_log values "
               "('UPDATE'); end"
            << "create trigger %1_m after update of v on %1 when new.v like 'm%' begin update "
               "%1 set id = id + 10 where id = new.id; end";
        break;
    }
    for (const QString &sql : ddl)
        client(QString(sql).replace(QStringLiteral("%1"), t));
    const QString script = dir.filePath(QStringLiteral("audit.sql"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("select v, id from %1 order by id;\n").arg(t).toUtf8());
    }
    const QString out = TestSupport::RunOnVirtualDisplay(
        dir.path(), QStringLiteral("1280x1024x24"), kTypeScenario,
        {key, login.Password, script, TestSupport::executablePath(), "1", "0", "e1", "2", "0",
         "m2"});
    const QString rows = b.kind == Kind::Mysql ? QStringLiteral("concat(id, '|', v)")
                                               : QStringLiteral("id || '|' || v");
    EXPECT_EQ(client(QStringLiteral("select %1 from %2 order by id").arg(rows, t)).join(u' '),
              QStringLiteral("1|e1 2|r2"))
        << out.toStdString();
    EXPECT_EQ(client(QStringLiteral("select op from %1_log").arg(t)).join(u' '),
              QStringLiteral("UPDATE"));
    EXPECT_EQ(out.split(u'\n').filter(QStringLiteral("refused")).join(u','),
              QStringLiteral("refused 2"))
        << out.toStdString();
    for (const QString &table : {t, t + QStringLiteral("_log")})
        client(DbTest::DropTable(b.kind, table));
    if (b.kind == Kind::Pg)
        client(QStringLiteral("drop function %1_a(); drop function %1_m()").arg(t));
}

INSTANTIATE_TEST_SUITE_P(Servers, ProgramEditModeValues,
                         testing::ValuesIn(TestSupport::kTestBackends),
                         [](const auto &info) { return std::string(info.param.name); });
