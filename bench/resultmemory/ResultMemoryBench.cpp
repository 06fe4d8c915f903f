// Runs the export benchmarks' five-column query of <rows> rows in offscreen query tabs logged
// in to the PostgreSQL server of TAVRIMOOR_TEST_PG, as the program does, and prints the
// process's resident size (kB) at each step beside the idle program's:
//   idle_kb=<n>              logged in, one small query run in a tab and the tab closed
//   close<i>_held_kb=<n>     cycle i: a new tab holds the result
//   close<i>_after_kb=<n>    cycle i: after closing that tab
//   rerun<i>_held_kb=<n>     run i of the query again in one tab
//   rerun_after_kb=<n>       after closing that tab
//   store_mb=<n>             the row store of one result
// The tab is the program's own (runner, grid, worker); only the main window is the tests'
// stand-in.
//
//   bench_resultmemory <rows> [cycles]
#include "../BenchChild.h"
#include "../BenchPgLogin.h"
#include "../BenchTab.h"
#include "connections/connmanager/ZConnManager.h"
#include "editoraids/editor/SqlEditor.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "platform/NumericLocale.h"
#include "querytab/support/FakeTabInfo.h"
#include "platform/db/DbDataSet.h"
#include "querytab/tabform/TabForm.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// Lets the worker run everything queued before now (a closed tab's rows are freed there) and
// the event loop deliver what it posted.
void Settle(TZConnManager &cm)
{
    QEventLoop loop;
    auto q = cm.GetQuery();
    q->SetSQL(QStringLiteral("SELECT 1"));
    QObject owner;
    cm.QueueQuery(q, -1, TTaskDoneMethod(&owner, [&](TTaskResult &) { loop.quit(); }), nullptr);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the query in the tab to its end; the rows it shows.
int Run(TTabForm &tab, const QString &sql)
{
    tab.Editor().LoadText(sql);
    tab.State.ScriptRunType = rtScript;
    tab.RunQuery();
    BenchWaitUntilIdle(tab);
    const TDbDataSet *shown = tab.GridManager.GetDataSet();
    if (!shown)
        std::fprintf(stderr, "%s\n", qPrintable(tab.LogLines().Lines().join('\n')));
    return shown ? shown->RecordCount() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir registryDir;
    BenchUseOffscreenDefaults(registryDir);
    QApplication app(argc, argv);
    UseCNumericLocale();
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_resultmemory <rows> [cycles]\n");
        return 2;
    }
    const int rows = std::atoi(argv[1]);
    const int cycles = argc > 2 ? std::atoi(argv[2]) : 3;
    GetOptionHandler()->SetupOptions();
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    if (const int failed = BenchLoginToPg(cm, dialogs))
        return failed;
    FakeTabInfo tabInfo;
    const QString sql = QStringLiteral("SELECT g, md5(g::text), g*1.5, now() + g * interval '1 s', "
                                       "g % 2 = 0 FROM generate_series(1, %1) g;")
                            .arg(rows);

    // Idle: whatever a first tab and a first result leave for good (fonts, editor, driver).
    {
        auto tab = BenchNewTab(tabInfo, cm);
        Run(*tab, QStringLiteral("SELECT 1;"));
    }
    Settle(cm);
    std::printf("idle_kb=%ld\n", BenchStatusKb("VmRSS:"));

    for (int i = 1; i <= cycles; ++i) {
        auto tab = BenchNewTab(tabInfo, cm);
        const int got = Run(*tab, sql);
        if (got != rows) {
            std::fprintf(stderr, "the tab shows %d rows, not %d: %s\n", got, rows,
                         qPrintable(dialogs.MessageTexts().join('\n')));
            return 1;
        }
        std::printf("close%d_held_kb=%ld\n", i, BenchStatusKb("VmRSS:"));
        tab.reset();
        Settle(cm);
        std::printf("close%d_after_kb=%ld\n", i, BenchStatusKb("VmRSS:"));
    }
    {
        auto tab = BenchNewTab(tabInfo, cm);
        for (int i = 1; i <= cycles; ++i) {
            Run(*tab, sql);
            Settle(cm);
            std::printf("rerun%d_held_kb=%ld\n", i, BenchStatusKb("VmRSS:"));
        }
        if (const TDbDataSet *shown = tab->GridManager.GetDataSet())
            std::printf("store_mb=%.1f\n", double(shown->Store().MemoryUsed()) / 1048576.0);
    }
    Settle(cm);
    std::printf("rerun_after_kb=%ld\n", BenchStatusKb("VmRSS:"));
    std::fflush(stdout);
    return 0;
}
