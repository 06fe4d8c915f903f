// Opens the schema browser offscreen on a test server (TAVRIMOOR_TEST_PG or _MYSQL), selects
// the schema "bench" and prints: the time from that choice to the filled object list, the
// longest gap of a 1 ms main-thread timer meanwhile, the object count, and the time of a
// type-ahead search for a name near the end of the list.
#include "../BenchPgLogin.h"
#include "editoraids/SchemaBrowserFakeTabs.h"
#include "editoraids/schemabrowser/ConnManagerBrowserHost.h"
#include "editoraids/schemabrowser/SQLBuilder.h"

#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "platform/NumericLocale.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMap>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir registryDir;
    qputenv("TAVRIMOOR_REGISTRY", registryDir.path().toLocal8Bit());
    QApplication app(argc, argv);
    UseCNumericLocale();
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_schema pg|mysql <type-ahead text>\n");
        return 2;
    }
    const bool pg = QString::fromLocal8Bit(argv[1]) == QLatin1String("pg");
    const QMap<QString, QString> server =
        BenchServerKeys(pg ? "TAVRIMOOR_TEST_PG" : "TAVRIMOOR_TEST_MYSQL");
    if (server.isEmpty()) {
        std::fprintf(stderr, "the server variable is not set\n");
        return 2;
    }
    GetOptionHandler()->SetupOptions();
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    if (const int failed =
            BenchLogin(cm, dialogs, pg ? QStringLiteral("PostgreSQL") : QStringLiteral("MySQL"),
                       server, server.value(QStringLiteral("dbname"))))
        return failed;

    TConnManagerBrowserHost host(cm);
    FakeTabs tabs;
    TSQLBuilder panel(host, tabs);
    panel.resize(400, 900);
    panel.show();
    bool settled = false;
    QObject::connect(&panel, &TSQLBuilder::ObjectListSettled, [&] { settled = true; });
    const auto wait = [&] {
        QElapsedTimer t;
        t.start();
        while (!settled && t.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            5);
    };
    panel.RefreshSQLBuilder();
    wait();

    // The main thread's longest stall while the list loads.
    QElapsedTimer clock;
    qint64 last = 0, gap = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        gap = qMax(gap, now - last);
        last = now;
    });
    settled = false;
    clock.start();
    tick.start();
    panel.SchemaBox()->setCurrentText(QStringLiteral("bench"));
    wait();
    const qint64 listMs = clock.elapsed();
    QCoreApplication::processEvents(); // the first paint of the list
    gap = qMax(gap, clock.elapsed() - last);
    tick.stop();

    QElapsedTimer search;
    search.start();
    panel.ObjectList()->keyboardSearch(QString::fromLocal8Bit(argv[2]));
    const qint64 searchUs = search.nsecsElapsed() / 1000;
    const int row = panel.SelectedObjectRow();
    std::printf("objects=%d\nlist_ms=%lld\nmax_gap_ms=%lld\nsearch_us=%lld\nfound=%s\n",
                panel.ObjectCount(), listMs, gap, searchUs,
                row >= 0 ? qPrintable(panel.ObjectCaption(row)) : "-");
    return 0;
}
