// Fetches B1's five-column query into a grid manager and exports it to a workbook file through
// the query tab's export routine, printing the export's wall time and how much the resident
// memory grew while it ran (sampled every millisecond by a second thread).
//
// "live" (the default) writes on another thread as the tab does; "grid" reads the grid and
// writes on the main thread, as exports did. main_stall_ms is the longest time the main
// thread's 1 ms timer waited.
//
//   bench_xlsx <rows> <file.xlsx|file.xls> [live|grid]   (PostgreSQL from TAVRIMOOR_TEST_PG)
// Exit code 4 when the file's writer is not in this build.
#include "BenchChild.h"
#include "BenchExportLive.h"

#include "output/export/ExportOptions.h"
#include "output/spreadsheet/SpreadExport.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "querytab/tabform/TabExportRunner.h"
#include "querytab/tabform/TabSpreadsheetExport.h"
#include "resultgrid/grid/DataGrid.h"
#include "resultgrid/gridmgr/GridMgr.h"

#include <QApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <thread>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_xlsx <rows> <file>\n");
        return 2;
    }
    const int rows = std::atoi(argv[1]);
    const QString file = QString::fromLocal8Bit(argv[2]);
    const bool live = argc < 4 || QByteArray(argv[3]) != "grid";

    TDbConnection conn;
    conn.SetProperties(BenchConnectionProperties(QStringLiteral("postgresql"),
                                                 qEnvironmentVariable("TAVRIMOOR_TEST_PG")));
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
        o.CurrentExportFormat = efDirectExcel;
        o.Filename = file;
        TTabExportRunner runner(mgr);
        runner.RunSpreadsheetExport = [&mgr](const TExportOptions &options) {
            TTabSpreadsheetExport e(mgr);
            e.Run(options);
        };
        runner.PrepareSpreadsheetExport = [](const TExportOptions &options,
                                             IKVGridInterface &view) {
            std::shared_ptr<TSpreadExport> e = TTabSpreadsheetExport(view).Build(options);
            return std::function<void()>([e] { e->Execute(); });
        };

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
        TBenchExportRun run;
        try {
            run = BenchRunExport(mgr, runner, o, live);
        } catch (...) {
            done = true;
            sampler.join();
            throw;
        }
        done = true;
        sampler.join();
        std::printf("rows=%d\nfetch_ms=%lld\nexport_ms=%lld\nrss_growth_kb=%ld\n"
                    "main_stall_ms=%lld\nmain_ticks=%d\n",
                    q.RecordCount(), static_cast<long long>(fetchMs),
                    static_cast<long long>(run.Ms), peak - before,
                    static_cast<long long>(run.LongestStallMs), run.Ticks);
        return 0;
    } catch (const std::exception &e) {
        const Exception *own = dynamic_cast<const Exception *>(&e);
        const QString message = own ? own->Message() : QString::fromUtf8(e.what());
        std::fprintf(stderr, "error: %s\n", qPrintable(message));
        return message.contains(QLatin1String("not available in this build")) ? 4 : 1;
    }
}
