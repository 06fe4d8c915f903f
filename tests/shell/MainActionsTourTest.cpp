// Every command of the main window on the real window, offscreen, logged in to SQLite through
// ODBC: each action exists with its caption and key and sits in the menus and toolbars of the
// menu map; it is enabled or disabled as the window's state asks (no login, idle with results,
// a statement running, a grid in edit mode, a read-only login, no tab); and each enabled one,
// triggered once, does its job (a file written, a window opened through the dialog provider,
// the grid or the editor changed, a statement run, an option stored, a status text).
#include "shell/mainwindow/MainForm.h"

#include "../support/TestLogins.h"
#include "../support/WaitForEvents.h"
#include "../support/WindowShot.h"
#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginListManager.h"
#include "editoraids/editor/SqlEditor.h"
#include "editoraids/findreplace/FindDialog.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/strings/TextFiles.h"
#include "output/printing/PrintPreviewForm.h"
#include "platform/DbTestBackends.h"
#include "platform/db/DbConnection.h"
#include "platform/registry/Registry.h"
#include "querytab/rundialogs/FormatNumberForm.h"
#include "querytab/tabform/TabForm.h"
#include "resultgrid/findgrid/FindInGridForm.h"
#include "resultgrid/grid/DataGrid.h"
#include "shell/actions/MainActionList.h"
#include "shell/actions/MainActionTable.h"
#include "shell/actions/MainMenuLayout.h"
#include "shell/actions/MenuItemProxy.h"
#include "shell/scratch/ScratchForm.h"
#include "shell/tabs/MainTabWidget.h"
#include "support/MainWindowTestSetup.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using TestSupport::WaitForEvents;

// A statement round trip on a loaded machine: a generous bound.
constexpr int kBoundMs = 120000;

// The window states the enabling is checked in, in the order of the columns below.
enum TState
{
    // The enumerator values are used as numbers: 0 here picks the first character of each Enabled
    // string in kRows and the first entry of kStateNames. A state added or moved in this list
    // therefore needs the same change in every row's Enabled string and in the name table.
    sNoLogin,  // shown, never logged in, one empty tab
    sIdle,     // logged in, one tab that ran a query: two rows in its grid
    // Enter returns while the statement is still executing, so a test in this state must not wait
    // for idle unless it also stops the run. The destructor stops whatever is still going before
    // it takes the window down.
    sRunning,  // logged in, the tab runs a long statement (stopped when the test ends)
    sGridEdit, // logged in, the tab's grid is in edit mode
    // This state gets no tour table, because Enter creates and fills that one with writing
    // statements. Its two rows come from a query over literals instead, so only the columns id and
    // name exist here, without the blob column data.
    sReadOnly, // logged in under the "ReadOnly" restriction, with results
    sNoTab,    // logged in, every tab closed
    sStateCount
};

// Indexed by TState, so the order has to follow the enumeration. The texts also become the suffix
// of the parameterized test names and part of the picture file names, which limits them to
// letters, digits and underscores and requires them to differ from each other.
const char *const kStateNames[] = {"NoLogin", "Idle", "Running", "GridEdit", "ReadOnly", "NoTab"};

// Enabled state per column: '1' on, '0' off, 'e' an editing command (off without a tab;
// with one, on unless the focused editor has nothing to act on).
struct TRow
{
    // The object name of the action, which is also how TTourWindow::Action finds it and how the
    // trigger table refers to it. The position of the row matters as well: the first test compares
    // row i with entry i of the window's action list.
    const char *Name;
    const char *Caption;
    // This is the default key of the definition, not necessarily the one the action ends up with.
    // When two rows name the same key, the earlier row keeps it and the later action has an empty
    // shortcut, as with Ctrl+T for EditToggleCaseAction and FocusNewTabAction.
    const char *Key;    // portable text; "" for none
    // The order of the names does not matter, since both sides are sorted before they are
    // compared. An empty string is a statement too: the action must then sit in none of the
    // collected menus and toolbars, as with the Focus actions that are reached by key.
    const char *Places; // the menus, toolbars and the grid's menu it sits in, space separated
    // One character per TState value, read as Enabled[state]. For example "001000" is on at index
    // 2, the running state, and off elsewhere, while "111101" is off at index 4, the read-only
    // login. The string must be six characters long, or a state would read the terminator or go
    // past it.
    const char *Enabled;
};

// clang-format off
const TRow kRows[] = {
    {"FileNewAction", "&New", "Ctrl+N", "FileMenu MainToolbar", "111111"},
    {"FileOpenAction", "&Open...", "Ctrl+O", "FileMenu MainToolbar", "111111"},
    {"FileSaveAction", "&Save", "Ctrl+S", "FileMenu MainToolbar", "111111"},
    {"FileSaveAsAction", "Save &As...", "Ctrl+Shift+S", "FileMenu MainToolbar", "111111"},
    {"FileCloseTabAction", "Close tab", "Ctrl+F4", "FileMenu MainToolbar GridPopupMenu", "111111"},
    {"FileCloseAllAction", "Close All tabs", "Ctrl+Shift+F4", "FileMenu", "111111"},
    {"FileOpenWorspaceAction", "Open Workspace...", "Ctrl+W", "FileMenu", "111111"},
    {"FileSaveWorkspaceAction", "Save Workspace", "Ctrl+Shift+W", "FileMenu", "111111"},
    {"FileWorkspaceSaveAsAction", "Save Workspace As...", "", "FileMenu", "111111"},
    {"FileCloseWorkspaceAction", "Close Workspace", "", "FileMenu", "111111"},
    {"FileLoginAction", "&Login...", "Ctrl+L", "FileMenu", "111111"},
    {"FileLogoutAction", "Disconnect", "Ctrl+Shift+D", "FileMenu", "111111"},
    {"FilePageSettingsAction", "Page Settings...", "", "FileMenu", "111111"},
    {"FilePrintPreviewAction", "Print Preview SQL...", "", "FileMenu PrintingToolbar", "111111"},
    {"PrintPreviewResultsAction", "Print Preview Results...", "", "FileMenu PrintingToolbar", "111111"},
    {"FilePrintSQLAction", "Print SQL...", "", "FileMenu PrintingToolbar", "111111"},
    {"FilePrintResultsAction", "Print Results...", "", "FileMenu PrintingToolbar", "111111"},
    {"FileClearRecentFilesAction", "Clear Recent File List...", "", "", "000000"},
    {"FileClearRecentWorkspacesAction", "Clear Recent Workspace List...", "", "", "000000"},
    {"FileExitAction", "E&xit", "", "FileMenu", "111111"},

    {"EditRedoAction", "&Redo", "Ctrl+Shift+Z", "EditMenu EditorToolbar", "eeeeee"},
    {"EditUndoAction", "&Undo", "Ctrl+Z", "EditMenu EditorToolbar", "eeeeee"},
    {"EditCutAction", "Cu&t", "Ctrl+X", "EditMenu EditorToolbar", "eeeeee"},
    {"EditCopyAction", "&Copy", "Ctrl+C", "EditMenu EditorToolbar", "eeeeee"},
    {"EditGridCopyAction", "Copy Selection", "", "EditMenu GridPopupMenu", "111111"},
    {"EditGridCopyAllAction", "Copy all (w/o titles)", "", "EditMenu GridPopupMenu", "111111"},
    {"EditGridCopySelAction", "Copy selection with titles", "", "EditMenu GridPopupMenu", "111111"},
    {"EditGridCopyAllWTAction", "Copy all with titles", "", "EditMenu GridPopupMenu", "111111"},
    {"EditGridCopyTitlesAction", "Copy Titles Only (tab delimited)", "", "EditMenu GridPopupMenu", "111111"},
    {"EditGridCopyTitlesCommaAction", "Copy Titles Only (comma delimited)", "", "EditMenu GridPopupMenu", "111111"},
    {"EditPasteAction", "&Paste", "Ctrl+V", "EditMenu EditorToolbar", "eeeeee"},
    {"EditSelectAllAction", "&Select All", "Ctrl+A", "EditMenu", "111111"},
    {"EditLangAction", "Language Cut/Paste Options...", "", "EditMenu", "111111"},
    {"EditLangCopyAction", "Copy SQL to clipboard with Language formatting", "Ctrl+Shift+C", "EditMenu", "111111"},
    {"EditLangPasteAction", "Paste SQL from Clipboard and strip Language formatting", "Ctrl+Shift+V", "EditMenu", "111111"},
    {"EditFindAction", "Find...", "Ctrl+F", "EditMenu", "111111"},
    {"EditFindNextAction", "Find Next", "F3", "EditMenu", "111111"},
    {"EditReplaceAction", "Replace...", "Ctrl+H", "EditMenu", "111111"},
    {"EditMultilineReplaceAction", "MultiLine Replace...", "", "EditMenu", "111111"},
    {"EditBlockIndentAction", "Block Indent", "Ctrl+I", "EditMenu", "111111"},
    {"EditBlockUnindentAction", "Block Unindent", "Ctrl+U", "EditMenu", "111111"},
    {"EditCommentAction", "Comment out selected lines", "Ctrl+-", "EditMenu", "111111"},
    {"EditUncommentAction", "Uncomment selected lines", "Ctrl+Shift+-", "EditMenu", "111111"},
    {"EditGotoLineNumberAction", "Goto Line Number...", "", "EditMenu", "111111"},
    {"EditToggleCaseAction", "Toggle Case of Selection", "Ctrl+T", "EditMenu", "111111"},
    {"EditReformatSQLAction", "Reformat SQL", "Ctrl+Shift+F", "EditMenu EditorToolbar", "111111"},
    {"EditSQLFormatOptionsAction", "SQL Formatter Options...", "", "EditMenu EditorToolbar", "111111"},

    {"ScriptRunAction", "&Run script", "F5", "ScriptMenu ScriptRunToolbar", "111111"},
    {"ScriptRunFromCaretAction", "Run script from current cursor position", "F6", "ScriptMenu ScriptRunToolbar", "111111"},
    {"ScriptRunSingleAction", "Run one statement at current cursor position", "F7", "ScriptMenu ScriptRunToolbar", "111111"},
    {"ScriptRunSelectionAction", "Run Selected Text", "Ctrl+F7", "ScriptMenu ScriptRunToolbar", "111111"},
    {"ScriptRunEditAction", "Run script and go to edit mode.", "Ctrl+E", "ScriptMenu ScriptRunToolbar", "111101"},
    {"ScriptRunEditSingleAction", "Run and edit one statement at current cursor position", "Ctrl+Shift+E", "ScriptMenu ScriptRunToolbar", "111101"},
    {"ScriptScanToggleAction", "Scan for substitution variables", "", "ScriptMenu", "111111"},
    {"ScriptBindPromptingToggleAction", "Prompt for Bind Vars", "", "ScriptMenu", "111111"},
    {"ScriptIgnoreErrorsAction", "Ignore errors", "", "ScriptMenu", "111111"},
    {"ScriptAliasListAction", "Alias List Editor...", "", "ScriptMenu", "111111"},
    {"ScriptPromptVarsEditAction", "Edit tab's defined substitution variables...", "", "ScriptMenu", "111111"},
    {"ScriptPromptVarsClearAction", "Clear all tab's substitution variables", "", "ScriptMenu", "111111"},
    {"ScriptBindVarsClearAction", "Clear all tab's bind variables", "", "ScriptMenu", "000000"},
    {"ScriptStartTransactionAction", "Start Transaction", "", "ScriptMenu ScriptRunToolbar", "111101"},
    {"ScriptCommitAction", "&Commit", "Ctrl+F5", "ScriptMenu ScriptRunToolbar", "000000"},
    {"ScriptRollbackAction", "&Rollback", "Ctrl+F6", "ScriptMenu ScriptRunToolbar", "000000"},
    {"ScriptStopAction", "Stop Script", "", "ScriptRunToolbar", "001000"},

    {"GridAlignLeftAction", "Align Left", "", "GridPopupMenu", "111111"},
    {"GridAlignCenterAction", "Align Center", "", "GridPopupMenu", "111111"},
    {"GridAlignRightAction", "Align Right", "", "GridPopupMenu", "111111"},
    {"GridSortAscendingAction", "Sort Ascending", "", "GridPopupMenu", "111111"},
    {"GridSortDescendingAction", "Sort Descenting", "", "GridPopupMenu", "111111"},
    {"GridFormatColumnAction", "Format Column...", "", "GridPopupMenu", "111111"},
    {"GridClearFormatAction", "Clear Column Format", "", "GridPopupMenu", "111111"},
    {"GridTransposeAction", "Transpose Columns/Records", "", "GridPopupMenu", "111111"},
    {"GridShowCellDetailsAction", "Show cell detail window... (Dbl-Click)", "", "GridPopupMenu", "111111"},
    {"GridAutosizeAllAction", "Autosize Columns Titles and Data", "", "ResultsMenu GridPopupMenu", "111111"},
    {"GridAutosizeDataAction", "Autosize Columns Data Only", "", "ResultsMenu GridPopupMenu", "111111"},
    {"GridAutosizeCaptionsAction", "Autosize Columns Titles Only", "", "ResultsMenu GridPopupMenu", "111111"},
    {"GridFilterLikeCurrentAction", "Filter records like selected cell.", "", "GridPopupMenu", "111111"},
    {"GridClearFilterAction", "Clear Filter", "", "GridPopupMenu", "111111"},

    {"ResultsFindAction", "Find in Results...", "", "ResultsMenu", "111111"},
    {"ResultsGotoRecordAction", "Goto Record Number...", "Ctrl+G", "ResultsMenu", "111111"},
    {"ResultsGridClearAction", "Clear Spreadsheet", "", "ResultsMenu", "111111"},
    {"ResultsAdvancedExportAction", "Advanced Export...", "", "ResultsMenu GridPopupMenu", "111111"},
    {"ResultsExportExcelAction", "Export results to Excel", "Ctrl+Alt+E", "ResultsMenu GridPopupMenu", "111111"},
    {"ResultsExportExcelFileAction", "Export results to an Excel File", "", "ResultsMenu", "111111"},
    {"ResultsExportOCalcAction", "Export results to OpenOffice Calc", "", "ResultsMenu GridPopupMenu", "111111"},
    {"ResultsExportXMLAction", "Export results to an XML File...", "", "ResultsMenu GridPopupMenu", "111111"},
    {"ResultsExportCSVAction", "Export results to a CSV file...", "", "ResultsMenu GridPopupMenu", "111111"},
    {"ResultsExportBLOBAction", "Export selected blob field to file", "Ctrl+Alt+B", "ResultsMenu GridPopupMenu", "111111"},

    {"ViewBookMarksAction", "Show Boo&kmarks", "", "ViewMenu", "111111"},
    {"ViewLineNumbersAction", "Show &Line Numbers", "", "ViewMenu", "111111"},
    {"ViewEditTrackerAction", "Show &Edit Tracking", "", "ViewMenu", "111111"},
    {"ViewIndentGuidesAction", "Show &Indent Guides", "", "ViewMenu", "111111"},
    {"ViewSpecialCharsAction", "Show S&pecial Characters", "", "ViewMenu", "111111"},
    {"ViewSQLBuilderAction", "SQL &Builder", "F9", "ViewMenu ToolToolbar", "111111"},
    {"ViewCellDetailsAction", "&Cell Details Window", "Ctrl+F11", "ViewMenu", "111111"},
    {"ViewScratchDataAction", "&Scratch Window of current results", "F11", "ViewMenu", "111111"},
    {"ViewToggleGridViewAction", "&Toggle DataGrid/Text View/Log View", "F12", "ViewMenu", "111111"},
    {"ViewGridAction", "View Data&Grid", "", "ViewMenu", "111111"},
    {"ViewTextAction", "View &Text", "", "ViewMenu", "111111"},
    {"ViewLogAction", "View &Log", "", "ViewMenu", "111111"},
    {"ViewToggleSQLPositionAction", "Toggle SQL/DataGrid &Orientation", "", "ViewMenu", "111111"},
    {"ViewNextTabAction", "&Next Tab", "Ctrl+Tab", "ViewMenu", "111111"},
    {"ViewPrevTabAction", "Pre&vious Tab", "Ctrl+Shift+Tab", "ViewMenu", "111111"},
    {"ViewTabNamesAction", "Change tab order or n&ames...", "", "ViewMenu", "111111"},
    {"ViewRenameTabAction", "&Rename Tab...", "", "ViewMenu", "111111"},
    {"ViewSmallIconsAction", "&Small", "", "ViewMenu", "111111"},
    {"ViewMediumIconsAction", "&Medium", "", "ViewMenu", "111111"},
    {"ViewLargeIconsAction", "&Large", "", "ViewMenu", "111111"},

    {"ToolsEditShortcutsAction", "Edit Keyboard Shortcuts...", "", "ToolsMenu", "111111"},
    {"ToolsAppOptionsAction", "Program &Options...", "", "ToolsMenu ToolToolbar", "111111"},
    {"FavRefreshAction", "Refresh Favorites", "", "FavoritesMenu", "111111"},
    {"FavOrganizeAction", "Explore Favorites...", "", "FavoritesMenu", "111111"},
    {"FavAutoRunAction", "AutoRun", "", "FavoritesMenu", "111111"},
    {"FavOpenIntoCurrentAction", "Open into current tab", "", "FavoritesMenu", "111111"},
    {"HelpAction", "&Contents", "F1", "HelpMenu", "111111"},
    {"HelpKorvaneWebAction", "&Visit the Korvane Software web site...", "", "HelpMenu", "111111"},
    {"HelpCheckUpdatesAction", "Check the web for a &new version...", "", "HelpMenu", "111111"},
    {"HelpDiagnosticsAction", "Connection &Diagnostics", "", "HelpMenu", "111111"},
    {"HelpResetToolbarsAction", "&Reset Toolbars...", "", "HelpMenu", "111111"},
    {"HelpAboutAction", "&About...", "", "HelpMenu", "111111"},

    {"FocusLogin2Action", "Login2", "Ctrl+J", "", "111111"},
    {"FocusNewTabAction", "NewTab2", "Ctrl+T", "", "111111"},
    {"FocusResultsAction", "Results", "Ctrl+R", "", "111111"},
    {"FocusResuls2Action", "Results2", "F8", "", "111111"},
    {"FocusCloseOtherTabsAction", "Close Other Tabs", "", "", "111111"},
    {"FocusTab1Action", "1", "Alt+1", "", "111111"},
    {"FocusTab2Action", "2", "Alt+2", "", "111111"},
    {"FocusTab3Action", "3", "Alt+3", "", "111111"},
    {"FocusTab4Action", "4", "Alt+4", "", "111111"},
    {"FocusTab5Action", "5", "Alt+5", "", "111111"},
    {"FocusTab6Action", "6", "Alt+6", "", "111111"},
    {"FocusTab7Action", "7", "Alt+7", "", "111111"},
    {"FocusTab8Action", "8", "Alt+8", "", "111111"},
    {"FocusTab9Action", "9", "Alt+9", "", "111111"},
    {"FocusTab10Action", "10", "Alt+0", "", "111111"},
    {"FocusPrevTabAction", "PrevPage", "Ctrl+PgUp", "", "111111"},
    {"FocusNextTabAction", "NextPage", "Ctrl+PgDown", "", "111111"},
    {"FocusPrevMatchAction", "PrevMatch", "Ctrl+[", "", "111111"},
    {"FocusNextMatchAction", "NextMatch", "Ctrl+]", "", "111111"},
    {"FocusMatchingBracketAction", "FindMatchingBracket", "Ctrl+B", "", "111111"},
    {"FocusChangeCaptionAction", "Change Caption", "Ctrl+F1", "", "111111"},
    {"FocusEditorAction", "MemoEditor", "Shift+F2", "", "111111"},
    {"FocusScriptRunSingleNoMoveAction", "Run single statement no caret move", "Shift+F7", "", "111111"},
    {"FocusEditModeLoadBlobjAction", "Load Blob from file", "Ctrl+Shift+B", "", "111111"},
    {"FocusPasteCSVAction", "FocusPasteCSVAction", "Ctrl+Alt+V", "", "111111"},
};
// clang-format on

QString Str(const char *text)
{
    // The tables hold plain char literals so that they can be constant data; this turns them into
    // the QString that the Qt side and the option handler work with. The bytes are taken as UTF-8.
    return QString::fromUtf8(text);
}

// The window in one of the states above, with hooks that record what would leave the process
// (a web address, a file manager, a modal shortcut list).
class TTourWindow
{
public:
    // Prepares only the surroundings: a login under a unique key in a temporary folder. The window
    // itself does not exist until Enter is called, so Form is null up to then, and with it Tab(),
    // Grid(), Editor() and Action() are unusable.
    TTourWindow()
    {
        // Goes first because the login list and the options below work on what it sets up. Its
        // counterpart EndMainWindowTest is the last step of the destructor body.
        PrepareMainWindowTest();
        // The same key is the name of the stored login and the value Enter later passes after
        // "-u:", which is how the window finds the login without a dialog.
        Key = DbTest::UniqueName("tvm_tour");
        TestSupport::TTestLogin login =
            TestSupport::MakeTestLogin(Key, "ODBC", "", QDir(Dir.path()));
        // Copied out because Enter needs it for the "-p:" argument, after the login object of this
        // constructor has gone out of scope.
        Password = login.Password;
        // Loaded before the new login is added, so that the addition goes to the list as stored.
        // The release() in the Add call gives up the smart pointer's ownership, so nothing here
        // may delete the item afterwards.
        TLoginListManager store;
        store.Load();
        store.Add(login.Item.release());
        Conn.LogoutDelayMs = 0;
    }
    // The order is strict: stop the statements, destroy the window, then put back the global
    // command line and options, then end the test setup. The window uses all of these, so none of
    // them may be taken away while it exists.
    ~TTourWindow()
    {
        // Form is null when the test never called Enter or when Enter ended before the window was
        // made, and StopRuns walks the tabs of the window without checking for that.
        if (Form)
            StopRuns();
        // Destroyed here instead of leaving it to the member destruction, which would come only
        // after this body, when the command line, the options and the test setup had already been
        // changed under the living window.
        Form.reset();
        // No restriction of this test's command line outlives it.
        SetCLManager(std::make_unique<TKVCLManager>(QStringList{}));
        // The option handler is global and keeps a restriction once it is switched on; a new
        // command line without "-ro" does not clear it. Without this line a read-only test would
        // turn the tests after it in the same process read-only.
        GetOptionHandler()->SetOption(QStringLiteral("ReadOnly"), QStringLiteral("0"));
        EndMainWindowTest();
    }

    // Builds the window in State; false (with Why) when that failed.
    bool Enter(TState State, QString &Why)
    {
        // The state is chosen through the command line, as at a real start: no arguments for
        // sNoLogin, a key and password for the others, and one more switch for the read-only one.
        // The startup code of the window then does the login.
        QStringList args;
        if (State != sNoLogin)
            args << "-u:" + Key << "-p:" + Password;
        // This is added to the login arguments rather than replacing them, since the read-only
        // state also needs a connection to have results.
        if (State == sReadOnly)
            args << QStringLiteral("-ro");
        SetCLManager(std::make_unique<TKVCLManager>(args));
        // The restrictions are read from the command line when the options are set up.
        GetOptionHandler()->SetupOptions();
        // A restriction an earlier window switched on stays on when the options are set up
        // again: switch it off unless this state asks for it.
        if (State != sReadOnly)
            GetOptionHandler()->SetOption(QStringLiteral("ReadOnly"), QStringLiteral("0"));
        // Keeps the tab count after the start independent of a stored setting. Many checks count
        // from one tab: FileNewAction, for example, expects exactly 2 after its trigger.
        GetOptionHandler()->SetOption(QStringLiteral("StartupTabs"), QStringLiteral("0"));
        // Points the favourites into the temporary folder, so the tests neither read nor change a
        // user's own. FavRefreshAction relies on this path: it writes fav/Fav1.sql there and looks
        // for the name in the menu. The option has to be set before the window is built.
        GetOptionHandler()->SetOption(QStringLiteral("FavoritesRoot"), Dir.filePath("fav"));
        QDir(Dir.path()).mkpath(QStringLiteral("fav"));
        // The window is given the connection manager that this class owns, which lets the tests
        // ask Conn directly whether they are logged in. Conn is declared before Form and so
        // outlives it.
        Form = std::make_unique<TMainForm>(Conn);
        // The hooks are put in place before the window is shown and started, so that nothing in
        // the startup can reach the real functions. This one counts instead of ending the process,
        // which lets FileExitAction be triggered and checked like any other command.
        Form->TerminateApplication = [this] { ++Terminations; };
        // Reads the member at each call instead of a copy taken now, so a test may set Modifiers
        // later. By default it reports no key held, whatever the real keyboard does.
        Form->KeyState = [this] { return Modifiers; };
        // Returns true so that the caller takes the address as opened and does not go on to report
        // a failure. The test then looks at how many addresses were recorded.
        Form->OpenWebAddress = [this](const QUrl &url) {
            WebAddresses << url.toString();
            return true;
        };
        Form->ExploreFolder = [this](const QString &folder) { Explored << folder; };
        // The list of shortcuts is run through its own hook, so it does not appear among the
        // dialogs the provider records. Returning Rejected ends it like a cancel, and no key is
        // changed.
        Form->ExecShortcutList = [this](TShortcutListForm &) {
            ++ShortcutLists;
            return int(QDialog::Rejected);
        };
        Form->resize(1100, 720);
        Form->show();
        // Called directly rather than waited for as a queued step. The login from the command line
        // must be complete when it returns, because the next statement already asks the
        // connection.
        Form->WMPostStartup();
        // The texts of the boxes shown during the start are put into the reason, since that is
        // where a refused login explains itself. The test's ASSERT_TRUE prints them.
        if (State != sNoLogin && !Conn.Connected()) {
            Why = "no login: " + Dialogs.MessageTexts().join("\n");
            return false;
        }
        // The table is written only where it is used afterwards: the idle, running and grid edit
        // states. Without a login there is no connection to write to, the read-only state must not
        // write, and with no tab there is nothing to show it in.
        if (State != sNoLogin && State != sNoTab && State != sReadOnly) {
            Conn.ZConn()->ExecuteDirect(QStringLiteral(
                "create table if not exists tour(id integer primary key, name varchar(20), "
                "data blob)"));
            // The create statement above leaves an existing table as it is, and inserting ids 1
            // and 2 again would break the primary key. Emptying the table first gives the same two
            // rows however often it is prepared.
            Conn.ZConn()->ExecuteDirect(QStringLiteral("delete from tour"));
            // Many checks depend on these rows: row 1 is alpha and row 2 is beta when ordered by
            // id. The column data is left null, so the blob column exists but is empty until a
            // test loads something into it.
            Conn.ZConn()->ExecuteDirect(
                QStringLiteral("insert into tour(id, name) values (1, 'alpha'), (2, 'beta')"));
        }
        // The cases below reach through Tab() without a check, so there must be a current tab
        // whatever the startup has left. This also gives the state without a login its single
        // empty tab.
        if (Form->TabCount() == 0)
            Form->CreateTab(QString());
        switch (State) {
        case sIdle:
            // The column order is the one the grid tests count by: 1 is id, 2 is name, 3 is data.
            // The explicit order keeps alpha in row 1, which the sort and copy checks need.
            if (!Run(QStringLiteral("select id, name, data from tour order by id;")))
                return Fail(Why, "the query did not end");
            break;
        case sReadOnly:
            // Gives the same two rows as the idle state without touching a table, so it can run
            // under the restriction. The helper returns once the tab is idle again, and the caller
            // then finds results in the grid.
            if (!Run(QStringLiteral("select 1 as id, 'alpha' as name union all select 2, 'beta';")))
                return Fail(Why, "the query did not end");
            break;
        case sRunning:
            // The statement has to last longer than the test needs, because the busy tests trigger
            // dozens of commands while it runs. The separator is added so that the script runner
            // sees a finished statement.
            Tab()->Editor().SetText(DbTest::LongStatement(DbTest::Kind::OdbcSqlite) + ";\r\n");
            Form->ScriptRunClick();
            // Waits for the start, not for the end: the state is reached as soon as the tab
            // reports busy. From here on the run goes on beside the test until a command or the
            // destructor stops it.
            if (!WaitForEvents([&] { return Tab()->isBusy(); }, kBoundMs))
                return Fail(Why, "the run did not start");
            break;
        case sGridEdit:
            // The query includes the key column and comes from a single table, and runs through
            // the edit command instead of the plain one. The rows are the same as in the idle
            // state, so column numbers can be used alike in both.
            Tab()->Editor().SetText(QStringLiteral("select id, name, data from tour order by id;"));
            Form->ScriptRunEditClick();
            // Lets queued events run before the first look at isBusy. If the start is still in the
            // event queue, the tab is idle at this moment, and the wait for the end would be over
            // before the run had begun.
            QApplication::processEvents();
            if (!WaitForEvents([&] { return !Tab()->isBusy(); }, kBoundMs))
                return Fail(Why, "the query did not end");
            // The end of the query alone does not prove edit mode, since the grid may have stayed
            // in browse mode with a message saying why. That message is passed on in the reason.
            if (Grid().GridMode() == gmBrowse)
                return Fail(Why, "no edit mode: " + Dialogs.MessageTexts().join("\n"));
            break;
        case sNoTab:
            // Asks for the count again after each close, so each call has to lower it for the loop
            // to end. Closing in this way instead of through the action keeps scripted answers out
            // of the preparation.
            while (Form->TabCount() > 0)
                Form->CloseTab(false, true);
            break;
        // Only the state without a login comes here among the values used; its empty tab was made
        // above and it has nothing to run.
        default:
            break;
        }
        // Keyboard focus exists only in an active window, and both the editing commands and the
        // key clicks depend on the focused widget. The result of the wait is dropped on purpose: a
        // platform that never reports the window as active does not fail the preparation here.
        QApplication::setActiveWindow(Form.get());
        (void)QTest::qWaitForWindowActive(Form.get());
        // Tab() is null when all tabs were closed. In the other states the editor gets the focus,
        // which decides how the editing commands are enabled: they then ask this editor for its
        // undo steps and its selection.
        if (Tab())
            Tab()->Editor().setFocus();
        QApplication::processEvents();
        // The enabling follows the state just reached, so it is computed here at once instead of
        // waiting for the window to do it by itself at some later moment.
        Form->UpdateMainActions();
        // These two marks come last, so that boxes from the login and the preparation do not count
        // as the effect of a command. NewMessages and NewModals return what was added after this
        // point, which includes whatever a trigger's Arrange step causes.
        Messages = Dialogs.Messages().size();
        Modals = Dialogs.ModalDialogs().size();
        return true;
    }

    // Sets the reason and returns false, so a failing case in Enter can end with one return
    // statement. The window stays as it is and is taken down by the destructor.
    bool Fail(QString &Why, const QString &Text)
    {
        Why = Text;
        return false;
    }

    // Runs Text in the current tab and waits for the end.
    bool Run(const QString &Text)
    {
        // Replaces the whole editor text, so whatever a test had put there is gone. The caret and
        // selection a test needs must be set after this call.
        Tab()->Editor().SetText(Text);
        Form->ScriptRunClick();
        // Gives a queued start the chance to make the tab busy; without it the wait below could
        // find the tab idle before the statement was even begun.
        QApplication::processEvents();
        // False means that the tab was still busy after kBoundMs, not that the statement failed. A
        // statement that ends with an error also leaves the tab idle and gives true here.
        return WaitForEvents([&] { return !Tab()->isBusy(); }, kBoundMs);
    }
    // Unlike Run this starts nothing and looks at all tabs, so it also covers a command that ran
    // its script in another tab than the current one. The Check steps assert on it before they
    // read the grid.
    bool WaitIdle()
    {
        QApplication::processEvents();
        return WaitForEvents([&] { return !Form->IsAnyTabBusy(); }, kBoundMs);
    }

    // A stop can be missed while the statement is still being handed to the driver: press
    // it again, as a user would.
    void StopRuns()
    {
        // Goes through all tabs, not just the current one, because a test may have switched tabs
        // while another one was running. Idle tabs fall straight through the inner loop.
        for (int i = 0; i < Form->TabCount(); ++i) {
            TTabForm *tab = Form->TabAt(i);
            // With kBoundMs at 120000 this makes at most 60 attempts of 2 seconds each, so a tab
            // gets about two minutes to stop. The loop then gives up instead of hanging the test
            // program.
            for (int n = 0; n < kBoundMs / 2000 && tab->isBusy(); ++n) {
                tab->SQLBreak();
                // The result is not needed, since the loop condition asks the tab again. The wait
                // also keeps the event loop turning, through which the end of the run can reach
                // the tab.
                WaitForEvents([&] { return !tab->isBusy(); }, 2000);
            }
        }
    }

    // Null when there is no current tab, which is the normal case in sNoTab. It is looked up on
    // every call and never kept, because commands such as opening a file or closing a tab change
    // which one is current.
    TTabForm *Tab() const
    {
        const int i = Form->CurrentTabIndex();
        return i >= 0 ? Form->TabAt(i) : nullptr;
    }
    // Dereferences the current tab without a check, so it may only be used in a state that has
    // one. The same holds for Editor() below.
    TDataGrid &Grid() const { return Tab()->ResultsGrid(); }
    SqlEditor &Editor() const { return Tab()->Editor(); }
    // Looks the action up by its object name. The callers that go through the tables assert that
    // the result is not null, so a misspelt row shows up by its name rather than as a crash.
    QAction *Action(const char *Name) const { return Form->ActionList->Action(Str(Name)); }

    // What the command asked or showed since the state was entered.
    QStringList NewMessages() const { return Dialogs.MessageTexts().mid(Messages); }
    // The entries are names of the dialogs that ran through the provider, and ExpectWindow
    // compares them with the expected form name. When nothing was added, mid starts at the end of
    // the list and gives an empty one.
    QStringList NewModals() const { return Dialogs.ModalDialogs().mid(Modals); }
    QString Path(const char *Name) const { return Dir.filePath(Str(Name)); }
    // Without a second argument any non-empty file passes, which is enough for the workspace
    // files. With one, the bytes are looked for anywhere in the file, so "%PDF" or "PK" tells the
    // kind of file and "beta" that the data arrived.
    static bool Written(const QString &File, const QByteArray &Containing = {})
    {
        QFile f(File);
        if (!f.open(QIODevice::ReadOnly) || f.size() == 0)
            return false;
        return Containing.isEmpty() || f.readAll().contains(Containing);
    }
    // A top-level window with that object name or class name is visible.
    static bool WindowShown(const QString &Name)
    {
        // Needed for windows that are shown without being run as dialogs, which the provider
        // therefore does not record. Accepting the class name covers forms that carry no object
        // name; Qt gives the nearest class that declares Q_OBJECT.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() &&
                (w->objectName() == Name || QLatin1String(w->metaObject()->className()) == Name))
                return true;
        return false;
    }
    // Reads the global handler in memory. ViewToggle compares this with a freshly loaded handler,
    // because a value can be right here without having been written yet.
    QString StoredOption(const QString &Name) const { return GetOptionHandler()->GetOption(Name); }

    // Declared first and therefore destroyed last: the folder and its files stay until the window,
    // the connection and the dialog provider are gone.
    QTemporaryDir Dir;
    QString Key;
    QString Password;
    TScriptedDialogProvider Dialogs;
    // Refers to Dialogs and so has to come after it. Being declared before Conn and Form, it is
    // also destroyed after them, so a question raised while the window or the connection goes down
    // still meets the scripted provider.
    TDialogProviderScope Scope{Dialogs};
    TZConnManager Conn;
    // Stays null until Enter. It is a pointer rather than a plain member because the command line
    // and the options must be set before the window is constructed, and because the destructor has
    // to end it early.
    std::unique_ptr<TMainForm> Form;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
    int Terminations = 0;
    QStringList WebAddresses;
    QStringList Explored;
    int ShortcutLists = 0;
    // How many message texts the provider already held when Enter finished; the recorded list is
    // never cut, so the new ones are those from this position on. Modals is the same for the
    // dialogs.
    qsizetype Messages = 0;
    qsizetype Modals = 0;
};

// Where an action's menu items are: the top-level menus, toolbars and context menus that hold
// it, at any depth, as "Container" names. A proxy item stands for its action.
void CollectPlaces(const QList<QAction *> &items, const QString &container,
                   std::map<QString, QSet<QString>> &places)
{
    // The submenu test has to come first, since the entry that opens a submenu is itself a QAction
    // and would otherwise be recorded as a command. The recursion passes the outer container on,
    // so an action in a nested menu counts for the top-level menu or toolbar.
    for (QAction *item : items) {
        if (item->menu())
            CollectPlaces(item->menu()->actions(), container, places);
        else if (auto *proxy = qobject_cast<TMenuItemProxy *>(item))
            places[proxy->Source()->objectName()].insert(container);
        else if (!item->isSeparator())
            places[item->objectName()].insert(container);
    }
}

// Does for the declared layout what CollectPlaces does for the built widgets, into a map of the
// same shape, so that both can be held against the same Places text. Nodes that are neither a
// submenu nor an action are passed over. An action listed twice in one container counts once,
// because the containers form a set.
void CollectLayout(const std::vector<TMenuNode> &items, const QString &container,
                   std::map<QString, QSet<QString>> &places)
{
    for (const TMenuNode &node : items) {
        if (node.Kind == TMenuNode::TKind::Submenu)
            CollectLayout(node.Children, container, places);
        else if (node.Kind == TMenuNode::TKind::Action)
            places[node.Name].insert(container);
    }
}

// A QSet has no defined order, so joining it directly could give a different text from run to run.
// An empty set gives an empty string, which matches a row with empty Places.
QString Sorted(const QSet<QString> &set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list.join(u' ');
}

// Each test gets a window holder of its own, with its own login and folder, and must call Enter
// before it uses anything else in it.
class MainActionsTour : public testing::Test
{
protected:
    TTourWindow T;
};

} // namespace

// Each action of the window's list is a row above, in list order, with its caption and key;
// the built menus, toolbars and the grid's menu hold it where the menu map puts it, and that is
// where the rows say.
TEST_F(MainActionsTour, EveryActionWithItsCaptionKeyAndPlaces)
{
    QString why;
    ASSERT_TRUE(T.Enter(sIdle, why)) << why.toStdString();
    const QList<QAction *> &actions = T.Form->ActionList->Actions();
    // The sizes are asserted, not just expected, because the loop below uses the row number as an
    // index into the action list. An action added to the program without a row here ends the test
    // at this point.
    ASSERT_EQ(actions.size(), qsizetype(std::size(kRows)));
    // The table from which the program defines its actions is compared as well, so that a
    // definition without an action in the window is noticed.
    ASSERT_EQ(MainActionTable().size(), std::size(kRows));

    // Both maps lead from an action name to the containers that hold it: built is read from the
    // real widgets, mapped from the declared layouts. Comparing each with the row separately shows
    // whether the declaration or the construction is off.
    std::map<QString, QSet<QString>> built, mapped;
    for (QAction *menu : T.Form->menuBar()->actions())
        if (menu->menu())
            CollectPlaces(menu->menu()->actions(), menu->menu()->objectName(), built);
    // The search goes through all descendants of the window, so toolbars count wherever they are
    // docked. Each is recorded under its object name, which is the name used in Places.
    for (QToolBar *bar : T.Form->findChildren<QToolBar *>())
        CollectPlaces(bar->actions(), bar->objectName(), built);
    // The grid's menu is reached through the option handler and belongs to no menu bar, so it has
    // to be added by hand. The assertion protects the dereference in the next statement.
    ASSERT_NE(GetOptionHandler()->GridPopupMenu, nullptr);
    CollectPlaces(GetOptionHandler()->GridPopupMenu->actions(), QStringLiteral("GridPopupMenu"),
                  built);
    for (const TMenuLayout &layout : MainMenuLayouts())
        CollectLayout(layout.Items, layout.ObjectName, mapped);
    for (const TMenuLayout &layout : MainToolbarLayouts())
        CollectLayout(layout.Items, layout.ObjectName, mapped);
    CollectLayout(GridPopupLayout().Items, GridPopupLayout().ObjectName, mapped);

    // Collects the keys of the rows already passed. Since the rows are in list order, a key that
    // is found here belongs to an earlier action, which is the one that keeps it.
    QSet<QString> keys;
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const TRow &row = kRows[i];
        SCOPED_TRACE(row.Name);
        QAction *action = T.Action(row.Name);
        ASSERT_NE(action, nullptr);
        // Compares pointers: the action found by name has to be the very entry at this position.
        // The order is more than cosmetic, because it decides who gets a key that two actions
        // share.
        EXPECT_EQ(actions[qsizetype(i)], action) << "list order";
        EXPECT_EQ(action->text(), Str(row.Caption));
        // The default key is the row's; a key an earlier action has already taken is left out.
        EXPECT_EQ(Str(T.Form->ActionList->Definition(action).Shortcut), Str(row.Key));
        // Parsed as portable text so that the rows mean the same on each platform, whatever names
        // the system shows for its keys. An empty text gives an empty sequence.
        const QKeySequence key = QKeySequence::fromString(Str(row.Key), QKeySequence::PortableText);
        // The emptiness test is needed because rows without a key insert an empty string into the
        // set; otherwise the second of them would count as taken. For Ctrl+T the first row finds
        // the set without it and expects the key, and FocusNewTabAction later finds it there and
        // expects none.
        const bool taken = !key.isEmpty() && keys.contains(key.toString());
        keys.insert(key.toString());
        EXPECT_EQ(action->shortcut().toString(), taken ? QString() : key.toString());
        QStringList places = Str(row.Places).split(u' ', Qt::SkipEmptyParts);
        places.sort();
        // The subscript creates an empty set for an action that was found nowhere, so a row with
        // empty Places compares "" with "". The entries added this way carry the names of known
        // actions and so pass the check after the loop.
        EXPECT_EQ(Sorted(built[Str(row.Name)]), places.join(u' ')) << "in the window";
        EXPECT_EQ(Sorted(mapped[Str(row.Name)]), places.join(u' ')) << "in the menu map";
    }
    // Nothing else sits in the menus: every item there is one of the list's actions (the
    // favourites, recent files and themes are filled in at run time and have no names).
    for (const auto &[name, where] : built)
        if (!name.isEmpty() && !name.endsWith(QLatin1String("Item"))) {
            // This is the reverse direction: the loop above proves that each row is where it
            // should be, and this one that the widgets hold no further named command. Names ending
            // in "Item" are left out as entries that are not in the action list.
            EXPECT_NE(T.Action(name.toLatin1().constData()), nullptr) << name.toStdString();
        }
}

// Of two actions with the same default key the first in list order takes it: Ctrl+T toggles
// the case of the selection and opens no tab.
TEST_F(MainActionsTour, SharedKeyBelongsToTheFirstAction)
{
    QString why;
    ASSERT_TRUE(T.Enter(sIdle, why)) << why.toStdString();
    const QKeySequence ctrlT(Qt::CTRL | Qt::Key_T);
    QStringList owners;
    // Each action is asked for its whole list of shortcuts, so a second key that happened to be
    // Ctrl+T would also be found. Two owners would make the key ambiguous in Qt, and neither
    // action would be triggered normally.
    for (QAction *action : T.Form->ActionList->Actions())
        if (action->shortcuts().contains(ctrlT))
            owners << action->objectName();
    EXPECT_EQ(owners, QStringList{"EditToggleCaseAction"});

    T.Editor().SetText(QStringLiteral("select Name from tour"));
    // Columns count from 1 and the end is exclusive: from column 1 up to column 7 covers the six
    // letters of "select". The caret is put at the end of the selection, and Name lies outside it
    // and must keep its case.
    T.Editor().SetCaretAndSelection({7, 1}, {1, 1}, {7, 1});
    const int tabs = T.Form->TabCount();
    // Sent as a key press to the editor instead of triggering the action, because the question is
    // which action the key reaches. This depends on the active window that Enter has waited for.
    QTest::keyClick(&T.Editor(), Qt::Key_T, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(T.Form->TabCount(), tabs) << "Ctrl+T opened a tab";
    // Lower case turns to title case first (then upper, then lower).
    EXPECT_EQ(T.Editor().Text(), QStringLiteral("Select Name from tour"));
    // The keys do reach the commands: Ctrl+N opens a tab.
    QTest::keyClick(&T.Editor(), Qt::Key_N, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(T.Form->TabCount(), tabs + 1);
}

// Enabled or not, per state, as the rows say.
class MainActionsEnabling : public testing::TestWithParam<TState>
{
protected:
    // Enter is called with the test parameter, so one window in one state is built per instance
    // and all rows are checked against it without triggering anything.
    TTourWindow T;
};

// The action is only read here, so the rows can be checked one after another in the same window.
// Failures are expectations, not assertions, so one wrong row does not hide the others, and the
// trace names the action.
TEST_P(MainActionsEnabling, EachActionAsTheRowsSay)
{
    const TState state = GetParam();
    QString why;
    ASSERT_TRUE(T.Enter(state, why)) << why.toStdString();
    T.Form->UpdateMainActions();
    TTabForm *tab = T.Tab();
    // The editing commands look at the editor's content only when it has the focus. If the focus
    // is elsewhere, the rows marked 'e' are expected to be on as long as there is a tab, and "can"
    // stays true.
    const bool editorFocused = tab && QApplication::focusWidget() == &tab->Editor();
    const QClipboard *clipboard = QGuiApplication::clipboard();
    for (const TRow &row : kRows) {
        SCOPED_TRACE(row.Name);
        QAction *action = T.Action(row.Name);
        ASSERT_NE(action, nullptr);
        // For 'e' this gives false at first, and the block below replaces it with the value worked
        // out from the editor. A '0' needs nothing more.
        bool expected = row.Enabled[state] == '1';
        if (row.Enabled[state] == 'e') {
            const QString name = Str(row.Name);
            bool can = true;
            if (tab && editorFocused) {
                // The expectation is taken from the live editor rather than written in the table,
                // since it depends on what Enter did with the text. Undo and redo ask for their
                // own steps, paste for text on the clipboard, and the remaining ones, cut and
                // copy, for a selection.
                if (name == "EditUndoAction")
                    can = tab->Editor().CanUndo();
                else if (name == "EditRedoAction")
                    can = tab->Editor().CanRedo();
                else if (name == "EditPasteAction")
                    can = !clipboard->text().isEmpty();
                else
                    can = tab->Editor().SelAvail();
            }
            // The tab decides first: without one the result is false whatever "can" says, since
            // that variable starts as true and is not touched when there is no tab.
            expected = tab && can;
        }
        EXPECT_EQ(action->isEnabled(), expected);
    }
    // Under the read-only restriction the login has updated the transaction commands: their
    // hints say why they are off, and Ctrl+F5 does nothing.
    if (state == sReadOnly) {
        EXPECT_EQ(T.Action("ScriptCommitAction")->toolTip(), QStringLiteral("Read only mode"));
        EXPECT_EQ(T.Action("ScriptRunEditAction")->toolTip(),
                  QStringLiteral("Disabled in Read Only mode."));
        // The count before the key press is kept, because the provider's list may already hold
        // boxes from the start. The command counts as silent when the number is the same
        // afterwards.
        const qsizetype messages = T.Dialogs.Messages().size();
        // Ctrl+F5 is the key of ScriptCommitAction. Pressing it tests that the disabled action
        // also blocks its key, which reading isEnabled alone would not show.
        QTest::keyClick(&T.Editor(), Qt::Key_F5, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(T.Dialogs.Messages().size(), messages);
        // A commit that did run would leave a status starting with "Transaction", as the trigger
        // rows for commit and rollback expect. Other status texts are allowed here, since the
        // login and the query may have left one.
        EXPECT_TRUE(T.Form->StatusText().isEmpty() ||
                    !T.Form->StatusText().startsWith(QLatin1String("Transaction")));
    }
    // Taken after the checks, which do not end the test when they fail, so there is a picture of a
    // failing state as well. The file name carries the state, for example tour-Idle.png.
    SaveWindowShot(*T.Form, qPrintable(QStringLiteral("tour-%1.png").arg(kStateNames[state])));
}

INSTANTIATE_TEST_SUITE_P(States, MainActionsEnabling,
                         testing::Values(sNoLogin, sIdle, sRunning, sGridEdit, sReadOnly, sNoTab),
                         [](const auto &info) { return std::string(kStateNames[info.param]); });

// What each enabled command does, triggered once in a state where it can act. Arrange sets
// the stage and scripts the dialogs; Check looks at the effect.
struct TTrigger
{
    // Serves as the lookup name of the action and also as the suffix of the test name. Test names
    // must be unique, so an action can have one row only; a second scenario for it needs a test of
    // its own.
    const char *Name;
    // Chosen so that the command can act: mostly sIdle, but sGridEdit for the commands that change
    // a record, sRunning for the stop and sNoLogin for the login window.
    TState State;
    // Runs after Enter and before the enabling is computed again. It may therefore create the very
    // condition that enables the command, such as a selection or a started transaction. Answers
    // for dialogs must be queued here, since the trigger may open them at once.
    std::function<void(TTourWindow &)> Arrange;
    // Runs after the queued events of the command were handled. Commands that start a statement
    // have only begun it by then, so their checks call WaitIdle before they read the grid.
    std::function<void(TTourWindow &)> Check;
};

// GoogleTest finds this function by argument-dependent lookup when it prints the parameter of a
// failed test. Without it the row would be printed as raw bytes, so it has to stay in the same
// namespace as TTrigger.
void PrintTo(const TTrigger &t, std::ostream *os)
{
    *os << t.Name;
}

// The Arrange step for commands that can act in the state as Enter leaves it. A real function is
// used because the test calls Arrange without asking whether it is set.
void Nothing(TTourWindow &) {}

// Scripts the print dialog to print into a PDF file.
void PrintToPdf(TTourWindow &t, const QString &pdf)
{
    // The path is captured by value, since the answer is called later, when the caller's temporary
    // string is gone. A file name ending in .pdf makes QPrinter write PDF instead of using a
    // printer, so no device is needed. Any other kind of dialog is just accepted.
    t.Dialogs.AnswerModal([pdf](QDialog &d) {
        if (auto *print = qobject_cast<QPrintDialog *>(&d))
            print->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
}

void ExpectWindow(TTourWindow &t, const char *name)
{
    // The two halves cover the two ways a form can appear: run as a dialog and already closed
    // again by the provider, or still open as a window of its own. On failure the recorded dialogs
    // and messages are printed, which usually tells what came instead.
    EXPECT_TRUE(t.NewModals().contains(Str(name)) || TTourWindow::WindowShown(Str(name)))
        << "modal windows: " << t.NewModals().join(", ").toStdString()
        << "; messages: " << t.NewMessages().join(", ").toStdString();
}

void ExpectMessage(TTourWindow &t, const char *text)
{
    // Looks for a part of the text in all messages since Enter, so the wording around it may
    // change and other messages may stand beside it.
    EXPECT_TRUE(t.NewMessages().join("\n").contains(Str(text)))
        << t.NewMessages().join("\n").toStdString();
}

void AddTabs(TTourWindow &t, int count)
{
    // Only adds tabs and never closes any, so count is a minimum. The first tab is made current at
    // the end, because creating tabs may move to the new one, and the tests of the tab commands
    // need a known starting point.
    while (t.Form->TabCount() < count)
        t.Form->CreateTab(QString());
    t.Form->SetCurrentTabIndex(0);
}

void SelectCell(TTourWindow &t, int col, int row)
{
    // Both numbers count from 1, with data starting in row 1: column 2, row 2 is the name beta in
    // the idle state, and column 3 is the blob. The column goes first, but nothing here depends on
    // that order.
    t.Grid().SetCol(col);
    t.Grid().SetRow(row);
}

// The option takes the action's tick and is in the registry at once; the window's later
// updates keep the tick, and a second press takes it away again.
std::function<void(TTourWindow &)> ViewToggleOff(const char *action, const char *option)
{
    // Brings the option and the tick to the same known value, so that the trigger switches on
    // whatever the default is. setChecked does not emit triggered, so the command itself does not
    // run yet. The captured pointers are string literals and stay valid for the whole program.
    return [action, option](TTourWindow &t) {
        GetOptionHandler()->SetOption(Str(option), QStringLiteral("0"));
        t.Action(action)->setChecked(false);
    };
}

std::function<void(TTourWindow &)> ViewToggle(const char *action, const char *option)
{
    // Called when the command has run once, so it first expects "1" everywhere, then presses again
    // and expects "0". Option in memory, option in the registry and tick are checked in both
    // halves, since each could fall behind the others.
    return [action, option](TTourWindow &t) {
        // A new handler is built on each call, so the value must come from the registry and not
        // from the global handler's memory. This shows that the option is written at the press and
        // not only when the program ends.
        const auto stored = [option] {
            TOptionHandler registry(QStringLiteral("\\Software\\Korvane\\Tavrimoor"),
                                    QStringLiteral("Options"));
            registry.SetupOptions();
            return registry.GetOption(Str(option));
        };
        EXPECT_EQ(t.StoredOption(Str(option)), QStringLiteral("1"));
        EXPECT_EQ(stored(), QStringLiteral("1"));
        // The update computes the state of the actions afresh. If it took the tick from something
        // other than the stored option, the tick would be lost here, before the second press.
        t.Form->UpdateMainActions();
        EXPECT_TRUE(t.Action(action)->isChecked());
        t.Action(action)->trigger();
        t.Form->UpdateMainActions();
        EXPECT_FALSE(t.Action(action)->isChecked());
        EXPECT_EQ(t.StoredOption(Str(option)), QStringLiteral("0"));
        EXPECT_EQ(stored(), QStringLiteral("0"));
    };
}

// The number format dialog, answered with two decimal places.
void AnswerTwoPlaces(TTourWindow &t)
{
    t.Dialogs.AnswerModal([](QDialog &d) {
        // The cast to a reference throws std::bad_cast when another dialog comes up, so an
        // unexpected one cannot pass as accepted. Two places lead to the format "0.00" that the
        // callers look for.
        dynamic_cast<TFormatNumberForm &>(d).DecimalPlacesSpinEdit->setValue(2);
        return int(QDialog::Accepted);
    });
}

QString ColumnFormat(TTourWindow &t)
{
    // Reads column 1, the numeric id column that the format tests select first. An empty string
    // means that no format is set, which is what clearing it has to bring back.
    return t.Grid().GetColInfo(1, citData)->DisplayFormatString;
}

std::function<void(TTourWindow &)> ColumnAlignment(TAlignment alignment)
{
    // Looks at column 2, the one the alignment rows select before the trigger. The alignment is
    // passed in so that left, center and right share this check.
    return [alignment](TTourWindow &t) {
        EXPECT_EQ(t.Grid().GetColAlignments(2, citDisplay), alignment);
    };
}

// The column widths before the command, to compare with afterwards.
QList<int> Widths(TTourWindow &t)
{
    // Covers the three columns of the idle query. The loop reads fixed column numbers, so it fits
    // only a grid that shows id, name and data.
    QList<int> widths;
    for (int c = 1; c <= 3; ++c)
        widths << t.Grid().ColWidths(c);
    return widths;
}

std::function<void(TTourWindow &)> NarrowColumns()
{
    // Three is far below what any title or value needs, so an autosize has to make each column
    // wider. Without this step the widths might already fit, and the check could not tell whether
    // the command did anything.
    return [](TTourWindow &t) {
        for (int c = 1; c <= 3; ++c)
            t.Grid().SetColWidths(c, 3);
    };
}

std::function<void(TTourWindow &)> ColumnsWidened()
{
    // Checks for wider than the 3 set before instead of an exact width, because the result depends
    // on the font of the machine. All three columns must have grown, including the empty blob
    // column.
    return [](TTourWindow &t) {
        for (int width : Widths(t))
            EXPECT_GT(width, 3);
    };
}

std::function<void(TTourWindow &)> IconSize(int size, const char *stored)
{
    // The pairs used are 16 with "0", 24 with "1" and 32 with "2". The option alone would not show
    // that the window applied the size, so every toolbar is asked for its icon size as well.
    return [size, stored](TTourWindow &t) {
        EXPECT_EQ(t.StoredOption(QStringLiteral("IconSize")), Str(stored));
        for (QToolBar *bar : t.Form->MainToolbars())
            EXPECT_EQ(bar->iconSize(), QSize(size, size)) << bar->objectName().toStdString();
    };
}

std::function<void(TTourWindow &)> FocusTab(int n)
{
    // The commands count tabs from 1, the window from 0: FocusTab10Action, whose key is Alt+0, has
    // to end on index 9.
    return [n](TTourWindow &t) { EXPECT_EQ(t.Form->CurrentTabIndex(), n - 1); };
}

std::function<void(TTourWindow &)> TabsUpTo(int n)
{
    // AddTabs ends on the first tab, so for n from 2 upwards the command really has to move. Tab 1
    // would already be current, which is why its row sets the second tab itself.
    return [n](TTourWindow &t) { AddTabs(t, n); };
}

const std::vector<TTrigger> &Triggers()
{
    // Built at the first call, because the test instances are registered during static
    // initialization, when a table in global scope might not be constructed yet. The rows are
    // shared by all instances, so they keep no state of their own and work only on the window
    // passed in.
    static const std::vector<TTrigger> triggers = {
        // --- File ---
        {"FileNewAction", sIdle, Nothing,
         [](TTourWindow &t) { EXPECT_EQ(t.Form->TabCount(), 2); }},
        {"FileOpenAction", sIdle,
         [](TTourWindow &t) {
             SaveTextFile(QStringLiteral("select 'opened' from tour;"), t.Path("open.sql"));
             // The answer is queued before the trigger. The test ends with a check that no answer
             // is left, so this line also demands that the command asks for a file.
             t.Dialogs.AnswerFile(t.Path("open.sql"));
         },
         [](TTourWindow &t) {
             // The file must open in a new tab beside the one with the query. Editor() is looked
             // up afresh and so reads the tab that is current now, which has to be the opened one.
             ASSERT_EQ(t.Form->TabCount(), 2);
             EXPECT_EQ(t.Editor().Text(), QStringLiteral("select 'opened' from tour;"));
         }},
        {"FileSaveAction", sIdle, [](TTourWindow &t) { t.Dialogs.AnswerFile(t.Path("save.sql")); },
         [](TTourWindow &t) { EXPECT_TRUE(TTourWindow::Written(t.Path("save.sql"), "from tour")); }},
        {"FileSaveAsAction", sIdle,
         [](TTourWindow &t) { t.Dialogs.AnswerFile(t.Path("saveas.sql")); },
         [](TTourWindow &t) {
             // "from tour" is part of the query that Enter ran, so finding it proves that the
             // editor's text was written. The caption then shows that the tab took over the new
             // file name.
             EXPECT_TRUE(TTourWindow::Written(t.Path("saveas.sql"), "from tour"));
             EXPECT_EQ(t.Form->TabSheetCaption(0), QStringLiteral("saveas.sql"));
         }},
        {"FileCloseTabAction", sIdle, [](TTourWindow &t) { t.Dialogs.AnswerMessage(mrNo); },
         [](TTourWindow &t) { EXPECT_EQ(t.Form->TabCount(), 0); }},
        {"FileCloseAllAction", sIdle,
         [](TTourWindow &t) {
             // One answer is queued for two tabs. Since no answer may be left over, closing them
             // has to ask a question that takes it; the tab added here is empty, while the first
             // holds a query that was never saved.
             AddTabs(t, 2);
             t.Dialogs.AnswerMessage(mrNo);
         },
         [](TTourWindow &t) { EXPECT_EQ(t.Form->TabCount(), 0); }},
        {"FileOpenWorspaceAction", sIdle,
         [](TTourWindow &t) {
             // Two file answers are used in turn: this one is taken by the save in the
             // preparation, the second by the command under test. The close between them empties
             // WorkspaceFile, so the name found later can only come from opening.
             t.Dialogs.AnswerFile(t.Path("tour.tmw"));
             t.Form->SaveWorkspaceFileAs();
             t.Form->CloseWorkspaceFile();
             t.Dialogs.AnswerFile(t.Path("tour.tmw"));
         },
         [](TTourWindow &t) {
             // Only the name is compared, not the folder, since the path may be written in another
             // form than the one of the temporary folder.
             EXPECT_EQ(QFileInfo(t.Form->WorkspaceFile).fileName(), QStringLiteral("tour.tmw"));
             EXPECT_GE(t.Form->TabCount(), 1);
         }},
        {"FileSaveWorkspaceAction", sIdle,
         [](TTourWindow &t) { t.Dialogs.AnswerFile(t.Path("save.tmw")); },
         [](TTourWindow &t) { EXPECT_TRUE(TTourWindow::Written(t.Path("save.tmw"))); }},
        {"FileWorkspaceSaveAsAction", sIdle,
         [](TTourWindow &t) { t.Dialogs.AnswerFile(t.Path("saveas.tmw")); },
         [](TTourWindow &t) { EXPECT_TRUE(TTourWindow::Written(t.Path("saveas.tmw"))); }},
        {"FileCloseWorkspaceAction", sIdle,
         [](TTourWindow &t) {
             // The file answer is used up by the save that follows, so only the mrNo is left for
             // the question of the command. Without a saved workspace WorkspaceFile would be empty
             // from the start and the check would prove nothing.
             t.Dialogs.AnswerFile(t.Path("close.tmw"));
             t.Form->SaveWorkspaceFileAs();
             t.Dialogs.AnswerMessage(mrNo);
         },
         [](TTourWindow &t) { EXPECT_TRUE(t.Form->WorkspaceFile.isEmpty()); }},
        {"FileLoginAction", sNoLogin, Nothing,
         [](TTourWindow &t) { ExpectWindow(t, "RivazAForm"); }},
        {"FileLogoutAction", sIdle, Nothing,
         [](TTourWindow &t) { EXPECT_FALSE(t.Conn.Connected()); }},
        {"FilePageSettingsAction", sIdle, Nothing,
         [](TTourWindow &t) { ExpectWindow(t, "PageOptionsForm"); }},
        {"FilePrintPreviewAction", sIdle, Nothing,
         [](TTourWindow &t) { ExpectWindow(t, "PrintPreviewForm"); }},
        {"PrintPreviewResultsAction", sIdle, Nothing,
         [](TTourWindow &t) { ExpectWindow(t, "PrintPreviewForm"); }},
        // Print SQL opens the preview, from which the user prints.
        {"FilePrintSQLAction", sIdle,
         [](TTourWindow &t) {
             // The two answers are nested. The preview is open while this function runs, and the
             // click opens the print dialog inside it, so the answer for that dialog must be
             // queued before the click. Rejected then closes the preview. The window is captured
             // by reference, which holds because it outlives the trigger.
             t.Dialogs.AnswerModal([&t](QDialog &d) {
                 PrintToPdf(t, t.Path("sql.pdf"));
                 if (auto *preview = dynamic_cast<TKorvanePViewForm *>(&d))
                     preview->PrintButton->click();
                 return int(QDialog::Rejected);
             });
         },
         [](TTourWindow &t) { EXPECT_TRUE(TTourWindow::Written(t.Path("sql.pdf"), "%PDF")); }},
        {"FilePrintResultsAction", sIdle,
         [](TTourWindow &t) { PrintToPdf(t, t.Path("results.pdf")); },
         [](TTourWindow &t) { EXPECT_TRUE(TTourWindow::Written(t.Path("results.pdf"), "%PDF")); }},
        {"FileExitAction", sIdle, [](TTourWindow &t) { t.Dialogs.AnswerMessage(mrNo); },
         [](TTourWindow &t) { EXPECT_FALSE(t.Form->isVisible()); }},

        // --- Edit ---
        {"EditRedoAction", sIdle,
         [](TTourWindow &t) {
             // The insertion at the start is taken back at once, which leaves a step to redo and
             // the text as it was. Without that step the action would be disabled and the test
             // would stop before the trigger.
             t.Editor().SetCaretXY({1, 1});
             t.Editor().SetSelText(QStringLiteral("-- x\r\n"));
             t.Editor().Undo();
         },
         [](TTourWindow &t) { EXPECT_TRUE(t.Editor().Text().startsWith("-- x")); }},
        {"EditUndoAction", sIdle,
         [](TTourWindow &t) {
             t.Editor().SetCaretXY({1, 1});
             t.Editor().SetSelText(QStringLiteral("-- x\r\n"));
         },
         [](TTourWindow &t) { EXPECT_FALSE(t.Editor().Text().startsWith("-- x")); }},
        {"EditCutAction", sIdle,
         [](TTourWindow &t) {
             // Emptied first, because the clipboard is shared by all tests in the process and
             // could still hold the same word from an earlier one.
             QGuiApplication::clipboard()->clear();
             t.Editor().SetCaretAndSelection({7, 1}, {1, 1}, {7, 1});
         },
         [](TTourWindow &t) {
             EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("select"));
             // The six letters are gone and the text goes on with the space that followed them.
             // Together with the clipboard this tells a cut from a copy.
             EXPECT_TRUE(t.Editor().Text().startsWith(" id"));
         }},
        {"EditCopyAction", sIdle,
         [](TTourWindow &t) {
             QGuiApplication::clipboard()->clear();
             t.Editor().SetCaretAndSelection({7, 1}, {1, 1}, {7, 1});
         },
         [](TTourWindow &t) {
             EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("select"));
         }},
        {"EditGridCopyTitlesCommaAction", sIdle,
         [](TTourWindow &t) { QGuiApplication::clipboard()->clear(); },
         [](TTourWindow &t) {
             // The titles of the selected columns: the current cell's.
             EXPECT_EQ(QGuiApplication::clipboard()->text().trimmed(), QStringLiteral("id"));
         }},
        {"EditGridCopyTitlesAction", sIdle,
         [](TTourWindow &t) { QGuiApplication::clipboard()->clear(); },
         [](TTourWindow &t) {
             EXPECT_EQ(QGuiApplication::clipboard()->text().trimmed(), QStringLiteral("id"));
         }},
        {"EditGridCopyAllAction", sIdle,
         [](TTourWindow &t) { QGuiApplication::clipboard()->clear(); },
         [](TTourWindow &t) {
             const QString text = QGuiApplication::clipboard()->text();
             // Both rows must be there although only one cell is current, and the title "name"
             // must not be. The row for copying with titles asks for the same values with the
             // title present.
             EXPECT_TRUE(text.contains("alpha") && text.contains("beta") && !text.contains("name"))
                 << text.toStdString();
         }},
        {"EditGridCopyAllWTAction", sIdle,
         [](TTourWindow &t) { QGuiApplication::clipboard()->clear(); },
         [](TTourWindow &t) {
             const QString text = QGuiApplication::clipboard()->text();
             EXPECT_TRUE(text.contains("alpha") && text.contains("beta") && text.contains("name"))
                 << text.toStdString();
         }},
        {"EditGridCopyAction", sIdle,
         [](TTourWindow &t) {
             QGuiApplication::clipboard()->clear();
             // The second row is chosen because the grid starts on another cell: the text beta can
             // only appear if the command follows the selection.
             SelectCell(t, 2, 2);
         },
         [](TTourWindow &t) {
             EXPECT_EQ(QGuiApplication::clipboard()->text().trimmed(), QStringLiteral("beta"));
         }},
        {"EditGridCopySelAction", sIdle,
         [](TTourWindow &t) {
             QGuiApplication::clipboard()->clear();
             SelectCell(t, 2, 2);
         },
         [](TTourWindow &t) {
             const QString text = QGuiApplication::clipboard()->text();
             // The title and the selected value are expected, and the absence of alpha shows that
             // only the selection was copied and not the whole column.
             EXPECT_TRUE(text.contains("name") && text.contains("beta") && !text.contains("alpha"))
                 << text.toStdString();
         }},
        {"EditPasteAction", sIdle,
         [](TTourWindow &t) {
             // The text ends with a space so that the pasted part and the old beginning join to
             // "-- pasted select". Having text on the clipboard is also what enables the command.
             QGuiApplication::clipboard()->setText(QStringLiteral("-- pasted "));
             t.Editor().SetCaretXY({1, 1});
         },
         [](TTourWindow &t) { EXPECT_TRUE(t.Editor().Text().startsWith("-- pasted select")); }},
        {"EditSelectAllAction", sIdle, Nothing,
         [](TTourWindow &t) { EXPECT_EQ(t.Editor().SelText(), t.Editor().Text()); }},
        {"EditLangAction", sIdle, Nothing,
         [](TTourWindow &t) { ExpectWindow(t, "LangCopyForm"); }},
        {"EditLangCopyAction", sIdle, [](TTourWindow &t) { QGuiApplication::clipboard()->clear(); },
         [](TTourWindow &t) {
             const QString text = QGuiApplication::clipboard()->text();
             // The query must still be recognizable, yet the text has to differ from the editor's,
             // since an unchanged copy would mean that no language formatting was added.
             EXPECT_TRUE(text.contains("from tour") && text != t.Editor().Text())
                 << text.toStdString();
         }},
        {"EditLangPasteAction", sIdle,
         [](TTourWindow &t) {
             // The formatted text is produced by the copy command itself, so this is a round trip
             // that does not depend on the chosen language. The editor is emptied afterwards so
             // that the query found later comes from the paste.
             t.Form->EditLangCopyActionExecute();
             t.Editor().SetText(QString());
         },
         [](TTourWindow &t) {
             EXPECT_TRUE(t.Editor().Text().contains("select id, name, data from tour"))
                 << t.Editor().Text().toStdString();
         }},
        {"EditFindAction", sIdle, Nothing,
         [](TTourWindow &t) { EXPECT_TRUE(t.Form->FindDialog()->isVisible()); }},
        {"EditFindNextAction", sIdle,
         [](TTourWindow &t) {
             t.Editor().SetCaretXY({1, 1});
             t.Form->Find1Click();
             // The search window is hidden again so that finding it visible afterwards is the
             // effect of the command and not of the preparation.
             t.Form->FindDialog()->hide();
         },
         [](TTourWindow &t) {
             // Without a search text yet the find dialog asks for one.
             EXPECT_TRUE(t.Form->FindDialog()->isVisible() || t.Editor().SelAvail());
         }},
        {"EditReplaceAction", sIdle, Nothing,
         [](TTourWindow &t) { EXPECT_TRUE(t.Form->FindDialog()->isVisible()); }},
        {"EditMultilineReplaceAction", sIdle, Nothing,
         [](TTourWindow &t) { ExpectWindow(t, "MultiRepForm"); }},
        {"EditBlockIndentAction", sIdle,
         [](TTourWindow &t) { t.Editor().SetCaretAndSelection({7, 1}, {1, 1}, {7, 1}); },
         [](TTourWindow &t) { EXPECT_TRUE(t.Editor().Text().startsWith(" ")); }},
        {"EditBlockUnindentAction", sIdle,
         [](TTourWindow &t) {
             // The selection covers the four leading spaces, columns 1 to 4. The check asks only
             // that the text changed, because how far one step goes back depends on the indent
             // setting.
             t.Editor().SetText(QStringLiteral("    select 1"));
             t.Editor().SetCaretAndSelection({5, 1}, {1, 1}, {5, 1});
         },
         [](TTourWindow &t) { EXPECT_NE(t.Editor().Text(), QStringLiteral("    select 1")); }},
        {"EditCommentAction", sIdle, Nothing,
         [](TTourWindow &t) { EXPECT_TRUE(t.Editor().Text().startsWith("--")); }},
        {"EditUncommentAction", sIdle,
         [](TTourWindow &t) { t.Editor().SetText(QStringLiteral("--select 1")); },
         [](TTourWindow &t) { EXPECT_EQ(t.Editor().Text(), QStringLiteral("select 1")); }},
        {"EditGotoLineNumberAction", sIdle,
         [](TTourWindow &t) {
             t.Editor().SetText(QStringLiteral("select 1;\r\nselect 2;\r\nselect 3;"));
             t.Dialogs.AnswerInput(QStringLiteral("3"));
         },
         [](TTourWindow &t) { EXPECT_EQ(t.Editor().CaretY(), 3); }},
        {"EditToggleCaseAction", sIdle,
         [](TTourWindow &t) { t.Editor().SetCaretAndSelection({7, 1}, {1, 1}, {7, 1}); },
         // Lower case turns to title case first.
         [](TTourWindow &t) { EXPECT_TRUE(t.Editor().Text().startsWith("Select id")); }},
        {"EditReformatSQLAction", sIdle,
         [](TTourWindow &t) { t.Editor().SetText(QStringLiteral("select id,name from tour")); },
         [](TTourWindow &t) {
             EXPECT_NE(t.Editor().Text(), QStringLiteral("select id,name from tour"));
         }},
        {"EditSQLFormatOptionsAction", sIdle, Nothing,
         [](TTourWindow &t) { ExpectWindow(t, "SQLFormatterOptionsForm"); }},

        // --- Script ---
        {"ScriptRunAction", sIdle,
         [](TTourWindow &t) { t.Editor().SetText(QStringLiteral("select 'ran' as w;")); },
         [](TTourWindow &t) {
             ASSERT_TRUE(t.WaitIdle());
             // The grid held two rows from Enter, so a single row can only be the result of this
             // new statement.
             EXPECT_EQ(t.Grid().DataRowCount(), 1);
         }},
        {"ScriptRunFromCaretAction", sIdle,
         [](TTourWindow &t) {
             t.Editor().SetText(QStringLiteral("select 1 as a;\r\nselect id from tour;"));
             t.Editor().SetCaretXY({1, 2});
         },
         [](TTourWindow &t) {
             ASSERT_TRUE(t.WaitIdle());
             EXPECT_EQ(t.Grid().DataRowCount(), 2);
         }},
        {"ScriptRunSingleAction", sIdle,
         [](TTourWindow &t) {
             t.Editor().SetText(QStringLiteral("select id from tour;\r\nselect 1 as a;"));
             t.Editor().SetCaretXY({1, 1});
         },
         [](TTourWindow &t) {
             ASSERT_TRUE(t.WaitIdle());
             EXPECT_EQ(t.Grid().DataRowCount(), 2);
             EXPECT_EQ(t.Editor().CaretY(), 2) << "the caret moves to the next statement";
         }},
        {"ScriptRunSelectionAction", sIdle,
         [](TTourWindow &t) {
             t.Editor().SetText(QStringLiteral("select id from tour where id = 1"));
             // The selection takes columns 1 to 20, "select id from tour " with its last space,
             // and leaves out the where clause. Run whole, the text would give one row; the
             // selected part gives two.
             t.Editor().SetCaretAndSelection({21, 1}, {1, 1}, {21, 1});
         },
         [](TTourWindow &t) {
             ASSERT_TRUE(t.WaitIdle());
             EXPECT_EQ(t.Grid().DataRowCount(), 2) << "the selection without its where clause";
         }},
        {"ScriptRunEditAction", sIdle,
         [](TTourWindow &t) { t.Editor().SetText(QStringLiteral("select id, name from tour;")); },
         [](TTourWindow &t) {
             // The mode is read only after the run has ended, because the grid changes to editing
             // when the rows are there. It was in browse mode after the plain query of Enter.
             ASSERT_TRUE(t.WaitIdle());
             EXPECT_NE(t.Grid().GridMode(), gmBrowse);
         }},
        {"ScriptRunEditSingleAction", sIdle,
         [](TTourWindow &t) {
             t.Editor().SetText(QStringLiteral("select id, name from tour;\r\nselect 1;"));
             t.Editor().SetCaretXY({1, 1});
         },
         [](TTourWindow &t) {
             ASSERT_TRUE(t.WaitIdle());
             EXPECT_NE(t.Grid().GridMode(), gmBrowse);
         }},
        {"ScriptScanToggleAction", sIdle, Nothing,
         [](TTourWindow &t) { EXPECT_FALSE(t.Tab()->State.ScriptScanForVarsFlag); }},
        {"ScriptBindPromptingToggleAction", sIdle, Nothing,
         [](TTourWindow &t) { EXPECT_TRUE(t.Tab()->State.ScriptPromptForBindVars); }},
        {"ScriptIgnoreErrorsAction", sIdle, Nothing,
         [](TTourWindow &t) { EXPECT_TRUE(t.Tab()->State.ScriptIgnoreErrorsFlag); }},
        {"ScriptAliasListAction", sIdle, Nothing,
         [](TTourWindow &t) { ExpectWindow(t, "AliasListForm"); }},
        {"ScriptPromptVarsEditAction", sIdle, Nothing,
         [](TTourWindow &t) { EXPECT_FALSE(t.NewModals().isEmpty()); }},
        {"ScriptPromptVarsClearAction", sIdle,
         [](TTourWindow &t) {
             // Defines the variable by running a script to its end, so the command has something
             // to forget. The trigger then clears it before the check uses it.
             t.Editor().SetText(QStringLiteral("define tv = 1;"));
             t.Form->ScriptRunClick();
             t.WaitIdle();
         },
         [](TTourWindow &t) {
             // Forgotten: the next use of the variable asks for it again.
             const qsizetype asked = t.NewModals().size() + t.Dialogs.Inputs().size();
             t.Editor().SetText(QStringLiteral("select '&tv' as v;"));
             t.Form->ScriptRunClick();
             ASSERT_TRUE(t.WaitIdle());
             // The count is taken over dialogs and simple inputs together, as either may be used
             // to ask. The old definition would have filled in the value without a question, and
             // the number would have stayed the same.
             EXPECT_GT(t.NewModals().size() + t.Dialogs.Inputs().size(), asked);
         }},
        {"ScriptStartTransactionAction", sIdle, Nothing,
         [](TTourWindow &t) {
             EXPECT_EQ(t.Form->StatusText(), QStringLiteral("Transaction started."));
         }},
        {"ScriptCommitAction", sIdle,
         [](TTourWindow &t) { t.Form->ScriptStartTransactionActionExecute(); },
         [](TTourWindow &t) {
             // The table lists this action as off in each plain state. It is enabled here only
             // because Arrange started a transaction and the test computed the enabling again. The
             // text is compared by its beginning, as more may follow.
             EXPECT_TRUE(t.Form->StatusText().startsWith("Transaction committed"))
                 << t.Form->StatusText().toStdString();
         }},
        {"ScriptRollbackAction", sIdle,
         [](TTourWindow &t) { t.Form->ScriptStartTransactionActionExecute(); },
         [](TTourWindow &t) {
             EXPECT_TRUE(t.Form->StatusText().startsWith("Transaction rolled back"))
                 << t.Form->StatusText().toStdString();
         }},
        {"ScriptStopAction", sRunning, Nothing,
         [](TTourWindow &t) {
             // A stop can be missed before the driver has the statement: the ones after it
             // are the window's own retries.
             for (int n = 0; n < kBoundMs / 2000 && t.Tab()->isBusy(); ++n) {
                 // The first stop was the trigger itself. Each round gives it 2 seconds and
                 // triggers the action again only if the tab is still busy, for at most 60 rounds.
                 WaitForEvents([&] { return !t.Tab()->isBusy(); }, 2000);
                 if (t.Tab()->isBusy())
                     t.Action("ScriptStopAction")->trigger();
             }
             EXPECT_FALSE(t.Tab()->isBusy());
         }},

        // --- Result grid ---
        {"GridAlignLeftAction", sIdle, [](TTourWindow &t) { SelectCell(t, 2, 1); },
         ColumnAlignment(TAlignment::taLeftJustify)},
        {"GridAlignCenterAction", sIdle, [](TTourWindow &t) { SelectCell(t, 2, 1); },
         ColumnAlignment(TAlignment::taCenter)},
        {"GridAlignRightAction", sIdle, [](TTourWindow &t) { SelectCell(t, 2, 1); },
         ColumnAlignment(TAlignment::taRightJustify)},
        {"GridSortDescendingAction", sIdle, [](TTourWindow &t) { SelectCell(t, 1, 1); },
         [](TTourWindow &t) { EXPECT_EQ(t.Grid().GetCellText(2, 1, false), QStringLiteral("beta")); }},
        {"GridSortAscendingAction", sIdle,
         [](TTourWindow &t) {
             // The rows come from the query already in ascending order, so the sort is first
             // turned round. Otherwise alpha would be in row 1 even if the command did nothing.
             SelectCell(t, 1, 1);
             t.Action("GridSortDescendingAction")->trigger();
         },
         [](TTourWindow &t) { EXPECT_EQ(t.Grid().GetCellText(2, 1, false), QStringLiteral("alpha")); }},
        {"GridAutosizeAllAction", sIdle, NarrowColumns(), ColumnsWidened()},
        {"GridAutosizeDataAction", sIdle, NarrowColumns(), ColumnsWidened()},
        {"GridAutosizeCaptionsAction", sIdle, NarrowColumns(), ColumnsWidened()},
        {"GridFormatColumnAction", sIdle,
         [](TTourWindow &t) {
             // The format belongs to the column of the current cell, so the id column is selected;
             // it is numeric and leads to the number form that AnswerTwoPlaces expects.
             SelectCell(t, 1, 1);
             AnswerTwoPlaces(t);
         },
         [](TTourWindow &t) {
             ExpectWindow(t, "FormatNumberForm");
             EXPECT_EQ(ColumnFormat(t), QStringLiteral("0.00"));
         }},
        {"GridClearFormatAction", sIdle,
         [](TTourWindow &t) {
             SelectCell(t, 1, 1);
             AnswerTwoPlaces(t);
             t.Form->FormatColumn(false);
             // Confirms that a format is really set, so that the empty string found later is the
             // work of the command. An ASSERT leaves only this function: the test records the
             // failure and still goes on to the trigger.
             ASSERT_EQ(ColumnFormat(t), QStringLiteral("0.00"));
         },
         [](TTourWindow &t) { EXPECT_EQ(ColumnFormat(t), QString()); }},
        {"GridTransposeAction", sIdle, Nothing,
         [](TTourWindow &t) { EXPECT_TRUE(t.Grid().Transposed()); }},
        {"GridShowCellDetailsAction", sIdle, [](TTourWindow &t) { SelectCell(t, 2, 1); },
         [](TTourWindow &t) { ExpectWindow(t, "TTextViewForm"); }},
        {"GridFilterLikeCurrentAction", sIdle, [](TTourWindow &t) { SelectCell(t, 2, 1); },
         [](TTourWindow &t) { EXPECT_EQ(t.Grid().GetRowCount(citDisplay), 1); }},
        {"GridClearFilterAction", sIdle,
         [](TTourWindow &t) {
             SelectCell(t, 2, 1);
             // Sets the filter directly so that there is one to clear. The cell alpha leaves one
             // row of the two, and the check expects both to be displayed again.
             t.Form->FilterGrid(1);
         },
         [](TTourWindow &t) { EXPECT_EQ(t.Grid().GetRowCount(citDisplay), 2); }},

        // --- Results ---
        {"ResultsFindAction", sIdle, Nothing,
         [](TTourWindow &t) {
             TFindInGridForm *find = t.Form->FindInGridWindow();
             ASSERT_NE(find, nullptr);
             // Closed (Esc), it gives the grid the keyboard back.
             t.Tab()->ScriptText->setFocus();
             // The focus was put into the editor just before, so finding it in the grid after the
             // key shows that closing the search window moved it there, and not that it had been
             // there all along.
             QTest::keyClick(find, Qt::Key_Escape);
             QApplication::processEvents();
             EXPECT_EQ(QApplication::focusWidget(), &t.Grid());
         }},
        {"ResultsGotoRecordAction", sIdle,
         [](TTourWindow &t) { t.Dialogs.AnswerInput(QStringLiteral("2")); },
         [](TTourWindow &t) { EXPECT_EQ(t.Grid().Row(), 2); }},
        {"ResultsGridClearAction", sIdle, Nothing,
         [](TTourWindow &t) {
             // The text of a cell is read as well, because the data could be dropped while the
             // grid still shows the old values.
             EXPECT_FALSE(t.Tab()->GridManager.HasData());
             EXPECT_EQ(t.Grid().GetCellText(2, 1, false), QString());
         }},
        {"ResultsAdvancedExportAction", sIdle, Nothing,
         [](TTourWindow &t) { ExpectWindow(t, "ExportOptionsForm"); }},
        {"ResultsExportExcelAction", sIdle, Nothing,
         [](TTourWindow &t) { ExpectMessage(t, "Live export to Excel needs Microsoft Excel"); }},
        {"ResultsExportExcelFileAction", sIdle,
         [](TTourWindow &t) { t.Dialogs.AnswerFile(t.Path("out.xlsx")); },
         [](TTourWindow &t) { EXPECT_TRUE(TTourWindow::Written(t.Path("out.xlsx"), "PK")); }},
        {"ResultsExportOCalcAction", sIdle, Nothing,
         [](TTourWindow &t) { ExpectMessage(t, "Calc not found"); }},
        {"ResultsExportXMLAction", sIdle,
         [](TTourWindow &t) { t.Dialogs.AnswerFile(t.Path("out.xml")); },
         [](TTourWindow &t) { EXPECT_TRUE(TTourWindow::Written(t.Path("out.xml"), "beta")); }},
        {"ResultsExportCSVAction", sIdle,
         [](TTourWindow &t) { t.Dialogs.AnswerFile(t.Path("out.csv")); },
         [](TTourWindow &t) { EXPECT_TRUE(TTourWindow::Written(t.Path("out.csv"), "alpha")); }},
        {"ResultsExportBLOBAction", sIdle, [](TTourWindow &t) { SelectCell(t, 2, 1); },
         [](TTourWindow &t) { ExpectMessage(t, "Please select a blob field first."); }},

        // --- View ---
        {"ViewBookMarksAction", sIdle, ViewToggleOff("ViewBookMarksAction", "ShowBookmarks"),
         ViewToggle("ViewBookMarksAction", "ShowBookmarks")},
        {"ViewLineNumbersAction", sIdle, ViewToggleOff("ViewLineNumbersAction", "ShowLineNumbers"),
         ViewToggle("ViewLineNumbersAction", "ShowLineNumbers")},
        {"ViewEditTrackerAction", sIdle, ViewToggleOff("ViewEditTrackerAction", "ShowChangeTracker"),
         ViewToggle("ViewEditTrackerAction", "ShowChangeTracker")},
        {"ViewIndentGuidesAction", sIdle, ViewToggleOff("ViewIndentGuidesAction", "ShowIndentGuides"),
         ViewToggle("ViewIndentGuidesAction", "ShowIndentGuides")},
        {"ViewSpecialCharsAction", sIdle, ViewToggleOff("ViewSpecialCharsAction", "ShowSpecialChars"),
         ViewToggle("ViewSpecialCharsAction", "ShowSpecialChars")},
        {"ViewSQLBuilderAction", sIdle, Nothing,
         [](TTourWindow &t) { EXPECT_NE(t.Form->SchemaBrowser(), nullptr); }},
        {"ViewCellDetailsAction", sIdle, [](TTourWindow &t) { SelectCell(t, 2, 1); },
         [](TTourWindow &t) { ExpectWindow(t, "TTextViewForm"); }},
        {"ViewScratchDataAction", sIdle, Nothing,
         [](TTourWindow &t) {
             ASSERT_NE(t.Form->ScratchForm(), nullptr);
             EXPECT_TRUE(t.Form->ScratchForm()->isVisible());
         }},
        {"ViewToggleGridViewAction", sIdle, Nothing,
         [](TTourWindow &t) {
             // ShowPage is the page with the grid, as the row for ViewGridAction shows. The toggle
             // has several views to go through, so the check asks only that the grid was left.
             EXPECT_NE(t.Tab()->ResultsNotebook->currentWidget()->objectName(),
                       QStringLiteral("ShowPage"));
         }},
        {"ViewTextAction", sIdle, Nothing,
         [](TTourWindow &t) {
             EXPECT_EQ(t.Tab()->ResultsNotebook->currentWidget()->objectName(),
                       QStringLiteral("TextPage"));
         }},
        {"ViewLogAction", sIdle, Nothing,
         [](TTourWindow &t) {
             EXPECT_EQ(t.Tab()->ResultsNotebook->currentWidget()->objectName(),
                       QStringLiteral("LogPage"));
         }},
        {"ViewGridAction", sIdle, [](TTourWindow &t) { t.Tab()->ShowLogViewMenuItemClick(); },
         [](TTourWindow &t) {
             // The grid page is already in front after Enter, so the preparation changes to the
             // log first and the command has something to bring back.
             EXPECT_EQ(t.Tab()->ResultsNotebook->currentWidget()->objectName(),
                       QStringLiteral("ShowPage"));
         }},
        {"ViewToggleSQLPositionAction", sIdle, Nothing,
         [](TTourWindow &t) { EXPECT_EQ(t.Tab()->TabSplitter->orientation(), Qt::Horizontal); }},
        {"ViewNextTabAction", sIdle, [](TTourWindow &t) { AddTabs(t, 2); },
         [](TTourWindow &t) { EXPECT_EQ(t.Form->CurrentTabIndex(), 1); }},
        {"ViewPrevTabAction", sIdle,
         [](TTourWindow &t) {
             AddTabs(t, 2);
             // AddTabs ends on index 0, and going back from there would not tell a step from a
             // standstill. From index 1 the step has to end on 0.
             t.Form->SetCurrentTabIndex(1);
         },
         [](TTourWindow &t) { EXPECT_EQ(t.Form->CurrentTabIndex(), 0); }},
        {"ViewTabNamesAction", sIdle, Nothing,
         [](TTourWindow &t) { ExpectWindow(t, "TabOrderForm"); }},
        {"ViewRenameTabAction", sIdle,
         [](TTourWindow &t) { t.Dialogs.AnswerInput(QStringLiteral("Renamed")); },
         [](TTourWindow &t) {
             EXPECT_EQ(t.Form->TabSheetCaption(0), QStringLiteral("Renamed"));
         }},
        {"ViewSmallIconsAction", sIdle, Nothing, IconSize(16, "0")},
        {"ViewMediumIconsAction", sIdle, [](TTourWindow &t) { t.Form->ViewLargeIconsClick(); },
         IconSize(24, "1")},
        {"ViewLargeIconsAction", sIdle, Nothing, IconSize(32, "2")},

        // --- Tools, favourites, help ---
        {"ToolsEditShortcutsAction", sIdle, Nothing,
         [](TTourWindow &t) { EXPECT_EQ(t.ShortcutLists, 1); }},
        {"ToolsAppOptionsAction", sIdle, Nothing,
         [](TTourWindow &t) { ExpectWindow(t, "OptionsDlgEx"); }},
        {"FavRefreshAction", sIdle,
         [](TTourWindow &t) { SaveTextFile(QStringLiteral("select 1;"), t.Path("fav/Fav1.sql")); },
         [](TTourWindow &t) {
             // The folder is scanned in the background.
             ASSERT_TRUE(t.Form->FavMenuManager()->WaitForScan(kBoundMs));
             // The texts are collected anew at each call, because the menu is filled by the event
             // loop some time after the scan has finished. The lambda is polled until Fav1 turns
             // up or the bound is reached.
             const auto items = [&t] {
                 QStringList texts;
                 for (QAction *a : t.Form->FavoritesMenu()->actions())
                     texts << a->text();
                 return texts.join(",");
             };
             EXPECT_TRUE(WaitForEvents([&] { return items().contains("Fav1"); }, kBoundMs))
                 << items().toStdString();
         }},
        {"FavOrganizeAction", sIdle, Nothing,
         [](TTourWindow &t) { EXPECT_EQ(t.Explored.size(), 1); }},
        {"FavAutoRunAction", sIdle, Nothing,
         [](TTourWindow &t) { EXPECT_TRUE(t.Action("FavAutoRunAction")->isChecked()); }},
        {"FavOpenIntoCurrentAction", sIdle, Nothing,
         [](TTourWindow &t) { EXPECT_TRUE(t.Action("FavOpenIntoCurrentAction")->isChecked()); }},
        {"HelpAction", sIdle, Nothing,
         [](TTourWindow &t) {
             // Passes when at least one of the three happened: a dialog, an opened address or a
             // message. Which one depends on whether help content is installed on the machine.
             EXPECT_FALSE(t.NewModals().isEmpty() && t.WebAddresses.isEmpty() &&
                          t.NewMessages().isEmpty());
         }},
        {"HelpKorvaneWebAction", sIdle, Nothing,
         [](TTourWindow &t) { EXPECT_EQ(t.WebAddresses.size(), 1); }},
        {"HelpCheckUpdatesAction", sIdle,
         [](TTourWindow &) {
             // A server that refuses at once: the check says it failed.
             TRegistry machine(HKEY_LOCAL_MACHINE);
             machine.OpenKey(QStringLiteral("\\Software\\Korvane\\Tavrimoor\\Special"), true);
             // Points the check at a port of the local machine where nothing listens, so the test
             // needs no network and gets its refusal quickly.
             machine.WriteString(QStringLiteral("UpdateServer"), QStringLiteral("http://127.0.0.1:1/"));
         },
         [](TTourWindow &t) {
             ExpectMessage(t, "Could not check for a new version");
             TRegistry machine(HKEY_LOCAL_MACHINE);
             // Takes the server entry away again so that later tests do not see it. ExpectMessage
             // only records a failure and returns, so this is reached even when the message did
             // not come.
             machine.DeleteKey(QStringLiteral("\\Software"));
         }},
        {"HelpDiagnosticsAction", sIdle, Nothing,
         [](TTourWindow &t) { ExpectWindow(t, "ConnDiagnosticsForm"); }},
        // The toolbars go back to their defaults at the next start.
        {"HelpResetToolbarsAction", sIdle, [](TTourWindow &t) { t.Dialogs.AnswerMessage(mrYes); },
         [](TTourWindow &t) {
             // The toolbars themselves are not compared, because the command only sets a flag now
             // and tells the user to restart.
             EXPECT_TRUE(t.Form->ResetMenus);
             ExpectMessage(t, "Exit and restart");
         }},
        {"HelpAboutAction", sIdle, Nothing,
         [](TTourWindow &t) { ExpectWindow(t, "AboutBox"); }},

        // --- Keyboard only ---
        {"FocusLogin2Action", sNoLogin, Nothing,
         [](TTourWindow &t) { ExpectWindow(t, "RivazAForm"); }},
        {"FocusNewTabAction", sIdle, Nothing,
         [](TTourWindow &t) { EXPECT_EQ(t.Form->TabCount(), 2); }},
        {"FocusResultsAction", sIdle, Nothing,
         [](TTourWindow &t) {
             QWidget *focus = QApplication::focusWidget();
             // Accepts a child of the grid too, since a composite widget may hand the focus on to
             // a part of itself.
             EXPECT_TRUE(focus && (focus == &t.Grid() || t.Grid().isAncestorOf(focus)));
         }},
        {"FocusResuls2Action", sIdle, [](TTourWindow &t) { t.Grid().setFocus(); },
         [](TTourWindow &t) { EXPECT_EQ(QApplication::focusWidget(), &t.Editor()); }},
        {"FocusCloseOtherTabsAction", sIdle,
         [](TTourWindow &t) {
             // The first of the three tabs is current after this, so it is the one that remains,
             // and the other two have to go.
             AddTabs(t, 3);
         },
         [](TTourWindow &t) { EXPECT_EQ(t.Form->TabCount(), 1); }},
        {"FocusTab1Action", sIdle, [](TTourWindow &t) {
             AddTabs(t, 2);
             t.Form->SetCurrentTabIndex(1);
         }, FocusTab(1)},
        {"FocusTab2Action", sIdle, TabsUpTo(2), FocusTab(2)},
        {"FocusTab3Action", sIdle, TabsUpTo(3), FocusTab(3)},
        {"FocusTab4Action", sIdle, TabsUpTo(4), FocusTab(4)},
        {"FocusTab5Action", sIdle, TabsUpTo(5), FocusTab(5)},
        {"FocusTab6Action", sIdle, TabsUpTo(6), FocusTab(6)},
        {"FocusTab7Action", sIdle, TabsUpTo(7), FocusTab(7)},
        {"FocusTab8Action", sIdle, TabsUpTo(8), FocusTab(8)},
        {"FocusTab9Action", sIdle, TabsUpTo(9), FocusTab(9)},
        {"FocusTab10Action", sIdle, TabsUpTo(10), FocusTab(10)},
        {"FocusPrevTabAction", sIdle,
         [](TTourWindow &t) {
             AddTabs(t, 2);
             t.Form->SetCurrentTabIndex(1);
         },
         [](TTourWindow &t) { EXPECT_EQ(t.Form->CurrentTabIndex(), 0); }},
        {"FocusNextTabAction", sIdle, [](TTourWindow &t) { AddTabs(t, 2); },
         [](TTourWindow &t) { EXPECT_EQ(t.Form->CurrentTabIndex(), 1); }},
        {"FocusNextMatchAction", sIdle,
         [](TTourWindow &t) {
             t.Editor().SetText(QStringLiteral("select (1) from tour"));
             // In "select (1) from tour" the opening bracket is at column 8, the digit at 9 and
             // the closing bracket at 10. The caret starts on the opening one and has to arrive at
             // column 10; the next row goes the way back.
             t.Editor().SetCaretXY({8, 1});
         },
         [](TTourWindow &t) { EXPECT_EQ(t.Editor().CaretX(), 10); }},
        {"FocusPrevMatchAction", sIdle,
         [](TTourWindow &t) {
             t.Editor().SetText(QStringLiteral("select (1) from tour"));
             t.Editor().SetCaretXY({10, 1});
         },
         [](TTourWindow &t) { EXPECT_EQ(t.Editor().CaretX(), 8); }},
        {"FocusMatchingBracketAction", sIdle,
         [](TTourWindow &t) {
             t.Editor().SetText(QStringLiteral("select (1) from tour"));
             // Column 9 lies between the brackets, on neither of them, so the command has to look
             // outwards in both directions to select "(1)".
             t.Editor().SetCaretXY({9, 1});
         },
         // The brackets around the caret are selected.
         [](TTourWindow &t) { EXPECT_EQ(t.Editor().SelText(), QStringLiteral("(1)")); }},
        {"FocusChangeCaptionAction", sIdle,
         [](TTourWindow &t) { t.Dialogs.AnswerInput(QStringLiteral("Tour caption")); },
         [](TTourWindow &t) { EXPECT_EQ(t.Form->windowTitle(), QStringLiteral("Tour caption")); }},
        {"FocusEditorAction", sGridEdit, [](TTourWindow &t) { SelectCell(t, 2, 1); },
         [](TTourWindow &t) { ExpectWindow(t, "TextEditorForm"); }},
        {"FocusScriptRunSingleNoMoveAction", sIdle,
         [](TTourWindow &t) {
             t.Editor().SetText(QStringLiteral("select id from tour;\r\nselect 1 as a;"));
             t.Editor().SetCaretXY({1, 1});
         },
         [](TTourWindow &t) {
             ASSERT_TRUE(t.WaitIdle());
             EXPECT_EQ(t.Grid().DataRowCount(), 2);
             EXPECT_EQ(t.Editor().CaretY(), 1) << "the caret stays";
         }},
        {"FocusEditModeLoadBlobjAction", sGridEdit,
         [](TTourWindow &t) {
             // Column 3 is the blob column of the edit query. The command loads into the current
             // cell, so another column would not take the file.
             SelectCell(t, 3, 1);
             QFile f(t.Path("blob.bin"));
             f.open(QIODevice::WriteOnly);
             f.write("blob bytes");
             // Closed before the trigger so that the bytes are written to disk when the command
             // opens the file.
             f.close();
             t.Dialogs.AnswerFile(t.Path("blob.bin"));
         },
         [](TTourWindow &t) {
             // The file is waiting to be written with the record.
             EXPECT_EQ(t.Dialogs.FileDialogs().size(), 1);
             // The cell shows a note with the path instead of the content, because the record has
             // not been posted yet. The test does not post it.
             EXPECT_EQ(t.Grid().GetCellText(3, 1, false), "Pending: " + t.Path("blob.bin"));
         }},
        {"FocusPasteCSVAction", sGridEdit,
         [](TTourWindow &t) {
             // The two values go into neighbouring cells from the selected one on: 7 into column
             // 1, id, and seven into column 2, name, where the check looks for it.
             QGuiApplication::clipboard()->setText(QStringLiteral("7,seven"));
             SelectCell(t, 1, 1);
             // The command pastes only when a grid has the focus. Enter leaves it in the editor,
             // and there the command would just give its status text.
             t.Grid().setFocus();
         },
         [](TTourWindow &t) {
             EXPECT_EQ(t.Grid().GetCellText(2, 1, false), QStringLiteral("seven"));
         }},
    };
    return triggers;
}

class MainActionsTrigger : public testing::TestWithParam<TTrigger>
{
protected:
    TTourWindow T;
};

// The sequence is the same for each row: enter the state, arrange, compute the enabling again,
// trigger once, let queued steps run, check. The state is not shared, so no command sees what
// another one has done.
TEST_P(MainActionsTrigger, DoesItsJob)
{
    const TTrigger &trigger = GetParam();
    QString why;
    ASSERT_TRUE(T.Enter(trigger.State, why)) << why.toStdString();
    trigger.Arrange(T);
    QApplication::processEvents();
    // Arrange may have changed what the enabling depends on, for example a selection, an undo step
    // or a transaction. Without this call the action would still have the state from the end of
    // Enter.
    T.Form->UpdateMainActions();
    QAction *action = T.Action(trigger.Name);
    ASSERT_NE(action, nullptr);
    // Asserted before the trigger, so that a command which is wrongly off is reported as such and
    // not as an effect that failed to appear.
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    // Some commands finish in a queued step (closing a tab).
    QApplication::processEvents();
    // Called a second time because a step handled in the first round may itself have queued
    // another one.
    QApplication::processEvents();
    trigger.Check(T);
    // A left-over answer means that an expected dialog never came up, which the effect alone might
    // not reveal. This also makes the number of scripted answers part of each row's statement.
    EXPECT_EQ(T.Dialogs.PendingAnswers(), 0) << "a scripted answer was not asked for";
}

// The action name becomes the last part of the test name, so a single command can be run by
// filter. ValuesIn copies the rows when the tests are registered.
INSTANTIATE_TEST_SUITE_P(Actions, MainActionsTrigger, testing::ValuesIn(Triggers()),
                         [](const auto &info) { return std::string(info.param.Name); });

// Every action that can be enabled in one of the states has a trigger row.
TEST(MainActionsTriggerTable, CoversEveryEnabledAction)
{
    // Works on the two tables alone and builds no window. It makes a new action in kRows fail
    // until there is a row in Triggers for it.
    QSet<QString> triggered;
    for (const TTrigger &t : Triggers())
        triggered.insert(Str(t.Name));
    for (const TRow &row : kRows)
        if (QByteArray(row.Enabled).contains('1') || QByteArray(row.Enabled).contains('e')) {
            // Rows marked "000000" are not required here, since they are off in all the states.
            // They may still have a trigger when a preparation enables them, as commit and
            // rollback do.
            EXPECT_TRUE(triggered.contains(Str(row.Name))) << row.Name;
        }
}

// A command that cannot act says why. Without a tab the commands that forward to the current
// tab end with the status text "Please create a tab first." and no box; on a running tab the
// ones with the busy check are refused with its message, while F5 and Ctrl+F7 do nothing.
TEST_F(MainActionsTour, CommandsThatCannotActSayWhy)
{
    const QString noTab = QStringLiteral("Please create a tab first.");
    QString why;
    ASSERT_TRUE(T.Enter(sNoTab, why)) << why.toStdString();
    // The names are a selection of the commands that are enabled without a tab. They have to be
    // enabled to be refused: the status text comes from the command itself, so a disabled action
    // would leave the line empty.
    for (const char *name : {"FileSaveAction",
                             "FileSaveAsAction",
                             "EditLangCopyAction",
                             "EditLangPasteAction",
                             "EditBlockIndentAction",
                             "EditBlockUnindentAction",
                             "EditCommentAction",
                             "EditUncommentAction",
                             "EditToggleCaseAction",
                             "EditReformatSQLAction",
                             "EditGridCopyAction",
                             "EditGridCopyTitlesCommaAction",
                             "ScriptRunAction",
                             "ScriptRunFromCaretAction",
                             "ScriptRunSingleAction",
                             "ScriptRunSelectionAction",
                             "ScriptRunEditAction",
                             "ScriptRunEditSingleAction",
                             "ScriptScanToggleAction",
                             "ScriptBindPromptingToggleAction",
                             "ScriptIgnoreErrorsAction",
                             "ScriptPromptVarsEditAction",
                             "ScriptPromptVarsClearAction",
                             "GridAlignLeftAction",
                             "GridSortAscendingAction",
                             "GridFormatColumnAction",
                             "GridClearFormatAction",
                             "GridTransposeAction",
                             "GridShowCellDetailsAction",
                             "GridAutosizeAllAction",
                             "GridFilterLikeCurrentAction",
                             "GridClearFilterAction",
                             "ResultsGotoRecordAction",
                             "ResultsGridClearAction",
                             "ResultsAdvancedExportAction",
                             "ResultsExportCSVAction",
                             "ResultsExportBLOBAction",
                             "ViewCellDetailsAction",
                             "ViewToggleGridViewAction",
                             "ViewGridAction",
                             "ViewToggleSQLPositionAction",
                             "FocusResultsAction",
                             "FocusPrevMatchAction",
                             "FocusMatchingBracketAction",
                             "FocusScriptRunSingleNoMoveAction",
                             "FocusEditModeLoadBlobjAction"}) {
        SCOPED_TRACE(name);
        // Cleared before each command, otherwise the text left by the one before would let a
        // silent command pass.
        T.Form->StatusbarTextChanged(QString());
        const qsizetype messages = T.Dialogs.Messages().size();
        T.Action(name)->trigger();
        EXPECT_EQ(T.Form->StatusText(), noTab);
        EXPECT_EQ(T.Dialogs.Messages().size(), messages)
            << T.Dialogs.MessageTexts().join("\n").toStdString();
        // A command must not help itself by creating a tab, which would also change the state for
        // the names that follow in the loop.
        EXPECT_EQ(T.Form->TabCount(), 0);
    }
}

// The keys that act on a record in edit or a focused grid say so in the status bar elsewhere.
TEST_F(MainActionsTour, GridKeysAwayFromTheirPlaceSayWhy)
{
    QString why;
    ASSERT_TRUE(T.Enter(sIdle, why)) << why.toStdString();
    const struct
    {
        const char *Name;
        const char *Status;
    } cases[] = {
        {"FocusEditorAction", "The text editor works on a record in edit mode."},
        {"FocusPasteCSVAction", "Click into a result grid to paste comma-separated values."},
    };
    // Gives the CSV command something it could paste. If it passed the text to the focused editor
    // instead of refusing, the comparison of the editor's text below would show it.
    QGuiApplication::clipboard()->setText(QStringLiteral("7,seven"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        T.Form->StatusbarTextChanged(QString());
        // Kept before the trigger because both commands are called while the editor has the focus,
        // and the refusal must leave its content as it was.
        const QString text = T.Editor().Text();
        T.Action(c.Name)->trigger();
        EXPECT_EQ(T.Form->StatusText(), Str(c.Status));
        EXPECT_EQ(T.Editor().Text(), text);
        EXPECT_TRUE(T.NewModals().isEmpty());
    }
}

TEST_F(MainActionsTour, BusyTabRefusesWithTheBusyMessage)
{
    QString why;
    ASSERT_TRUE(T.Enter(sRunning, why)) << why.toStdString();
    const QString busy = QStringLiteral("The Tab is busy running a statement.");
    // The edit commands look at all tabs and not just the current one, and so they refuse with
    // this other text. It appears in the table for the two run-and-edit commands.
    const QString anyBusy =
        QStringLiteral("A tab is currently running a script, please wait for it to finish.");
    const struct
    {
        const char *Name;
        // The text is compared in full, so a case passes only if exactly this one message was
        // added. An empty one demands that no box appears at all.
        QString Message; // empty: nothing happens
    } cases[] = {
        {"ScriptRunAction", {}},
        {"ScriptRunSelectionAction", {}},
        {"ScriptRunFromCaretAction", busy},
        {"ScriptRunSingleAction", busy},
        {"FocusScriptRunSingleNoMoveAction", busy},
        {"ScriptRunEditAction", anyBusy},
        {"ScriptRunEditSingleAction", anyBusy},
        {"EditLangCopyAction", busy},
        {"EditLangPasteAction", busy},
        {"EditToggleCaseAction", busy},
        {"EditReformatSQLAction", busy},
        {"ScriptScanToggleAction", busy},
        {"ScriptBindPromptingToggleAction", busy},
        {"ScriptIgnoreErrorsAction", busy},
        {"ScriptPromptVarsEditAction", busy},
        {"ScriptPromptVarsClearAction", busy},
        {"EditGridCopyAction", busy},
        {"EditGridCopyAllWTAction", busy},
        {"GridAlignCenterAction", busy},
        {"GridSortDescendingAction", busy},
        {"GridAutosizeDataAction", busy},
        {"GridFormatColumnAction", busy},
        {"GridClearFormatAction", busy},
        {"GridTransposeAction", busy},
        {"GridFilterLikeCurrentAction", busy},
        {"GridClearFilterAction", busy},
        {"ResultsGotoRecordAction", busy},
        {"ResultsGridClearAction", busy},
        {"ResultsExportCSVAction", busy},
        {"ResultsAdvancedExportAction", busy},
        {"ResultsExportBLOBAction", busy},
        {"ViewToggleSQLPositionAction", busy},
        {"FocusResultsAction", busy},
        {"FocusNextMatchAction", busy},
        {"FocusMatchingBracketAction", busy},
        {"FocusEditModeLoadBlobjAction", busy},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // The three counts are taken anew for each case, since the provider's lists keep growing
        // over the loop and the marks of Enter would include the boxes of the earlier cases.
        const qsizetype messages = T.Dialogs.Messages().size();
        const qsizetype modals = T.Dialogs.ModalDialogs().size();
        const qsizetype files = T.Dialogs.FileDialogs().size();
        T.Action(c.Name)->trigger();
        QApplication::processEvents();
        const QStringList added = T.Dialogs.MessageTexts().mid(messages);
        // Compares whole lists, so a second box after the refusal fails as much as a wrong text
        // does.
        EXPECT_EQ(added, c.Message.isEmpty() ? QStringList() : QStringList{c.Message});
        // No dialog may open either, which shows that the busy check comes before the command asks
        // for anything. The same is asked for file dialogs, for example with the exports.
        EXPECT_EQ(T.Dialogs.ModalDialogs().size(), modals);
        EXPECT_EQ(T.Dialogs.FileDialogs().size(), files);
        // A refused command must not end the statement. It is also the condition for the next
        // case: once the tab was idle, the commands would act instead of refusing. The run is
        // stopped at last by the destructor of the window holder.
        EXPECT_TRUE(T.Tab()->isBusy()) << "the run goes on";
    }
}
