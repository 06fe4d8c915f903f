// Loads the rows of the query given on the command line from PostgreSQL into an offscreen
// result grid, then times (1) a find, case ignored, of a text no cell holds, walking every cell
// through the grid's own cell text, and (2) the filter like a cell of column 7 holding "500",
// and reports the memory the filter's row view added per row.
#include "../BenchPgGrid.h"
#include "resultgrid/findgrid/GridFindWalk.h"
#include "resultgrid/findgrid/GridTextMatch.h"
#include "resultgrid/gridmgr/GridRowFilter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

double RssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString pg = qEnvironmentVariable("TAVRIMOOR_TEST_PG");
    if (pg.isEmpty() || argc < 2) {
        std::fprintf(stderr, "usage: TAVRIMOOR_TEST_PG=... bench_gridfind <query>\n");
        return 2;
    }
    TBenchPgGrid loaded(pg, QString::fromUtf8(argv[1]));
    TDataGrid &grid = loaded.Grid;
    TGridMgr &mgr = loaded.Mgr;
    const int rows = loaded.Rows(), cols = loaded.Cols();

    QElapsedTimer t;
    t.start();
    TGridFindWalk::TArea area;
    area.LastCol = cols;
    area.LastRow = rows;
    const TGridTextMatch match(QStringLiteral("NO SUCH TEXT"), false, false);
    long long cells = 0;
    const auto found =
        TGridFindWalk::Find(area, {1, 1}, {0, 0}, figSearchByRows, match, [&](int c, int r) {
            ++cells;
            return grid.GetCellText(c, r, false);
        });
    const double findMs = t.nsecsElapsed() / 1e6;

    // The first row whose column 7 shows "500".
    int rec = 0;
    for (int r = 1; r <= rows && !rec; ++r)
        if (grid.GetCellText(7, r, false) == QLatin1String("500"))
            rec = r;
    const double before = RssKb();
    t.restart();
    TGridRowFilter::Apply(mgr, 7, rec);
    const double filterMs = t.nsecsElapsed() / 1e6;
    const double grownKb = RssKb() - before;

    std::printf("rows=%d cols=%d\n", rows, cols);
    std::printf("find_ms=%.0f cells=%lld found=%d\n", findMs, cells, found ? 1 : 0);
    std::printf("filter_ms=%.0f shown=%d\n", filterMs, grid.DataRowCount());
    std::printf("filter_bytes_per_row=%.2f\n", grownKb * 1024.0 / rows);
    return 0;
}
