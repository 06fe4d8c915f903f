// Runs a query for editing in an offscreen query tab logged in to the PostgreSQL server of
// TAVRIMOOR_TEST_PG, selects every record and deletes them through the edit toolbar's delete
// (the question answered Yes). Prints the delete's wall time and what it reported:
//   delete_ms=<n>
//   rows=<n>
//   status=<the message pane>
// Argument: the SELECT to run for editing.
#include "../BenchPgLogin.h"
#include "editoraids/editor/SqlEditor.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "platform/NumericLocale.h"
#include "querytab/support/FakeTabInfo.h"
#include "querytab/tabform/TabForm.h"
#include "querytab/tabform/TabStatusBar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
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
        std::fprintf(stderr, "usage: bench_cellview_delete <select statement>\n");
        return 2;
    }
    GetOptionHandler()->SetupOptions();
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);
    TZConnManager cm;
    if (const int failed = BenchLoginToPg(cm, dialogs))
        return failed;

    FakeTabInfo tabInfo;
    TTabForm tab(tabInfo, &cm);
    tab.resize(1000, 700);
    tab.show();
    tab.TabInitialize();
    tab.Editor().SetText(QString::fromLocal8Bit(argv[1]) + QStringLiteral(";\r\n"));
    tab.State.ScriptRunType = rtScript;
    tab.State.ScriptOptions = soEditMode;
    tab.RunQuery();
    BenchWaitUntilIdle(tab);
    TDataGrid &grid = tab.ResultsGrid();
    if (grid.GridMode() != gmEditInsert) {
        std::fprintf(stderr, "not in edit mode: %s\n",
                     qPrintable(TTabStatusBar::PaneCaption(tab.StatusBar->ScriptMessagePanel)));
        return 1;
    }
    const int rows = grid.DataRowCount();
    QCoreApplication::processEvents();

    // Whole columns selected: the delete takes every record.
    grid.SelectCols(1, false, true, false);
    dialogs.AnswerMessage(mrYes);
    QElapsedTimer timer;
    timer.start();
    tab.DeleteRecordClick();
    QCoreApplication::processEvents();
    const qint64 elapsed = timer.elapsed();

    std::printf("delete_ms=%lld\nrows=%d\nstatus=%s\n", elapsed, rows,
                qPrintable(TTabStatusBar::PaneCaption(tab.StatusBar->ScriptMessagePanel)));
    if (dialogs.Messages().size() != 1)
        std::fprintf(stderr, "dialogs: %s\n", qPrintable(dialogs.MessageTexts().join('\n')));
    return 0;
}
