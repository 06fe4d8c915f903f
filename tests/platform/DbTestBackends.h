#pragma once

#include <optional>

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAtomicInt>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

// The backends the conformance suite runs against. "pg" and "odbc_pg" need the server named by
// TAVRIMOOR_TEST_PG (a libpq keyword text); "odbc_sqlite" uses a file in a temporary folder;
// "mysql" and "firebird" the servers named by TAVRIMOOR_TEST_MYSQL and TAVRIMOOR_TEST_FB. The
// helpers after Properties give each backend's SQL for what the suite needs.
namespace DbTest {

enum class Kind
{
    Pg,
    OdbcSqlite,
    OdbcPg,
    Mysql,   // TAVRIMOOR_TEST_MYSQL
    Firebird // TAVRIMOOR_TEST_FB
};

inline Kind KindOf(const std::string &name)
{
    if (name == "pg")
        return Kind::Pg;
    if (name == "odbc_pg")
        return Kind::OdbcPg;
    if (name == "mysql")
        return Kind::Mysql;
    if (name == "firebird")
        return Kind::Firebird;
    return Kind::OdbcSqlite;
}

inline bool UsesPostgres(Kind k)
{
    return k == Kind::Pg || k == Kind::OdbcPg;
}

// Keyword value from "host=... port=..."; empty when absent.
inline QString PgKeyword(const QString &text, const QString &key)
{
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq) == key)
            return part.mid(eq + 1);
    }
    return QString();
}

// The DSN-less connect string of psqlODBC to the PostgreSQL server of the connection text.
inline QString OdbcPgConnectString(const QString &pg)
{
    return QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;DATABASE=%3")
        .arg(PgKeyword(pg, QStringLiteral("host")), PgKeyword(pg, QStringLiteral("port")),
             PgKeyword(pg, QStringLiteral("dbname")));
}

// A name no other test (or parallel run) uses.
inline QString UniqueName(const char *prefix)
{
    static QAtomicInt counter;
    return QStringLiteral("%1_%2_%3")
        .arg(QLatin1String(prefix))
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1));
}

// Properties of a server backend from its keyword text ("host=... port=... dbname=... user=...
// password=...").
inline TDbConnectionProperties ServerProperties(const QString &protocol, const QString &text)
{
    TDbConnectionProperties p;
    p.Protocol = protocol;
    p.HostName = PgKeyword(text, QStringLiteral("host"));
    p.Port = PgKeyword(text, QStringLiteral("port")).toInt();
    p.Database = PgKeyword(text, QStringLiteral("dbname"));
    p.User = PgKeyword(text, QStringLiteral("user"));
    p.Password = PgKeyword(text, QStringLiteral("password"));
    return p;
}

// Properties for a backend; sets skip to the reason when it cannot run here.
inline TDbConnectionProperties Properties(Kind kind, QTemporaryDir &dir, QString *skip)
{
    TDbConnectionProperties p;
    const QString pg = TestSupport::serverText("TAVRIMOOR_TEST_PG");
    if (UsesPostgres(kind) && pg.isEmpty()) {
        *skip = QStringLiteral("TAVRIMOOR_TEST_PG is not set: no PostgreSQL server given");
        return p;
    }
    switch (kind) {
    case Kind::Pg:
        p = ServerProperties(QStringLiteral("postgresql"), pg);
        break;
    case Kind::OdbcPg:
        p.Protocol = QStringLiteral("odbc_w");
        p.Database = OdbcPgConnectString(pg);
        p.User = PgKeyword(pg, QStringLiteral("user"));
        p.Password = PgKeyword(pg, QStringLiteral("password"));
        break;
    case Kind::Mysql:
    case Kind::Firebird: {
        const char *variable = kind == Kind::Mysql ? "TAVRIMOOR_TEST_MYSQL" : "TAVRIMOOR_TEST_FB";
        const QString text = TestSupport::serverText(variable);
        if (text.isEmpty()) {
            *skip = QStringLiteral("%1 is not set: no server given").arg(QLatin1String(variable));
            return p;
        }
        p = ServerProperties(
            kind == Kind::Mysql ? QStringLiteral("mysql") : QStringLiteral("firebird"), text);
        break;
    }
    case Kind::OdbcSqlite:
        p.Protocol = QStringLiteral("odbc_w");
        p.Database = QStringLiteral("DRIVER=SQLite3;Database=%1")
                         .arg(dir.filePath(QStringLiteral("test.db")));
        break;
    }
    return p;
}

// ---- Each backend's SQL for the suite ----

// Column types of the round-trip table.
struct TypeNames
{
    QString Double, Text, Timestamp, Blob;
};
inline TypeNames Types(Kind kind)
{
    switch (kind) {
    case Kind::OdbcSqlite:
        return {QStringLiteral("double"), QStringLiteral("text"), QStringLiteral("timestamp"),
                QStringLiteral("blob")};
    case Kind::Mysql:
        return {QStringLiteral("double"), QStringLiteral("text"), QStringLiteral("datetime(3)"),
                QStringLiteral("blob")};
    case Kind::Firebird:
        return {QStringLiteral("double precision"), QStringLiteral("blob sub_type text"),
                QStringLiteral("timestamp"), QStringLiteral("blob")};
    default:
        return {QStringLiteral("double precision"), QStringLiteral("text"),
                QStringLiteral("timestamp"), QStringLiteral("bytea")};
    }
}

// "SELECT <expr>" needs a table on Firebird.
inline QString Select(Kind kind, const QString &expressions)
{
    return QStringLiteral("SELECT ") + expressions +
           (kind == Kind::Firebird ? QStringLiteral(" FROM RDB$DATABASE") : QString());
}

// Rows x = 1..n in order, produced as they are fetched.
inline QString Counter(Kind kind, int n)
{
    switch (kind) {
    case Kind::Mysql:
        return QStringLiteral("SELECT seq AS x FROM seq_1_to_%1").arg(n);
    case Kind::Firebird:
        return QStringLiteral("EXECUTE BLOCK RETURNS (x integer) AS BEGIN x = 1; "
                              "WHILE (x <= %1) DO BEGIN SUSPEND; x = x + 1; END END")
            .arg(n);
    default:
        return QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                              "WHERE x < %1) SELECT x FROM c")
            .arg(n);
    }
}

// The same rows as one statement of a script (Firebird's EXECUTE BLOCK holds semicolons, which
// end a script's statement there).
inline QString ScriptCounter(Kind kind, int n)
{
    if (kind == Kind::Firebird) // thousands times the rest (a recursion stops at 1024)
        return QStringLiteral("WITH RECURSIVE a(i) AS (SELECT 0 FROM RDB$DATABASE UNION ALL "
                              "SELECT i + 1 FROM a WHERE i < %1), b(j) AS (SELECT 1 FROM "
                              "RDB$DATABASE UNION ALL SELECT j + 1 FROM b WHERE j < 1000) "
                              "SELECT a.i * 1000 + b.j AS x FROM a, b WHERE a.i * 1000 + b.j <= "
                              "%2 ORDER BY 1")
            .arg((n - 1) / 1000)
            .arg(n);
    return Counter(kind, n);
}

// A statement that inserts rows (id, name) = (101..600, 'bulk') into table and returns one
// row per inserted row.
inline QString BulkInsertReturning(Kind kind, const QString &table)
{
    switch (kind) {
    case Kind::Mysql:
        return QStringLiteral("INSERT INTO %1 (id, name) SELECT seq + 100, 'bulk' "
                              "FROM seq_1_to_500 RETURNING id")
            .arg(table);
    case Kind::Firebird:
        // (INSERT ... SELECT ... RETURNING of many rows is newer than Firebird 3.)
        return QStringLiteral("EXECUTE BLOCK RETURNS (id integer) AS BEGIN id = 101; "
                              "WHILE (id <= 600) DO BEGIN INSERT INTO %1 (id, name) "
                              "VALUES (:id, 'bulk'); SUSPEND; id = id + 1; END END")
            .arg(table);
    default:
        return QStringLiteral("INSERT INTO %1 (id, name) SELECT x + 100, 'bulk' FROM (%2) s "
                              "RETURNING id")
            .arg(table, Counter(kind, 500));
    }
}

// A statement that runs for minutes unless cancelled.
inline QString LongStatement(Kind kind)
{
    switch (kind) {
    case Kind::OdbcSqlite:
        return QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                              "WHERE x < 2000000000) SELECT count(*) FROM c");
    case Kind::Mysql:
        // (SLEEP() would end quietly when interrupted; a long join ends with an error.)
        return QStringLiteral(
            "SELECT sum(a.seq * b.seq) FROM seq_1_to_1000000 a, seq_1_to_1000000 b");
    case Kind::Firebird:
        return QStringLiteral(
            "SELECT COUNT(*) FROM RDB$TYPES a, RDB$TYPES b, RDB$TYPES c, RDB$TYPES d");
    default:
        return QStringLiteral("SELECT pg_sleep(60)");
    }
}

// A plain SELECT whose result is far too large to read in a test (a hundred million rows), so
// a fetch stopped after a few rows shows that the rest is never read.
inline QString HugeResult(Kind kind)
{
    switch (kind) {
    case Kind::Mysql:
        return QStringLiteral("SELECT a.seq, b.seq FROM seq_1_to_100000 a, seq_1_to_1000 b");
    case Kind::Firebird:
        return QStringLiteral(
            "SELECT a.RDB$TYPE, b.RDB$TYPE FROM RDB$TYPES a, RDB$TYPES b, RDB$TYPES c");
    case Kind::OdbcSqlite:
        return QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                              "WHERE x < 100000000) SELECT x, x FROM c");
    default:
        return QStringLiteral(
            "SELECT a.g, b.g FROM generate_series(1, 100000) a(g), generate_series(1, 1000) b(g)");
    }
}

// A SELECT that sends twenty rows at once (each large enough to leave the server's buffers as
// it is written), then works for minutes before its last row: a union with a long count.
inline QString RowsThenLongWork(Kind kind)
{
    switch (kind) {
    case Kind::Mysql:
        return QStringLiteral("SELECT seq, REPEAT('x', 20000) FROM seq_1_to_20 UNION ALL "
                              "SELECT sum(a.seq * b.seq), '' FROM seq_1_to_1000000 a, "
                              "seq_1_to_1000000 b");
    case Kind::Firebird:
        return QStringLiteral("SELECT FIRST 20 a.RDB$TYPE, LPAD('', 8000, 'x') FROM RDB$TYPES a "
                              "UNION ALL SELECT COUNT(*), '' FROM RDB$TYPES a, RDB$TYPES b, "
                              "RDB$TYPES c, RDB$TYPES d");
    case Kind::OdbcSqlite:
        return QStringLiteral(
            "WITH RECURSIVE f(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM f WHERE x < 20), "
            "c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000000) "
            "SELECT x, hex(zeroblob(10000)) FROM f UNION ALL SELECT count(*), '' FROM c");
    default:
        return QStringLiteral("SELECT g, repeat('x', 20000) FROM generate_series(1, 20) g "
                              "UNION ALL SELECT 0, pg_sleep(600)::text");
    }
}

// A query that gives, while the session numbered id (SessionIdQuery) runs a statement, the
// milliseconds the server has worked on it, and no row otherwise. Empty for SQLite.
inline QString StatementRunningMs(Kind kind, const QString &id)
{
    switch (kind) {
    case Kind::Mysql:
        return QStringLiteral("SELECT TIME_MS FROM information_schema.PROCESSLIST "
                              "WHERE ID = %1 AND COMMAND = 'Query'")
            .arg(id);
    case Kind::Firebird:
        return QStringLiteral("SELECT DATEDIFF(MILLISECOND FROM MON$TIMESTAMP TO "
                              "CURRENT_TIMESTAMP) FROM MON$STATEMENTS "
                              "WHERE MON$ATTACHMENT_ID = %1 AND MON$STATE = 1")
            .arg(id);
    case Kind::OdbcSqlite:
        return QString();
    default:
        return QStringLiteral("SELECT extract(epoch FROM clock_timestamp() - query_start) * 1000 "
                              "FROM pg_stat_activity WHERE pid = %1 AND state = 'active'")
            .arg(id);
    }
}

// What an abort answers when nothing runs, where the backend says: MariaDB's KILL QUERY
// succeeds, Firebird reports that there was nothing to cancel.
inline std::optional<bool> IdleAbortAnswer(Kind kind)
{
    switch (kind) {
    case Kind::Mysql:
        return true;
    case Kind::Firebird:
        return false;
    default:
        return std::nullopt;
    }
}

// The server's id of the session (one row, column "pid"), and the statement another session
// runs to end that session.
inline QString SessionIdQuery(Kind kind)
{
    switch (kind) {
    case Kind::Mysql:
        return QStringLiteral("SELECT CONNECTION_ID() AS pid");
    case Kind::Firebird:
        return QStringLiteral("SELECT CURRENT_CONNECTION AS pid FROM RDB$DATABASE");
    default:
        return QStringLiteral("SELECT pg_backend_pid() AS pid");
    }
}
inline QString KillSession(Kind kind, qlonglong id)
{
    switch (kind) {
    case Kind::Mysql:
        return QStringLiteral("KILL CONNECTION %1").arg(id);
    case Kind::Firebird:
        return QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(id);
    default:
        return QStringLiteral("SELECT pg_terminate_backend(%1)").arg(id);
    }
}

// The SQLSTATE of a query on a missing table, where the backend has a fixed one.
inline QString MissingTableState(Kind kind)
{
    switch (kind) {
    case Kind::Pg:
        return QStringLiteral("42P01");
    case Kind::Mysql:
    case Kind::Firebird:
        return QStringLiteral("42S02");
    default:
        return QString();
    }
}

// A name as the catalog keeps it when written unquoted.
inline QString StoredName(Kind kind, const QString &name)
{
    return kind == Kind::Firebird ? name.toUpper() : name;
}

inline QString DropTable(Kind kind, const QString &name)
{
    return (kind == Kind::Firebird ? QStringLiteral("DROP TABLE ")
                                   : QStringLiteral("DROP TABLE IF EXISTS ")) +
           name;
}

inline QString DropIndex(Kind kind, const QString &index, const QString &table)
{
    return kind == Kind::Mysql ? QStringLiteral("DROP INDEX %1 ON %2").arg(index, table)
                               : QStringLiteral("DROP INDEX ") + index;
}

// Runs DDL. Firebird lets DDL of sessions running at the same time (the other tests) fail with
// an update conflict on its system tables when they commit; such DDL is simply run again.
inline void Ddl(TDbConnection &conn, const QString &sql)
{
    for (int attempt = 1;; ++attempt) {
        try {
            conn.ExecuteDirect(sql);
            return;
        } catch (const EDbError &e) {
            if (e.NativeCode() != 335544336 || attempt == 50) // isc_deadlock
                throw;
            QThread::msleep(20);
        }
    }
}

// The first column of a query's rows, as text.
inline QStringList FirstColumn(TDbConnection &conn, const QString &sql)
{
    TDbQuery q(&conn);
    q.SetSQL(sql);
    q.Open();
    QStringList values;
    for (q.First(); !q.Eof(); q.Next())
        values << q.Fields(0)->AsString();
    q.Close();
    return values;
}

// Runs the statements that undo a test, reconnecting first when the session was lost; one that
// fails is passed over.
template <typename Run> void RunDrops(TDbConnection &conn, const QStringList &drops, Run run)
{
    for (const QString &drop : drops) {
        try {
            if (!conn.Connected())
                conn.Reconnect();
            run(drop);
        } catch (const EDbError &) {
        }
    }
}

// Waits (polling) until done() holds, for timeoutMs at most; returns whether it held.
template <typename Pred> bool WaitUntil(Pred done, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// The error a statement ended with.
struct ErrorSeen
{
    QString Message;
    QString SqlState;
    int NativeCode = 0;
    bool IsLost = false;
    bool Any() const { return !Message.isEmpty(); }
    static ErrorSeen Of(const EDbError &e)
    {
        ErrorSeen seen;
        seen.Message = e.Message();
        seen.SqlState = e.SqlState();
        seen.NativeCode = e.NativeCode();
        return seen;
    }
};

// Whether an error is the server's (or the driver's) answer to a request to stop the statement,
// not a failure of the statement itself.
inline bool IsCancellation(Kind kind, const ErrorSeen &e)
{
    switch (kind) {
    case Kind::Pg:
        return e.SqlState == QLatin1String("57014"); // query_canceled
    case Kind::Mysql:
        return e.NativeCode == 1317; // ER_QUERY_INTERRUPTED
    case Kind::Firebird:
        return e.NativeCode == 335544794; // isc_cancelled
    // HY008 is ODBC's own "operation canceled", raised when the layer stops a fetch between rows.
    case Kind::OdbcPg:
        return e.SqlState == QLatin1String("57014") || e.SqlState == QLatin1String("HY008") ||
               e.Message.contains(QLatin1String("canceling statement due to user request"));
    case Kind::OdbcSqlite:
        return e.SqlState == QLatin1String("HY008") ||
               e.Message.contains(QLatin1String("interrupted"));
    }
    return false;
}

// Opens q on another thread while asking conn every 100 ms to stop it (harmless before the
// statement started or after it ended), for 20 s at most. Returns the error the opening ended
// with (none: Any() is false); *elapsed gets the milliseconds it took.
inline ErrorSeen OpenWhileAborting(TDbQuery &q, TDbConnection &conn, qint64 *elapsed)
{
    std::atomic<bool> done{false};
    ErrorSeen error;
    std::thread worker([&] {
        try {
            q.Open();
        } catch (const EDbError &e) {
            error.Message = e.Message().isEmpty() ? QStringLiteral("?") : e.Message();
            error.SqlState = e.SqlState();
            error.NativeCode = e.NativeCode();
            error.IsLost = dynamic_cast<const EDbConnectionLost *>(&e) != nullptr;
        }
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < 20000) {
        QThread::msleep(100);
        conn.AbortOperation();
    }
    worker.join();
    *elapsed = timer.elapsed();
    return error;
}

// Routines for the procedure test: a function add(a, b) returning a + b, and a procedure
// taking a and b that gives a + b in SumParam and 'x' || a in "c"; Drops undo them.
struct ProcedureSql
{
    QStringList Create;
    QStringList Drops;
    int ProcParamCount = 0;
    QString SumParam; // output holding a + b
    bool SumIsInOut = false;
};
inline ProcedureSql Procedures(Kind kind, const QString &fn, const QString &proc)
{
    ProcedureSql s;
    switch (kind) {
    case Kind::Mysql:
        s.Create << QStringLiteral("CREATE FUNCTION %1(a int, b int) RETURNS int DETERMINISTIC "
                                   "RETURN a + b")
                        .arg(fn)
                 << QStringLiteral("CREATE PROCEDURE %1(IN a int, INOUT b int, OUT c "
                                   "varchar(20)) BEGIN SET b = a + b; SET c = CONCAT('x', a); END")
                        .arg(proc);
        s.Drops << QStringLiteral("DROP FUNCTION IF EXISTS ") + fn
                << QStringLiteral("DROP PROCEDURE IF EXISTS ") + proc;
        s.ProcParamCount = 3;
        s.SumParam = QStringLiteral("b");
        s.SumIsInOut = true;
        break;
    case Kind::Firebird:
        // No in-out parameters: inputs come first, then the outputs.
        s.Create << QStringLiteral("CREATE FUNCTION %1(a integer, b integer) RETURNS integer "
                                   "AS BEGIN RETURN a + b; END")
                        .arg(fn)
                 << QStringLiteral("CREATE PROCEDURE %1(a integer, b integer) RETURNS (total "
                                   "integer, c varchar(20)) AS BEGIN total = a + b; c = 'x' || a; "
                                   "END")
                        .arg(proc);
        s.Drops << QStringLiteral("DROP FUNCTION ") + fn
                << QStringLiteral("DROP PROCEDURE ") + proc;
        s.ProcParamCount = 4;
        s.SumParam = QStringLiteral("total");
        break;
    default:
        s.Create << QStringLiteral("CREATE FUNCTION %1(a integer, b integer) RETURNS integer "
                                   "AS 'SELECT a + b' LANGUAGE sql")
                        .arg(fn)
                 << QStringLiteral("CREATE PROCEDURE %1(IN a integer, INOUT b integer, OUT c "
                                   "text) LANGUAGE plpgsql AS $$ BEGIN b := a + b; c := 'x' || a; "
                                   "END $$")
                        .arg(proc);
        s.Drops << QStringLiteral("DROP FUNCTION IF EXISTS ") + fn
                << QStringLiteral("DROP PROCEDURE IF EXISTS ") + proc;
        s.ProcParamCount = 3;
        s.SumParam = QStringLiteral("b");
        s.SumIsInOut = true;
        break;
    }
    return s;
}

// A function f(a integer, b <text>) returning an integer, for the metadata of its parameters.
inline QString MetaFunction(Kind kind, const QString &fn)
{
    switch (kind) {
    case Kind::Mysql:
        return QStringLiteral(
                   "CREATE FUNCTION %1(a int, b text) RETURNS int DETERMINISTIC RETURN a")
            .arg(fn);
    case Kind::Firebird:
        return QStringLiteral("CREATE FUNCTION %1(a integer, b varchar(10)) RETURNS integer "
                              "AS BEGIN RETURN a; END")
            .arg(fn);
    default:
        return QStringLiteral("CREATE FUNCTION %1(a integer, b text) RETURNS integer AS 'SELECT a' "
                              "LANGUAGE sql")
            .arg(fn);
    }
}
inline QString DropFunction(Kind kind, const QString &fn)
{
    return (kind == Kind::Firebird ? QStringLiteral("DROP FUNCTION ")
                                   : QStringLiteral("DROP FUNCTION IF EXISTS ")) +
           fn;
}

// A test on one backend: Open connects, or skips saying why when the backend is not available
// here; the statements in drops run after the test.
class BackendTest : public ::testing::Test
{
protected:
    void Open(Kind backend)
    {
        kind = backend;
        QString skip;
        props = Properties(kind, dir, &skip);
        if (!skip.isEmpty())
            GTEST_SKIP() << skip.toStdString();
        conn = std::make_unique<TDbConnection>();
        conn->SetProperties(props);
        conn->Connect();
    }

    void TearDown() override
    {
        if (conn)
            RunDrops(*conn, drops, [&](const QString &sql) { Ddl(*conn, sql); });
    }

    // A new table; dropped after the test.
    QString CreateTable(const char *prefix, const QString &columns)
    {
        const QString name = UniqueName(prefix);
        Ddl(*conn, QStringLiteral("CREATE TABLE %1 (%2)").arg(name, columns));
        drops.append(DropTable(kind, name));
        return name;
    }

    std::unique_ptr<TDbQuery> Query(const QString &sql)
    {
        auto q = std::make_unique<TDbQuery>(conn.get());
        q->SetSQL(sql);
        return q;
    }

    Kind kind = Kind::OdbcSqlite;
    QTemporaryDir dir;
    TDbConnectionProperties props;
    std::unique_ptr<TDbConnection> conn;
    QStringList drops; // statements run after the test
};

// A test run once per backend name ("pg", "mysql", ...).
class ServerTest : public BackendTest, public ::testing::WithParamInterface<std::string>
{
protected:
    void SetUp() override { Open(KindOf(GetParam())); }
};

} // namespace DbTest
