// Opens the completion list of a query tab logged in to PostgreSQL (TAVRIMOOR_TEST_PG) or
// MariaDB (TAVRIMOOR_TEST_MYSQL), offscreen, on a schema the caller filled with tables, and
// prints, from the request leaving its activation delay to the list painted:
//   cold_ms=<n>        the table list not loaded yet (read by the query worker)
//   warm_ms=<n>        the same list again, from memory
//   filter_max_ms=<n>  the slowest of several filter keystrokes (typed into the editor)
//   columns_ms=<n>     one table's columns (always read again)
//   stall_max_ms=<n>   the longest gap of a 5 ms heartbeat on the main thread throughout
//   items=<n>          the entries of the table list
#include "../BenchPgLogin.h"
#include "connections/aliases/AliasManager.h"
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "editoraids/completion/ConnCompletionSource.h"
#include "editoraids/completion/TypingPopupForm.h"
#include "editoraids/editor/SqlEditor.h"
#include "editoraids/routines/SharedEditorObjects.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "platform/NumericLocale.h"
#include "querytab/support/FakeTabInfo.h"
#include "querytab/tabform/TabForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

QElapsedTimer gClock;
qint64 gLastBeat = 0;
qint64 gMaxGap = 0;
// The main thread's own CPU time between two beats: on a loaded machine the wall gap also
// holds the time the thread waited for a core, which says nothing about our code.
qint64 gLastCpu = 0;
qint64 gMaxCpu = 0;

qint64 ThreadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

template <typename F> bool WaitFor(F done, int boundMs = 120000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < boundMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

double Ms(qint64 ns)
{
    return double(ns) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir registryDir;
    BenchUseOffscreenDefaults(registryDir);
    QApplication app(argc, argv);
    UseCNumericLocale();
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_completion pg|mariadb <schema> <table for columns>\n");
        return 2;
    }
    const bool pg = QString::fromLocal8Bit(argv[1]) == QLatin1String("pg");
    const QString schema = QString::fromLocal8Bit(argv[2]);
    const QString columnsTable = QString::fromLocal8Bit(argv[3]);
    const QMap<QString, QString> server =
        BenchServerKeys(pg ? "TAVRIMOOR_TEST_PG" : "TAVRIMOOR_TEST_MYSQL");
    if (server.isEmpty()) {
        std::fprintf(stderr, "no server variable set\n");
        return 2;
    }

    GetOptionHandler()->SetupOptions();
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    CreateSharedEditorObjects();
    TZConnManager cm;
    // MariaDB: the schema is the database logged in to.
    if (const int failed =
            BenchLogin(cm, dialogs, pg ? QStringLiteral("PostgreSQL") : QStringLiteral("MySQL"),
                       server, pg ? server.value(QStringLiteral("dbname")) : schema))
        return failed;
    if (pg)
        cm.SetSchema(schema);

    FakeTabInfo info;
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *tab = new TTabForm(info, &cm, &host);
    layout->addWidget(tab);
    host.resize(900, 700);
    tab->TabInitialize();
    host.show();
    QApplication::setActiveWindow(&host);
    SqlEditor *editor = tab->ScriptText;
    editor->setFocus();
    TConnCompletionSource source(cm, GetAliasManager());
    TTypingPopupForm *popup = GetTypingPopupForm(tab);
    popup->SetSource(source);

    gClock.start();
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [] {
        const qint64 now = gClock.nsecsElapsed();
        const qint64 cpu = ThreadCpuNs();
        if (gLastBeat) {
            gMaxGap = std::max(gMaxGap, now - gLastBeat);
            gMaxCpu = std::max(gMaxCpu, cpu - gLastCpu);
        }
        gLastBeat = now;
        gLastCpu = cpu;
    });
    heartbeat.start(5);
    WaitFor([] { return gLastBeat != 0; });

    // Opens the list for the editor's text with the caret at its end; returns the time to
    // the list painted.
    auto open = [&](const QString &text, QChar trigger) -> qint64 {
        popup->HidePopupForm(QString());
        editor->SetText(text);
        editor->SetCaretXY({int(text.size()) + 1, 1});
        popup->Engine.ContextTriggerChar = trigger;
        QElapsedTimer t;
        t.start();
        tab->ShowPopupAtCaret(QStringLiteral("TYPING"), trigger.isNull());
        if (!WaitFor([] { return IsTypingPopupVisible(); }))
            return -1;
        popup->repaint();
        return t.nsecsElapsed();
    };

    // Ends a phase: prints its longest stall (wall and CPU) and keeps the worst of each.
    qint64 worst = 0, worstCpu = 0;
    auto phase = [&](const char *name) {
        std::fprintf(stderr, "stall during %s: %.1f ms (main-thread CPU %.1f ms)\n", name,
                     Ms(gMaxGap), Ms(gMaxCpu));
        worst = std::max(worst, gMaxGap);
        worstCpu = std::max(worstCpu, gMaxCpu);
        gMaxGap = gMaxCpu = 0;
    };
    gMaxGap = gMaxCpu = 0;
    const qint64 cold = open(QStringLiteral("select "), QChar());
    phase("cold");
    const int items = int(popup->Items().size());
    const qint64 warm = open(QStringLiteral("select "), QChar());
    phase("warm");

    // Filter keystrokes through the editor, each one until the list is painted again.
    qint64 filterMax = 0;
    for (const char c : QByteArrayLiteral("t_0123")) {
        if (c == '\0')
            break;
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, QChar(c).toUpper().unicode(), Qt::NoModifier,
                        QString(QChar(c)));
        QApplication::sendEvent(editor, &press);
        popup->repaint();
        filterMax = std::max(filterMax, t.nsecsElapsed());
    }
    const int filtered = int(popup->Items().size());
    phase("filter");

    // Columns: one table first (the schema list is read once), then the measured one.
    open(QStringLiteral("select t_00002."), QChar(u'.'));
    phase("the first columns");
    const qint64 columns = open(QStringLiteral("select ") + columnsTable + u'.', QChar(u'.'));
    const int columnItems = int(popup->Items().size());
    phase("columns");

    heartbeat.stop();
    std::printf("cold_ms=%.1f\nwarm_ms=%.2f\nfilter_max_ms=%.2f\ncolumns_ms=%.1f\n"
                "stall_max_ms=%.1f\nstall_cpu_max_ms=%.1f\nitems=%d\nfiltered=%d\ncolumn_items=%d\n",
                Ms(cold), Ms(warm), Ms(filterMax), Ms(columns), Ms(worst), Ms(worstCpu), items, filtered,
                columnItems);
    delete tab;
    FreeSharedEditorObjects();
    return cold < 0 || columns < 0 ? 1 : 0;
}
