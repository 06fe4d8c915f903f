/*
 * Builds a query tab's widgets, wires them to the objects a run works on, and takes both apart
 * again in a fixed order. The constructor makes the editor, result pages and status bar first,
 * then connects callbacks, and only then creates the script commands and the runner, which share
 * one run context. A run passes through State: the type and options are stored there and RunQuery
 * hands control to the runner. Questions about the main window, such as the active tab or the
 * theme, are forwarded to TabInfoInterface. Exports, edit mode and grid clearing interlock through
 * the export flags and the grid's mode.
 */
#include "TabForm.h"

#include "GridContextPopup.h"
#include "PaneClickFilter.h"
#include "TabColumnSettings.h"
#include "TabInfoInterface.h"
#include "TabStatusBar.h"
#include "TabExportRunner.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/routines/EditorCaretRoutines.h"
#include "editoraids/routines/EditorHighlighterRoutines.h"
#include "foundation/options/OptionHandler.h"
#include "platform/Exception.h"
#include "querytab/runner/ScriptCommands.h"
#include "querytab/runner/ScriptRunner.h"
#include "shared/tasks/SProcInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QPlainTextEdit *NewMemo(QWidget *parent, const char *name)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(true);
    // These memos are filled by the program, so an undo history would only hold on to text that
    // nobody can undo by hand.
    m->setUndoRedoEnabled(false);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setFrameShape(QFrame::NoFrame);
    return m;
}

// The caption strip above the text and log pages.
QFrame *NewPageHeader(QWidget *parent, const char *name, const QString &caption)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Button);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 2, 6, 2);
    auto *label = new QLabel(caption, panel);
    label->setObjectName(QLatin1String(name) + QStringLiteral("Caption"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label);
    // The stretch keeps the caption at the left; a widget added to this layout later lands after
    // it, at the right edge, as the text page's check box does.
    layout->addStretch(1);
    return panel;
}

} // namespace

// The order of the steps matters: ConnectObjects dereferences the grid, editor and status bar that
// BuildWidgets creates, and the run context takes members that are already set up by then.
TTabForm::TTabForm(ITabInfoInterface &TabInfo, TZConnManager *ConnManager, QWidget *parent)
    : QWidget(parent), TabInfoInterface(TabInfo), SProcInfo(std::make_shared<TSProcInfo>()),
      CancelEvent(std::make_shared<TManualResetEvent>()), ConnManager(ConnManager)
{
    BuildWidgets();
    ConnectObjects();
    BuildEditModeToolbar();

    const TScriptRunContext context{State,       *this,       ScriptParser, VarManager, Spool,
                                    GridManager, ConnManager, SProcInfo,    CancelEvent};
    ScriptCommands = std::make_unique<TScriptCommands>(context);
    // The runner is built on the commands object, so the commands have to exist first; the
    // destructor releases the two in the opposite order.
    ScriptRunner = std::make_unique<TScriptRunner>(context, *ScriptCommands);
    ConnectExports();

    ShowResultsPage(QStringLiteral("ShowPage"), true);
    StatusBar->RunningStatus->hide();
    // The platform's standard glyphs: the main window's image list is the tab sheets'.
    StatusBar->ShowGridViewRzToolButton->setIcon(
        style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    StatusBar->RunningStatus->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    AssignSQLHighlighter(*ScriptText);
    ConnectPopups();
}

TTabForm::~TTabForm()
{
    // The shared text editor goes with any tab, after its choices are stored.
    FreeTextEditor();
    // The run's objects go before the widgets and objects they point at.
    SetBusyCursor(false);
    ScriptRunner.reset();
    ScriptCommands.reset();
    SProcInfo.reset();
    // Failures while taking the tab apart change nothing for the user.
    try {
        // A destructor is noexcept by default, so an exception leaving it would end the program;
        // hence the catch-all around the grid and another around the spool. With two separate
        // blocks, a failure in the grid still lets the spool be closed.
        GridManager.SetEmptyMode();
        GridManager.SetDataSet(nullptr, 0, false);
    } catch (...) {
    }
    try {
        Spool.CloseSpool();
    } catch (...) {
    }
    DisconnectPopups();
    // The editor lives until the splitter is deleted below. Its signal and its two callbacks
    // capture this tab, so they are cut first and no late event runs a handler on a
    // half-dismantled tab.
    ScriptText->disconnect(this);
    ScriptText->OnKeyDown = nullptr;
    ScriptText->OnContextPopup = nullptr;
    // The grid's events call the grid manager, a member: the widgets go while it lives.
    delete TabSplitter;
    // Splitter and status bar are children of this widget, and QWidget's own destructor would
    // delete them only after the tab's members are gone. Deleting them here also removes them from
    // the parent's child list, so they are not deleted twice.
    delete StatusBar;
}

void TTabForm::BuildWidgets()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    TabSplitter = new QSplitter(Qt::Vertical, this);
    TabSplitter->setObjectName(QStringLiteral("TabSplitter"));
    TabSplitter->setChildrenCollapsible(false);

    auto *editorPanel = new QWidget(TabSplitter);
    editorPanel->setObjectName(QStringLiteral("EditorPanel"));
    auto *editorLayout = new QVBoxLayout(editorPanel);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(0);
    SessionInfoPanel = new QLabel(editorPanel);
    SessionInfoPanel->setObjectName(QStringLiteral("SessionInfoPanel"));
    SessionInfoPanel->setContentsMargins(4, 2, 4, 2);
    SessionInfoPanel->setAutoFillBackground(true);
    SessionInfoPanel->setBackgroundRole(QPalette::ToolTipBase);
    SessionInfoPanel->setForegroundRole(QPalette::ToolTipText);
    SessionInfoPanel->hide();
    ScriptText = new SqlEditor(editorPanel);
    ScriptText->setObjectName(QStringLiteral("ScriptText"));
    editorLayout->addWidget(SessionInfoPanel);
    editorLayout->addWidget(ScriptText, 1);

    auto *resultsPanel = new QWidget(TabSplitter);
    resultsPanel->setObjectName(QStringLiteral("RzPanel1"));
    auto *resultsLayout = new QVBoxLayout(resultsPanel);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    ResultsNotebook = new QStackedWidget(resultsPanel);
    ResultsNotebook->setObjectName(QStringLiteral("ResultsNotebook"));
    // The pages are created without a parent; the stacked widget takes ownership as each one is
    // added.
    ResultsNotebook->addWidget(BuildShowPage());
    ResultsNotebook->addWidget(BuildTextPage());
    ResultsNotebook->addWidget(BuildLogPage());
    // Both page headers as tall as the one with the check box.
    auto *textHeader = ResultsNotebook->findChild<QFrame *>(QStringLiteral("Panel1"));
    // Both headers are found by the object names given in BuildTextPage and BuildLogPage. Renaming
    // a panel there without changing it here makes findChild return null, and the next lines
    // dereference the result.
    auto *logHeader = ResultsNotebook->findChild<QFrame *>(QStringLiteral("Panel2"));
    logHeader->setFixedHeight(textHeader->sizeHint().height());
    textHeader->setFixedHeight(textHeader->sizeHint().height());
    resultsLayout->addWidget(ResultsNotebook);

    TabSplitter->addWidget(editorPanel);
    TabSplitter->addWidget(resultsPanel);
    // Weights of the editor and results panes, 35 against 65. Qt multiplies a stretch factor by
    // the pane's initial size, so this is a tendency and not an exact percentage.
    TabSplitter->setStretchFactor(0, 35);
    TabSplitter->setStretchFactor(1, 65);

    StatusBar = new TTabStatusBar(this);
    outer->addWidget(TabSplitter, 1);
    outer->addWidget(StatusBar);
}

QWidget *TTabForm::BuildShowPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("ShowPage"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Record editing fills this bar; it shows only while the grid is in an edit mode.
    EditModeSpTBXToolbar = new QToolBar(page);
    EditModeSpTBXToolbar->setObjectName(QStringLiteral("EditModeSpTBXToolbar"));
    EditModeSpTBXToolbar->hide();
    FResultsGrid = new TDataGrid(page);
    FResultsGrid->setObjectName(QStringLiteral("ResultsGrid"));
    layout->addWidget(EditModeSpTBXToolbar);
    layout->addWidget(FResultsGrid, 1);
    return page;
}

QWidget *TTabForm::BuildTextPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TextPage"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QFrame *header = NewPageHeader(page, "Panel1", QStringLiteral("  Text View"));
    SpoolToTextViewCheckBox = new QCheckBox(QStringLiteral("Spool data to text view"), header);
    SpoolToTextViewCheckBox->setObjectName(QStringLiteral("SpoolToTextViewCheckBox"));
    SpoolToTextViewCheckBox->setToolTip(QStringLiteral(
        "When checked query data will spool to the text window as if it were a spool file."));
    header->layout()->addWidget(SpoolToTextViewCheckBox);
    TextPageMemo = NewMemo(page, "TextPageMemo");
    layout->addWidget(header);
    layout->addWidget(TextPageMemo, 1);
    return page;
}

QWidget *TTabForm::BuildLogPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("LogPage"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The memo is created before its header, but the order of the addWidget calls decides the
    // layout, so the header still sits on top.
    LogMemo = NewMemo(page, "LogMemo");
    layout->addWidget(NewPageHeader(page, "Panel2", QStringLiteral("  Log View")));
    layout->addWidget(LogMemo, 1);
    return page;
}

void TTabForm::ConnectObjects()
{
    // ConnectGrid takes no argument, so the grid has to be assigned before the call.
    GridManager.DataGrid = FResultsGrid;
    GridManager.ConnectGrid();
    FResultsGrid->OnDblClick = [this](TCustomGridEx *) { ShowCellDetail(); };
    // Ctrl+C and Cut of a large selection read beside the window, as Copy Results does.
    FResultsGrid->OnCopy = [this](TCopyOptions Options) { CopyResults(false, Options); };
    // CanSelect is passed on by reference, so the handler's answer reaches the grid.
    FResultsGrid->OnSelectCell = [this](QObject *, int ACol, int ARow, bool &CanSelect) {
        ResultsGridSelectCell(ACol, ARow, CanSelect);
    };
    new TGridContextPopup(*FResultsGrid, [] { return GetOptionHandler()->GridPopupMenu; });
    GridManager.OnStatusMessage = [this](void *Sender, const QString &Message) {
        SpreadStatusMessage(Sender, Message);
    };
    GridManager.ColumnSettings = [this](const QString &FieldName) {
        return TabColumnSettings(VarManager, FieldName);
    };
    GridManager.AnyTabRunning = [this] { return IsAnyTabBusy(); };

    Spool.OnLogLine = [this](const QString &Text) { AddLogLine(Text); };
    Spool.OnTextViewLine = [this](const QString &Text) { AddTextViewLine(Text); };
    // A large result spooled keeps the window painted; the user's input waits for the end.
    Spool.OnLongWrite = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    // ScriptCommands is still null while this is wired. The lambda reads the member at call time,
    // so it works once the constructor has made the commands, and no name may be asked for
    // earlier.
    Spool.NameAsWritten = [this](const QString &Name) {
        return ScriptCommands->FileNameAsWritten(Name);
    };

    ScriptText->OnKeyDown = [this](int &Key, Qt::KeyboardModifiers Modifiers) {
        ScriptTextKeyDown(Key, Modifiers);
    };
    ScriptText->OnContextPopup = [this](QPoint MousePos, bool &Handled) {
        ScriptTextContextPopup(MousePos, Handled);
    };
    connect(ScriptText, &SqlEditor::statusChanged, this,
            [this](int Changes) { ScriptTextStatusChange(Changes); });

    connect(StatusBar->ShowDataGridMenuItem, &QAction::triggered, this,
            [this] { ShowDataGridMenuItemClick(); });
    connect(StatusBar->ShowTextViewMenuItem, &QAction::triggered, this,
            [this] { ShowTextViewMenuItemClick(); });
    connect(StatusBar->ShowLogViewMenuItem, &QAction::triggered, this,
            [this] { ShowLogViewMenuItemClick(); });
    connect(StatusBar->RunningStatus, &QToolButton::clicked, this,
            [this] { RunningStatusClick(); });
    connect(StatusBar->ScriptStatusPanel, &QToolButton::clicked, this,
            [this] { UpdateScriptStatusPanel(); });
    new TPaneClickFilter(*StatusBar->ScriptRecordsAffectedPanel,
                         [this] { ScriptRecordsAffectedPanelClick(); });
}

void TTabForm::TabInitialize()
{
    PullOptions(true);
    GridManager.SetEmptyMode();
    FResultsGrid->AutoSize(astBoth, asrVisible, -1);
    UpdateCaretPosPanel();
}

// Qt sends a show event each time the tab becomes visible again, but FormShow is wanted only once.
// The flag is set before the call, so a show event arriving during FormShow does not start it a
// second time.
void TTabForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TTabForm::FormShow()
{
    // Themed cells under a visual style of our own, classic ones under the default style.
    FResultsGrid->SetDrawingStyle(ThemeKind() != 0 ? gdsThemed : gdsClassic);
    SetSyntaxHighlighting();
    UpdateCaretPosPanel();
}

int TTabForm::ThemeKind() const
{
    return TabInfoInterface.ThemeKind();
}

// --- Runs ---

void TTabForm::StartRun(TScriptRunType RunType, TScriptOptions Options)
{
    // RunQuery takes no arguments and reads both values from State, so they are stored before it
    // is called.
    State.ScriptRunType = RunType;
    State.ScriptOptions = Options;
    RunQuery();
}

void TTabForm::RunQuery()
{
    if (OnRunQuery)
        OnRunQuery(State.ScriptRunType, State.ScriptOptions);
    ScriptRunner->RunQuery();
}

bool TTabForm::SQLBreak()
{
    // An export started from the window does not belong to the runner, so Stop sets the cancel
    // event here and reports success. With an export started by a script, or none at all, the
    // runner decides and its result is returned.
    if (FExporting && !FExportFromScript) {
        CancelEvent->SetEvent();
        return true;
    }
    return ScriptRunner->SQLBreak();
}

bool TTabForm::isDirty() const
{
    return ScriptText->Modified();
}

bool TTabForm::isGridInEditMode() const
{
    return FResultsGrid->GridMode() != gmBrowse;
}

// --- Main window ---

bool TTabForm::IsActiveTab() const
{
    return TabInfoInterface.IsActiveTab(this);
}

void TTabForm::MakeActiveTab()
{
    TabInfoInterface.MakeActiveTab(this);
}

bool TTabForm::IsAnyTabBusy() const
{
    return TabInfoInterface.IsAnyTabBusy();
}

void TTabForm::SetStopEnabled(bool Enabled)
{
    TabInfoInterface.SetStopEnabled(Enabled);
}

void TTabForm::Beep()
{
    TabInfoInterface.Beep();
}

QString TTabForm::GetTabCaption() const
{
    // Without a parent the tab is on no tab sheet, so the caption is empty and the main window is
    // not asked.
    return parentWidget() ? TabInfoInterface.TabCaption(this) : QString();
}

void TTabForm::SetBusyCursor(bool Busy)
{
    // Qt keeps override cursors on an application-wide stack. The flag lets this tab hold at most
    // one entry: calls with true, true, false push once and pop once, and a false without a
    // preceding true leaves other entries alone.
    if (Busy == FBusyCursor)
        return;
    FBusyCursor = Busy;
    if (Busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Empties the grid and frees the rows it showed; a record in edit refuses, losing nothing.
void TTabForm::ClearSpreadsheet()
{
    // During an export the call returns with the grid still filled and raises nothing; the request
    // is only remembered, so a caller cannot count on an empty grid afterwards.
    if (FExporting) {
        FClearAfterExport = true; // the export reads these rows until it ends
        return;
    }
    // This check comes before any change, so a refusal leaves the grid, the toolbar and the record
    // as they were.
    if (GridManager.IsRowEditing())
        throw Exception(QStringLiteral(
            "Please finish editing the current record before clearing the spreadsheet."));
    GridManager.FinishEditMode();
    EditModeSpTBXToolbar->hide();
    // The grid lets go of its data set before the runner releases the rows; the other way round it
    // could still point at freed rows while painting.
    GridManager.SetEmptyMode();
    GridManager.SetDataSet(nullptr, 0, false);
    try {
        if (ScriptRunner)
            ScriptRunner->ReleaseShownDataSet();
    } catch (...) {
        // The grid is already empty; a failure freeing the rows changes nothing shown.
    }
    AutoSizeResultsGrid();
}

void TTabForm::FinishEditingClick()
{
    // Remembered beforehand because FinishEditMode changes the mode. If the grid was already in
    // browse mode, the toolbar is hidden but the columns are not measured again.
    const bool editing = FResultsGrid->GridMode() != gmBrowse;
    GridManager.FinishEditMode();
    // A record whose edit cannot end keeps the grid, and so the toolbar, in edit mode.
    if (FResultsGrid->GridMode() != gmBrowse)
        return;
    EditModeSpTBXToolbar->hide();
    // The columns were sized without sort buttons: the captions are measured again beside them.
    if (editing)
        AutoSizeResultsGrid();
}

void TTabForm::StartEditMode(const QString &Statement)
{
    Q_UNUSED(Statement);
    // Editing starts on the result already in the grid. EnterEditMode's false is not passed on to
    // the caller; the refusal shows in the message pane.
    EnterEditMode();
}
