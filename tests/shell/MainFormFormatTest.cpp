// The column format commands of the main window: the menu action and the grid's context menu
// reach the current tab's format command, and a busy tab is left alone.
#include "support/MainWindowTestSetup.h"
#include "shell/mainwindow/MainForm.h"

#include "connections/connmanager/ZConnManager.h"
#include "editoraids/routines/SharedEditorObjects.h"
#include "foundation/cmdline/KVCLManager.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/ApplicationExceptions.h"
#include "platform/db/DbDataSet.h"
#include "platform/registry/Registry.h"
#include "querytab/rundialogs/FormatNumberForm.h"
#include "querytab/tabform/TabForm.h"
#include "resultgrid/grid/DataGrid.h"
#include "shell/actions/MainActionList.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// One tab whose grid shows a one-row data set held by the fixture. Tests run a command and then
// read the column's format string back from the grid. The scope is declared before the window, so
// the scripted dialogs are still in place while the window is destroyed.
class MainFormFormatTest : public testing::Test
{
protected:
    void SetUp() override
    {
        PrepareMainWindowTest();
        cm.LogoutDelayMs = 0;
        form = std::make_unique<TMainForm>(cm);
        // A no-op here, so the window calling it leaves the test process running.
        form->TerminateApplication = [] {};
        form->CreateTab(QString());
        tab = form->TabAt(0);
        // A single float column gives the number format something to act on; it is the column 1
        // that Format() reads.
        ds.SetupColumns({{QStringLiteral("amount"), ftFloat}});
        ds.AppendRecord({2.5});
        tab->GridManager.SetDataSet(&ds, -1, false);
    }
    void TearDown() override
    {
        // The grid lets go of ds first, while tab is still valid: form.reset() destroys the window
        // that created it.
        tab->GridManager.SetDataSet(nullptr, -1, false);
        form.reset();
        EndMainWindowTest();
    }
    QString Format() { return tab->ResultsGrid().GetColInfo(1, citData)->DisplayFormatString; }
    // Queues one answer for one dialog, so it is called again before each format command that
    // should open one. The reference cast throws if some other dialog turns up. Three places give
    // the format "0.000".
    void AnswerThreePlaces()
    {
        dialogs.AnswerModal([](QDialog &d) {
            dynamic_cast<TFormatNumberForm &>(d).DecimalPlacesSpinEdit->setValue(3);
            return int(QDialog::Accepted);
        });
    }
    // The menu is reached through the shared option handler, not the window. Null means no menu or
    // no item of that name, so callers assert before they trigger.
    QAction *PopupAction(const char *name)
    {
        QMenu *menu = GetOptionHandler()->GridPopupMenu;
        if (!menu)
            return nullptr;
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        return nullptr;
    }

    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
    TZConnManager cm;
    std::unique_ptr<TMainForm> form;
    TTabForm *tab = nullptr;
    TDbDataSet ds;
};

} // namespace

TEST_F(MainFormFormatTest, MenuActionAndContextMenuReachTheTabUnlessItIsBusy)
{
    QAction *format = form->ActionList->Action(QStringLiteral("GridFormatColumnAction"));
    ASSERT_TRUE(format);
    ASSERT_TRUE(format->isEnabled());
    AnswerThreePlaces();
    format->trigger();
    EXPECT_EQ(Format(), "0.000");

    // The context menu's items are the same commands.
    QAction *clear = PopupAction("GridClearFormatAction");
    ASSERT_TRUE(clear);
    clear->trigger();
    EXPECT_EQ(Format(), "");
    QAction *popupFormat = PopupAction("GridFormatColumnAction");
    ASSERT_TRUE(popupFormat);
    AnswerThreePlaces();
    popupFormat->trigger();
    EXPECT_EQ(Format(), "0.000");

    // A running tab is not touched: no dialog, no change, and the busy check says why.
    tab->State.BusyFlag = true;
    // No answer is queued for these two calls; a dialog opened by either would raise the count
    // checked below.
    GuardedCall([&] { form->FormatColumn(true); });
    GuardedCall([&] { form->FormatColumn(false); });
    tab->State.BusyFlag = false;
    EXPECT_EQ(Format(), "0.000");
    // Two dialogs are the two format commands above. Clearing opened none, and the busy calls
    // added none, only one message each.
    EXPECT_EQ(dialogs.ModalDialogs().size(), 2);
    EXPECT_EQ(dialogs.MessageTexts(), QStringList(2, "The Tab is busy running a statement."));
}
