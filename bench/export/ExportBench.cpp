// Fetches B1's five-column query into a grid manager and exports it to CSV through the query
// tab's export routine, printing the export's wall time and how much the resident memory grew
// while it ran (sampled every millisecond by a second thread).
//
// "live" (the default) writes on another thread as the tab does; "grid" reads the grid and
// writes on the main thread, as exports did. main_stall_ms is the longest time the main
// thread's 1 ms timer waited.
//
//   bench_export <rows> utf8|ansi <file> [live|grid]   (PostgreSQL from TAVRIMOOR_TEST_PG)
#include "../BenchChild.h"
#include "../BenchExportLive.h"

#include "output/export/ExportOptions.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "querytab/tabform/TabExportRunner.h"
#include "resultgrid/grid/DataGrid.h"
#include "resultgrid/gridmgr/GridMgr.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <cstdio>
#include <thread>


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
    const bool live = argc < 5 || QByteArray(argv[4]) != "grid";
    const QString text = qEnvironmentVariable("TAVRIMOOR_TEST_PG");

    TDbConnection conn;
    conn.SetProperties(BenchConnectionProperties(QStringLiteral("postgresql"), text));
    try {
        conn.Connect();
        TDbQuery q(&conn);
        const qint64 fetchMs = BenchFetchExportRows(q, rows);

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

        const long before = BenchStatusKb("VmRSS:");
        std::atomic<bool> done{false};
        std::atomic<long> peak{before};
        std::thread sampler([&] {
            while (!done) {
                const long now = BenchStatusKb("VmRSS:");
                if (now > peak)
                    peak = now;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const TBenchExportRun run = BenchRunExport(mgr, runner, o, live);
        done = true;
        sampler.join();
        std::printf("rows=%d\nfetch_ms=%lld\nexport_ms=%lld\nrss_growth_kb=%ld\n"
                    "main_stall_ms=%lld\nmain_ticks=%d\n",
                    q.RecordCount(), static_cast<long long>(fetchMs),
                    static_cast<long long>(run.Ms), peak - before,
                    static_cast<long long>(run.LongestStallMs), run.Ticks);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
