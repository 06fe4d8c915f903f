// Fetches one million rows into a data set through the driver layer and, for comparison, with
// the server's own command-line client (psql, mariadb); each side runs in a child process so
// that its peak resident memory is its own. "odbc_sqlite" reads an SQLite file through the
// SQLite3 ODBC driver beside a plain loop of the same ODBC calls that keeps nothing (the
// driver's own floor) and the sqlite3 command-line client, then one 10 MB text cell.
//
//   bench_fetch <pg|mariadb|odbc_sqlite> [runs]
#include "../BenchChild.h"
#include "../BenchResult.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/odbc/OdbcApi.h"

#include <QCoreApplication>

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Gives a connection value as std::string, the type the argument lists for the child processes are
// built from.
std::string Key(const QString &text, const char *key)
{
    return BenchKeyword(text, key).toStdString();
}

// One server: where its connection text comes from, the same rows in its dialect, and how its
// command-line client prints them (the password travels in the environment, not the command
// line, where other users could read it).
struct TBackend
{
    const char *name;
    // Holds the name of the variable, not its value; main looks it up with getenv and prints the
    // name when it is unset.
    const char *envVariable;
    const char *protocol;
    const char *sql;
    const char *client;
    const char *passwordVariable;
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing; whatever they need has to come in through the two parameters.
    std::vector<std::string> (*clientArgs)(const QString &text, const char *sql);
};

// Both queries return a million rows of five columns with the md5 text second. RunLayer relies on
// this when it checks the row count and reads Fields(1), so a new entry has to keep the same
// shape.
const TBackend kBackends[] = {
    {"pg", "TAVRIMOOR_TEST_PG", "postgresql",
     "SELECT g, md5(g::text), g*1.5, now() + g * interval '1 s', g % 2 = 0 "
     "FROM generate_series(1, 1000000) g",
     "psql", "PGPASSWORD",
     [](const QString &t, const char *sql) {
         // -X skips the user's psqlrc, and -At prints bare rows without alignment or headers, so
         // personal settings and column padding do not weigh on the client's time.
         return std::vector<std::string>{"psql",
                                         "-X",
                                         "-At",
                                         "-h",
                                         Key(t, "host"),
                                         "-p",
                                         Key(t, "port"),
                                         "-U",
                                         Key(t, "user"),
                                         "-d",
                                         Key(t, "dbname"),
                                         "-c",
                                         sql};
     }},
    // The sequence engine makes the rows on the server without a table.
    {"mariadb", "TAVRIMOOR_TEST_MYSQL", "mysql",
     "SELECT seq, md5(seq), seq * 1.5, TIMESTAMP '2024-01-01 00:00:00' + INTERVAL seq SECOND, "
     "seq % 2 = 0 FROM seq_1_to_1000000",
     "mariadb", "MYSQL_PWD",
     [](const QString &t, const char *sql) {
         // --no-defaults keeps option files from changing the run and has to be the first option,
         // or the client rejects it. -B prints tab-separated rows rather than a drawn table.
         return std::vector<std::string>{"mariadb", "--no-defaults",  "-h", Key(t, "host"),
                                         "-P",      Key(t, "port"),   "-u", Key(t, "user"),
                                         "-D",      Key(t, "dbname"), "-B", "-e",
                                         sql};
     }},
};

// The measured work of our side: connect, open, fetch every row into the data set.
int RunLayer(const TBackend &backend, const QString &text)
{
    // Declared outside the try block so that it outlives the query, which is destroyed when the
    // block is left, normally or by an exception.
    TDbConnection conn;
    conn.SetProperties(BenchConnectionProperties(QString::fromLatin1(backend.protocol), text));
    try {
        conn.Connect();
        TDbQuery q(&conn);
        q.SetSQL(QString::fromLatin1(backend.sql));
        q.SetFetchRow(1000);
        q.Open();
        // Touch the last row so nothing is left lazy.
        q.Last();
        std::fprintf(stderr, "layer: %d rows, last md5 %s, store %lld bytes\n", q.RecordCount(),
                     qPrintable(q.Fields(1)->AsString()),
                     static_cast<long long>(q.Store().MemoryUsed()));
        // Exit code for the parent: 0 for the full count, 2 for a different count, 1 from the
        // handler below. The parent gives up on anything but 0.
        return q.RecordCount() == 1000000 ? 0 : 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}

// ---- SQLite through ODBC ----

const char kSqliteRows[] = "SELECT id, name, amount, stamp, flag FROM t";
// Also serves as a marker: main compares the SQL it was given with this text to know that one row
// is expected, not a million.
const char kSqliteBig[] = "SELECT s FROM big";

// Shared by the layer and the plain loop so that both open the same file through the same driver.
QString SqliteConnectText(const char *file)
{
    return QStringLiteral("DRIVER=SQLite3;Database=%1").arg(QString::fromLocal8Bit(file));
}

// Runs one query through the layer and returns 0 only if it gave expectRows rows. The time printed
// here covers just open and fetch, while the parent's figure for the same child also holds process
// start and connecting.
int RunOdbcLayer(const char *file, const char *sql, int expectRows)
{
    TDbConnection conn;
    TDbConnectionProperties p;
    p.Protocol = QStringLiteral("odbc_w");
    p.Database = SqliteConnectText(file);
    conn.SetProperties(p);
    try {
        conn.Connect();
        TDbQuery q(&conn);
        q.SetParamCheck(false);
        q.SetSQL(QString::fromLatin1(sql));
        q.SetFetchRow(1000);
        timeval start{}, end{};
        gettimeofday(&start, nullptr);
        q.Open();
        q.Last();
        gettimeofday(&end, nullptr);
        // Picks the second column when there is one, else the only one. For the row query that is
        // the name, 32 hex characters made from 16 random bytes; for the big cell it is the
        // 10,000,000 character text, so the printed length shows whether the cell arrived whole.
        std::fprintf(
            stderr, "layer: %d rows, first field %lld chars, open+fetch %.3f s\n", q.RecordCount(),
            static_cast<long long>(q.Fields(q.FieldCount() > 1 ? 1 : 0)->AsString().size()),
            double(end.tv_sec - start.tv_sec) + double(end.tv_usec - start.tv_usec) / 1e6);
        return q.RecordCount() == expectRows ? 0 : 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}

// The same ODBC calls the layer makes (connect with the same options, execute, fetch, every
// value as text) into one reused buffer, keeping nothing.
int RunOdbcPlain(const char *file, const char *sql, int expectRows)
{
    std::shared_ptr<TOdbcApi> api = TOdbcApi::Load(QStringLiteral("libodbc.so.2"));
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    api->AllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // ODBC wants the version declared on the environment before a connection handle is allocated
    // from it.
    api->SetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    api->AllocHandle(SQL_HANDLE_DBC, env, &dbc);
    // Kept in a named array because DriverConnectA takes a writable pointer, which has to stay
    // valid during the call.
    QByteArray text = (SqliteConnectText(file) + QStringLiteral(";StepAPI=1;BigInt=1")).toUtf8();
    if (!SQL_SUCCEEDED(api->DriverConnectA(dbc, nullptr, reinterpret_cast<SQLCHAR *>(text.data()),
                                           SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
        return 1;
    api->AllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    if (!SQL_SUCCEEDED(
            api->ExecDirectA(stmt, reinterpret_cast<SQLCHAR *>(const_cast<char *>(sql)), SQL_NTS)))
        return 1;
    SQLSMALLINT cols = 0;
    api->NumResultCols(stmt, &cols);
    std::vector<char> buf(512); // the layer's first piece
    int rows = 0;
    long long bytes = 0;
    // Fetch ends the loop at the end of the data and equally on an error; the row count at the end
    // tells the two apart.
    while (SQL_SUCCEEDED(api->Fetch(stmt))) {
        // ODBC numbers result columns from 1.
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(cols); ++c) {
            SQLLEN ind = 0;
            SQLRETURN rc = api->GetData(stmt, c, SQL_C_CHAR, buf.data(), SQLLEN(buf.size()), &ind);
            // A value that does not fit is cut and ind holds its full length. For 2000 characters
            // the first call stores 511 and a terminator; buf then grows to 2001, and the second
            // call continues at offset 511, over the terminator, with 1490 bytes left for the
            // other 1489 characters and a new one. The larger buffer stays for later values, so
            // growth is rare.
            if (rc == SQL_SUCCESS_WITH_INFO && ind > SQLLEN(buf.size()) - 1) {
                const size_t got = buf.size() - 1;
                buf.resize(size_t(ind) + 1);
                rc = api->GetData(stmt, c, SQL_C_CHAR, buf.data() + got, SQLLEN(buf.size() - got),
                                  &ind);
            }
            // A NULL value reports a negative length, which must not lower the sum.
            bytes += ind > 0 ? ind : 0;
        }
        ++rows;
    }
    // Handles go in the reverse order of their creation, and the connection has to be disconnected
    // before it can be freed.
    api->FreeHandle(SQL_HANDLE_STMT, stmt);
    api->Disconnect(dbc);
    api->FreeHandle(SQL_HANDLE_DBC, dbc);
    api->FreeHandle(SQL_HANDLE_ENV, env);
    std::fprintf(stderr, "plain: %d rows, %lld bytes\n", rows, bytes);
    return rows == expectRows ? 0 : 2;
}

// Builds a database in a new temporary folder, then times four child processes per round and keeps
// the fastest time of each. self is this program's own path, used to start the layer and plain
// sides.
int BenchOdbcSqlite(const char *self, int runs)
{
    // mkdtemp writes the final name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char folder[] = "/tmp/tavrimoor-bench-sqlite.XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string file = std::string(folder) + "/bench.db";
    // The recursive query counts x from 1 to 1000000 to fill the rows. For the big cell, 5,000,000
    // zero bytes become 10,000,000 "0" digits in hex, each is replaced by ten letters, and substr
    // cuts the 100,000,000 characters back to 10,000,000.
    const std::string make =
        "CREATE TABLE t (id integer primary key, name text, amount real, stamp datetime, "
        "flag boolean); WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < "
        "1000000) INSERT INTO t SELECT x, hex(randomblob(16)), x * 1.5, "
        "datetime(1700000000 + x, 'unixepoch'), x % 2 FROM c; CREATE TABLE big (s text); "
        "INSERT INTO big VALUES (substr(replace(hex(zeroblob(5000000)), '0', 'abcdefghij'), 1, "
        "10000000));";
    if (BenchRunChild({"sqlite3", file, make}, true).Status != 0) {
        std::fprintf(stderr, "could not make the database with sqlite3\n");
        return 1;
    }
    std::printf("rows: 1000000 x 5 columns, query: %s\n", kSqliteRows);
    std::printf("%-6s %-10s %12s %14s\n", "run", "side", "wall (s)", "peak RSS (MB)");
    double best[4] = {1e9, 1e9, 1e9, 1e9};
    // The order matches the children started below, and the summary reads best by fixed index: 0
    // layer, 1 plain, 2 sqlite3, 3 the big cell. A side added in the middle would shift them.
    const char *names[4] = {"layer", "plain", "sqlite3", "layer-10MB"};
    for (int i = 1; i <= runs; ++i) {
        // The entries of a braced list are evaluated in order, so the sides start one after the
        // other. The layer and plain entries come back into main with the mode in argv[2], the
        // file in argv[3] and the SQL in argv[4].
        const TBenchChild r[4] = {
            BenchRunChild({self, "odbc_sqlite", "--layer", file, kSqliteRows}, false),
            BenchRunChild({self, "odbc_sqlite", "--plain", file, kSqliteRows}, false),
            BenchRunChild({"sqlite3", file, kSqliteRows}, true),
            BenchRunChild({self, "odbc_sqlite", "--layer", file, kSqliteBig}, false),
        };
        for (int k = 0; k < 4; ++k) {
            if (r[k].Status != 0) {
                std::fprintf(stderr, "side %s failed (%d)\n", names[k], r[k].Status);
                return 1;
            }
            std::printf("%-6d %-10s %12.3f %14.1f\n", i, names[k], r[k].Seconds,
                        r[k].MaxRssKb / 1024.0);
            best[k] = std::min(best[k], r[k].Seconds);
        }
    }
    std::printf("best wall: layer %.3f s, plain ODBC %.3f s, sqlite3 %.3f s, ratio layer/plain "
                "%.2f (target 1.20); 10 MB text cell (with connect) %.3f s (target 0.5)\n",
                best[0], best[1], best[2], best[0] / best[1], best[3]);
    BenchResult("odbc_sqlite 1000000 rows vs a plain ODBC loop", best[0], best[1], "s", "x<=1.2");
    BenchResult("odbc_sqlite 1000000 rows vs the sqlite3 CLI", best[0], best[2], "s", "none");
    BenchResult("odbc_sqlite one 10 MB text cell (with connect)", best[3], "s", "<0.5");
    // The file goes first because rmdir removes only an empty folder.
    std::remove(file.c_str());
    rmdir(folder);
    return 0;
}

// Returns a pointer into the static table, valid for the whole run and not to be freed, or null
// for an unknown name. The match is exact and case-sensitive.
const TBackend *FindBackend(const char *name)
{
    for (const TBackend &b : kBackends)
        if (std::strcmp(b.name, name) == 0)
            return &b;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    // Handled before the table lookup because this side has no entry in kBackends and needs no
    // environment variable. The child modes are tested first, since argv[2] is otherwise taken as
    // the number of runs.
    if (argc > 1 && std::strcmp(argv[1], "odbc_sqlite") == 0) {
        if (argc > 4 && std::strcmp(argv[2], "--layer") == 0) {
            QCoreApplication app(argc, argv);
            return RunOdbcLayer(argv[3], argv[4],
                                std::strcmp(argv[4], kSqliteBig) == 0 ? 1 : 1000000);
        }
        if (argc > 4 && std::strcmp(argv[2], "--plain") == 0)
            return RunOdbcPlain(argv[3], argv[4], 1000000);
        // Line buffering makes each result appear as soon as it is measured, even when the output
        // goes to a file or a pipe.
        setvbuf(stdout, nullptr, _IOLBF, 0);
        return BenchOdbcSqlite(argv[0], argc > 2 ? std::max(1, std::atoi(argv[2])) : 3);
    }
    // A missing argument and an unknown name both end as null and share the usage message.
    const TBackend *backend = argc > 1 ? FindBackend(argv[1]) : nullptr;
    if (!backend) {
        std::fprintf(stderr, "usage: %s <pg|mariadb|odbc_sqlite> [runs]\n", argv[0]);
        return 1;
    }
    // Checked ahead of the --layer test because the child needs the text as well; it inherits the
    // variable from the parent, so nothing of it appears among the child's arguments.
    const char *env = std::getenv(backend->envVariable);
    if (!env || !*env) {
        std::fprintf(stderr, "%s is not set (host=... port=... dbname=... user=... password=...)\n",
                     backend->envVariable);
        return 1;
    }
    const QString text = QString::fromLocal8Bit(env);
    if (argc > 2 && std::strcmp(argv[2], "--layer") == 0) {
        QCoreApplication app(argc, argv);
        return RunLayer(*backend, text);
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    // Text that is not a number counts as 0 and is raised to one run; without the argument there
    // are three.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const char *client = backend->client;
    std::printf("rows: 1000000, query: %s\n", backend->sql);
    std::printf("%-6s %-10s %12s %14s\n", "run", "side", "wall (s)", "peak RSS (MB)");
    TBenchChild bestLayer, bestClient;
    bestLayer.Seconds = bestClient.Seconds = 1e9;
    for (int i = 1; i <= runs; ++i) {
        // Passes the backend name on so that the child finds the same table entry, and with it the
        // same query.
        const TBenchChild layer = BenchRunChild({argv[0], argv[1], "--layer"}, false);
        const TBenchChild cli = BenchRunChild(backend->clientArgs(text, backend->sql), true,
                                    backend->passwordVariable, Key(text, "password"));
        if (layer.Status != 0 || cli.Status != 0) {
            std::fprintf(stderr, "a run failed (layer %d, %s %d)\n", layer.Status, client,
                         cli.Status);
            return 1;
        }
        std::printf("%-6d %-10s %12.3f %14.1f\n", i, "layer", layer.Seconds,
                    layer.MaxRssKb / 1024.0);
        std::printf("%-6d %-10s %12.3f %14.1f\n", i, client, cli.Seconds, cli.MaxRssKb / 1024.0);
        // Times keep the minimum, as other work on the machine can only slow a run, while memory
        // keeps the maximum. The ratios below therefore compare the fastest rounds for time and
        // the largest peaks for memory.
        bestLayer.Seconds = std::min(bestLayer.Seconds, layer.Seconds);
        bestClient.Seconds = std::min(bestClient.Seconds, cli.Seconds);
        bestLayer.MaxRssKb = std::max(bestLayer.MaxRssKb, layer.MaxRssKb);
        bestClient.MaxRssKb = std::max(bestClient.MaxRssKb, cli.MaxRssKb);
    }
    std::printf("best wall: layer %.3f s, %s %.3f s, ratio layer/%s %.2f\n", bestLayer.Seconds,
                client, bestClient.Seconds, client, bestLayer.Seconds / bestClient.Seconds);
    // For example, a peak of 150000 KB prints as 146.5 MB and 153.6 bytes per row; the process's
    // fixed memory is spread over the rows too.
    std::printf("peak RSS: layer %.1f MB (%.0f bytes/row), %s %.1f MB, ratio layer/%s %.2f\n",
                bestLayer.MaxRssKb / 1024.0, bestLayer.MaxRssKb * 1024.0 / 1e6, client,
                bestClient.MaxRssKb / 1024.0, client,
                double(bestLayer.MaxRssKb) / double(bestClient.MaxRssKb));
    // Memory: PostgreSQL's target is half of psql's; MariaDB's is no more than its client's.
    const bool pg = std::strcmp(backend->name, "pg") == 0;
    const std::string what = std::string(backend->name) + " 1000000 rows vs " + client;
    BenchResult((what + ", wall").c_str(), bestLayer.Seconds, bestClient.Seconds, "s", "x<=1.0");
    BenchResult((what + ", peak memory").c_str(), bestLayer.MaxRssKb / 1024.0,
                bestClient.MaxRssKb / 1024.0, "MB", pg ? "x<=0.5" : "x<=1.0");
    return 0;
}
