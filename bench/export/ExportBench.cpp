// Fetches B1's five-column query into a grid manager and exports it to CSV through the query
// tab's export routine, printing the export's wall time and how much the resident memory grew
// while it ran (sampled every millisecond by a second thread).
//
//   bench_export <rows> utf8|ansi <file>      (PostgreSQL from TAVRIMOOR_TEST_PG)
#include "output/export/ExportOptions.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "querytab/tabform/TabExportRunner.h"
#include "resultgrid/grid/DataGrid.h"
#include "resultgrid/gridmgr/GridMgr.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

long RssKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toLong() * 4 : 0;
}

QString Keyword(const QString &text, const char *key)
{
    const QRegularExpression re(QStringLiteral("(?:^|\\s)%1=(\\S*)").arg(QLatin1String(key)));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_export <rows> utf8|ansi <file>\n");
        return 2;
    }
    const int rows = std::atoi(argv[1]);
    const bool ansi = QByteArray(argv[2]) == "ansi";
    const QString file = QString::fromLocal8Bit(argv[3]);
    const QString text = qEnvironmentVariable("TAVRIMOOR_TEST_PG");

    TDbConnection conn;
    TDbConnectionProperties p;
    p.Protocol = QStringLiteral("postgresql");
    p.HostName = Keyword(text, "host");
    p.Port = Keyword(text, "port").toInt();
    p.Database = Keyword(text, "dbname");
    p.User = Keyword(text, "user");
    p.Password = Keyword(text, "password");
    conn.SetProperties(p);
    try {
        conn.Connect();
        TDbQuery q(&conn);
        q.SetSQL(QStringLiteral("SELECT g, md5(g::text), g*1.5, now() + g * interval '1 s', "
                                "g % 2 = 0 FROM generate_series(1, %1) g")
                     .arg(rows));
        q.SetFetchRow(1000);
        QElapsedTimer fetch;
        fetch.start();
        q.Open();
        q.Last();
        const qint64 fetchMs = fetch.elapsed();

        TDataGrid grid;
        TGridMgr mgr(&grid);
        mgr.ConnectGrid();
        mgr.SetDataSet(&q, -1, false);

        TExportOptions o;
        o.LoadExportOptionsFromRegistry();
        o.CurrentExportFormat = efCSV;
        o.Filename = file;
        o.RequestedEncoding = ansi ? TEncoding::ANSI() : TEncoding::UTF8WithoutBOM();
        TTabExportRunner runner(mgr);

        const long before = RssKb();
        std::atomic<bool> done{false};
        std::atomic<long> peak{before};
        std::thread sampler([&] {
            while (!done) {
                const long now = RssKb();
                if (now > peak)
                    peak = now;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        QElapsedTimer t;
        t.start();
        runner.Run(o);
        const qint64 exportMs = t.elapsed();
        done = true;
        sampler.join();
        std::printf("rows=%d\nfetch_ms=%lld\nexport_ms=%lld\nrss_growth_kb=%ld\n", q.RecordCount(),
                    static_cast<long long>(fetchMs), static_cast<long long>(exportMs),
                    peak - before);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
