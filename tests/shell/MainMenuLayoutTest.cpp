/*
 * Builds the shell's menu bar, toolbars and popup menus from a real action list and compares what
 * comes out with the expected text, so a changed caption, order, separator or nesting shows up as
 * a string difference. One helper flattens a list of actions into a line for these comparisons,
 * and another gathers the command names behind the items, to check which commands can be reached
 * at all. The last test drives items that carry their own caption and watches the state of the
 * actions behind them. The fixture creates widgets, so a QApplication has to exist before a test
 * starts.
 */
#include "shell/actions/MainMenuLayout.h"
#include "shell/actions/MainActionList.h"
#include "shell/actions/MainMenuBuilder.h"
#include "shell/actions/MenuItemProxy.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// A menu as one line: captions in order, "|" for a separator, a submenu as its title followed
// by its items in brackets.
QString Render(const QList<QAction *> &actions)
{
    QStringList parts;
    // Hidden and disabled actions are rendered like the others, so a menu that is not visible
    // still has to appear in the expected text. A submenu without items gives empty brackets, as
    // in "Recent Files > ()".
    for (QAction *action : actions) {
        if (action->isSeparator())
            parts << QStringLiteral("|");
        else if (action->menu())
            parts << action->text() + QStringLiteral(" > (") + Render(action->menu()->actions()) +
                         QStringLiteral(")");
        else
            parts << action->text();
    }
    return parts.join(QStringLiteral(", "));
}

// Adds the command names of the leaf items to the set, going down into submenus without adding the
// submenus' own names. Duplicates collapse, so a command on both a menu and a toolbar counts once.
void Collect(const QList<QAction *> &actions, QSet<QString> &names)
{
    for (QAction *action : actions) {
        // A proxy has an object name of its own, such as "ScriptScanToggleActionMenuItem", so the
        // name is taken from its source; otherwise the command would look unplaced. Separators
        // reach the last branch too, which does no harm because the set is only queried with the
        // names of listed actions.
        if (action->menu())
            Collect(action->menu()->actions(), names);
        else if (auto *proxy = qobject_cast<TMenuItemProxy *>(action))
            names.insert(proxy->Source()->objectName());
        else
            names.insert(action->objectName());
    }
}

// Googletest makes a new fixture for each test, so an action unchecked or disabled in one test
// does not affect the next.
class MainMenuLayoutTest : public ::testing::Test
{
protected:
    // Declaration order matters: Actions must be constructed before Builder, which receives it,
    // and members are destroyed in reverse, so Window goes while the actions still exist.
    TMainActionList Actions;
    TMainMenuBuilder Builder{Actions};
    QMainWindow Window;
};

} // namespace

TEST_F(MainMenuLayoutTest, MenuBarOrderSeparatorsAndSubmenus)
{
    QMenuBar *bar = Builder.BuildMenuBar(&Window);
    EXPECT_EQ(bar->objectName(), QStringLiteral("MainMenuToolbar"));
    // One string per top-level menu; the literals within an entry are joined by the compiler, and
    // only a comma outside the quotes starts the next entry. Captions are raw action text, so "&"
    // marks a mnemonic and "&&" stands for a literal ampersand.
    const QStringList expected = {
        "&File > (&New, &Open..., &Save, Save &As..., Close tab, Close All tabs, |, "
        "Open Workspace..., Save Workspace, Save Workspace As..., Close Workspace, |, "
        "&Login..., Disconnect, |, Page Settings..., "
        "Print Preview > (Print Preview SQL..., Print Preview Results...), "
        "&Print > (Print SQL..., Print Results...), |, Recent Files > (), "
        "Recent Workspaces > (), |, E&xit)",
        "&Edit > (&Redo, &Undo, |, Cu&t, &Copy, Copy Results > (Copy Selection, "
        "Copy all (w/o titles), Copy selection with titles, Copy all with titles, "
        "Copy Titles Only (tab delimited), Copy Titles Only (comma delimited)), &Paste, "
        "&Select All, Language Copy/Paste > (Language Cut/Paste Options..., "
        "Copy SQL to clipboard with Language formatting, "
        "Paste SQL from Clipboard and strip Language formatting), |, Find..., Find Next, "
        "Replace..., MultiLine Replace..., |, Block Indent, Block Unindent, "
        "Comment out selected lines, Uncomment selected lines, |, Goto Line Number..., "
        "Toggle Case of Selection, SQL Formatter > (Reformat SQL, SQL Formatter Options...))",
        "&Script > (&Run script, Run script from current cursor position, "
        "Run one statement at current cursor position, Run Selected Text, "
        "Run script and go to edit mode., "
        "Run and edit one statement at current cursor position, |, "
        "Tab run options > (Scan for && variables, Prompt for Bind Vars, Ignore errors), "
        "Tab variables > (Edit tab's defined substitution variables..., "
        "Clear all tab's substitution variables, Clear all tab's bind variables), "
        "Alias List Editor..., |, Start Transaction, &Commit, &Rollback)",
        "&Results > (Find in Results..., Goto Record Number..., Grid Autosize > ("
        "Autosize Columns Titles and Data, Autosize Columns Data Only, "
        "Autosize Columns Titles Only), |, Clear Spreadsheet, |, Advanced Export..., "
        "Export results to Excel, Export results to an Excel File, "
        "Export results to OpenOffice Calc, Export results to an XML File..., "
        "Export results to a CSV file..., Export selected blob field to file)",
        "&View > (Show Boo&kmarks, Show &Line Numbers, Show &Edit Tracking, "
        "Show &Indent Guides, Show S&pecial Characters, |, SQL &Builder, &Cell Details Window, "
        "&Scratch Window of current results, &Toggle DataGrid/Text View/Log View, "
        "&Data View > (View Data&Grid, View &Text, View &Log), "
        "Toggle SQL/DataGrid &Orientation, |, &Next Tab, Pre&vious Tab, |, "
        "Change tab order or n&ames..., &Rename Tab..., |, "
        "Toolbar Icon Si&ze > (&Small, &Medium, &Large), T&heme Choices > ())",
        "&Tools > (Edit Keyboard Shortcuts..., Program &Options...)",
        "F&avorites > (Refresh Favorites, Explore Favorites..., |, "
        "Run Options > (AutoRun, Open into current tab), |)",
        "&Help > (&Contents, &Visit the Korvane Software web site..., "
        "Check the web for a &new version..., |, &Diagnostics..., &Reset Toolbars..., |, "
        "&About...)",
    };
    const QList<QAction *> menus = bar->actions();
    // Stops the test on a size mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(menus.size(), expected.size());
    // Each menu is wrapped in a one-element list so that Render also prints its title and
    // brackets.
    for (qsizetype i = 0; i < menus.size(); ++i)
        EXPECT_EQ(Render({menus[i]}), expected[i]);

    // The places other parts fill at run time are found by name.
    for (const char *name : {"RecentFilesSubmenu", "RecentWorkspacesSubmenu", "ThemeChoicesSubmenu",
                             "FavoritesMenu", "TabRunOptionsSubmenu"})
        EXPECT_NE(bar->findChild<QMenu *>(QString::fromLatin1(name)), nullptr) << name;
    QMenu *runOptions = bar->findChild<QMenu *>(QStringLiteral("TabRunOptionsSubmenu"));
    // The tip is read from the action that represents the submenu in its parent menu, not from the
    // QMenu widget, which has a separate status tip property.
    EXPECT_EQ(runOptions->menuAction()->statusTip(), QStringLiteral("Affects current tab"));
    // No favourites folder is chosen yet.
    EXPECT_FALSE(
        bar->findChild<QMenu *>(QStringLiteral("FavoritesMenu"))->menuAction()->isVisible());
}

TEST_F(MainMenuLayoutTest, ToolbarsAndPopups)
{
    const QList<QToolBar *> toolbars = Builder.BuildToolBars(&Window);
    const QStringList expected = {
        "MainToolbar: &New, &Open..., |, &Save, Save &As..., Close tab",
        "PrintingToolbar: Print Preview > (Print Preview SQL..., Print Preview Results...), "
        "&Print > (Print SQL..., Print Results...)",
        "EditorToolbar: Cu&t, &Copy, &Paste, |, &Redo, &Undo, |, "
        "SQL Formatter > (Reformat SQL, SQL Formatter Options...)",
        "ScriptRunToolbar: &Run script, Run script from current cursor position, "
        "Run one statement at current cursor position, Run Selected Text, |, "
        "Run script and go to edit mode., Run and edit one statement at current cursor "
        "position, |, Stop Script, |, Start Transaction, |, &Commit, |, &Rollback",
        "ToolToolbar: SQL &Builder, Program &Options...",
    };
    ASSERT_EQ(toolbars.size(), expected.size());
    for (qsizetype i = 0; i < toolbars.size(); ++i) {
        // The object name is part of the compared text, which ties each toolbar's name to its
        // position and contents.
        EXPECT_EQ(toolbars[i]->objectName() + QStringLiteral(": ") + Render(toolbars[i]->actions()),
                  expected[i]);
        EXPECT_EQ(toolbars[i]->iconSize(), QSize(24, 24));
    }

    // The export commands sit flat in the Results menu but are nested under "Export" here, without
    // the "to an Excel File" item, so the two expectations differ on purpose.
    QMenu *grid = Builder.BuildPopup(GridPopupLayout(), &Window);
    EXPECT_EQ(grid->objectName(), QStringLiteral("GridPopupMenu"));
    EXPECT_EQ(Render(grid->actions()),
              "Align Left, Align Center, Align Right, |, Sort Ascending, Sort Descenting, |, "
              "Format Column..., Clear Column Format, |, Transpose Columns/Records, "
              "Show cell detail window... (Dbl-Click), |, Copy Selection, Copy all (w/o titles), "
              "Copy selection with titles, Copy all with titles, Copy Titles Only (tab delimited), "
              "Copy Titles Only (comma delimited), |, Grid Autosize > (Autosize Columns Titles "
              "and Data, Autosize Columns Data Only, Autosize Columns Titles Only), |, "
              "Filter records like selected cell., Clear Filter, |, Export > (Advanced "
              "Export..., Export results to Excel, Export results to OpenOffice Calc, Export "
              "results to an XML File..., Export results to a CSV file..., Export selected blob "
              "field to file), |, Close tab");

    // The editor's context menu mirrors the Edit menu.
    QMenuBar *bar = Builder.BuildMenuBar(&Window);
    QMenu *editor = Builder.BuildPopup(EditorPopupLayout(), &Window);
    // Comparing with the built Edit menu instead of a second literal means an Edit change needs
    // new expected text only in the menu bar test, but both layouts must change together.
    EXPECT_EQ(Render(editor->actions()),
              Render(bar->findChild<QMenu *>(QStringLiteral("EditMenu"))->actions()));
}

TEST_F(MainMenuLayoutTest, OnlyKeyboardCommandsAndTheUnhandledListClearsAreInNoMenu)
{
    // All three sources are needed: "Stop Script" appears only on a toolbar and "Align Left" only
    // in the grid popup. The editor popup is left out because it repeats the Edit menu.
    QSet<QString> placed;
    Collect(Builder.BuildMenuBar(&Window)->actions(), placed);
    for (QToolBar *toolbar : Builder.BuildToolBars(&Window))
        Collect(toolbar->actions(), placed);
    Collect(Builder.BuildPopup(GridPopupLayout(), &Window)->actions(), placed);

    for (QAction *action : Actions.Actions()) {
        const QString name = action->objectName();
        const bool inNoMenu = Actions.Category(action) == QStringLiteral("Focus") ||
                              name == QStringLiteral("FileClearRecentFilesAction") ||
                              name == QStringLiteral("FileClearRecentWorkspacesAction");
        // The check works both ways: an ordinary command missing from the set fails, and so does
        // an exempt one that has been placed. A new action therefore needs a place in a layout or
        // an exemption above.
        EXPECT_EQ(placed.contains(name), !inNoMenu) << name.toStdString();
    }
}

TEST_F(MainMenuLayoutTest, ItemWithItsOwnCaptionRunsAndFollowsItsAction)
{
    QMenuBar *bar = Builder.BuildMenuBar(&Window);
    QAction *scan = Actions.Action(QStringLiteral("ScriptScanToggleAction"));
    QAction *diagnostics = Actions.Action(QStringLiteral("HelpDiagnosticsAction"));
    auto *scanItem =
        bar->findChild<TMenuItemProxy *>(QStringLiteral("ScriptScanToggleActionMenuItem"));
    auto *diagnosticsItem =
        bar->findChild<TMenuItemProxy *>(QStringLiteral("HelpDiagnosticsActionMenuItem"));
    // The items are looked up by the action's name plus "MenuItem". Both are dereferenced below,
    // so a failed lookup must end the test here.
    ASSERT_NE(scanItem, nullptr);
    ASSERT_NE(diagnosticsItem, nullptr);
    EXPECT_EQ(diagnosticsItem->text(), QStringLiteral("&Diagnostics..."));

    EXPECT_TRUE(scanItem->isChecked());
    // Triggering the item must toggle the source exactly once and bring the new state back: both
    // go from checked to unchecked. A second toggle would leave them checked again.
    scanItem->trigger();
    EXPECT_FALSE(scan->isChecked());
    EXPECT_FALSE(scanItem->isChecked());
    // The opposite direction: changing the source directly, without a trigger, must also update
    // the item.
    scan->setChecked(true);
    EXPECT_TRUE(scanItem->isChecked());

    int runs = 0;
    QObject::connect(diagnostics, &QAction::triggered, [&runs] { ++runs; });
    diagnosticsItem->trigger();
    // Exactly one run shows that the trigger was forwarded and not doubled. This has to come
    // before the action is disabled, since a disabled action does not emit triggered.
    EXPECT_EQ(runs, 1);
    diagnostics->setEnabled(false);
    EXPECT_FALSE(diagnosticsItem->isEnabled());
    diagnostics->setVisible(false);
    EXPECT_FALSE(diagnosticsItem->isVisible());
}
