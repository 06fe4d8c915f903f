// Sorts fetched rows the way a sort-button click does (the sort text applied to the data set:
// an index over the row store, rows never move) and compares the time with PostgreSQL's own
// sort of the same rows in the same run: the Sort node of EXPLAIN ANALYZE over the table the
// rows were fetched from (its time less its input's), with work_mem large enough for an
// in-memory sort. Text, numeric, float, date and timestamp columns, each also in its hard
// cases: rows already in order, many equal keys, long common prefixes. Also reports how much
// the process grew while sorting (the keys and the index only, no copy of the rows).
#include "../BenchPgConnect.h"
#include "platform/db/DbQuery.h"
#include "resultgrid/gridmgr/SortText.h"

#include "../BenchResult.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
double RssMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void Exec(TDbConnection &conn, const QString &sql)
{
    TDbQuery q(&conn);
    q.SetParamCheck(false);
    q.SetSQL(sql);
    q.ExecSQL();
}

const QJsonObject *FindSort(const QJsonObject &node, QJsonObject &found)
{
    if (node.value(QStringLiteral("Node Type")).toString() == QLatin1String("Sort")) {
        found = node;
        return &found;
    }
    for (const QJsonValue &child : node.value(QStringLiteral("Plans")).toArray())
        if (FindSort(child.toObject(), found))
            return &found;
    return nullptr;
}

// The server's sort of the table by orderBy, in seconds: the Sort node's time less that of
// the node feeding it. method gets the sort method the server chose.
double ServerSortSeconds(TDbConnection &conn, const QString &orderBy, QString &method)
{
    TDbQuery q(&conn);
    q.SetParamCheck(false);
    q.SetSQL(QStringLiteral("EXPLAIN (ANALYZE, FORMAT JSON) SELECT * FROM sortbench ORDER BY ") +
             orderBy);
    q.Open();
    const QJsonDocument doc = QJsonDocument::fromJson(q.StoredValue(1, 0).toString().toUtf8());
    QJsonObject sort;
    if (!FindSort(doc.array().at(0).toObject().value(QStringLiteral("Plan")).toObject(), sort))
        return -1;
    method = sort.value(QStringLiteral("Sort Method")).toString();
    const double input = sort.value(QStringLiteral("Plans"))
                             .toArray()
                             .at(0)
                             .toObject()
                             .value(QStringLiteral("Actual Total Time"))
                             .toDouble();
    return (sort.value(QStringLiteral("Actual Total Time")).toDouble() - input) / 1000.0;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString pg = qEnvironmentVariable("TAVRIMOOR_TEST_PG");
    if (pg.isEmpty()) {
        std::fprintf(stderr, "TAVRIMOOR_TEST_PG is not set\n");
        return 2;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int rows = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000000;
    TDbConnection conn;
    BenchPgConnect(conn, pg);
    // k scatters the rows (7919 is prime to the modulus); the *_sorted columns arrive in order.
    Exec(conn, QStringLiteral("DROP TABLE IF EXISTS sortbench"));
    Exec(conn,
         QStringLiteral(
             "CREATE UNLOGGED TABLE sortbench AS SELECT g AS n, "
             "md5(k::text) AS t, "
             "'customer/region-north/account-' || lpad(k::text, 12, '0') AS t_prefix, "
             "'status ' || (k % 10) AS t_few, "
             "lpad(g::text, 12, '0') AS t_sorted, "
             "(k::numeric * 12345.6789 / 1000003 - 5000)::numeric(18,6) AS num, "
             "((k % 10) * 1.25)::numeric(10,2) AS num_few, "
             "k::float8 / 1000003 * 1e6 - 5e5 AS fl, "
             "g::float8 / 7 AS fl_sorted, "
             "date '1990-01-01' + (k % 20000)::int AS d, "
             "date '2020-01-01' + (k % 10)::int AS d_few, "
             "timestamp '2000-01-01' + k * interval '1 second' AS ts, "
             "timestamp '2000-01-01' + g * interval '1 second' AS ts_sorted "
             "FROM (SELECT g, (g::bigint * 7919) %% 1000003 AS k FROM generate_series(1, %1) g) s")
             .arg(rows)
             .replace(QLatin1String("%%"), QLatin1String("%")));
    Exec(conn, QStringLiteral("ANALYZE sortbench"));
    Exec(conn, QStringLiteral("SET work_mem = '4GB'"));
    Exec(conn, QStringLiteral("SET max_parallel_workers_per_gather = 0"));
    TDbQuery collation(&conn);
    collation.SetSQL(QStringLiteral("SELECT datcollate FROM pg_database WHERE datname = "
                                    "current_database()"));
    collation.Open();
    const QString serverCollation = collation.StoredValue(1, 0).toString();

    TDbQuery q(&conn);
    q.SetSQL(QStringLiteral("SELECT * FROM sortbench"));
    const double rssBefore = RssMb();
    q.Open();
    const double rssFetched = RssMb();
    std::printf("rows %d, fetched rows %.1f MB (process grew %.1f MB); server collation %s\n",
                q.RecordCount(), q.Store().MemoryUsed() / 1048576.0, rssFetched - rssBefore,
                qPrintable(serverCollation));

    struct Case
    {
        const char *label;
        const char *column;
        bool desc;
    };
    const Case cases[] = {
        {"text", "t", false},
        {"text, long common prefix", "t_prefix", false},
        {"text, 10 distinct values", "t_few", false},
        {"text, already sorted", "t_sorted", false},
        {"numeric", "num", false},
        {"numeric, 10 distinct values", "num_few", false},
        {"float", "fl", false},
        {"float, already sorted", "fl_sorted", false},
        {"float, sorted, descending", "fl_sorted", true},
        {"date", "d", false},
        {"date, 10 distinct values", "d_few", false},
        {"timestamp", "ts", false},
        {"timestamp, already sorted", "ts_sorted", false},
    };
    std::printf("%-30s %10s %12s %8s %12s  %s\n", "column", "ours (s)", "server (s)", "ratio",
                "growth MB", "server's sort method");
    for (const Case &c : cases) {
        const QString column = QString::fromLatin1(c.column);
        const QString text =
            SortText::AfterClick(QString(), column, c.desc ? sdDesc : sdAsc, false);
        double best = 1e9, bestServer = 1e9, growth = 0;
        QString method;
        for (int r = 0; r < runs; ++r) {
            q.SetIndexFieldNames(QString());
            const double before = RssMb();
            QElapsedTimer t;
            t.start();
            q.SetIndexFieldNames(text);
            best = std::min(best, t.nsecsElapsed() / 1e9);
            growth = std::max(growth, RssMb() - before);
            bestServer = std::min(
                bestServer, ServerSortSeconds(conn, column + (c.desc ? " DESC" : ""), method));
        }
        std::printf("%-30s %10.3f %12.3f %8.2f %12.1f  %s\n", c.label, best, bestServer,
                    best / bestServer, growth, qPrintable(method));
        BenchResult((std::string("sort ") + c.label + ", vs the server's Sort node").c_str(),
                    best * 1000, bestServer * 1000, "ms", "x<=1.0");
    }
    q.SetIndexFieldNames(QString());
    std::printf("RSS at the end %.1f MB\n", RssMb());
    q.Close();
    Exec(conn, QStringLiteral("DROP TABLE sortbench"));
    return 0;
}
