// Sorts one million fetched rows the way a sort-button click does (the sort text applied to
// the data set: an index over the row store, rows never move) and compares the time with
// PostgreSQL sending the same rows in that order to psql -At (output to /dev/null). Also
// reports how much the process grew while sorting (the index only, no copy of the rows).
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "resultgrid/gridmgr/SortText.h"

#include "../BenchResult.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
const char *kRows = "SELECT g AS n, (g::bigint * 7919) % 1000003 AS k, md5((g % 50000)::text) AS s "
                    "FROM generate_series(1, 1000000) g";

QString Keyword(const QString &text, const QString &key)
{
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (part.startsWith(key + QLatin1Char('=')))
            return part.mid(key.size() + 1);
    return QString();
}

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

double PsqlSeconds(const QString &conninfo, const char *orderBy)
{
    const std::string cmd = "psql \"" + conninfo.toStdString() + "\" -At -c \"" + kRows +
                            " ORDER BY " + orderBy + "\" > /dev/null";
    QElapsedTimer t;
    t.start();
    if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "psql failed\n");
    return t.nsecsElapsed() / 1e9;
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
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    TDbConnectionProperties p;
    p.Protocol = QStringLiteral("postgresql");
    p.HostName = Keyword(pg, QStringLiteral("host"));
    p.Port = Keyword(pg, QStringLiteral("port")).toInt();
    p.Database = Keyword(pg, QStringLiteral("dbname"));
    p.User = Keyword(pg, QStringLiteral("user"));
    p.Password = Keyword(pg, QStringLiteral("password"));
    TDbConnection conn;
    conn.SetProperties(p);
    conn.Connect();
    TDbQuery q(&conn);
    q.SetSQL(QString::fromLatin1(kRows));
    q.Open();
    const double rssFetched = RssMb();
    std::printf("rows %d, RSS after fetch %.1f MB\n", q.RecordCount(), rssFetched);

    struct Key
    {
        const char *label;
        QString text;
        const char *orderBy;
    };
    const Key keys[] = {
        {"integer", SortText::AfterClick(QString(), QStringLiteral("k"), sdAsc, false), "k"},
        {"text+integer",
         SortText::AfterClick(SortText::AfterClick(QString(), QStringLiteral("s"), sdAsc, false),
                              QStringLiteral("n"), sdAsc, true),
         "s, n"},
    };
    std::printf("%-14s %10s %12s %8s %14s\n", "key", "ours (s)", "psql (s)", "ratio",
                "RSS growth MB");
    for (const Key &k : keys) {
        double best = 1e9, bestPsql = 1e9, growth = 0;
        for (int r = 0; r < runs; ++r) {
            q.SetIndexFieldNames(QString());
            const double before = RssMb();
            QElapsedTimer t;
            t.start();
            q.SetIndexFieldNames(k.text);
            best = std::min(best, t.nsecsElapsed() / 1e9);
            growth = std::max(growth, RssMb() - before);
            bestPsql = std::min(bestPsql, PsqlSeconds(pg, k.orderBy));
        }
        std::printf("%-14s %10.3f %12.3f %8.2f %14.1f\n", k.label, best, bestPsql, best / bestPsql,
                    growth);
        BenchResult((std::string(k.label) + " key, 1000000 rows vs psql ORDER BY").c_str(),
                    best * 1000, bestPsql * 1000, "ms", "x<=1.0");
        BenchResult((std::string(k.label) + " key, memory growth").c_str(), growth, "MB",
                    "the index only, no copy of the rows");
    }
    std::printf("RSS at the end %.1f MB (fetched rows %.1f MB)\n", RssMb(), rssFetched);
    return 0;
}
