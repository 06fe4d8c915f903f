#pragma once

#include "TransactionActions.h"
#include "shell/actions/MainActionState.h"

#include "editoraids/findreplace/FindReplaceTypes.h"
#include "foundation/encoding/FileInfo.h"
#include "querytab/tabform/TabInfoInterface.h"
#include "shell/favourites/FavMenuMgr.h"
#include "shell/favourites/FavouritesHost.h"
#include "editoraids/schemabrowser/SchemaBrowserHost.h"
#include "shell/tabs/TabPlacement.h"

#include <QMainWindow>
#include <QMap>

class TMainActionList;
namespace SQLFormatterOptionHand {
class TOptionHandler;
}
struct TInstanceHandOver;
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QUrl;
class QLabel;
class QMenu;
class QToolBar;
class TKVMRUMenuHandler;
class QSplitter;
class QTimer;
class TMainTabWidget;
class TTabForm;
class TFind;
class TFindInGridForm;
class IFindResultsLine;
class TZConnManager;
class QMenu;
class TShortcutListForm;
class TSQLBuilder;
class TKorvanePrintingSystem;
class TSqlTextPrinter;
class QPaintDevice;
class QPainter;
class TScratchForm;

// The main window: the tab control with one query tab per page, the schema browser pane, the
// menu bar, toolbars and status bar. It runs the command line once after start-up, hosts the
// login and the transaction commands, and settles busy tabs, edits, the open transaction and
// unsaved tabs before the program ends. The command handlers are public so the action list
// can be connected to them. Main thread only.
class TMainForm : public QMainWindow, public ITabInfoInterface, public IFavouritesHost
{
    Q_OBJECT
public:
    // Conn is the connection every tab uses (the process-wide manager in the program).
    explicit TMainForm(TZConnManager &Conn, QWidget *parent = nullptr);
    ~TMainForm() override;

    // --- Start-up and shutdown ---
    // The one-time step after the window is shown: the command line, the login, the first tabs.
    void WMPostStartup();
    // WMPostStartup once no modal window is up.
    void PostStartupWhenNoBoxIsUp();
    void LoadMainWindowState();
    void SaveMainWindowState();
    // The window state and the toolbar layout, as at exit.
    void SaveState();
    // The close request: false keeps the program running.
    bool FormCloseQuery();
    // Hides the completion and argument pop-ups, each unless it holds the focus itself (any
    // case with ForceHide); run whenever the focus moves.
    void HideAllPopups(const QString &Description, bool ForceHide);
    // How the program is told to end (the unmatched-quote error and a "-x" run that ended).
    std::function<void()> TerminateApplication;

    // --- Tabs ---
    TTabForm *CreateTab(const QString &aName, std::optional<TEncoding> RequestedEncoding = {});
    // The current tab; none (and the status text "Please create a tab first.") without one.
    // With ExceptionOnBusy a busy tab raises "The Tab is busy running a statement.".
    TTabForm *GetCurrentTabForm(bool ExceptionOnBusy);
    // 2 cancelled, 13 No to All chosen, 6 closed.
    int CloseTab(bool ShowNoToAll, bool SkipSaveQuestion);
    bool CloseAllTabs();
    int TabCount() const;
    TTabForm *TabAt(int Index) const;
    int CurrentTabIndex() const;
    void SetCurrentTabIndex(int Index);
    QString TabSheetCaption(int Index) const;
    TMainTabWidget *TabControl() const { return MainPageControl; }
    int FormCounter() const { return FCounter.Value(); }
    void LoadFileIntoTab(TTabForm &Tab, const QString &FileName,
                         std::optional<TEncoding> Encoding = {});
    // 2 cancel, 7 no, 13 no to all, 6 otherwise; empties the tab unless cancelled.
    int AskSaveTab(TTabForm &Tab, bool ShowNoToAll, bool SkipQuestion);

    // --- Command handlers (connected to the action list) ---
    // Printing (MainFormPrint.cpp).
    void PageSettings1Click();
    void PrintPreviewofCurrentSQLScript1Click();
    void QuickPrintSQL1Click();
    void PrintPreviewofCurrentResults1Click();
    void PrintResults1Click();
    void FileNewClick();
    void FileOpenClick();
    void FileSaveClick();
    void FileSaveAsClick();
    void FileCloseClick(); // the close runs after the current command (queued)
    void WMPostCloseTab();
    void CloseAllClick();
    void CloseOtherTabsButtonClick();
    void FileExitClick();
    void ScriptRunClick();             // F5
    void ScriptRunFromCaretClick();    // F6
    void ScriptRunSingleClick();       // F7 (Shift: the caret stays)
    void ScriptRunSingleNoMoveClick(); // Shift+F7
    void ScriptRunSelectionClick();    // Ctrl+F7
    void ScriptStopClick();
    void ScriptStartTransactionActionExecute();
    void SQLCommitClick();
    void SQLRollbackClick();
    void Login1Click();
    void Disconnect1Click();
    void NextTabClick();
    void PreviousTabClick();
    // N from 1 to 10 (Alt+1 to Alt+9, Alt+0).
    void TabShortCutClick(int N);
    void RenameTabButtonClick();
    void ChangeCaption1Click();
    void EditUndoClick();
    void EditRedoClick();
    void EditCutClick();
    void EditCopyClick();
    void EditPasteClick();
    void EditSelectAllClick();
    // Language copy and paste, and the tab's bind prompting (MainFormLang.cpp).
    void EditLangActionExecute();
    void EditLangCopyActionExecute();
    void EditLangPasteActionExecute();
    void ScriptBindPromptingToggleActionExecute();
    // Cell detail of the current tab's grid; the text editor only when its grid is in an edit
    // mode (MainFormCellDetail.cpp).
    void ShowCellDetail();
    void ShowTextEditor();
    // Run and edit (Ctrl+E, Ctrl+Shift+E), loading a file into a blob field of the current
    // tab's record in edit, and pasting the clipboard as comma-separated values into the
    // focused result grid.
    void ScriptRunEditClick();
    void ScriptRunEditSingleClick();
    void EditModeLoadBlobToField();
    void PasteCSVFromClipboard();
    // What the enabling of the commands needs.
    TMainActionState FillActionState() const;

    // --- Find and replace in the editors ---
    void Find1Click();         // Ctrl+F
    void FindNext1Click();     // F3
    void Replace1Click();      // Ctrl+H
    void ReplaceSpecialButtonClick(); // multi-line replace
    // The find dialog's events; Sender is where results go (null: message boxes only).
    void FindFromDialog(IFindResultsLine *Sender);
    void ReplaceFromDialog(IFindResultsLine *Sender);
    void ReplaceAllFromDialog();
    void FindDialogClosed();
    TFind *FindDialog() const { return FindDlg; }
    // Whether the current tab's result grid has the focus (Ctrl+F and F3 then search it).
    bool ResultsGridFocused() const;
    // Ctrl+F (false) and F3 (true) while the result grid has the focus; the grid search is
    // not built yet, so by default nothing happens.
    std::function<void(bool FindNext)> GridFindHook;
    // Ctrl+F, Ctrl+H and F3 go to the result grid's search when the grid has the focus.
    bool RouteFindToGrid(bool FindNext);
    // Find in results, go to a record and clearing the grid (MainFormResults.cpp).
    void FindResultsButtonClick();
    void FindResultsDialogFind();
    // Ctrl+F (false) and F3 (true) while the result grid has the focus.
    void FindInResultsFromKeys(bool FindNext);
    void GotoRecordNumber();
    void ClearSpreadsheet();
    void FilterGrid(int FilterType);
    void TransposeColumnsRecords();
    // Format Column... (false) and Clear Column Format (true) on the current tab's grid.
    void FormatColumn(bool Clear);
    TFindInGridForm *FindInGridWindow() const { return FindInGridDlg; }
    QString MultiFindText;
    QString MultiReplaceWithText;
    // --- Schema browser (MainFormSchemaBrowser.cpp) ---
    // F9: hides the right pane, or shows it (made on first use, which posts its refresh).
    void SQLBuilderButtonClick();
    // The focus is in the schema browser.
    bool IsSchemaBrowserFocused() const;
    // The alias list editor; the browser is refreshed afterwards.
    void ScriptAliasListClick();
    // Posts the browser's refresh when it exists (after a login, the alias editor); a theme
    // change calls it with Queued false.
    void RefreshSchemaBrowser(bool Queued = true);
    // The browser's lists are emptied (logout); at shutdown it is freed as well.
    void DisconnectSchemaBrowser(bool Free = false);
    TSQLBuilder *SchemaBrowser() const;

    // --- Login, transactions, connection feedback ---
    void DoLogin(const QString &LoginKey, const QString &LoginPw);
    void UpdateTransactionActions();
    void UpdateMainCaption();
    void IdleTimerTimer();
    // A later copy's files and script; true when something opened (the sender then ends).
    bool HandOver(const TInstanceHandOver &handOver, const std::function<bool()> &senderPresent);
    // The option "WorkspaceExtension" upper-cased with its dot.
    QString WorkspaceExtension() const;
    // Enables, checks and hints the commands for the window's state (the action list's update).
    void UpdateMainActions();
    void ConnectionOpened();
    void ConnectionClosed();
    void TransactionStarted();
    void TransactionCommitted();
    void TransactionRolledBack();
    void StatusbarTextChanged(const QString &Text);
    void ApplicationException(const std::exception &E);
    QString StatusText() const;
    // How long the text of a command that could not act ("Please create a tab first.") stays
    // in the status bar, unless another text replaces it first; tests shorten it.
    int PassingStatusMs = 6000;

    // --- ITabInfoInterface ---
    bool GetStopEnabled() const override;
    // Stop is lit while the current tab runs (or exports): the tab that asks may be another.
    void SetStopEnabled(bool Value) override;
    bool IsAnyTabBusy() const override;
    bool IsAnyTabEditing() const override;
    SqlEditor *GetCurrentEditor(bool NewTab) override;
    TGridMgr *GetCurrentGridManager() override;
    QList<QIcon> GetToolbarImages(int Size) override;
    void ShowOptionsPage(bool SQLBuilderPage) override;
    void NoteEditorModified(SqlEditor &Editor) override;
    QString FormatSQLText(const QString &SQL) override;
    void AddToRecentFiles(const QString &FileName) override;
    int ThemeKind() const override;
    void SetTabImage(QWidget *Tab, int ImageIndex) override;
    QString TabCaption(const QWidget *Tab) const override;
    bool IsActiveTab(const QWidget *Tab) const override;
    void MakeActiveTab(QWidget *Tab) override;
    void Beep() override;

    // --- Favourites menu and keyboard shortcuts ---
    void FavRefreshActionExecute();
    void OrganizeFavorites1Click(); // "Explore Favorites..."
    void FavAutoRunActionExecute();
    void FavOpenIntoCurrentActionExecute();
    // A favourite chosen in the menu (its full path).
    void FavoriteClicked(const QString &Path);
    // The favourites step of applying the options: hands the options to the menu and rescans.
    void ApplyFavouriteOptions();
    void ToolsEditShortcutsActionExecute();
    TFavMenuMgr *FavMenuManager() const;
    QMenu *FavoritesMenu() const;
    // Opens a folder in the desktop's file manager (raises on failure); tests replace it.
    std::function<void(const QString &)> ExploreFolder;
    // Shows the shortcut list modally; tests replace it.
    std::function<int(TShortcutListForm &)> ExecShortcutList;
    // --- IFavouritesHost ---
    void FavOpenWorkspace(const QString &FileName) override;
    TTabForm *FavOpenFileInNewTab(const QString &FileName) override;
    void FavLoadFileIntoTab(TTabForm &Tab, const QString &FileName) override;

    // --- Exports of the current tab's results ---
    void ExportAdvancedButtonClick();
    void ExportQuick(int ExportType);
    void ExportBlobToFile();

    // --- Actions whose state this window sets (placeholders until the action list is
    // connected; the lead may point them at the list's actions) ---
    TMainActionList *ActionList = nullptr;
    // The formatter's settings ("SQLFormatterOptions"); the tabs reach them through the
    // formatter's accessor while this window exists.
    std::unique_ptr<SQLFormatterOptionHand::TOptionHandler> FFormatterOptions;
    QAction *ScriptStopAction;
    QAction *ScriptStartTransactionAction;
    QAction *ScriptCommitAction;
    QAction *ScriptRollbackAction;
    QAction *ScriptRunEditAction;
    QAction *ScriptRunEditSingleAction;

    bool AllowEditing = true;
    QString WorkspaceFile; // the open workspace, empty when none
    bool WorkspaceDirty = false;
    // Keyboard modifiers the handlers read; tests set them.
    std::function<Qt::KeyboardModifiers()> KeyState;

    // --- Files, workspaces, recent files (the favourites menu opens through these) ---
    // Several dropped names each open in a new tab; one workspace alone opens as a workspace.
    void WMDropFiles(const QStringList &Names);
    // A recent file (a workspace opens as one); Shift or an idle empty start-up tab loads it
    // into the current tab.
    void RecentFileClicked(const QString &FileName);
    void RecentWorkspaceClicked(const QString &FileName);
    void OpenWorkspace1Click();
    void SaveWorkspace1Click();
    void SaveWorkspaceAs1Click();
    void CloseWorkspace1Click();
    // Closes the tabs (asking as closing does), then opens the workspace's tabs.
    void OpenWorkspaceFile(const QString &FileName, std::optional<TEncoding> Encoding = {});
    // False when nothing was written: the user refused the Unicode question or to save over a
    // file changed on disk, or a tab stopped it.
    bool SaveWorkspaceFile();
    bool SaveWorkspaceFileAs();
    // False when the user cancelled.
    bool CloseWorkspaceFile();
    bool AnyTabModified();
    bool SaveModifiedTabs();
    // True when FileName has the workspace extension (letter case ignored).
    bool IsWorkspaceFileName(const QString &FileName) const;
    // The open workspace's encoding (as read, or UTF-8 once saved in Unicode) and read-only flag.
    TFileInfo WorkspaceFileInfo;
    // Takes the workspace file's state on disk after it was read or written.
    void RememberWorkspaceOnDisk();
    // True except while a new or open command runs with Shift held.
    bool NewTabFlag = true;
    // Remembered answers of the tab-character question while several files open.
    bool FTabScanYesToAll = false;
    bool FTabScanNoToAll = false;
    void ResetTabScanAnswers();

    // --- Options, themes and toolbars ---
    // Carries the options into the running program (Initial at start-up).
    void ApplyOptions(bool Initial);
    void StyleClicked(const QString &StyleName, bool &WasChanged);
    void UpdateDockColor();
    QMenu *CustomizeToolbarsPopupMenu() const { return FDockMenu; }
    QMenu *createPopupMenu() override;
    void CustomizeToolbarsSpTBXPopupMenuPopup();
    void CustomizeTbxItemClick();
    void ArrangeToolbarsSpTBXItemClick();
    void ResetToolbarsBarButtonClick();
    void ViewSmallIconsClick();
    void ViewMediumIconsClick();
    void ViewLargeIconsClick();
    // The main toolbars in their order (the menu bar is not one of them).
    QList<QToolBar *> MainToolbars() const;
    void LoadToolbars();
    void SaveToolbars();
    // The layout as the section stores it, and the one the window had once it had settled
    // after loading: only a layout that differs from it is written.
    QMap<QString, QString> ToolbarValues() const;
    QStringList ToolbarArrangement() const;
    void TakeToolbarBaseline();
    QMap<QString, QString> FToolbarBaseline;
    QStringList FToolbarArrangement; // the baseline's arrangement (TToolbarArrange)
    bool ResetMenus = false;
    TKVMRUMenuHandler &WorkspaceMRU() const { return *FWorkspaceMRU; }

    // --- Options dialog and the editor view switches (MainFormOptions.cpp) ---
    // "Program Options...": the options dialog on the application's options, applied on OK.
    void OptionsClick();
    // "SQL Formatter Options...": the formatter's settings, read whenever a formatter is made.
    void SQLFormatterOptionsButtonClick();
    // The editor view switches: the option takes the action's tick, is written at once, and
    // every tab's editor follows (ApplyViewOptions).
    void EditorViewToggle(const QString &ActionName, const QString &OptionName);
    void ApplyViewOptions();

    // The version check and the maker's home page (MainFormHelp.cpp).
    void Checkthewebforanewversion1Click();
    void VisittheKorvaneSoftwarewebsite1Click();
    // Opens a web address in the browser; tests replace it.
    std::function<bool(const QUrl &)> OpenWebAddress;

    // About, the tab order dialog and the diagnostics window (MainFormAbout.cpp).
    void ShowAboutBox();
    void ReOrderorrenametabs1Click();
    void ConnectionDiagnostics1Click();
    // The diagnostics report's lines.
    QStringList DiagnosticsReportLines();

    // The scratch window: made on first use, hidden when shown, else shown with a new copy
    // (not with Ctrl held) (MainFormScratch.cpp).
    void ViewScratchResultsButtonClick();
    TScratchForm *ScratchForm() const;

    // Result grid commands on the current tab (MainFormGridCommands.cpp). Tags as the actions
    // carry them: copies 0 selection, 1 all, 2 selection with titles, 3 all with titles,
    // 4 titles tab-separated, 5 titles comma-separated; alignment 0 left, 1 centre, 2 right;
    // autosize 0 titles and data, 1 data, 2 titles.
    void CopyGridSpecial(int Tag);
    void GridAlignActionExecute(int Tag);
    // The current column, added to the sort order while Ctrl is held.
    void GridSortActionExecute(bool Descending);
    void GridAutosizeActionExecute(int Tag);
    // Shows "ShowPage", "TextPage" or "LogPage" (F12, which cycles them, goes to the tab).
    void ViewResultsPageActionExecute(const QString &PageName);
    // Editor and results side by side, or above each other.
    void ViewToggleSQLPositionActionExecute();
    // Ctrl+R and F8: to the editor, or from the editor to the grid.
    void Results1Click();
    // Goto Line on the current tab's editor (MainFormEditorCommands.cpp); the other editor
    // commands pass straight to the tab.
    void EditGotoLineNumberActionExecute();
    // The tab's run options and substitution variables (MainFormTabRunOptions.cpp): the
    // toggles give the current tab their check state, and opening "Tab run options" shows the
    // current tab's flags on them.
    void ScriptScanToggleActionExecute();
    void ScriptIgnoreErrorsActionExecute();
    void ScriptPromptVarsEditActionExecute();
    void ScriptPromptVarsClearActionExecute();
    void ScriptRunOptionsSubmenuClick();
    // F1: the help program's table of contents.
    void HelpActionExecute();

protected:
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A command's hint shows in the status label; no hint leaves it blank.
    bool event(QEvent *event) override;

private:
    void BuildWidgets();
    // The menus, toolbars and keys of the action list, each wired command on its handler.
    void BuildActionList();
    void FormShow();
    void MainPageControlChanging(int NewIndex);
    void MainPageControlChange(int Index);
    // Stop follows the current tab's run.
    void UpdateStopAction();
    void TabBarRightClick(int Index, QPoint GlobalPos);
    void HookTab(TTabForm &Tab);
    void RunCurrent(bool BusyCheck, int RunType, int Options);
    void RunEdit(int RunType);
    bool TransactionRefused(bool Start);
    TTransactionActionInput TransactionInput() const;
    QWidget *FocusedWidget() const;
    bool FileExists(const QString &Name) const;
    QString BaseFolder() const;
    void SetStatus(const QString &Text);
    // A text about the moment only: it clears itself after PassingStatusMs.
    void SetPassingStatus(const QString &Text);

    TZConnManager &FConn;
    TTabCounter FCounter;
    QSplitter *MainSplitter;
    TMainTabWidget *MainPageControl;
    QWidget *RightPanel;
    // The left pane's share of the splitter in percent: kept while the right pane is hidden,
    // given back when it is shown.
    int FSplitterPercent = 60;
    bool FEditorPercentMoved = false; // a tab's editor/results splitter was dragged
    int SplitterPercent() const;
    void ShowRightPane();
    QLabel *StatusBarLabel;
    QTimer *IdleTimer;
    QTimer *FPassingStatusTimer;
    bool FShown = false;
    bool FPostStartupDone = false;
    bool FClosing = false;
    // A login is under way: the schema browser is refreshed once it has read the connection's
    // schema, not at the connect, which comes before.
    bool FLoginRunning = false;
    bool FRefreshAfterLogin = false;
    QPointer<TTabForm> FLastTab;
    QString FLastStartFile;
    // The folder the program was started in: relative command-line names are taken against
    // it, not against the folder a script last changed to ("LocalDir").
    QString FStartFolder;
    std::function<void(const std::exception &)> FPreviousExceptionHandler;
    QMetaObject::Connection FFocusWatch; // the focus changes that hide the pop-ups

    // Favourites menu and keyboard shortcuts (MainFormFavourites.cpp).
    void BuildFavourites();
    void LoadFavouriteMenuChecks();
    void SaveFavouriteMenuChecks();
    void LoadStoredShortcuts();
    std::unique_ptr<TFavMenuMgr> FFavMenuMgr;
    QPointer<QMenu> FFavoritesMenu;
    bool FFavAutoRun = false;
    bool FFavOpenIntoCurrentTab = false;
    // Files, workspaces, themes and toolbars.
    void BuildLookMenus();
    void SetToolbarIconSize(int Size);
    // Whether the TAB characters of a file being opened are to be replaced by TabScanBlanks
    // blanks: asked when the file holds any (HoldsTabs) and the options say so.
    bool TabScanAnswer(bool HoldsTabs);
    static int TabScanBlanks();
    void ApplyTabSheetFile(TTabForm &Tab);
    std::unique_ptr<TKVMRUMenuHandler> FWorkspaceMRU;
    QString FWorkspaceExtension;
    QMenu *FDockMenu = nullptr;
    QByteArray FDefaultToolbarState;
    // Find and replace: the dialog, made with the window and kept until it closes.
    void CreateFindDialog();
    TTabForm *NextTabForSearch(bool Down, int &Index);
    // The tabs after the current one in the search direction, each from its start (or end),
    // until Step finds something; read-only tabs are passed over and the start tab, searched
    // once more, ends the walk.
    bool SearchOtherTabs(TFindUserChoices Choices, const std::function<bool(SqlEditor &)> &Step);
    TFind *FindDlg = nullptr;
    // The schema browser in the right pane, made on first use, and its view of the connection.
    QPointer<TSQLBuilder> FSQLBuilder;
    std::unique_ptr<ISchemaBrowserHost> FSchemaBrowserHost;

    // Printing: the printing system and the commands' shared steps (MainFormPrint.cpp).
    TKorvanePrintingSystem &PrintSystem();
    void StartPrintCommand(TTabForm &Tab);
    void PrintSqlText(bool Preview);
    void PrintResults(bool Preview);
    void RunPrintJob(bool Preview, const std::function<void(QPaintDevice &)> &Paginate,
                     const std::function<void(QPainter &, int, bool)> &Draw);
    // A text's print job (the SQL or a text page), laid out and printed beside the window;
    // Prepare sets the printer's choices before each layout.
    void RunTextPrintJob(TTabForm &Tab, TSqlTextPrinter &Text, bool Preview,
                         const std::function<void()> &Prepare);
    // True, and the user told, while a print job's pages still print beside the window.
    bool PrintStillRunning();
    std::unique_ptr<TKorvanePrintingSystem> FPrintingSystem;
    // The find-in-results window, made on first use and kept until this window goes.
    bool FindInGridWindowActive() const;
    TFindInGridForm *FindInGridDlg = nullptr;
    // The scratch window, one per main window.
    QPointer<TScratchForm> FScratchForm;
};
