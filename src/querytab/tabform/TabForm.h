#pragma once

#include "querytab/parser/ScriptParser.h"
#include "querytab/runner/ScriptRunHost.h"
#include "querytab/runner/ScriptRunState.h"
#include "querytab/spool/LogPageLines.h"
#include "querytab/spool/TabSpool.h"
#include "querytab/variables/VarManager.h"

#include "foundation/encoding/FileInfo.h"
#include "platform/sync/ManualResetEvent.h"
#include "resultgrid/gridmgr/GridMgr.h"
#include "resultgrid/findgrid/FindInGridSearchMethod.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class ITabInfoInterface;
class QAction;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QUrl;
class TScriptCommands;
class TExportOptions;
class TTabExportRunner;
class TScriptRunner;
class TSProcInfo;
class TTabStatusBar;
class TZConnManager;
class TPopupActivationThread;

// One query tab: the SQL editor over the result pages (grid, text view, log), the status bar,
// the tab's run state and the objects a run works on. The main window makes one per tab sheet
// and calls TabInitialize; the runner and the script commands reach it as their host.
// Main thread only.
class TTabForm : public QWidget, public IScriptRunHost
{
    Q_OBJECT
public:
    // ConnManager may be null (tests that never reach a database).
    TTabForm(ITabInfoInterface &TabInfo, TZConnManager *ConnManager = nullptr,
             QWidget *parent = nullptr);
    ~TTabForm() override;

    // --- Life and options ---
    void TabInitialize();
    void PullOptions(bool FirstTime);
    void SetSyntaxHighlighting();

    // --- Runs ---
    // Runs State.ScriptRunType with State.ScriptOptions.
    void RunQuery();
    bool SQLBreak();
    bool isBusy() const { return State.BusyFlag; }
    bool isExporting() const { return FExporting; }
    bool isDirty() const;
    bool isEditingData() const { return GridManager.IsRowEditing(); }
    bool isGridInEditMode() const;

    // --- File: 1 saved, 2 cancelled; a write failure raises EInOutError ---
    int SaveFile();
    int SaveFileAs();

    // --- Editor commands ---
    void EditRedo();
    void BlockIndent();
    void BlockUnindent();
    void BlockComment();
    void BlockUnComment();
    void ToggleLinenumbers1Click();
    void ToggleViewWhitespace();
    void ToggleSelectedCase();
    void FindNextCharMatch();
    void FindPrevCharMatch();
    void FindMatchingBracket();
    void ReformatSQL();
    // The editor's SQL to and from program string literals (the language-copy profiles).
    void LanguageCopy();
    void LanguagePaste();
    // The editor's status change (SqlEditor::StatusChange bits, and scReadOnlyChange).
    void ScriptTextStatusChange(int Changes);
    static constexpr int scReadOnlyChange = 0x100;
    bool CheckIsReadOnly();
    void UpdateCaretPosPanel();
    void ScriptTextContextPopup(QPoint MousePos, bool &Handled);

    // --- Status panes ---
    void SetStatusBarMessageText(const QString &Value, bool LogIt) override;
    void SetStatusbarAffectedText(const QString &Value, bool Limited) override;
    void SetStatusbarTimeText(const QString &Value, const QString &Hint) override;
    void SpreadStatusMessage(void *Sender, const QString &AMessage);
    void UpdateScriptStatusPanel();
    void UpdateTabIcon() override;
    // Called once a second by the main window: the running-time pane while it shows.
    void UpdateTimer();
    void RunningStatusClick();
    QString GetTabCaption() const;
    // The image UpdateTabIcon gave the tab sheet last; -1 for none.
    int TabImageIndex() const { return FTabImageIndex; }

    // --- Pages ---
    void ShowResultsPage(const QString &PageName, bool Force) override;
    QString ActiveResultsPage() const;
    void ToggleBottomPaneView();
    void ShowDataGridMenuItemClick() { ShowResultsPage(QStringLiteral("ShowPage"), true); }
    void ShowTextViewMenuItemClick() { ShowResultsPage(QStringLiteral("TextPage"), true); }
    void ShowLogViewMenuItemClick() { ShowResultsPage(QStringLiteral("LogPage"), true); }
    void AutoSizeResultsGrid() override;
    // The editor's share of the editor/results splitter, in percent (1 to 99).
    int EditorPercent() const;
    const TLogPageLines &LogLines() const { return FLogLines; }

    // --- IScriptRunHost ---
    QWidget *DialogParent() override { return this; }
    SqlEditor &Editor() override { return *ScriptText; }
    TDataGrid &ResultsGrid() override { return *FResultsGrid; }
    void AddLogLine(const QString &Text) override;
    void ClearLog() override;
    // Shows the log lines added since the last turn of the event loop on the page.
    void FlushLogPage();
    void AddTextViewLine(const QString &Text) override;
    void ScrollTextViewToEnd() override;
    bool SpoolToTextView() const override;
    void ShowRunningStatus(bool Visible) override;
    void SetSessionInfoText(const QString &Text) override;
    void SetBusyCursor(bool Busy) override;
    void ClearSpreadsheet() override;
    bool IsGridInEditMode() const override { return isGridInEditMode(); }
    void FinishEditingClick() override;
    void StartEditMode(const QString &Statement) override;
    bool IsActiveTab() const override;
    void MakeActiveTab() override;
    bool IsAnyTabBusy() const override;
    void SetStopEnabled(bool Enabled) override;
    void Beep() override;
    bool FileIsReadOnly() const override { return FileInfo.IsReadonly; }
    // A file read as ANSI by the content guess holds Windows-1252 text, which goes out in the
    // session's character set; one that declares its own goes out as it holds it.
    TEncoding FileEncoding() const override
    {
        return FileInfo.Encoding.IsUTF8() || FileDeclaresEncoding ? FileInfo.Encoding
                                                                   : TEncoding();
    }
    bool FileReadAsAnsi() const override
    {
        return FileInfo.Encoding == TEncoding::ANSI() && !FileDeclaresEncoding;
    }
    QString FileName() const override { return FileInfo.Filename; }
    TEncoding FileReadEncoding() const override { return FileInfo.Encoding; }

    // --- Record editing (TabFormEditMode.cpp) ---
    // Puts an editable result into edit mode under the edit toolbar; false when the result
    // cannot be edited (the message pane then says why).
    bool EnterEditMode();
    void FirstRecordClick();
    void PreviousRecordClick();
    void NextRecordClick();
    void LastRecordClick();
    void InsertRecordClick();
    void InsertAtPositionButtonClick();
    void DeleteRecordClick();
    void AcceptRecordClick();
    void CancelRecordEditingClick();
    // Loads a file into the current large-object field of the record in edit (putting the
    // current record in edit first); an empty Filename asks for it. Refusals raise.
    void EditModeLoadBlobToField(const QString &Filename);
    void ResultsGridKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    QAction *FirstRecSpTBXItem = nullptr;
    QAction *PrevRecSpTBXItem = nullptr;
    QAction *NextRecSpTBXItem = nullptr;
    QAction *LastRecSpTBXItem = nullptr;
    QAction *AddRecSpTBXItem = nullptr;
    QAction *InsertRecSpTBXItem = nullptr;
    QAction *DeleteRecSpTBXItem = nullptr;
    QAction *AcceptRecSpTBXItem = nullptr;
    QAction *CancelRecSpTBXItem = nullptr;
    QAction *DoneEditingSpTBXItem = nullptr;
    QLabel *EditToolbarLabelItem = nullptr;

    // --- Components ---
    ITabInfoInterface &TabInfoInterface;
    QLabel *SessionInfoPanel;
    QSplitter *TabSplitter;
    SqlEditor *ScriptText;
    QStackedWidget *ResultsNotebook;
    QToolBar *EditModeSpTBXToolbar;
    QPlainTextEdit *TextPageMemo;
    QCheckBox *SpoolToTextViewCheckBox;
    QPlainTextEdit *LogMemo;
    TTabStatusBar *StatusBar;

    // --- State and the objects a run works on ---
    TScriptRunState State;
    TVarManager VarManager;
    TGridMgr GridManager;
    TTabSpool Spool;
    TScriptParser ScriptParser;
    std::shared_ptr<TSProcInfo> SProcInfo;
    TCancelEvent CancelEvent;
    TFileInfo FileInfo;
    // The file's statements name the character set it is read in (DeclaredEncoding).
    bool FileDeclaresEncoding = false;
    TZConnManager *ConnManager;
    std::unique_ptr<TScriptCommands> ScriptCommands;
    std::unique_ptr<TScriptRunner> ScriptRunner;

    bool LocalBraceHighlighting = true;
    QColor BraceFGColor = QColor(0xFF, 0x00, 0xFF);
    QString GotoRecNumString = QStringLiteral("1");
    bool IsStartupTab = false;
    QString PrintTitle;
    QPointer<QWidget> LastActiveControl;

    // Seams: told of every run that reaches RunQuery, before the runner starts it; and the
    // typing pop-ups' hooks (the pop-ups arrive later).
    std::function<void(TScriptRunType, TScriptOptions)> OnRunQuery;
    std::function<bool()> IsCompletionPopupVisible;
    std::function<bool()> IsArgPopupVisible;
    // Kind "TYPING" or "ARG", the character that asked (empty from the keyboard shortcut),
    // and whether the pop-up waits for the typing delay.
    std::function<void(const QString &Kind, const QString &Trigger, bool Delayed)> StartPopupThread;
    // Forwards a key to the pop-up that shows.
    std::function<void(int &Key, Qt::KeyboardModifiers Modifiers)> PopupKeyDown;

    // --- Cell detail and text editor (TabFormCellDetail.cpp) ---
    // The current cell in the image viewer, the browser or the text viewer (browse mode only).
    void ShowCellDetail();
    void ShowCellDetailAt(int ACol, int ARow);
    // The current cell of the record in edit in the text editor (a file for a large object).
    void ShowTextEditor();
    // Writes the text editor's choices under "TextEditor" and frees it; any tab's end does.
    static void FreeTextEditor();
    // Opens a web address; tests record it instead. False when it could not be opened.
    std::function<bool(const QUrl &)> OpenUrl;
    // --- Typing pop-ups (TabFormPopup.cpp) ---
    // Kind "TYPING" or "ARG"; TriggerChar null for a request by key combination.
    void RequestEditorPopup(const QString &PopupType, QChar TriggerChar, bool UseDelay);
    void ShowPopupAtCaret(const QString &PopupType, bool WasUserRequested);
    // Requests waiting for their delay.
    QList<TPopupActivationThread *> KThreadList;
    // --- Exports of the result grid ---
    // The format's saved defaults, asking only for the file (not for the live spreadsheets).
    void ExportQuick(int ExportType);
    // The "Advanced Export" dialog over this tab's own options.
    void ExportAdvancedButtonClick();
    // Runs the exporter of the options' format over the grid (the options are not kept).
    void ExportAdvanced(const TExportOptions &ExpOptions);
    // The raw bytes of the large object under the current cell; an empty name asks.
    void ExportBlobToFile(QString Filename);
    // The advanced-export settings of this tab, made at its first advanced export.
    std::unique_ptr<TExportOptions> ExportOptions;
    TEncoding ExportLastEncoding = TEncoding::ANSI();
    // Set by the tab to its grid manager's export routine; tests change its settings.
    std::unique_ptr<TTabExportRunner> ExportRunner;

    // --- Find and go to a record in the results (TabFormResults.cpp) ---
    void FindNextInGrid(const QString &TextToFind, TFindInGridSearchMethod SearchMethod,
                        bool MatchCase, bool MatchWholeCellOnly, bool StartFromTop);
    // A copy of the grid (All: every cell) to the clipboard; many cells are read beside the
    // window with progress and Stop.
    void CopyResults(bool All, TCopyOptions Options);
    // A print job's pages (Pages) printed beside the window with Progress and Stop, after
    // Setup laid them out on the rows read through a view the worker may read; in place
    // where only the grid may read its rows. Without Setup the work reads no rows (a text's
    // layout or pages) and calls CheckWorkStopped itself. False when stopped.
    bool RunPrintWork(const std::function<void(IKVGridInterface &)> &Setup,
                      const std::function<void()> &Pages, const std::function<QString()> &Progress);
    // Throws EExportStopped once Stop was pressed during work beside the window.
    void CheckWorkStopped() const;
    void GotoRecordNumber();
    // The grid's select-cell event: any cell change forgets the last match.
    void ResultsGridSelectCell(int ACol, int ARow, bool &CanSelect);
    // The cell of the last match in display coordinates; 0, 0 when none.
    int GridLastFoundDisplayRow = 0;
    int GridLastFoundDisplayCol = 0;
    // 0 removes the filter, 1 keeps the rows like the current cell (a client-side row view).
    void FilterGrid(int FilterType);
    void TransposeColumnsRecords();
    // "Limit Resultset Size" from a click on the records pane.
    void ScriptRecordsAffectedPanelClick();
    // At logout: the grid keeps its own copy of the rows and the data set goes; a record in
    // edit refuses (raises), a failure empties the grid instead.
    void PutDataGridInCachedMode();
    // The filter shown, as text (empty when none).
    QString GridFilterText;

    // --- Column display formats (TabFormFormat.cpp) ---
    // Clear empties the selected columns' formats and their COLUMN formats; otherwise the
    // number or the date dialog gives the selected columns a format, kept as their COLUMN
    // format when the dialog's box for future columns is on.
    void FormatColumn(bool Clear);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildWidgets();
    QWidget *BuildShowPage();
    QWidget *BuildTextPage();
    QWidget *BuildLogPage();
    void ConnectObjects();
    void ConnectExports();
    void ExportFromScript(TExportOptions &Options);
    void FormShow();
    void ScriptTextKeyDown(int &Key, Qt::KeyboardModifiers Modifiers);
    void PaintBrackets();
    void StartRun(TScriptRunType RunType, TScriptOptions Options);
    // Record editing: the edit toolbar and the grid's Insert key.
    void BuildEditModeToolbar();
    void MoveInEditMode(int Move);
    void ApplyFonts();
    void ApplyCommandLineColors();
    int ThemeKind() const;
    // Draws the edit toolbar's glyphs in the theme's text colour.
    void InkEditModeGlyphs();

    TDataGrid *FResultsGrid;
    TLogPageLines FLogLines;
    // Log lines not yet on the page, and how many lines left the top meanwhile.
    QStringList FLogPending;
    int FLogDroppedSinceFlush = 0;
    bool FLogFlushPosted = false;
    bool FShown = false;
    bool FBusyCursor = false;
    int FTabImageIndex = -1;

    // Typing pop-ups: the requests' plumbing, the text of the key being handled and the
    // serial of the last request set up.
    void ConnectPopups();
    void DisconnectPopups();
    int EditorSelStart() const;
    void WMPopupThreadDone(TPopupActivationThread *Thread);
    void ScriptTextClick();
    void EditorKeyToPopup(int &Key, Qt::KeyboardModifiers Modifiers);
    QString FPopupKeyText;
    int FPopupKeyHook = 0;
    int FPopupRequestSerial = 0;

    // An export writing on another thread (TabFormExport.cpp): started by a script or from the
    // window, and a clearing of the grid asked for meanwhile, done once it ends.
    void RunExportWork(const std::function<void()> &Work);
    // Runs Work, which reads the grid's rows through a view, on another thread while the window
    // answers: the tab is busy, Stop sets its cancel event, BusyText (then Progress, when given,
    // every quarter second) is on the status bar. False when the view threw EExportStopped.
    bool RunRowsWork(const std::function<void()> &Work, const QString &BusyText,
                     const QString &StoppedText, const std::function<QString()> &Progress);
    bool FExporting = false;
    bool FExportFromScript = false;
    bool FClearAfterExport = false;
};
