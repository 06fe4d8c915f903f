// Two offscreen query tabs logged in to the PostgreSQL server of TAVRIMOOR_TEST_PG on one
// session, as the program runs them: tab 1 shows a table in edit mode, tab 2 runs
// "select pg_sleep(<seconds>)". A value is typed into tab 1's grid (F2, Ctrl+A, Backspace, the
// text) and the record left upwards, which writes it: the session is busy, so the write is
// refused with a message. Tab 2 is then stopped and the same record left again, which writes
// it. Prints, for each part, the longest gap of a 10 ms timer on the main thread and the time
// from the key to the answer, beside the longest gap of the same timer over an idle second:
//   idle_stall_ms=<n>        the event loop doing nothing
//   busy_stall_ms=<n>        the edit typed and refused while tab 2 holds the session
//   busy_answer_ms=<n>       from the key that writes to the refusal
//   free_stall_ms=<n>        the edit written on the free session
//   free_write_ms=<n>        from the key that writes to the record written
//   written=<text>           the row as another session reads it afterwards
//
//   bench_editbusy <table> [seconds]
#include "../BenchPgConnect.h"
#include "../BenchPgLogin.h"
#include "../BenchTab.h"
#include "../BenchStall.h"
#include "connections/connmanager/ZConnManager.h"
#include "editoraids/editor/SqlEditor.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "platform/NumericLocale.h"
#include "platform/db/DbQuery.h"
#include "querytab/support/FakeTabInfo.h"
#include "querytab/tabform/TabForm.h"
#include "resultgrid/grid/DataGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

void Start(TTabForm &tab, const QString &sql, TScriptOptions options = {})
{
    tab.Editor().LoadText(sql);
    tab.State.ScriptRunType = rtScript;
    tab.State.ScriptOptions = options;
    tab.RunQuery();
}

// Serves the event loop until Done (checked every 5 ms) or the limit; false at the limit.
bool ServeUntil(const std::function<bool()> &Done, int LimitMs = 60000)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (Done())
            loop.quit();
    });
    QTimer::singleShot(LimitMs, &loop, &QEventLoop::quit);
    poll.start(5);
    loop.exec();
    return Done();
}

// A key pressed and released in the widget that has the focus, as the keyboard sends it.
void Key(QWidget &Fallback, int KeyCode, Qt::KeyboardModifiers Mods = {}, const QString &Text = {})
{
    QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : &Fallback;
    QKeyEvent press(QEvent::KeyPress, KeyCode, Mods, Text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, KeyCode, Mods, Text);
    QApplication::sendEvent(to, &release);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir registryDir;
    BenchUseOffscreenDefaults(registryDir);
    QApplication app(argc, argv);
    UseCNumericLocale();
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_editbusy <table> [seconds]\n");
        return 2;
    }
    const QString table = QString::fromLocal8Bit(argv[1]);
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
    GetOptionHandler()->SetupOptions();
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    if (const int failed = BenchLoginToPg(cm, dialogs))
        return failed;
    FakeTabInfo tabInfo;

    auto edit = BenchNewTab(tabInfo, cm);
    auto other = BenchNewTab(tabInfo, cm);
    Start(*edit, QStringLiteral("select id, v from %1 order by id;").arg(table), soEditMode);
    ServeUntil([&] { return !edit->isBusy(); });
    TDataGrid &grid = edit->ResultsGrid();
    if (grid.GridMode() != gmEditInsert || grid.GetRowCount(citDisplay) < 2) {
        std::fprintf(stderr, "tab 1 is not in edit mode: %s\n",
                     qPrintable(edit->LogLines().Lines().join('\n')));
        return 1;
    }

    { // the tabs set up, nothing at work
        TBenchStallProbe idle;
        ServeUntil([] { return false; }, 1000);
        std::printf("idle_stall_ms=%.1f\n", idle.Stop());
    }

    Start(*other, QStringLiteral("select pg_sleep(%1);").arg(seconds));
    QElapsedTimer settle;
    settle.start();
    ServeUntil([&] { return other->isBusy() && settle.elapsed() > 500; });

    QApplication::setActiveWindow(edit.get());
    grid.setFocus();
    grid.MoveCurrentCell(2, 2, true, true);
    const QString typed = QStringLiteral("typed while busy");
    const qsizetype toldBefore = dialogs.MessageTexts().size();
    TBenchStallProbe busy;
    Key(grid, Qt::Key_F2);
    Key(grid, Qt::Key_A, Qt::ControlModifier);
    Key(grid, Qt::Key_Backspace);
    for (const QChar ch : typed)
        Key(grid, int(ch.toUpper().unicode()), {}, QString(ch));
    QElapsedTimer answer;
    answer.start();
    Key(grid, Qt::Key_Up);
    const bool refused =
        ServeUntil([&] { return dialogs.MessageTexts().size() > toldBefore; }, seconds * 1000);
    const double busyAnswer = answer.nsecsElapsed() / 1e6;
    std::printf("busy_stall_ms=%.1f\n", busy.Stop());
    std::printf("busy_answer_ms=%.1f\n", busyAnswer);
    if (!refused || !other->isBusy()) {
        std::fprintf(stderr, "the write was not refused while tab 2 ran: %s\n",
                     qPrintable(dialogs.MessageTexts().join('\n')));
        return 1;
    }

    other->SQLBreak();
    ServeUntil([&] { return !other->isBusy(); });
    QApplication::setActiveWindow(edit.get());
    grid.setFocus();
    TBenchStallProbe free;
    QElapsedTimer write;
    write.start();
    Key(grid, Qt::Key_Up);
    const bool written = ServeUntil([&] { return !grid.RowEditing(); });
    const double freeWrite = write.nsecsElapsed() / 1e6;
    std::printf("free_stall_ms=%.1f\n", free.Stop());
    std::printf("free_write_ms=%.1f\n", freeWrite);
    if (!written) {
        std::fprintf(stderr, "the write did not end: %s\n",
                     qPrintable(dialogs.MessageTexts().join('\n')));
        return 1;
    }
    TDbConnection check;
    BenchPgConnect(check, qEnvironmentVariable("TAVRIMOOR_TEST_PG"));
    TDbQuery q(&check);
    q.SetSQL(QStringLiteral("select v from %1 where id = 2").arg(table));
    q.Open();
    std::printf("written=%s\n", qPrintable(q.Fields(0)->AsString()));
    std::fflush(stdout);
    return q.Fields(0)->AsString() == typed ? 0 : 1;
}
