// The main window's favourites menu and keyboard shortcuts offscreen: the menu filled from the
// favourites folder, what a chosen favourite does (Shift, the "Open into current tab" tick,
// the idle start-up tab, a workspace, AutoRun through SQLite over ODBC), the explore command,
// the ticks kept in the registry and stored shortcuts applied at start.
#include "shell/mainwindow/MainForm.h"

#include "../support/TestLogins.h"
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginItem.h"
#include "connections/logins/LoginListManager.h"
#include "editoraids/editor/SqlEditor.h"
#include "foundation/cmdline/KVCLManager.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/DbTestBackends.h"
#include "platform/registry/Registry.h"
#include "querytab/tabform/TabForm.h"
#include "resultgrid/grid/DataGrid.h"
#include "shell/actions/MainActionList.h"
#include "shell/favourites/FavMenuMgr.h"
#include "shell/shortcuts/KVListView.h"
#include "shell/shortcuts/ShortcutListForm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include "../support/WaitForEvents.h"

#include <gtest/gtest.h>

namespace {

// The result is false on timeout, so callers wrap it in ASSERT_TRUE. The default is 60 seconds;
// the AutoRun test passes 120000 because a real database run has to finish.
bool WaitFor(const std::function<bool()> &done, int timeoutMs = 60000)
{
    return TestSupport::WaitForEvents(done, timeoutMs);
}

// A test first stores the options, registry values or command line it needs, then calls MakeForm,
// then Scan if it needs a filled menu. SetUp creates no window, so that those values are in place
// when the window is built.
class MainFormFavouritesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TRegistry reg;
        // The stored settings go before SetupOptions runs, so nothing an earlier test wrote there
        // reaches this one.
        reg.DeleteKey(QStringLiteral("\\Software"));
        GetOptionHandler()->SetupOptions();
        // No tabs at start: the tests count tabs from zero, and the one that needs a start-up tab
        // makes it by hand.
        GetOptionHandler()->SetOption(QStringLiteral("StartupTabs"), QStringLiteral("0"));
        GetOptionHandler()->SetOption(QStringLiteral("FavoritesFilters"),
                                      QStringLiteral("SQL,HWF"));
        // An empty command line; the AutoRun test puts its own in place before it builds the
        // window.
        SetCLManager(std::make_unique<TKVCLManager>(QStringList{}));
        cm.LogoutDelayMs = 0;
        root = dir.filePath("fav");
        Write(root + "/first.sql", "select 1;");
        // One workspace tab: a header line, then the text "workspace". The editor later shows that
        // text without its closing line break, so the tests compare with the bare word.
        Write(root + "/Team.hwf", "\"REM WORKSPACETAB0\",Team,,1\r\nworkspace\r\n");
        // The upper-case names are deliberate: the menu is expected to show them as "Reports" and
        // "Monthly.sql". The text differs from first.sql, so a test can tell which file was
        // opened.
        Write(root + "/REPORTS/MONTHLY.SQL", "select 2;");
    }
    void TearDown() override
    {
        // The window goes while the command-line manager is still set and the connection manager
        // it was built on still exists.
        form.reset();
        SetCLManager(nullptr);
    }
    void Write(const QString &path, const QString &text)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        // A failed ASSERT leaves this helper only, not the test that called it; it also needs the
        // helper to return void.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // KeyState reads the fixture's modifiers at each call, so a test presses or releases Shift by
    // assigning that field. The hooks belong to one window and are set again for each new one. To
    // replace a window, reset form first: the assignment alone would build the new window before
    // destroying the old.
    void MakeForm()
    {
        form = std::make_unique<TMainForm>(cm);
        form->KeyState = [this] { return modifiers; };
        form->ExploreFolder = [this](const QString &f) { explored << f; };
    }
    void Scan()
    {
        // The folder is stored just before the refresh, so a window made earlier starts without
        // one.
        GetOptionHandler()->SetOption(QStringLiteral("FavoritesRoot"), root);
        form->FavRefreshActionExecute();
        ASSERT_TRUE(form->FavMenuManager()->WaitForScan(60000));
        // A finished scan is not yet a filled menu: events have to run until the entry appears,
        // and first.sql serves as the sign.
        ASSERT_TRUE(WaitFor([&] { return Find(*form->FavoritesMenu(), "first.sql"); }));
    }
    // Compares the exact text, case included, in this menu only. An entry of a submenu needs a
    // call with that submenu. Gives null when nothing matches.
    static QAction *Find(const QMenu &menu, const QString &text)
    {
        for (QAction *a : menu.actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    // Returns a value, so it cannot use ASSERT: a missing entry is recorded as a failure by name
    // and null is still returned.
    QAction *Item(const QString &text) const
    {
        QAction *a = Find(*form->FavoritesMenu(), text);
        EXPECT_TRUE(a) << text.toStdString();
        return a;
    }
    QString Text(int tab) const { return form->TabAt(tab)->Editor().Text(); }

    QTemporaryDir dir;
    QString root;
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope{dialogs};
    TZConnManager cm;
    // Declared after the connection manager and the dialogs, so it is destroyed before them even
    // without TearDown.
    std::unique_ptr<TMainForm> form;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QStringList explored;
};

} // namespace

TEST_F(MainFormFavouritesTest, MenuFromTheFolderAndItsPicture)
{
    MakeForm();
    QMenu *menu = form->FavoritesMenu();
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->menuAction()->isVisible()); // no root yet
    Scan();
    EXPECT_TRUE(menu->menuAction()->isVisible());
    QStringList texts;
    for (const QAction *a : menu->actions())
        texts << (a->isSeparator() ? "-" : a->text());
    // Fixed commands come first, then folders ahead of files: "Reports" stands before "first.sql".
    EXPECT_EQ(texts, (QStringList{"Refresh Favorites", "Explore Favorites...", "-", "Run Options",
                                  "-", "Reports", "first.sql", "Team.hwf"}));
    QMenu *reports = Find(*menu, "Reports")->menu();
    // Stands in for the user opening the submenu, which has to come before its entries are read.
    emit reports->aboutToShow();
    ASSERT_EQ(reports->actions().size(), 1);
    EXPECT_EQ(reports->actions().first()->text(), "Monthly.sql");

    const QString folder = qEnvironmentVariable("TAVRIMOOR_SCREENSHOT");
    // Pictures are saved only when the variable names a folder; the checks above do not depend on
    // them.
    if (!folder.isEmpty()) {
        form->resize(900, 600);
        form->show();
        QDir().mkpath(folder);
        menu->popup(form->mapToGlobal(QPoint(300, 30)));
        // popup returns at once, so events must run for the menu to be drawn before it is grabbed.
        QApplication::processEvents();
        menu->grab().save(folder + "/favourites-menu.png");
        menu->hide();
        // This submenu was never shown, so its style and size are settled by hand before the grab.
        reports->ensurePolished();
        reports->adjustSize();
        reports->grab().save(folder + "/favourites-submenu.png");
    }
}

// The steps build on each other: tabs, the Shift state and the tick carry over, so moving a step
// changes what later ones see. The pointer current is valid only until CloseAllTabs.
TEST_F(MainFormFavouritesTest, ChosenFavouritesOpenWhereTheyShould)
{
    MakeForm();
    Scan();
    const QString first = root + "/first.sql";

    // No tab: a new one.
    Item("first.sql")->trigger();
    ASSERT_EQ(form->TabCount(), 1);
    EXPECT_EQ(form->TabSheetCaption(0), "first.sql");

    // A second file: another tab.
    emit Find(*form->FavoritesMenu(), "Reports")->menu()->aboutToShow();
    Find(*Item("Reports")->menu(), "Monthly.sql")->trigger();
    ASSERT_EQ(form->TabCount(), 2);
    EXPECT_EQ(Text(form->CurrentTabIndex()), "select 2;");

    // Shift: into the current tab, after asking to save a changed one.
    TTabForm *current = form->TabAt(form->CurrentTabIndex());
    current->Editor().SetText("changed");
    modifiers = Qt::ShiftModifier;
    // The answer is queued before the trigger, since the question comes up while the command runs.
    // No drops the edit and lets the file in.
    dialogs.AnswerMessage(mrNo);
    Item("first.sql")->trigger();
    EXPECT_EQ(form->TabCount(), 2);
    EXPECT_EQ(current->Editor().Text(), "select 1;");
    EXPECT_EQ(current->FileInfo.Filename, first);
    // A cancel keeps the tab as it was.
    current->Editor().SetText("keep me");
    dialogs.AnswerMessage(mrCancel);
    Item("first.sql")->trigger();
    EXPECT_EQ(current->Editor().Text(), "keep me");
    modifiers = Qt::NoModifier;

    // The "Open into current tab" tick does the same as Shift.
    current->Editor().SetText(QString());
    // An unmodified tab raises no save question, and none is scripted for this step.
    current->Editor().SetModified(false);
    form->ActionList->Action("FavOpenIntoCurrentAction")->trigger();
    Item("first.sql")->trigger();
    EXPECT_EQ(form->TabCount(), 2);
    EXPECT_EQ(current->Editor().Text(), "select 1;");
    // A second trigger turns the tick off again, so that the start-up tab step is not decided by
    // it.
    form->ActionList->Action("FavOpenIntoCurrentAction")->trigger();

    // The untouched start-up tab takes the file.
    ASSERT_TRUE(form->CloseAllTabs());
    TTabForm *startup = form->CreateTab(QString());
    // Shift and the tick are both off here, so this flag alone explains why the count stays at
    // one.
    startup->IsStartupTab = true;
    Item("first.sql")->trigger();
    EXPECT_EQ(form->TabCount(), 1);
    EXPECT_EQ(startup->Editor().Text(), "select 1;");

    // A workspace goes to the window's workspace routine, even with Shift: its tabs replace
    // the open ones.
    modifiers = Qt::ShiftModifier;
    Item("Team.hwf")->trigger();
    EXPECT_EQ(form->TabCount(), 1);
    EXPECT_EQ(Text(form->CurrentTabIndex()), "workspace");
    // The tab count would be one either way; the text and this name show that the file was opened
    // as a workspace and not as a script.
    EXPECT_EQ(form->WorkspaceFile, root + "/Team.hwf");
}

TEST_F(MainFormFavouritesTest, ExploreRefreshAndTicksKept)
{
    MakeForm();
    form->OrganizeFavorites1Click();
    EXPECT_EQ(dialogs.MessageTexts().last(),
              "There is no favorites location set in the menu options window.");
    EXPECT_TRUE(explored.isEmpty());
    GetOptionHandler()->SetOption(QStringLiteral("FavoritesRoot"), root);
    form->ActionList->Action("FavOrganizeAction")->trigger();
    // The folder is handed over with a closing slash, and just once: the earlier click without a
    // folder added nothing.
    EXPECT_EQ(explored, QStringList{root + "/"});
    EXPECT_EQ(dialogs.MessageTexts().last(),
              "You will have to click \"Refresh Favorites\" when you are done.");
    // A failing file manager is reported, not thrown.
    form->ExploreFolder = [](const QString &) { throw std::runtime_error("no file manager"); };
    form->OrganizeFavorites1Click();
    EXPECT_EQ(dialogs.MessageTexts().last(), "no file manager");

    // Refresh Favorites picks up a new file; the two ticks survive the window.
    form->ActionList->Action("FavRefreshAction")->trigger();
    ASSERT_TRUE(form->FavMenuManager()->WaitForScan(60000));
    ASSERT_TRUE(WaitFor([&] { return Find(*form->FavoritesMenu(), "first.sql"); }));
    form->ActionList->Action("FavAutoRunAction")->trigger();
    form->UpdateMainActions(); // the periodic update keeps the tick
    EXPECT_TRUE(form->ActionList->Action("FavAutoRunAction")->isChecked());
    // The ticks are read from the registry after the window is gone, and the next window must not
    // overlap this one.
    form.reset();
    // Each default is the opposite of the expected value, so a value that was never written fails
    // the check instead of passing by chance.
    EXPECT_TRUE(GetAppManager().ReadBool("MenuChecks", "FavAutoRun", false));
    EXPECT_FALSE(GetAppManager().ReadBool("MenuChecks", "FavOpenIntoCurrentTab", true));
    MakeForm();
    form->show();
    // The ticks are checked once the new window has been shown and its pending events have run.
    QApplication::processEvents();
    EXPECT_TRUE(form->ActionList->Action("FavAutoRunAction")->isChecked());
    EXPECT_FALSE(form->ActionList->Action("FavOpenIntoCurrentAction")->isChecked());
}

TEST_F(MainFormFavouritesTest, StoredShortcutsAppliedAtStartAndTheListOpens)
{
    // 16463 is 16384 + 79: the Ctrl bit plus the character code of O.
    GetAppManager().WriteString("ShortCuts", "FileLoginAction", "16463"); // Ctrl+O
    GetAppManager().WriteString("ShortCuts", "FileOpenAction", "0");
    GetAppManager().WriteString("ShortCuts", "FileNewAction", "");
    // Text that is no number leaves the built-in shortcut, Ctrl+S, while "0" and an empty string
    // above both take the shortcut away.
    GetAppManager().WriteString("ShortCuts", "FileSaveAction", "not a number");
    MakeForm();
    TMainActionList &list = *form->ActionList;
    EXPECT_EQ(list.Action("FileLoginAction")->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_TRUE(list.Action("FileOpenAction")->shortcut().isEmpty());
    EXPECT_TRUE(list.Action("FileNewAction")->shortcut().isEmpty());
    EXPECT_EQ(list.Action("FileSaveAction")->shortcut(), QKeySequence("Ctrl+S"));

    int shown = 0;
    // Takes the place of running the dialog, which would wait for a user. The counter proves it
    // was called exactly once, since checks inside an uncalled hook would pass unseen.
    form->ExecShortcutList = [&](TShortcutListForm &f) {
        ++shown;
        EXPECT_EQ(f.ActionList, &list);
        EXPECT_EQ(f.CurrentSortColumn(), -1);
        EXPECT_GT(f.ShortcutListView->topLevelItemCount(), 50);
        return int(QDialog::Rejected);
    };
    list.Action("ToolsEditShortcutsAction")->trigger();
    EXPECT_EQ(shown, 1);
}

// AutoRun: the chosen script opens and runs against the database; a workspace only opens.
TEST_F(MainFormFavouritesTest, AutoRunThroughSqliteOverOdbc)
{
    const QString key = QStringLiteral("fav_autorun");
    TestSupport::TTestLogin login = TestSupport::MakeTestLogin(key, "ODBC", "", QDir(dir.path()));
    // No login means the backend cannot be used here; the test is skipped with the reason given,
    // not failed.
    if (!login.Item)
        GTEST_SKIP() << login.Skip.toStdString();
    TLoginListManager store;
    store.Load();
    // release gives up the item, so login.Item is empty from here on; login.Password is still
    // needed below.
    ASSERT_TRUE(store.Add(login.Item.release()));
    Write(root + "/run.sql", "create table fav_t(id integer);\r\ninsert into fav_t values (7);\r\n"
                             "select id from fav_t;\r\n");
    // Names the login just stored, so it has to follow store.Add and come before the window starts
    // up.
    SetCLManager(std::make_unique<TKVCLManager>(QStringList{"-u:" + key, "-p:" + login.Password}));
    MakeForm();
    form->resize(1000, 700);
    form->show();
    // Called directly, so that the connection is already made when the next line checks it.
    form->WMPostStartup();
    ASSERT_TRUE(cm.Connected()) << dialogs.MessageTexts().join("\n").toStdString();
    Scan();
    form->ActionList->Action("FavAutoRunAction")->trigger();

    Item("run.sql")->trigger();
    ASSERT_EQ(form->TabCount(), 1);
    TTabForm *tab = form->TabAt(0);
    // Either sign is enough to show that the run was started by the trigger.
    EXPECT_TRUE(tab->isBusy() || tab->State.RunningFromFavoritesFlag);
    // The flag is cleared when the run ends.
    ASSERT_TRUE(
        WaitFor([&] { return !tab->isBusy() && !tab->State.RunningFromFavoritesFlag; }, 120000));
    // The script inserts a single row, 7, and its last statement selects it.
    EXPECT_EQ(tab->ResultsGrid().DataRowCount(), 1);

    // The AutoRun tick is still on, so an idle tab afterwards shows that it does not apply to
    // workspaces. The workspace replaces the open tabs, so the pointer tab is not used past this
    // point.
    Item("Team.hwf")->trigger();
    ASSERT_EQ(form->TabCount(), 1);
    EXPECT_FALSE(form->TabAt(form->CurrentTabIndex())->isBusy());
    EXPECT_EQ(form->TabAt(form->CurrentTabIndex())->Editor().Text(), "workspace");
}
