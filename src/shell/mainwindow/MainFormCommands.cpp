// Handlers of the main window's file, script and edit commands, and the state their enabling
// reads.
#include "MainForm.h"

#include "connections/connmanager/ZConnManager.h"
#include "editoraids/editor/SqlEditor.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/dialogs/OpenFileDialogManager.h"
#include "foundation/encoding/EncodingManager.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/platformutils/TempCursor.h"
#include "platform/db/DbConnection.h"
#include "querytab/tabform/TabForm.h"
#include "resultgrid/grid/DataGrid.h"
#include "shell/actions/MainActionList.h"
#include "shell/tabs/MainTabWidget.h"
#include "editoraids/schemabrowser/SQLBuilder.h"
#include <QAbstractItemView>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabBar>

// Opens an empty tab. With Shift held it creates none and goes to AskSaveTab for the current tab
// instead. KeyState is a callable that may be unset; Shift then counts as not held.
void TMainForm::FileNewClick()
{
    TTempCursor busy(Qt::WaitCursor);
    if (KeyState && KeyState().testFlag(Qt::ShiftModifier)) {
        NewTabFlag = false;
        TTabForm *tab = nullptr;
        try {
            tab = GetCurrentTabForm(true);
        } catch (...) {
            NewTabFlag = true;
            throw;
        }
        if (tab)
            AskSaveTab(*tab, false, false);
        NewTabFlag = true;
        return;
    }
    CreateTab(QString());
}

// Loads the chosen files into new tabs or, with Shift, one file into the current tab. Shift is
// read once at the start, so releasing the key while the dialog is open changes nothing.
void TMainForm::FileOpenClick()
{
    const TOptionHandler &o = *GetOptionHandler();
    const bool intoCurrent = KeyState && KeyState().testFlag(Qt::ShiftModifier);
    // The tab-character answers hold for this command only; Shift works on the current tab.
    ResetTabScanAnswers();
    NewTabFlag = !intoCurrent;
    // Puts the flag and the answers back on every way out: a cancelled prompt or dialog, the
    // normal end, or an exception while loading.
    struct TAfterOpen
    {
        TMainForm *Form;
        ~TAfterOpen()
        {
            Form->NewTabFlag = true;
            Form->ResetTabScanAnswers();
        }
    } afterOpen{this};
    TTabForm *current = nullptr;
    if (intoCurrent) {
        // The question about the current text comes before the file dialog; mrCancel ends the
        // command before anything is loaded.
        current = GetCurrentTabForm(true);
        if (!current || AskSaveTab(*current, false, false) == mrCancel)
            return;
    }
    TOpenFileDialogManager &dialog = OpenFileDialogManager();
    dialog.SetFileTypeList(
        o.GetMultiLineOptionWithSep(QStringLiteral("FileFilterList"), QStringLiteral("|")));
    // The index starts at 1: an option of 0 or -2 becomes 1, while 3 stays 3. The clamp also keeps
    // a negative number from wrapping to a huge quint32.
    dialog.SetFileTypeIndex(
        quint32(qMax(1, o.GetIntegerOption(QStringLiteral("FilterDefaultSpinner"), 1))));
    dialog.SetDefaultExtension(o.GetOption(QStringLiteral("FilterFileExtension")));
    dialog.EncodingList =
        EncodingManager.GetLoadEncodingsCSVList().split(QLatin1Char(','), Qt::SkipEmptyParts);
    dialog.UseEncoding = true;
    dialog.AllowMultiSelect = !intoCurrent;
    const bool ok = dialog.Execute(this);
    // Switched off before the cancel check, because the dialog manager outlives this call and
    // would carry the setting into its next use.
    dialog.AllowMultiSelect = false;
    if (!ok)
        return;
    std::optional<TEncoding> encoding;
    // At index 0 the encoding stays unset and the loading calls receive an empty optional; a
    // higher index is turned into an encoding by name.
    if (dialog.EncodingIndex() > 0)
        encoding = EncodingManager.GetEncodingFromName(dialog.EncodingName());
    // When the dialog fills no list, its single file name becomes a list of one, so first() below
    // has an element.
    const QStringList files =
        dialog.Files().isEmpty() ? QStringList{dialog.FileName()} : dialog.Files();
    if (intoCurrent) {
        LoadFileIntoTab(*current, files.first(), encoding);
        return;
    }
    bool first = true;
    // Walks the list from its end: with a.sql, b.sql and c.sql, c.sql is handled first and is the
    // one that may go into the start-up tab; b.sql and a.sql then get tabs of their own.
    for (auto it = files.crbegin(); it != files.crend(); ++it, first = false) {
        TTabForm *tab = CurrentTabIndex() >= 0 ? TabAt(CurrentTabIndex()) : nullptr;
        // An untouched start-up tab takes the first file instead of leaving an empty tab.
        if (first && tab && tab->IsStartupTab && !tab->isBusy() && !tab->isDirty() &&
            tab->Editor().TextLength() == 0)
            LoadFileIntoTab(*tab, *it, encoding);
        else
            CreateTab(*it, encoding);
    }
}

// A result of 2 from SaveFile ends the command with the caption as it was. Otherwise the tab shows
// the bare file name: /work/report.sql becomes report.sql.
void TMainForm::FileSaveClick()
{
    TTabForm *tab = GetCurrentTabForm(false);
    if (!tab || tab->SaveFile() == 2)
        return;
    const int i = MainPageControl->indexOf(tab);
    MainPageControl->SetCaption(i, QFileInfo(tab->FileInfo.Filename).fileName());
    ApplyTabSheetFile(*tab);
    MainPageControl->tabBar()->update();
}

// Works like FileSaveClick, but renews the window caption as well, since the tab may now belong to
// a different file.
void TMainForm::FileSaveAsClick()
{
    TTabForm *tab = GetCurrentTabForm(false);
    if (!tab || tab->SaveFileAs() == 2)
        return;
    const int i = MainPageControl->indexOf(tab);
    MainPageControl->SetCaption(i, QFileInfo(tab->FileInfo.Filename).fileName());
    ApplyTabSheetFile(*tab);
    MainPageControl->tabBar()->update();
    UpdateMainCaption();
}

// close() sends a close event, so leaving by the menu takes the same path as the window's own
// close button.
void TMainForm::FileExitClick()
{
    close();
}

// Common path of the run commands above the tab. BusyCheck only decides whether GetCurrentTabForm
// does the refusing; with false, a busy tab is still turned away by the test below.
void TMainForm::RunCurrent(bool BusyCheck, int RunType, int Options)
{
    TTabForm *tab = GetCurrentTabForm(BusyCheck);
    if (!tab || tab->isBusy())
        return;
    // RunQuery takes no arguments and is started after both fields are set. Writing both each time
    // keeps soNoCaretMove from one run from leaking into the next.
    tab->State.ScriptRunType = TScriptRunType(RunType);
    tab->State.ScriptOptions = TScriptOptions(Options);
    tab->RunQuery();
}

void TMainForm::ScriptRunClick()
{
    RunCurrent(false, rtScript, 0);
}

void TMainForm::ScriptRunFromCaretClick()
{
    RunCurrent(true, rtScriptFromCursor, 0);
}

// Shift turns this into the same call that ScriptRunSingleNoMoveClick makes.
void TMainForm::ScriptRunSingleClick()
{
    const bool shift = KeyState && KeyState().testFlag(Qt::ShiftModifier);
    RunCurrent(true, rtSingleStatement, shift ? soNoCaretMove : 0);
}

void TMainForm::ScriptRunSingleNoMoveClick()
{
    RunCurrent(true, rtSingleStatement, soNoCaretMove);
}

void TMainForm::ScriptRunSelectionClick()
{
    RunCurrent(false, rtSelection, 0);
}

// Passes false because a busy tab is the very one wanted here; an idle tab is left alone.
void TMainForm::ScriptStopClick()
{
    TTabForm *tab = GetCurrentTabForm(false);
    if (tab && tab->isBusy())
        tab->SQLBreak();
}

// The application's focus may lie in another window, such as a dialog. That yields null, so this
// window's edit commands don't act on a control outside it.
QWidget *TMainForm::FocusedWidget() const
{
    QWidget *w = QApplication::focusWidget();
    return w && w->window() == this ? w : nullptr;
}

namespace {

// The grid the widget belongs to (the grid itself, or a child such as its viewport).
TCustomGridEx *GridOf(QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (qobject_cast<QLineEdit *>(w))
            return nullptr; // the grid's cell editor handles its own text
        if (auto *g = dynamic_cast<TCustomGridEx *>(w))
            return g;
    }
    return nullptr;
}

// What an edit command does to the focused control.
enum class TEditCommand
{
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    SelectAll
};

// The text controls share the names of their edit operations.
template <class TEdit> void ApplyEdit(TEdit *e, TEditCommand c)
{
    switch (c) {
    case TEditCommand::Undo:
        e->undo();
        break;
    case TEditCommand::Redo:
        e->redo();
        break;
    case TEditCommand::Cut:
        e->cut();
        break;
    case TEditCommand::Copy:
        e->copy();
        break;
    case TEditCommand::Paste:
        e->paste();
        break;
    case TEditCommand::SelectAll:
        e->selectAll();
        break;
    }
}

// Applies the command to the focused control and tells whether a known kind of control took it.
// The line edit test comes before the grid test, so a cell editor inside a grid edits its own
// text.
bool RouteEdit(QWidget *w, TEditCommand c)
{
    if (!w)
        return false;
    if (auto *e = qobject_cast<QsciScintilla *>(w)) {
        ApplyEdit(e, c);
        return true;
    }
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        ApplyEdit(e, c);
        return true;
    }
    if (auto *e = qobject_cast<QPlainTextEdit *>(w)) {
        ApplyEdit(e, c);
        return true;
    }
    if (TCustomGridEx *g = GridOf(w)) {
        switch (c) {
        case TEditCommand::Cut:
            g->Cut();
            break;
        case TEditCommand::Copy:
            g->Copy();
            break;
        case TEditCommand::Paste:
            g->Paste();
            break;
        case TEditCommand::SelectAll:
            g->SelectAll();
            break;
        default:
            break; // the grid has no undo of its own
        }
        // True even for Undo and Redo, which the grid ignores, so EditRedoClick does not go on to
        // the tab's editor while a grid has the focus.
        return true;
    }
    return false;
}

} // namespace

void TMainForm::EditUndoClick()
{
    RouteEdit(FocusedWidget(), TEditCommand::Undo);
}

// Falls back to the current tab only when the focus is on no text control or grid, or outside this
// window.
void TMainForm::EditRedoClick()
{
    if (!RouteEdit(FocusedWidget(), TEditCommand::Redo))
        if (TTabForm *tab = GetCurrentTabForm(false))
            tab->EditRedo();
}

void TMainForm::EditCutClick()
{
    RouteEdit(FocusedWidget(), TEditCommand::Cut);
}

void TMainForm::EditCopyClick()
{
    // A list of the schema browser copies its selected name.
    if (IsSchemaBrowserFocused()) {
        // Climbs from the focused widget to the browser. Focus in a list or its viewport meets an
        // item view on the way; focus in a line edit of the browser meets none and falls through
        // to RouteEdit.
        for (QWidget *w = QApplication::focusWidget(); w && w != SchemaBrowser();
             w = w->parentWidget())
            if (qobject_cast<QAbstractItemView *>(w)) {
                SchemaBrowser()->copySelection();
                return;
            }
    }
    RouteEdit(FocusedWidget(), TEditCommand::Copy);
}

void TMainForm::EditPasteClick()
{
    RouteEdit(FocusedWidget(), TEditCommand::Paste);
}

void TMainForm::EditSelectAllClick()
{
    RouteEdit(FocusedWidget(), TEditCommand::SelectAll);
}

// Collects what the action list needs to enable and check its commands. The refresh timer calls it
// over and over, so it must only read state and not change it.
TMainActionState TMainForm::FillActionState() const
{
    TMainActionState s;
    s.TabCount = TabCount();
    const int i = CurrentTabIndex();
    const TTabForm *tab = i >= 0 ? TabAt(i) : nullptr;
    s.HasTab = tab != nullptr;
    s.AnyTabBusy = IsAnyTabBusy();
    s.AnyTabEditing = IsAnyTabEditing();
    s.Connected = FConn.Connected();
    const TTransactionActionInput in = TransactionInput();
    s.AutoCommit = in.AutoCommit;
    s.InTransaction = in.InTransaction;
    s.AllowEditing = AllowEditing;
    s.ConnectionReadOnly = in.ReadOnly;
    s.TransactionActionsUpdated = true;
    s.StopEnabled = GetStopEnabled();
    s.WorkspaceOpen = !WorkspaceFile.isEmpty();
    s.IconSize = GetOptionHandler()->GetIntegerOption(QStringLiteral("IconSize"), 1);
    // isVisibleTo asks whether the panel would show if the window did, so a hidden window does not
    // make the panel count as closed.
    s.SchemaBrowserVisible = RightPanel->isVisibleTo(this);
    s.FavAutoRun = FFavAutoRun;
    s.FavOpenIntoCurrentTab = FFavOpenIntoCurrentTab;
    s.NoBuilder = GetOptionHandler() &&
                  GetOptionHandler()->GetBooleanOption(QStringLiteral("NoBuilder"));
    // The editor view switches show their options (the update would clear them otherwise).
    if (const TOptionHandler *o = GetOptionHandler()) {
        s.ShowBookmarks = o->GetBooleanOption(QStringLiteral("ShowBookmarks"));
        s.ShowLineNumbers = o->GetBooleanOption(QStringLiteral("ShowLineNumbers"));
        s.ShowChangeTracker = o->GetBooleanOption(QStringLiteral("ShowChangeTracker"));
        s.ShowIndentGuides = o->GetBooleanOption(QStringLiteral("ShowIndentGuides"));
        s.ShowSpecialChars = o->GetBooleanOption(QStringLiteral("ShowSpecialChars"));
    }
    if (tab) {
        s.TabBusy = tab->isBusy();
        s.TabDirty = tab->isDirty();
        s.TabHasFile = !tab->FileInfo.Filename.isEmpty();
        QWidget *focus = QApplication::focusWidget();
        const SqlEditor *editor = tab->ScriptText;
        s.EditorFocused = focus && focus == editor;
        // ResultsGrid() can't be called on a const tab; the cast is used only to take the grid's
        // address for the focus test.
        TTabForm *mutableTab = const_cast<TTabForm *>(tab);
        QWidget *grid = &mutableTab->ResultsGrid();
        // The focus may sit on a child such as the viewport or a cell editor, which still counts
        // as the grid.
        s.GridFocused = focus && (focus == grid || grid->isAncestorOf(focus));
        s.EditorCanUndo = editor->CanUndo();
        s.EditorCanRedo = editor->CanRedo();
        s.EditorHasSelection = editor->SelAvail();
    }
    // The bind-prompting check follows the current tab; without one it stays as it is.
    if (tab)
        s.PromptForBindVars = tab->State.ScriptPromptForBindVars;
    else if (ActionList)
        s.PromptForBindVars =
            ActionList->Action(QStringLiteral("ScriptBindPromptingToggleAction"))->isChecked();
    // So do the substitution scan and ignore-errors checks.
    if (tab) {
        // Without a tab the present check marks are read back below, so the update writes the same
        // values again instead of clearing them.
        s.ScanForVars = tab->State.ScriptScanForVarsFlag;
        s.IgnoreErrors = tab->State.ScriptIgnoreErrorsFlag;
    } else if (ActionList) {
        s.ScanForVars = ActionList->Action(QStringLiteral("ScriptScanToggleAction"))->isChecked();
        s.IgnoreErrors =
            ActionList->Action(QStringLiteral("ScriptIgnoreErrorsAction"))->isChecked();
    }
    if (const QClipboard *cb = QGuiApplication::clipboard())
        s.ClipboardHasText = !cb->text().isEmpty();
    return s;
}
