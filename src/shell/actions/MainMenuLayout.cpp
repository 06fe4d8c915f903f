/*
 * Describes the menu bar, the toolbars and two context menus as trees of TMenuNode. The small
 * helpers make single nodes, the functions after them make the groups that appear in more than one
 * place, and the Build functions put whole layouts together. Each public function builds its
 * layout on the first call and returns a reference to the same object from then on. Actions appear
 * by name only, and TMainMenuBuilder resolves the names when it creates the widgets, so a misspelt
 * name shows up there and not here.
 */
#include "shell/actions/MainMenuLayout.h"

#include <QStringList>

namespace {

using TKind = TMenuNode::TKind;

// The name must be one the action list knows. A non-empty ownCaption makes the builder wrap the
// action in a proxy with that text; left empty, the item shows the action's own caption.
TMenuNode Act(const char *name, const char *ownCaption = "")
{
    return {TKind::Action, QString::fromLatin1(name), QString::fromLatin1(ownCaption), {}, {}};
}

// The node needs only its kind: Fill reads no other field of a separator.
TMenuNode Sep()
{
    return {TKind::Separator, {}, {}, {}, {}};
}

// The object name is what findChild searches for, so renaming a submenu here also means changing
// the code that looks it up. The hint serves as both tool tip and status text and is not split at
// "|", unlike the hints of actions. An empty item list is valid and gives an empty menu.
TMenuNode Sub(const char *objectName, const char *caption, std::vector<TMenuNode> items,
              const char *hint = "")
{
    // The texts are read as Latin-1, so a character outside that set would come out wrong. The
    // items arrive by value and are moved on, which spares a second copy of the subtree.
    return {TKind::Submenu, QString::fromLatin1(objectName), QString::fromLatin1(caption),
            QString::fromLatin1(hint), std::move(items)};
}

// Used by the File menu and the printing toolbar. Each use becomes a QMenu of its own with the
// same object name, so a findChild from a common parent returns just one of them.
TMenuNode PrintPreviewSub()
{
    return Sub("PrintPreviewSubmenu", "Print Preview",
               {Act("FilePrintPreviewAction"), Act("PrintPreviewResultsAction")});
}

TMenuNode PrintSub()
{
    return Sub("PrintSubmenu", "&Print",
               {Act("FilePrintSQLAction"), Act("FilePrintResultsAction")});
}

// A bare list and not a submenu, because the two users show it differently: EditItems wraps it in
// "Copy Results", while the grid's context menu places the entries directly among its own.
std::vector<TMenuNode> GridCopies()
{
    return {Act("EditGridCopyAction"),       Act("EditGridCopyAllAction"),
            Act("EditGridCopySelAction"),    Act("EditGridCopyAllWTAction"),
            Act("EditGridCopyTitlesAction"), Act("EditGridCopyTitlesCommaAction")};
}

// Shared by the Edit menu, the editor's context menu and the editor toolbar, where the builder
// gives it a button that opens at once.
TMenuNode FormatterSub()
{
    return Sub("SQLFormatterSubmenu", "SQL Formatter",
               {Act("EditReformatSQLAction"), Act("EditSQLFormatOptionsAction")});
}

// Shared by the Results menu and the grid's context menu.
TMenuNode AutosizeSub()
{
    return Sub("GridAutosizeSubmenu", "Grid Autosize",
               {Act("GridAutosizeAllAction"), Act("GridAutosizeDataAction"),
                Act("GridAutosizeCaptionsAction")});
}

// Serves both the Edit menu and the editor's context menu, so an entry added, moved or removed
// here changes in both.
std::vector<TMenuNode> EditItems()
{
    std::vector<TMenuNode> items = {
        Act("EditRedoAction"),
        Act("EditUndoAction"),
        Sep(),
        Act("EditCutAction"),
        Act("EditCopyAction"),
        Sub("CopyResultsSubmenu", "Copy Results", GridCopies()),
        Act("EditPasteAction"),
        Act("EditSelectAllAction"),
        Sub("LanguageCopyPasteSubmenu", "Language Copy/Paste",
            {Act("EditLangAction"), Act("EditLangCopyAction"), Act("EditLangPasteAction")}),
        Sep(),
        Act("EditFindAction"),
        Act("EditFindNextAction"),
        Act("EditReplaceAction"),
        Act("EditMultilineReplaceAction"),
        Sep(),
        Act("EditBlockIndentAction"),
        Act("EditBlockUnindentAction"),
        Act("EditCommentAction"),
        Act("EditUncommentAction"),
        Sep(),
        Act("EditGotoLineNumberAction"),
        Act("EditToggleCaseAction"),
        FormatterSub(),
    };
    return items;
}

// The order of the layouts is the order of the menus in the bar. Recent Files, Recent Workspaces
// and Theme Choices start without items. BuildMenuBar looks for the name "FavoritesMenu" to hide
// that menu, so the two must agree. In captions "&" marks the access key and "&&" shows one
// ampersand, as in "Scan for && variables".
std::vector<TMenuLayout> BuildMenus()
{
    return {
        {"FileMenu",
         "&File",
         {Act("FileNewAction"),
          Act("FileOpenAction"),
          Act("FileSaveAction"),
          Act("FileSaveAsAction"),
          Act("FileCloseTabAction"),
          Act("FileCloseAllAction"),
          Sep(),
          Act("FileOpenWorspaceAction"),
          Act("FileSaveWorkspaceAction"),
          Act("FileWorkspaceSaveAsAction"),
          Act("FileCloseWorkspaceAction"),
          Sep(),
          Act("FileLoginAction"),
          Act("FileLogoutAction"),
          Sep(),
          Act("FilePageSettingsAction"),
          PrintPreviewSub(),
          PrintSub(),
          Sep(),
          Sub("RecentFilesSubmenu", "Recent Files", {}),
          Sub("RecentWorkspacesSubmenu", "Recent Workspaces", {}),
          Sep(),
          Act("FileExitAction")}},
        {"EditMenu", "&Edit", EditItems()},
        {"ScriptMenu",
         "&Script",
         {Act("ScriptRunAction"), Act("ScriptRunFromCaretAction"), Act("ScriptRunSingleAction"),
          Act("ScriptRunSelectionAction"), Act("ScriptRunEditAction"),
          Act("ScriptRunEditSingleAction"), Sep(),
          Sub("TabRunOptionsSubmenu", "Tab run options",
              {Act("ScriptScanToggleAction", "Scan for && variables"),
               Act("ScriptBindPromptingToggleAction"), Act("ScriptIgnoreErrorsAction")},
              "Affects current tab"),
          Sub("TabVariablesSubmenu", "Tab variables",
              {Act("ScriptPromptVarsEditAction"), Act("ScriptPromptVarsClearAction"),
               Act("ScriptBindVarsClearAction")},
              "Tab's defined substitution and bind variables"),
          Act("ScriptAliasListAction"), Sep(), Act("ScriptStartTransactionAction"),
          Act("ScriptCommitAction"), Act("ScriptRollbackAction")}},
        {"ResultsMenu",
         "&Results",
         {Act("ResultsFindAction"), Act("ResultsGotoRecordAction"), AutosizeSub(), Sep(),
          Act("ResultsGridClearAction"), Sep(), Act("ResultsAdvancedExportAction"),
          Act("ResultsExportExcelAction"), Act("ResultsExportExcelFileAction"),
          Act("ResultsExportOCalcAction"), Act("ResultsExportXMLAction"),
          Act("ResultsExportCSVAction"), Act("ResultsExportBLOBAction")}},
        {"ViewMenu",
         "&View",
         {Act("ViewBookMarksAction"),
          Act("ViewLineNumbersAction"),
          Act("ViewEditTrackerAction"),
          Act("ViewIndentGuidesAction"),
          Act("ViewSpecialCharsAction"),
          Sep(),
          Act("ViewSQLBuilderAction"),
          Act("ViewCellDetailsAction"),
          Act("ViewScratchDataAction"),
          Act("ViewToggleGridViewAction"),
          Sub("DataViewSubmenu", "&Data View",
              {Act("ViewGridAction"), Act("ViewTextAction"), Act("ViewLogAction")}),
          Act("ViewToggleSQLPositionAction"),
          Sep(),
          Act("ViewNextTabAction"),
          Act("ViewPrevTabAction"),
          Sep(),
          Act("ViewTabNamesAction"),
          Act("ViewRenameTabAction"),
          Sep(),
          Sub("ToolbarIconSizeSubmenu", "Toolbar Icon Si&ze",
              {Act("ViewSmallIconsAction"), Act("ViewMediumIconsAction"),
               Act("ViewLargeIconsAction")}),
          Sub("ThemeChoicesSubmenu", "T&heme Choices", {})}},
        {"ToolsMenu", "&Tools", {Act("ToolsEditShortcutsAction"), Act("ToolsAppOptionsAction")}},
        // The scanned favourites follow the last separator.
        {"FavoritesMenu",
         "F&avorites",
         {Act("FavRefreshAction"), Act("FavOrganizeAction"), Sep(),
          Sub("FavRunOptionsSubmenu", "Run Options",
              {Act("FavAutoRunAction"), Act("FavOpenIntoCurrentAction")}),
          Sep()}},
        {"HelpMenu",
         "&Help",
         {Act("HelpAction"), Act("HelpKorvaneWebAction"), Act("HelpCheckUpdatesAction"), Sep(),
          Act("HelpDiagnosticsAction", "&Diagnostics..."), Act("HelpResetToolbarsAction"), Sep(),
          Act("HelpAboutAction")}},
    };
}

// The order here is the order of the list BuildToolBars returns. ScriptStopAction appears in this
// layout but in none of the menus, so outside the toolbar it is reached by its key, if it has one,
// through AttachShortcutsTo.
std::vector<TMenuLayout> BuildToolbars()
{
    return {
        {"MainToolbar",
         "Main",
         {Act("FileNewAction"), Act("FileOpenAction"), Sep(), Act("FileSaveAction"),
          Act("FileSaveAsAction"), Act("FileCloseTabAction")}},
        {"PrintingToolbar", "Printing", {PrintPreviewSub(), PrintSub()}},
        {"EditorToolbar",
         "Editor",
         {Act("EditCutAction"), Act("EditCopyAction"), Act("EditPasteAction"), Sep(),
          Act("EditRedoAction"), Act("EditUndoAction"), Sep(), FormatterSub()}},
        {"ScriptRunToolbar",
         "Script",
         {Act("ScriptRunAction"), Act("ScriptRunFromCaretAction"), Act("ScriptRunSingleAction"),
          Act("ScriptRunSelectionAction"), Sep(), Act("ScriptRunEditAction"),
          Act("ScriptRunEditSingleAction"), Sep(), Act("ScriptStopAction"), Sep(),
          Act("ScriptStartTransactionAction"), Sep(), Act("ScriptCommitAction"), Sep(),
          Act("ScriptRollbackAction")}},
        {"ToolToolbar", "Tools", {Act("ViewSQLBuilderAction"), Act("ToolsAppOptionsAction")}},
    };
}

// Built in steps because a braced list cannot take in the elements of another vector, which the
// copy commands need.
TMenuLayout BuildGridPopup()
{
    std::vector<TMenuNode> items = {Act("GridAlignLeftAction"),
                                    Act("GridAlignCenterAction"),
                                    Act("GridAlignRightAction"),
                                    Sep(),
                                    Act("GridSortAscendingAction"),
                                    Act("GridSortDescendingAction"),
                                    Sep(),
                                    Act("GridFormatColumnAction"),
                                    Act("GridClearFormatAction"),
                                    Sep(),
                                    Act("GridTransposeAction"),
                                    Act("GridShowCellDetailsAction"),
                                    Sep()};
    // The loop owns the temporary vector, so its nodes can be moved out instead of copied. They
    // land between the separator that ends the first block and the one added next.
    for (TMenuNode &copy : GridCopies())
        items.push_back(std::move(copy));
    items.push_back(Sep());
    items.push_back(AutosizeSub());
    items.push_back(Sep());
    items.push_back(Act("GridFilterLikeCurrentAction"));
    items.push_back(Act("GridClearFilterAction"));
    items.push_back(Sep());
    // Listed separately from the Results menu, which also has ResultsExportExcelFileAction; a new
    // export command has to be added in both places to show in both.
    items.push_back(Sub("ExportSubmenu", "Export",
                        {Act("ResultsAdvancedExportAction"), Act("ResultsExportExcelAction"),
                         Act("ResultsExportOCalcAction"), Act("ResultsExportXMLAction"),
                         Act("ResultsExportCSVAction"), Act("ResultsExportBLOBAction")}));
    items.push_back(Sep());
    items.push_back(Act("FileCloseTabAction"));
    // The caption stays empty, as a context menu shows no title. BuildPopup still sets the object
    // name on the menu.
    return {"GridPopupMenu", {}, std::move(items)};
}

} // namespace

// The reference stays valid for the rest of the program, so callers may keep it. The layouts hold
// only strings and nodes, no widgets, and one layout can therefore be built into several menus.
const std::vector<TMenuLayout> &MainMenuLayouts()
{
    // A local static is set up on the first call, once even if threads race to it. Later calls
    // return the same vector.
    static const std::vector<TMenuLayout> menus = BuildMenus();
    return menus;
}

const std::vector<TMenuLayout> &MainToolbarLayouts()
{
    static const std::vector<TMenuLayout> toolbars = BuildToolbars();
    return toolbars;
}

// Meant for BuildPopup, which takes a single layout, unlike the two lists above that the builder
// fetches itself.
const TMenuLayout &GridPopupLayout()
{
    static const TMenuLayout popup = BuildGridPopup();
    return popup;
}

const TMenuLayout &EditorPopupLayout()
{
    // Holds its own copy of the edit nodes. The builder still resolves them to the same QActions
    // as the Edit menu, so a command enabled or disabled in one is so in the other.
    static const TMenuLayout popup = {QStringLiteral("EditorPopupMenu"), {}, EditItems()};
    return popup;
}
