// The main window's tabs: creating, finding, closing, moving between and renaming them.
#include "MainForm.h"
#include "NoTabStatus.h"

#include "connections/connmanager/ZConnManager.h"
#include "connections/logins/LoginItem.h"
#include "editoraids/editor/SqlEditor.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/encoding/DeclaredEncoding.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/platformutils/TempCursor.h"
#include "foundation/strings/TextFiles.h"
#include "platform/ApplicationExceptions.h"
#include "platform/files/FileNames.h"
#include "querytab/runner/ScriptRunner.h"
#include "querytab/tabform/TabForm.h"
#include "resultgrid/grid/DataGrid.h"
#include "shell/tabs/MainTabBar.h"
#include "shell/tabs/MainTabWidget.h"
#include "shell/tabs/TabPaintRule.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSplitter>

namespace {

// Runs a tab's life from creation to deletion, with MainPageControl holding the tabs and their
// order. CreateTab numbers, hooks, inserts and initialises a tab before loading its file. CloseTab
// asks its questions, stops a run, then removes and deletes the tab; closing all or all other tabs
// repeats it tab by tab. MainPageControlChange notes where the focus was in the tab being left and
// restores it in the one entered. While a workspace is open, creating, closing or renaming a tab
// marks it as changed.
QString QueryCaption(int Number)
{
    return QStringLiteral("Query") + QString::number(Number);
}

} // namespace

int TMainForm::TabCount() const
{
    return MainPageControl->count();
}

// Null when the page at the index is not a TTabForm, so callers have to test the result.
TTabForm *TMainForm::TabAt(int Index) const
{
    return qobject_cast<TTabForm *>(MainPageControl->widget(Index));
}

int TMainForm::CurrentTabIndex() const
{
    return MainPageControl->currentIndex();
}

void TMainForm::SetCurrentTabIndex(int Index)
{
    if (Index >= 0 && Index < MainPageControl->count())
        MainPageControl->setCurrentIndex(Index);
}

QString TMainForm::TabSheetCaption(int Index) const
{
    return MainPageControl->Caption(Index);
}

void TMainForm::HookTab(TTabForm &Tab)
{
    // A "-x" run that ends asks the program to end through this window.
    if (Tab.ScriptRunner)
        Tab.ScriptRunner->TerminateApplication = [this] {
            if (TerminateApplication)
                TerminateApplication();
        };
    // A drag of the editor/results splitter holds for the tabs made after it and is stored at
    // exit, as the schema browser's splitter is.
    connect(Tab.TabSplitter, &QSplitter::splitterMoved, this, [this, tab = &Tab] {
        GetOptionHandler()->SetOption(QStringLiteral("EditorPercent"), tab->EditorPercent());
        FEditorPercentMoved = true;
    });
    TMainTabBar *bar = MainPageControl->Bar();
    // The paint callbacks belong to the bar, not to a tab, so they are set once, with the first
    // tab hooked.
    if (!bar->TabBackground) {
        const auto input = [this](int i) {
            // Collected anew at each call, so a change of theme, login colour, busy or dirty state
            // needs no more than a repaint of the bar to show.
            TTabPaintInput in;
            if (FConn.Connected() && FConn.LoginItem())
                in.LoginTabColor = FConn.LoginItem()->BGColor();
            in.DarkTheme = ThemeKind() == 2;
            in.ButtonFace = palette().color(QPalette::Button);
            in.Active = i == MainPageControl->currentIndex();
            if (TTabForm *t = TabAt(i)) {
                in.Dirty = t->isDirty();
                in.Busy = t->isBusy();
            }
            in.ShowTabIcons = GetOptionHandler()->GetBooleanOption(QStringLiteral("ShowTabIcons"));
            return in;
        };
        bar->TabBackground = [input](int i) { return TTabPaintRule::Background(input(i)); };
        bar->TabTextColor = [input](int i) { return TTabPaintRule::TextColor(input(i)); };
    }
}

TTabForm *TMainForm::CreateTab(const QString &aName, std::optional<TEncoding> RequestedEncoding)
{
    if (!WorkspaceFile.isEmpty())
        WorkspaceDirty = true;
    if (MainPageControl->isVisible())
        MainPageControl->setFocus();
    // Read before the insertion, because the new tab's place depends on the tab that is active
    // now.
    const int active = MainPageControl->currentIndex();
    // A tab opened for a file uses up a number too. With number 3, an unnamed tab is captioned
    // "Query3", while "scripts/a.sql" gives "a.sql".
    const int number = FCounter.Next();
    const QString caption = aName.isEmpty() ? QueryCaption(number) : QFileInfo(aName).fileName();
    const int at = TTabPlacement::NewTabIndex(
        active, MainPageControl->count(),
        GetOptionHandler()->GetBooleanOption(QStringLiteral("InsertNewTabs")));

    auto *tab = new TTabForm(*this, &FConn);
    tab->setObjectName(QStringLiteral("TabForm") + QString::number(number));
    // Kept on the tab so that AskSaveTab can give it back its "Query" caption once the file is
    // dropped.
    tab->setProperty("TabNumber", number);
    tab->setWindowTitle(aName.isEmpty() ? caption : aName);
    if (GetOptionHandler()->GetBooleanOption(QStringLiteral("TabViewSideBySide")))
        tab->TabSplitter->setOrientation(Qt::Horizontal);
    HookTab(*tab);
    // The tab is in the control and current before it is initialised and loaded; LoadFileIntoTab
    // looks up its index there to set the caption.
    MainPageControl->insertTab(at, tab, QString());
    MainPageControl->SetCaption(at, caption);
    MainPageControl->setCurrentIndex(at);
    tab->TabInitialize();
    if (!aName.isEmpty()) {
        try {
            LoadFileIntoTab(*tab, aName, RequestedEncoding);
        } catch (const std::exception &e) {
            // A file that fails to load is reported, but the tab stays and is returned, so the
            // result does not tell the caller whether the file was read.
            QString msg = QString::fromUtf8(e.what());
            if (GetOptionHandler()->Debug)
                msg = QStringLiteral("Couldn't open file ") + aName + QStringLiteral(".\n") + msg +
                      QLatin1Char('\n');
            ShowMessageDialog(msg, mtInformation, {mbOK}, mbOK, this);
        }
    }
    if (tab->ScriptText->isVisible())
        tab->ScriptText->setFocus();
    UpdateMainCaption();
    return tab;
}

// Without any tab it sets a status message and returns null, which callers must test. A page that
// is not a TTabForm raises an exception, and so does a busy tab if ExceptionOnBusy is set.
TTabForm *TMainForm::GetCurrentTabForm(bool ExceptionOnBusy)
{
    if (MainPageControl->currentIndex() < 0) {
        SetPassingStatus(NoTabStatus());
        return nullptr;
    }
    TTabForm *tab = TabAt(MainPageControl->currentIndex());
    if (!tab)
        throw Exception(QStringLiteral("There is a tab with no window."));
    if (ExceptionOnBusy && tab->isBusy())
        throw Exception(QStringLiteral("The Tab is busy running a statement."));
    return tab;
}

void TMainForm::LoadFileIntoTab(TTabForm &Tab, const QString &FileName,
                                std::optional<TEncoding> Encoding)
{
    // Starts as the requested encoding or the default one; the reading steps below may replace it,
    // and the final value is stored in FileInfo.
    TEncoding used = Encoding.value_or(TEncoding());
    bool declares = false, loaded = false;
    std::optional<bool> spaces; // the TAB question's answer, once asked
    // A file whose bytes are its text (ASCII or well-formed UTF-8) goes to the editor as it
    // is, in parts: a script of hundreds of megabytes is never held beside a UTF-16 copy of
    // it. The TAB question is answered from its bytes, and the blanks put in part by part.
    // Any other file, or one that changed between the readings, is read as before.
    const TScriptFileBytes file = ScriptFileBytes(FileName, used);
    if (file.Size >= 0) {
        spaces = TabScanAnswer(file.Tabs > 0);
        // One blank when TABs are kept, so that the size below comes out as the plain file size. A
        // file of 1000 bytes with 10 TABs needs 1000 + 10 * 3 = 1030 bytes with 4 blanks for each
        // TAB, and 1000 with TABs kept.
        const QByteArray blanks(*spaces ? TabScanBlanks() : 1, ' ');
        Tab.ScriptText->LoadBytes(
            file.Size + file.Tabs * (blanks.size() - 1), [&](const SqlEditor::TAppend &append) {
                if (*spaces)
                    ReadScriptBytes(FileName, [&](QByteArrayView part) {
                        append(part.toByteArray().replace('\t', blanks));
                    });
                else
                    ReadScriptBytes(FileName, append);
            });
        // Judged from the bytes that reached the editor, not from the first reading. If they give
        // no encoding, the editor is emptied and the file is read again as text.
        if (const TEncoding bytesAs =
                ScriptBytesEncoding(Tab.ScriptText->DocumentBytes(), used, &declares)) {
            used = bytesAs;
            loaded = true;
        } else {
            Tab.ScriptText->LoadText(QString());
        }
    }
    if (!loaded) {
        QString text = LoadScriptText(FileName, used);
        // An answer already given on the byte path is used again, so the user is not asked twice
        // about one file.
        if (spaces ? *spaces : TabScanAnswer(text.contains(u'\t')))
            text.replace(u'\t', QString(TabScanBlanks(), u' '));
        declares = DeclaresCharacterSet(text, used);
        Tab.ScriptText->LoadText(std::move(text));
    }
    Tab.FileInfo.Clear();
    Tab.FileInfo.Filename = FileName;
    Tab.FileInfo.Encoding = used;
    Tab.FileDeclaresEncoding = declares;
    // Attributes that cannot be read do not make the load fail: the text is already in the editor.
    try {
        Tab.FileInfo.LoadFileAttributes();
    } catch (const std::exception &) {
    }
    Tab.FileInfo.IsReadonly = !FileNames::IsWritable(FileName);
    // Filling the editor and replacing TABs do not count as edits by the user.
    Tab.ScriptText->SetModified(false);
    const int i = MainPageControl->indexOf(&Tab);
    if (i >= 0)
        MainPageControl->SetCaption(i, QFileInfo(FileName).fileName());
    ApplyTabSheetFile(Tab);
    Tab.setWindowTitle(FileName);
    AddToRecentFiles(FileName);
    if (GetOptionHandler()->GetOption(QStringLiteral("ReadOnlyFileHandling")) ==
        QStringLiteral("1"))
        Tab.ScriptText->SetReadOnly(Tab.FileInfo.IsReadonly);
    Tab.UpdateScriptStatusPanel();
}

// Does more than ask: unless the result is mrCancel, the tab is emptied and loses its file. A tab
// that is not dirty, or a call with SkipQuestion, gives mrYes without a question and without
// saving.
int TMainForm::AskSaveTab(TTabForm &Tab, bool ShowNoToAll, bool SkipQuestion)
{
    int result = mrYes;
    if (Tab.isDirty() && !SkipQuestion) {
        const QString question =
            Tab.FileInfo.Filename.isEmpty()
                ? QStringLiteral("Save Tab \"%1\"?").arg(TabCaption(&Tab))
                : QStringLiteral("Save File \"%1\"?").arg(Tab.FileInfo.Filename);
        TMsgDlgButtons buttons{mbYes, mbNo, mbCancel};
        if (ShowNoToAll)
            buttons << mbNoToAll;
        const int answer = ShowMessageDialog(question, mtConfirmation, buttons, mbYes, this);
        // A result of 2 from SaveFile turns the Yes into a cancel, so the unsaved text stays in
        // the tab.
        if (answer == mrYes)
            result = Tab.SaveFile() == 2 ? mrCancel : mrYes;
        else if (answer == mrNo)
            result = mrNo;
        else if (answer == mrNoToAll)
            result = mrNoToAll;
        else
            result = mrCancel;
    }
    // The text, file name, tooltip and read-only state are dropped and the caption goes back to
    // the numbered one, for example "Query3".
    if (result != mrCancel) {
        Tab.FileInfo.Clear();
        const int i = MainPageControl->indexOf(&Tab);
        if (i >= 0)
            MainPageControl->SetCaption(i, QueryCaption(Tab.property("TabNumber").toInt()));
        if (i >= 0)
            MainPageControl->setTabToolTip(i, QString());
        Tab.ScriptText->LoadText(QString());
        Tab.ScriptText->SetModified(false);
        Tab.ScriptText->SetReadOnly(false);
        Tab.UpdateScriptStatusPanel();
        Tab.UpdateTabIcon();
    }
    return result;
}

// Acts on the current tab. mrCancel means that the tab is still there; mrNoToAll tells a calling
// loop to skip the save question for the tabs that follow.
int TMainForm::CloseTab(bool ShowNoToAll, bool SkipSaveQuestion)
{
    const int index = MainPageControl->currentIndex();
    TTabForm *tab = index >= 0 ? TabAt(index) : nullptr;
    if (!tab) {
        SetPassingStatus(NoTabStatus());
        return mrCancel;
    }
    int result = mrYes;
    // An export's writing reads the tab's rows until it ends: the tab stays until then.
    if (tab->isExporting()) {
        ShowMessageDialog(QStringLiteral("The tab is exporting its results.  Press Stop to end "
                                         "the export, or wait for it, then close the tab."),
                          mtWarning, {mbOK}, mbOK, this);
        return mrCancel;
    }
    // Every question is asked before the run is stopped: a No or Cancel to any of them leaves
    // the tab and its run as they were.
    const bool busy = tab->isBusy();
    if (busy && ShowMessageDialog(
                    QStringLiteral("The tab appears to be busy.  Do you still want to close it?"),
                    mtWarning, {mbYes, mbNo}, mbNo, this) != mrYes)
        return mrCancel;
    if (tab->GridManager.GetEditRow() > 0) {
        ShowMessageDialog(QStringLiteral("Please finish editing before closing this window."),
                          mtWarning, {mbOK}, mbOK, this);
        return mrCancel;
    }
    if (tab->isDirty()) {
        repaint();
        const int answer = AskSaveTab(*tab, ShowNoToAll, SkipSaveQuestion);
        if (answer == mrCancel)
            return mrCancel;
        // A plain No closes the tab just as Yes does, so both are returned as mrYes.
        result = answer == mrNoToAll ? mrNoToAll : mrYes;
    }
    // The run stops; its late completion goes with the tab and is never delivered. (A run that
    // ended while the questions were open has nothing left to stop.)
    if (busy)
        tab->SQLBreak();
    if (!WorkspaceFile.isEmpty())
        WorkspaceDirty = true;
    // Worked out before the removal, while the index and the count still include the closing tab.
    const int next = TTabPlacement::ActiveAfterClose(index, MainPageControl->count());
    MainPageControl->removeTab(index);
    // Removing a page from a tab widget does not delete it, so the tab is deleted here, after it
    // has left the control.
    delete tab;
    if (next >= 0)
        MainPageControl->setCurrentIndex(next);
    UpdateMainCaption();
    return result;
}

bool TMainForm::CloseAllTabs()
{
    // An open workspace is offered for saving and forgotten first.
    if (!WorkspaceFile.isEmpty() && !CloseWorkspaceFile())
        return false;
    TTempCursor busy(Qt::WaitCursor);
    bool noToAll = false;
    while (MainPageControl->count() > 0) {
        // CloseTab works on the current tab, so each one is made current first. The user also sees
        // which tab a question is about.
        MainPageControl->setCurrentIndex(MainPageControl->count() - 1);
        const int r = CloseTab(true, noToAll);
        // Once set, the flag stays set: later calls skip the question and return mrYes. A cancel
        // ends the loop, but the tabs closed before it stay closed.
        if (r == mrNoToAll)
            noToAll = true;
        else if (r == mrCancel)
            return false;
    }
    // Reached only when no tab is left, so numbering can start again without repeating the number
    // of an open tab.
    FCounter.Reset();
    return true;
}

void TMainForm::CloseAllClick()
{
    if (CloseAllTabs()) {
        WorkspaceFile.clear();
        UpdateMainCaption();
    }
}

void TMainForm::FileCloseClick()
{
    // The close runs after the command that asked for it has finished.
    QMetaObject::invokeMethod(
        this, [this] { GuardedCall([&] { WMPostCloseTab(); }); }, Qt::QueuedConnection);
}

void TMainForm::WMPostCloseTab()
{
    if (KeyState && KeyState().testFlag(Qt::ShiftModifier))
        CloseAllClick();
    else
        CloseTab(false, false);
}

void TMainForm::CloseOtherTabsButtonClick()
{
    // Remembered by pointer, because its index shifts when tabs before it are closed.
    QWidget *keep = MainPageControl->currentWidget();
    if (!keep)
        return;
    TTempCursor busy(Qt::WaitCursor);
    bool noToAll = false;
    // Going down from the end keeps the indexes still to be visited valid. With four tabs and
    // index 1 kept, 3, 2 and 0 are closed in that order.
    for (int i = MainPageControl->count() - 1; i >= 0; --i) {
        if (MainPageControl->widget(i) == keep)
            continue;
        MainPageControl->setCurrentIndex(i);
        const int r = CloseTab(true, noToAll);
        if (r == mrCancel)
            break;
        if (r == mrNoToAll)
            noToAll = true;
    }
    // Also reached after a cancel, so the user ends up on the tab that was kept.
    MainPageControl->setCurrentWidget(keep);
}

void TMainForm::MainPageControlChanging(int NewIndex)
{
    Q_UNUSED(NewIndex);
    // The tab being left is taken from FLastTab, not from the control, which may already show the
    // new page. A tab no longer in the control is skipped.
    TTabForm *old = FLastTab;
    if (!old || MainPageControl->indexOf(old) < 0)
        return;
    QWidget *focus = QApplication::focusWidget();
    QWidget *grid = &old->ResultsGrid();
    // Focus on the grid or on a widget inside it is remembered as the grid; focus anywhere else,
    // or none, counts as the editor.
    old->LastActiveControl = (focus && (focus == grid || grid->isAncestorOf(focus)))
                                 ? grid
                                 : static_cast<QWidget *>(old->ScriptText);
}

void TMainForm::MainPageControlChange(int Index)
{
    // Must come before FLastTab is overwritten, since it still needs the tab being left.
    MainPageControlChanging(Index);
    FLastTab = Index >= 0 ? TabAt(Index) : nullptr;
    if (FClosing)
        return;
    UpdateStopAction();
    if (TTabForm *tab = Index >= 0 ? TabAt(Index) : nullptr) {
        // The refusal of a command that had no tab no longer applies.
        if (StatusText() == NoTabStatus())
            SetStatus(QString());
        UpdateTransactionActions();
        UpdateMainCaption();
        if (isActiveWindow() && tab->LastActiveControl)
            tab->LastActiveControl->setFocus();
    } else {
        UpdateMainCaption();
    }
}

void TMainForm::TabBarRightClick(int Index, QPoint GlobalPos)
{
    // The clicked tab is made current first, because the menu's commands act on the current tab.
    SetCurrentTabIndex(Index);
    // Called for its check only: a busy tab raises an exception here, and the menu does not open.
    GetCurrentTabForm(true);
    QMenu menu(this);
    connect(menu.addAction(QStringLiteral("Close tab")), &QAction::triggered, this,
            &TMainForm::FileCloseClick);
    connect(menu.addAction(QStringLiteral("Close Other Tabs")), &QAction::triggered, this,
            [this] { GuardedCall([&] { CloseOtherTabsButtonClick(); }); });
    connect(menu.addAction(QStringLiteral("Close All tabs")), &QAction::triggered, this,
            [this] { GuardedCall([&] { CloseAllClick(); }); });
    connect(menu.addAction(QStringLiteral("Rename Tab")), &QAction::triggered, this,
            [this] { GuardedCall([&] { RenameTabButtonClick(); }); });
    menu.exec(GlobalPos);
}

void TMainForm::NextTabClick()
{
    MainPageControl->SelectNextPage(true);
}

void TMainForm::PreviousTabClick()
{
    MainPageControl->SelectNextPage(false);
}

void TMainForm::TabShortCutClick(int N)
{
    const int i = TTabPlacement::ShortcutTabIndex(N, MainPageControl->count());
    if (i >= 0)
        MainPageControl->setCurrentIndex(i);
}

// Changes only the caption, not the tab's file name. The input box starts with the present
// caption, and cancelling it leaves everything as it was.
void TMainForm::RenameTabButtonClick()
{
    const int i = MainPageControl->currentIndex();
    if (i < 0)
        return;
    QString name = MainPageControl->Caption(i);
    if (ShowInputQuery(QStringLiteral("Tab Name"),
                       QStringLiteral("Please enter the name for this tab:"), name, this)) {
        MainPageControl->SetCaption(i, name);
        if (!WorkspaceFile.isEmpty())
            WorkspaceDirty = true;
    }
}

void TMainForm::ChangeCaption1Click()
{
    QString caption = windowTitle();
    if (ShowInputQuery(QStringLiteral("New Caption"),
                       QStringLiteral("Please enter a new caption for the main window:"), caption,
                       this))
        setWindowTitle(caption);
}
