/*
 * Builds the main window's command layer and connects it to the methods that do the work. Actions
 * come from one TMainActionList and are found by name; menus, toolbars and the grid popup are
 * built over that list, and BuildActionList then ties the triggered signals to member functions,
 * lambdas or methods of the current tab, run through GuardedCall. The list has to exist before the
 * menus, and the menu bar before its submenus are searched. From then on a timer calls
 * UpdateMainActions, which takes a snapshot of the window's state from FillActionState and hands
 * it to the list.
 */
#include "MainForm.h"

#include "foundation/options/OptionHandler.h"
#include "platform/ApplicationExceptions.h"
#include "output/export/ExportTypes.h"
#include "querytab/tabform/TabForm.h"
#include "shell/actions/MainActionList.h"
#include "shell/actions/MainMenuBuilder.h"
#include "shell/actions/MainMenuLayout.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

// Sets up menus, toolbars, handlers and the refresh timer in one pass. It is a once per window
// step: another call would create a second action list and a second running timer.
void TMainForm::BuildActionList()
{
    // Comes first because the builder, wire and the tag lookups below all read this member.
    ActionList = new TMainActionList(this);
    const TMainMenuBuilder builder(*ActionList);
    // The menu bar has to be in place before the search for TabRunOptionsSubmenu further down,
    // which goes through menuBar().
    setMenuBar(builder.BuildMenuBar(this));
    // Two rows: in one the run and transaction buttons would overflow into the toolbar's
    // extension menu at the window's first size.
    for (QToolBar *bar : builder.BuildToolBars(this)) {
        // The break goes in front of ScriptRunToolbar, so this bar and those after it land in the
        // second row. The split therefore depends on the order in which BuildToolBars returns the
        // bars.
        if (bar->objectName() == QLatin1String("ScriptRunToolbar"))
            addToolBarBreak();
        addToolBar(bar);
    }
    ActionList->AttachShortcutsTo(this);

    // Finds an action by name and connects it to a handler without arguments. The name is read
    // only during the call, so a temporary string is enough; the handler is moved into the
    // connection and lives as long as that does. With this as context object, Qt drops the
    // connection when the window is destroyed.
    const auto wire = [this](const char *name, std::function<void()> handler) {
        QAction *action = ActionList->Action(QLatin1String(name));
        // Names are plain strings that the compiler can't check. A misspelt one, or an action
        // removed from the list, stops here in builds with assertions on.
        Q_ASSERT(action);
        connect(action, &QAction::triggered, this,
                [handler = std::move(handler)] { GuardedCall([&] { handler(); }); });
    };
    // Pairs an action name with a member function. It suits methods without parameters; commands
    // that pass a value, such as FilterGrid(1), are wired with lambdas further down.
    struct THandler
    {
        const char *Action;
        void (TMainForm::*Method)();
    };
    // Several actions may share a method: FileLoginAction and FocusLogin2Action both end in
    // Login1Click. The rows hold no object pointer, so one static table can serve more than one
    // window.
    static const THandler handlers[] = {
        {"FileNewAction", &TMainForm::FileNewClick},
        {"FileOpenAction", &TMainForm::FileOpenClick},
        {"FileSaveAction", &TMainForm::FileSaveClick},
        {"FileSaveAsAction", &TMainForm::FileSaveAsClick},
        {"FileCloseTabAction", &TMainForm::FileCloseClick},
        {"FileCloseAllAction", &TMainForm::CloseAllClick},
        {"FileLoginAction", &TMainForm::Login1Click},
        {"FileLogoutAction", &TMainForm::Disconnect1Click},
        {"FileExitAction", &TMainForm::FileExitClick},
        {"EditUndoAction", &TMainForm::EditUndoClick},
        {"EditRedoAction", &TMainForm::EditRedoClick},
        {"EditCutAction", &TMainForm::EditCutClick},
        {"EditCopyAction", &TMainForm::EditCopyClick},
        {"EditPasteAction", &TMainForm::EditPasteClick},
        {"EditSelectAllAction", &TMainForm::EditSelectAllClick},
        {"ScriptRunAction", &TMainForm::ScriptRunClick},
        {"ScriptRunFromCaretAction", &TMainForm::ScriptRunFromCaretClick},
        {"ScriptRunSingleAction", &TMainForm::ScriptRunSingleClick},
        {"ScriptRunSelectionAction", &TMainForm::ScriptRunSelectionClick},
        {"ScriptStopAction", &TMainForm::ScriptStopClick},
        {"ScriptStartTransactionAction", &TMainForm::ScriptStartTransactionActionExecute},
        {"ScriptCommitAction", &TMainForm::SQLCommitClick},
        {"ScriptRollbackAction", &TMainForm::SQLRollbackClick},
        {"ViewNextTabAction", &TMainForm::NextTabClick},
        {"ViewPrevTabAction", &TMainForm::PreviousTabClick},
        {"ViewRenameTabAction", &TMainForm::RenameTabButtonClick},
        {"FocusLogin2Action", &TMainForm::Login1Click},
        {"FocusNewTabAction", &TMainForm::FileNewClick},
        {"FocusPrevTabAction", &TMainForm::PreviousTabClick},
        {"FocusNextTabAction", &TMainForm::NextTabClick},
        {"FocusScriptRunSingleNoMoveAction", &TMainForm::ScriptRunSingleNoMoveClick},
        {"FocusCloseOtherTabsAction", &TMainForm::CloseOtherTabsButtonClick},
        {"FocusChangeCaptionAction", &TMainForm::ChangeCaption1Click},
        {"EditLangAction", &TMainForm::EditLangActionExecute},
        {"EditLangCopyAction", &TMainForm::EditLangCopyActionExecute},
        {"EditLangPasteAction", &TMainForm::EditLangPasteActionExecute},
        {"ScriptBindPromptingToggleAction", &TMainForm::ScriptBindPromptingToggleActionExecute},
        {"GridShowCellDetailsAction", &TMainForm::ShowCellDetail},
        {"ViewCellDetailsAction", &TMainForm::ShowCellDetail},
        {"FocusEditorAction", &TMainForm::ShowTextEditor},
        {"ScriptRunEditAction", &TMainForm::ScriptRunEditClick},
        {"ScriptRunEditSingleAction", &TMainForm::ScriptRunEditSingleClick},
        {"FocusEditModeLoadBlobjAction", &TMainForm::EditModeLoadBlobToField},
        {"FocusPasteCSVAction", &TMainForm::PasteCSVFromClipboard},
        {"FileOpenWorspaceAction", &TMainForm::OpenWorkspace1Click},
        {"FileSaveWorkspaceAction", &TMainForm::SaveWorkspace1Click},
        {"FileWorkspaceSaveAsAction", &TMainForm::SaveWorkspaceAs1Click},
        {"FileCloseWorkspaceAction", &TMainForm::CloseWorkspace1Click},
        {"ViewSmallIconsAction", &TMainForm::ViewSmallIconsClick},
        {"ViewMediumIconsAction", &TMainForm::ViewMediumIconsClick},
        {"ViewLargeIconsAction", &TMainForm::ViewLargeIconsClick},
        {"HelpResetToolbarsAction", &TMainForm::ResetToolbarsBarButtonClick},
        // Schema browser.
        {"ViewSQLBuilderAction", &TMainForm::SQLBuilderButtonClick},
        {"ScriptAliasListAction", &TMainForm::ScriptAliasListClick},
    };
    // The method pointer is copied into the lambda because the loop variable ends with the loop,
    // while the connection stays.
    for (const THandler &h : handlers)
        wire(h.Action, [this, m = h.Method] { (this->*m)(); });
    // Gives FocusTab1Action to FocusTab10Action their numbers: for n = 3 the name is
    // FocusTab3Action and a trigger calls TabShortCutClick(3). The Latin-1 buffer lives until the
    // wire call ends, which is as long as the name is needed.
    for (int n = 1; n <= 10; ++n)
        wire(QStringLiteral("FocusTab%1Action").arg(n).toLatin1().constData(),
             [this, n] { TabShortCutClick(n); });
    // Commands that only pass on to the current tab (BusyCheck: a busy tab is refused).
    const auto toTab = [&wire, this](const char *name, bool BusyCheck, void (TTabForm::*Method)()) {
        // The tab is looked up at each trigger, not while wiring, so the command follows whichever
        // tab is current then. A null result means nothing happens. The stored lambda copies
        // BusyCheck and Method and does not hold on to wire, which ends with this function.
        wire(name, [this, BusyCheck, Method] {
            if (TTabForm *tab = GetCurrentTabForm(BusyCheck))
                (tab->*Method)();
        });
    };
    toTab("EditReformatSQLAction", true, &TTabForm::ReformatSQL);
    // Find and replace in the editors (Ctrl+F and F3 search the result grid when it has the
    // focus), and the find dialog that lives as long as this window.
    wire("EditFindAction", [this] { Find1Click(); });
    wire("EditFindNextAction", [this] { FindNext1Click(); });
    wire("EditReplaceAction", [this] { Replace1Click(); });
    wire("EditMultilineReplaceAction", [this] { ReplaceSpecialButtonClick(); });
    CreateFindDialog();
    // Find in results (Ctrl+F and F3 on the result grid), go to a record and clearing the grid.
    GridFindHook = [this](bool FindNext) { FindInResultsFromKeys(FindNext); };
    wire("ResultsFindAction", [this] { FindResultsButtonClick(); });
    wire("ResultsGotoRecordAction", [this] { GotoRecordNumber(); });
    wire("ResultsGridClearAction", [this] { ClearSpreadsheet(); });
    // FilterGrid serves both filter commands and tells them apart by its argument: 1 from
    // GridFilterLikeCurrentAction, 0 from GridClearFilterAction.
    wire("GridFilterLikeCurrentAction", [this] { FilterGrid(1); });
    wire("GridClearFilterAction", [this] { FilterGrid(0); });
    wire("GridTransposeAction", [this] { TransposeColumnsRecords(); });
    wire("GridFormatColumnAction", [this] { FormatColumn(false); });
    wire("GridClearFormatAction", [this] { FormatColumn(true); });
    // The grid's context menu, which the tabs show; forgotten when this window goes.
    QMenu *gridPopup = TMainMenuBuilder(*ActionList).BuildPopup(GridPopupLayout(), this);
    // The menu is published through the option handler, so the last window to get here decides
    // which menu is found there.
    GetOptionHandler()->GridPopupMenu = gridPopup;
    connect(gridPopup, &QObject::destroyed, [gridPopup] {
        // Clears the entry only if it still names this menu; one registered since by another
        // window stays. The captured pointer is just compared, not dereferenced, because the menu
        // is already being destroyed.
        if (GetOptionHandler()->GridPopupMenu == gridPopup)
            GetOptionHandler()->GridPopupMenu = nullptr;
    });

    // Favourites menu and keyboard shortcuts.
    BuildFavourites();
    wire("FavRefreshAction", [this] { FavRefreshActionExecute(); });
    wire("FavOrganizeAction", [this] { OrganizeFavorites1Click(); });
    wire("FavAutoRunAction", [this] { FavAutoRunActionExecute(); });
    wire("FavOpenIntoCurrentAction", [this] { FavOpenIntoCurrentActionExecute(); });
    wire("ToolsEditShortcutsAction", [this] { ToolsEditShortcutsActionExecute(); });

    // Exports of the current tab's results (also the grid menu's "Export" entries).
    wire("ResultsAdvancedExportAction", [this] { ExportAdvancedButtonClick(); });
    // The XML, CSV, workbook, Calc and Excel exports share ExportQuick and differ only in the
    // format constant they pass.
    wire("ResultsExportXMLAction", [this] { ExportQuick(efXML); });
    wire("ResultsExportCSVAction", [this] { ExportQuick(efCSV); });
    wire("ResultsExportBLOBAction", [this] { ExportBlobToFile(); });
    // Spreadsheets: a workbook file, live Calc, and live Excel (which explains that it needs
    // Excel, so it stays enabled).
    wire("ResultsExportExcelFileAction", [this] { ExportQuick(efDirectExcel); });
    wire("ResultsExportOCalcAction", [this] { ExportQuick(efCalc); });
    wire("ResultsExportExcelAction", [this] { ExportQuick(efExcel); });
    // Printing.
    wire("FilePageSettingsAction", [this] { PageSettings1Click(); });
    wire("FilePrintPreviewAction", [this] { PrintPreviewofCurrentSQLScript1Click(); });
    wire("FilePrintSQLAction", [this] { QuickPrintSQL1Click(); });
    wire("PrintPreviewResultsAction", [this] { PrintPreviewofCurrentResults1Click(); });
    wire("FilePrintResultsAction", [this] { PrintResults1Click(); });
    // Options dialog and the editor view switches.
    wire("ToolsAppOptionsAction", [this] { OptionsClick(); });
    wire("EditSQLFormatOptionsAction", [this] { SQLFormatterOptionsButtonClick(); });
    // The same five pairs stand in ApplyOptions, which sets the checks from the options, and
    // FillActionState reads the same options. A new switch has to be added in all three places, or
    // its check mark and its option drift apart. For example, ViewLineNumbersAction goes with
    // ShowLineNumbers.
    for (const auto &[action, option] : {std::pair{"ViewBookMarksAction", "ShowBookmarks"},
                                         std::pair{"ViewLineNumbersAction", "ShowLineNumbers"},
                                         std::pair{"ViewEditTrackerAction", "ShowChangeTracker"},
                                         std::pair{"ViewIndentGuidesAction", "ShowIndentGuides"},
                                         std::pair{"ViewSpecialCharsAction", "ShowSpecialChars"}})
        wire(action, [this, a = action, o = option] {
            // C++17 does not allow a structured binding to be captured directly, hence the copies
            // a and o. Both point to string literals, which stay valid for the whole run.
            EditorViewToggle(QLatin1String(a), QLatin1String(o));
        });
    wire("HelpCheckUpdatesAction", [this] { Checkthewebforanewversion1Click(); });
    wire("HelpKorvaneWebAction", [this] { VisittheKorvaneSoftwarewebsite1Click(); });
    wire("HelpAboutAction", [this] { ShowAboutBox(); });
    wire("ViewTabNamesAction", [this] { ReOrderorrenametabs1Click(); });
    wire("HelpDiagnosticsAction", [this] { ConnectionDiagnostics1Click(); });
    wire("ViewScratchDataAction", [this] { ViewScratchResultsButtonClick(); });
    // Result grid commands: the copies, alignments and autosizes tell themselves apart by tag.
    for (const char *name :
         {"EditGridCopyAction", "EditGridCopyAllAction", "EditGridCopySelAction",
          "EditGridCopyAllWTAction", "EditGridCopyTitlesAction", "EditGridCopyTitlesCommaAction"})
        wire(name, [this, tag = ActionList->Tag(ActionList->Action(QLatin1String(name)))] {
            // The tag was read once, while wiring, so a tag changed later in the list would not
            // reach this call.
            CopyGridSpecial(tag);
        });
    for (const char *name :
         {"GridAlignLeftAction", "GridAlignCenterAction", "GridAlignRightAction"})
        wire(name, [this, tag = ActionList->Tag(ActionList->Action(QLatin1String(name)))] {
            GridAlignActionExecute(tag);
        });
    for (const char *name :
         {"GridAutosizeAllAction", "GridAutosizeDataAction", "GridAutosizeCaptionsAction"})
        wire(name, [this, tag = ActionList->Tag(ActionList->Action(QLatin1String(name)))] {
            GridAutosizeActionExecute(tag);
        });
    wire("GridSortAscendingAction", [this] { GridSortActionExecute(false); });
    wire("GridSortDescendingAction", [this] { GridSortActionExecute(true); });
    // With false a busy tab is accepted too, so the view can be switched during a run.
    toTab("ViewToggleGridViewAction", false, &TTabForm::ToggleBottomPaneView);
    for (const auto &[action, page] :
         {std::pair{"ViewGridAction", "ShowPage"}, std::pair{"ViewTextAction", "TextPage"},
          std::pair{"ViewLogAction", "LogPage"}})
        wire(action, [this, p = page] { ViewResultsPageActionExecute(QLatin1String(p)); });
    wire("ViewToggleSQLPositionAction", [this] { ViewToggleSQLPositionActionExecute(); });
    wire("FocusResultsAction", [this] { Results1Click(); });
    // The lookup goes by exact spelling, so this string has to match the name in the action list
    // letter for letter. Both focus actions end in Results1Click.
    wire("FocusResuls2Action", [this] { Results1Click(); });
    // Editor commands.
    toTab("EditBlockIndentAction", false, &TTabForm::BlockIndent);
    toTab("EditBlockUnindentAction", false, &TTabForm::BlockUnindent);
    toTab("EditCommentAction", false, &TTabForm::BlockComment);
    toTab("EditUncommentAction", false, &TTabForm::BlockUnComment);
    wire("EditGotoLineNumberAction", [this] { EditGotoLineNumberActionExecute(); });
    // These commands ask for the busy check, unlike the indent and comment commands above: a busy
    // tab is refused before its method is called.
    toTab("EditToggleCaseAction", true, &TTabForm::ToggleSelectedCase);
    toTab("FocusPrevMatchAction", true, &TTabForm::FindPrevCharMatch);
    toTab("FocusNextMatchAction", true, &TTabForm::FindNextCharMatch);
    toTab("FocusMatchingBracketAction", true, &TTabForm::FindMatchingBracket);
    // The tab's run options and variables; opening "Tab run options" shows the tab's flags.
    wire("ScriptScanToggleAction", [this] { ScriptScanToggleActionExecute(); });
    wire("ScriptIgnoreErrorsAction", [this] { ScriptIgnoreErrorsActionExecute(); });
    wire("ScriptPromptVarsEditAction", [this] { ScriptPromptVarsEditActionExecute(); });
    wire("ScriptPromptVarsClearAction", [this] { ScriptPromptVarsClearActionExecute(); });
    // aboutToShow fires before the menu appears, so the flags can be brought up to date in time.
    // If no submenu carries this object name, nothing is connected.
    if (auto *runOptions = menuBar()->findChild<QMenu *>(QStringLiteral("TabRunOptionsSubmenu")))
        connect(runOptions, &QMenu::aboutToShow, this,
                [this] { GuardedCall([&] { ScriptRunOptionsSubmenuClick(); }); });
    wire("HelpAction", [this] { HelpActionExecute(); });

    // These six actions are also kept as members, which saves a lookup by name wherever they are
    // used.
    ScriptStopAction = ActionList->Action(QStringLiteral("ScriptStopAction"));
    ScriptStartTransactionAction =
        ActionList->Action(QStringLiteral("ScriptStartTransactionAction"));
    ScriptCommitAction = ActionList->Action(QStringLiteral("ScriptCommitAction"));
    ScriptRollbackAction = ActionList->Action(QStringLiteral("ScriptRollbackAction"));
    ScriptRunEditAction = ActionList->Action(QStringLiteral("ScriptRunEditAction"));
    ScriptRunEditSingleAction = ActionList->Action(QStringLiteral("ScriptRunEditSingleAction"));

    // The commands follow the window's state as it changes (focus, selection, a run's end).
    auto *update = new QTimer(this);
    // The state is polled instead of being reported by each control, so a command may lag behind a
    // change by about a quarter of a second.
    update->setInterval(250);
    // The timeout arrives through the event loop, so it does not cut into a running handler unless
    // that handler runs a loop of its own, as a modal dialog does.
    connect(update, &QTimer::timeout, this, [this] { GuardedCall([&] { UpdateMainActions(); }); });
    update->start();
}

// Refreshes the commands from one snapshot, so that they are all judged by the same moment. A call
// made while there is no list does nothing.
void TMainForm::UpdateMainActions()
{
    if (ActionList)
        ActionList->Update(FillActionState());
}
