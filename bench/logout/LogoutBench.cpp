// Fetches the export benchmarks' five-column query into a grid manager, then does what logout
// does to a tab that keeps its results (cached mode, the data set let go, the connection
// closed) and reports, beside the fetched result's own size from the same run: how much more
// memory the process holds for the kept rows, and how long the main thread was held (the
// call itself, since it runs on the main thread; and freeing the rows when the grid leaves
// cached mode). "keep" is the program's path (the grid keeps the fetched rows themselves);
// "copy" the former one (every shown cell's text copied into the grid).
//
//   bench_logout <rows> keep|copy   (PostgreSQL from TAVRIMOOR_TEST_PG)
#include "../BenchChild.h"
#include "../BenchExportLive.h"

#include "resultgrid/grid/DataGrid.h"
#include "resultgrid/gridmgr/GridMgr.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_logout <rows> keep|copy\n");
        return 2;
    }
    const int rows = std::atoi(argv[1]);
    const bool keep = QByteArray(argv[2]) != "copy";
    TDbConnection conn;
    conn.SetProperties(BenchConnectionProperties(QStringLiteral("postgresql"),
                                                 qEnvironmentVariable("TAVRIMOOR_TEST_PG")));
    try {
        conn.Connect();
        TDataGrid grid;
        TGridMgr mgr(&grid);
        mgr.ConnectGrid();
        const long beforeFetch = BenchStatusKb("VmRSS:");
        auto q = std::make_shared<TDbQuery>(&conn);
        const qint64 fetchMs = BenchFetchExportRows(*q, rows);
        mgr.SetDataSet(q.get(), -1, false);
        const long fetched = BenchStatusKb("VmRSS:") - beforeFetch;
        const double storeMb = q->Store().MemoryUsed() / 1048576.0;
        const QString last = grid.GetCellText(2, rows, false);

        // Logout: cached mode, the data set let go (the tab drops its own reference), the
        // connection closed.
        QElapsedTimer t;
        t.start();
        if (keep) {
            mgr.KeepDataInGrid(q, -1);
        } else {
            grid.CacheTimeLimitMs = 0; // every row, to see the whole cost
            grid.CacheData(-1);
            mgr.SetDataSet(nullptr, 0, false);
        }
        q.reset();
        const qint64 keepMs = t.elapsed();
        conn.Disconnect();
        const long held = BenchStatusKb("VmRSS:") - beforeFetch;
        if (!grid.UsingDataCache() || grid.GetCellText(2, rows, false) != last) {
            std::fprintf(stderr, "the kept grid does not show the fetched rows\n");
            return 1;
        }
        // Leaving cached mode frees the rows.
        t.restart();
        grid.SetupGrid(0, 0, gmBrowse, true, false);
        const qint64 freeMs = t.elapsed();
        std::printf("rows=%d\nfetch_ms=%lld\nfetched_kb=%ld\nstore_mb=%.1f\nlogout_ms=%lld\n"
                    "held_kb=%ld\nfree_ms=%lld\n",
                    rows, static_cast<long long>(fetchMs), fetched, storeMb,
                    static_cast<long long>(keepMs), held, static_cast<long long>(freeMs));
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
