#pragma once

// Runs an export as the query tab does, while a 1 ms timer on the main thread counts its
// turns: "grid" reads the grid and writes on the main thread (as exports did), "live" writes on
// another thread over a view of the rows. The longest gap between two turns is how long the
// window could not paint or take a click.
#include "platform/sync/OffThreadCall.h"
#include "querytab/tabform/ExportGridView.h"
#include "querytab/tabform/TabExportRunner.h"
#include "resultgrid/gridmgr/GridMgr.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

struct TBenchExportRun
{
    qint64 Ms = 0;
    qint64 LongestStallMs = 0;
    int Ticks = 0;
};

inline TBenchExportRun BenchRunExport(TGridMgr &Mgr, TTabExportRunner &Runner,
                                      const TExportOptions &Options, bool Live)
{
    TBenchExportRun run;
    QElapsedTimer total, gap;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        run.LongestStallMs = std::max(run.LongestStallMs, gap.restart());
        ++run.Ticks;
    });
    timer.start(1);
    total.start();
    gap.start();
    if (Live) {
        const auto view = TExportGridView::Capture(Mgr, nullptr);
        if (!view)
            throw std::runtime_error("the grid cannot be read off the main thread");
        RunOffMainThreadServingInput(Runner.Prepare(Options, *view));
    } else {
        Runner.Run(Options);
    }
    run.Ms = total.elapsed();
    run.LongestStallMs = std::max(run.LongestStallMs, gap.elapsed());
    return run;
}
