// Runs one script file in an offscreen query tab logged in to the PostgreSQL server of
// TAVRIMOOR_TEST_PG and prints the run's wall time and the process's peak memory:
//   elapsed_ms=<n>
//   peak_kb=<n>
// The tab is the program's own (runner, commands, grid, spool); only the main window is the
// tests' stand-in.
//
// "bench_runner --save-login" instead saves, in the registry of TAVRIMOOR_REGISTRY, the login
// "bench" (the PostgreSQL server of TAVRIMOOR_TEST_PG, its password saved) and the login
// "bench-sqlite" (SQLite through ODBC, the database file given as the next argument), for
// runs of the real program with "-u -a -x".
#include "../BenchChild.h"
#include "../BenchPgLogin.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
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

namespace {

int SaveLogins(const QString &sqliteFile)
{
    const QMap<QString, QString> pg = BenchServerKeys("TAVRIMOOR_TEST_PG");
    if (pg.isEmpty()) {
        std::fprintf(stderr, "TAVRIMOOR_TEST_PG is not set\n");
        return 2;
    }
    TLoginListManager store;
    store.Load();
    auto *item = new TLoginItem;
    item->SetKeyName(QStringLiteral("bench"));
    item->Protocol = QStringLiteral("PostgreSQL");
    item->Username = pg.value(QStringLiteral("user"));
    item->Database = "//" + pg.value(QStringLiteral("host")) + ":" +
                     pg.value(QStringLiteral("port")) + "/" + pg.value(QStringLiteral("dbname"));
    item->SetPassword(pg.value(QStringLiteral("password")));
    auto *sqlite = new TLoginItem;
    sqlite->SetKeyName(QStringLiteral("bench-sqlite"));
    sqlite->Protocol = QStringLiteral("ODBC");
    sqlite->Username = QStringLiteral("sqlite");
    sqlite->Database = QStringLiteral("DRIVER=SQLite3;Database=%1").arg(sqliteFile);
    if (!store.Add(item) || !store.Add(sqlite)) {
        std::fprintf(stderr, "could not save the logins\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--save-login") == 0) {
        if (!qEnvironmentVariableIsSet("TAVRIMOOR_REGISTRY")) {
            std::fprintf(stderr, "TAVRIMOOR_REGISTRY is not set\n");
            return 2;
        }
        QCoreApplication app(argc, argv);
        return SaveLogins(QString::fromLocal8Bit(argv[2]));
    }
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
