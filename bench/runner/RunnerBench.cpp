// Runs one script file in an offscreen query tab logged in to the PostgreSQL server of
// TAVRIMOOR_TEST_PG and prints the run's wall time and the process's peak memory:
//   elapsed_ms=<n>
//   peak_kb=<n>
// The tab is the program's own (runner, commands, grid, spool); only the main window is the
// tests' stand-in.
#include "../BenchChild.h"
#include "../BenchPgLogin.h"
#include "editoraids/editor/SqlEditor.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/strings/TextFiles.h"
#include "platform/NumericLocale.h"
#include "querytab/support/FakeTabInfo.h"
#include "querytab/tabform/TabForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QTemporaryDir registryDir;
    BenchUseOffscreenDefaults(registryDir);
    QApplication app(argc, argv);
    UseCNumericLocale();
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_runner <script file>\n");
        return 2;
    }
    GetOptionHandler()->SetupOptions(); // the catalogue's defaults, as a fresh install has them
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    if (const int failed = BenchLoginToPg(cm, dialogs))
        return failed;

    FakeTabInfo tabInfo; // the main window's part, as the tab tests have it
    TTabForm tab(tabInfo, &cm);
    tab.resize(1000, 700);
    tab.show();
    tab.TabInitialize();
    tab.Editor().LoadText(LoadTextFile(QString::fromLocal8Bit(argv[1])));

    QElapsedTimer timer;
    timer.start();
    tab.State.ScriptRunType = rtScript;
    tab.RunQuery();
    BenchWaitUntilIdle(tab);
    const qint64 elapsed = timer.elapsed();

    const QStringList log = tab.LogLines().Lines();
    const QString done = log.size() >= 2 ? log.at(log.size() - 2) : QString();
    std::printf("elapsed_ms=%lld\npeak_kb=%ld\n%s\n", elapsed, BenchStatusKb("VmHWM:"),
                qPrintable(done));
    if (!dialogs.Messages().isEmpty())
        std::fprintf(stderr, "dialogs: %s\n", qPrintable(dialogs.MessageTexts().join('\n')));
    return 0;
}
