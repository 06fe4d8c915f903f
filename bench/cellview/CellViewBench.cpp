// A 16 MB random bytea cell from PostgreSQL through the query tab's cell detail: not UTF-8, so
// the text viewer shows the hex dump. Timed from the call to the viewer's first paint, with
// the resident memory it adds, beside xxd over the same bytes to /dev/null (wall time and peak
// memory of the child process).
//
//   bench_cellview <runs> <scratch folder>     (TAVRIMOOR_TEST_PG names the server)
//   bench_cellview --anchor <runs> <file>      (xxd alone; prints "seconds peak-kB")
//
// The anchor runs in a fresh small process: a child's peak memory includes the image it was
// forked from, so xxd forked from the large benchmark process would be charged for it.
#include "../BenchChild.h"
#include "../BenchResult.h"
#include "support/FakeTabInfo.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/routines/SharedEditorObjects.h"
#include "foundation/options/OptionHandler.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbParam.h"
#include "platform/db/DbParams.h"
#include "platform/db/DbQuery.h"
#include "querytab/tabform/TabForm.h"
#include "resultgrid/cellview/CellViewerWindows.h"
#include "resultgrid/cellview/TextViewForm.h"
#include "resultgrid/cellview/TextViewRender.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A multiple of 4, so the fill in main, which works in 32-bit words, reaches the last byte:
// 16,777,216 bytes are 4,194,304 words.
constexpr qsizetype kBytes = 16 * 1024 * 1024;

// Starts the peak (VmHWM) again from the current resident size.
void ResetPeak()
{
    // Linux takes a 5 written here as the order to reset the peak. The write is flushed when f
    // closes on return, so the reset is in force before the caller starts its clock. If the file
    // cannot be opened, the old peak stays and still holds earlier high points.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Flags the first paint of a widget.
class TPaintWatch : public QObject
{
public:
    bool Painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The flag goes up just before the widget handles its paint. Returning false passes every
        // event on, so watching does not change what is drawn.
        if (event->type() == QEvent::Paint)
            Painted = true;
        return false;
    }
};

// Takes its own copy, so sorting leaves the caller's run order alone. An even count gives the
// upper of the two middle values: 1, 2, 3, 4 yields 3.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

// The first failed xxd ends the measure with nothing printed, so the calling process finds no
// figures to read. On success the line holds the median seconds and the highest peak of the runs,
// in the order and format that the fscanf in main expects.
int RunAnchor(int runs, const char *file)
{
    std::vector<double> seconds;
    long peakKb = 0;
    for (int run = 0; run < runs; ++run) {
        const TBenchChild r = BenchRunChild({"xxd", file}, true);
        if (r.Status != 0)
            return 1;
        seconds.push_back(r.Seconds);
        peakKb = std::max(peakKb, r.MaxRssKb);
    }
    std::printf("%.6f %ld\n", Median(seconds), peakKb);
    return 0;
}

int main(int argc, char **argv)
{
    // Has to be tested before the QApplication is built, or the anchor process would already carry
    // the toolkit's memory into each child it forks. A run count that is not a number reads as 0
    // and is raised to 1.
    if (argc > 3 && std::strcmp(argv[1], "--anchor") == 0)
        return RunAnchor(std::max(1, std::atoi(argv[2])), argv[3]);
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QString scratch = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/tmp");
    const QString text = qEnvironmentVariable("TAVRIMOOR_TEST_PG");
    if (text.isEmpty()) {
        std::fprintf(stderr, "TAVRIMOOR_TEST_PG is not set\n");
        return 1;
    }
    GetOptionHandler()->SetupOptions();
    CreateSharedEditorObjects();

    // Left uninitialized because the generator overwrites all of it. The fixed seed gives the same
    // bytes at each start, which keeps results comparable.
    QByteArray bytes(kBytes, Qt::Uninitialized);
    QRandomGenerator rng(20261214);
    rng.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    const QString file = scratch + QStringLiteral("/cell.bin");
    {
        // The inner block closes the file, so all bytes are on disk under this name before xxd
        // opens it.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }

    TDbConnection conn;
    conn.SetProperties(BenchConnectionProperties(QStringLiteral("postgresql"), text));
    conn.Connect();
    // A temporary table belongs to its session, so the insert and the select below must both go
    // through conn.
    conn.ExecuteDirect(
        QStringLiteral("CREATE TEMPORARY TABLE cellbench (id integer PRIMARY KEY, data bytea)"));
    {
        TDbQuery insert(&conn);
        insert.SetSQL(QStringLiteral("INSERT INTO cellbench VALUES (1, :data)"));
        insert.Params().ParamByName(QStringLiteral("data")).SetValue(bytes);
        insert.ExecSQL();
    }
    TDbQuery query(&conn);
    query.SetSQL(QStringLiteral("SELECT data FROM cellbench"));
    QElapsedTimer fetch;
    fetch.start();
    query.Open();
    const qint64 fetchMs = fetch.elapsed();
    // Compares the fetched value with the one sent, so a wrongly decoded cell stops the benchmark
    // instead of being timed.
    if (query.Fields(0)->AsBytes() != bytes) {
        std::fprintf(stderr, "the cell does not read back\n");
        return 1;
    }

    FakeTabInfo info;
    TTabForm tab(info, nullptr);
    tab.resize(900, 600);
    tab.show();
    tab.TabInitialize();
    // The tab has no connection manager; its grid gets the open query directly. The events served
    // next let the grid take up the data before the first timed run.
    tab.GridManager.SetDataSet(&query, -1, true);
    QApplication::processEvents();

    std::vector<double> ours;
    long addedKb = 0;
    for (int run = 0; run < runs; ++run) {
        // Each run starts from a viewer that shows nothing.
        if (TTextViewForm *viewer = TCellViewerWindows::TextViewer(nullptr, false)) {
            // Otherwise a later run would begin with the previous run's bytes and hex view already
            // in place.
            viewer->Data.clear();
            viewer->ViewComboBox->setCurrentIndex(tvkText);
            viewer->Setup();
            QApplication::processEvents();
        }
        // Read after the viewer was emptied and before the peak restarts, so the difference taken
        // later is what this run added.
        const long before = BenchStatusKb("VmRSS:");
        ResetPeak();
        QElapsedTimer t;
        t.start();
        tab.ShowCellDetailAt(1, 1);
        TTextViewForm *viewer = TCellViewerWindows::TextViewer(nullptr, false);
        TPaintWatch watch;
        viewer->BigText->viewport()->installEventFilter(&watch);
        // Asks for a paint after the filter is in place, so there is one to see even if the viewer
        // already painted inside the call above. The flag is tested only once processEvents
        // returns, so the paint itself is part of the time. After 120 s the loop gives up waiting.
        viewer->BigText->viewport()->update();
        while (!watch.Painted && t.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        viewer->BigText->viewport()->removeEventFilter(&watch);
        const long peak = BenchStatusKb("VmHWM:");
        // Only the first run counts for memory: later ones can reuse what the process already
        // holds and would show too little.
        if (run == 0)
            addedKb = peak - before;
        ours.push_back(seconds);
        // The figures hold only for the complete hex dump, so another view or another text length
        // ends the benchmark with an error.
        if (viewer->ViewComboBox->currentIndex() != tvkHex ||
            viewer->BigText->TextLength() != TTextViewRender::HexLength(kBytes)) {
            std::fprintf(stderr, "unexpected view %s, %d characters\n",
                         qPrintable(viewer->ViewComboBox->currentText()),
                         viewer->BigText->TextLength());
            return 1;
        }
        std::fprintf(stderr, "run %d: %.3f s, peak %+ld kB\n", run + 1, seconds, peak - before);
    }

    double xxdSeconds = 0;
    long xxdKb = 0;
    {
        // Starts this same program again in anchor mode. The quotes keep a path with blanks
        // together as one argument.
        const QByteArray command = QStringLiteral("'%1' --anchor %2 '%3'")
                                       .arg(QCoreApplication::applicationFilePath())
                                       .arg(runs)
                                       .arg(file)
                                       .toLocal8Bit();
        FILE *pipe = popen(command.constData(), "r");
        if (!pipe || std::fscanf(pipe, "%lf %ld", &xxdSeconds, &xxdKb) != 2) {
            std::fprintf(stderr, "xxd failed\n");
            return 1;
        }
        pclose(pipe);
    }

    const double oursMs = Median(ours) * 1000, xxdMs = xxdSeconds * 1000;
    std::printf("16 MB bytea, fetch from PostgreSQL (not timed below): %lld ms\n",
                static_cast<long long>(fetchMs));
    std::printf("ShowCellDetail to first paint (HEX View), median of %d: %8.0f ms\n", runs, oursMs);
    std::printf("xxd to /dev/null, median of %d:                         %8.0f ms\n", runs, xxdMs);
    std::printf("time ratio: %.2fx (target at most 2x)\n", oursMs / xxdMs);
    // For example, 163,840 kB added is 160 MB, which is 10.0 times the 16 MB value.
    std::printf("added peak memory (first run): %.1f MB = %.1fx the value (target at most 10x); "
                "xxd peak RSS %.1f MB\n",
                addedKb / 1024.0, addedKb * 1024.0 / double(kBytes), xxdKb / 1024.0);
    BenchResult("16 MB bytea, cell detail (hex) to first paint vs xxd", oursMs, xxdMs, "ms",
                "x<=2");
    // The anchor is the size of the value itself, 16 MB, so the target allows 160 MB.
    BenchResult("16 MB bytea, added peak memory vs the value", addedKb / 1024.0,
                double(kBytes) / (1024.0 * 1024.0), "MB", "x<=10");
    FreeSharedEditorObjects();
    return 0;
}
