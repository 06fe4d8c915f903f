// The main window's file side: the tab-character question on loading, dropped files and the
// recent-files clicks.
#include "MainForm.h"

#include "editoraids/editor/SqlEditor.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/options/OptionHandler.h"
#include "platform/ApplicationExceptions.h"
#include "querytab/tabform/TabForm.h"
#include "shell/files/MRUMenuHandler.h"
#include "shell/tabs/MainTabWidget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

// Forgets both "to all" answers. Called at the start of a command that may load several files, so
// that an answer given for an earlier command does not silently decide for this one.
void TMainForm::ResetTabScanAnswers()
{
    FTabScanYesToAll = false;
    FTabScanNoToAll = false;
}

// QFileInfo::suffix gives the text after the last dot without the dot, so the dot is put back
// before comparing: "a.b.SQL" yields ".SQL". WorkspaceExtension must therefore include its dot. A
// name without a suffix never matches.
bool TMainForm::IsWorkspaceFileName(const QString &FileName) const
{
    const QString suffix = QFileInfo(FileName).suffix();
    return !suffix.isEmpty() &&
           (QLatin1Char('.') + suffix).compare(WorkspaceExtension(), Qt::CaseInsensitive) == 0;
}

// Shows the bare file name as the caption and the full name as the tooltip: /work/q.sql gives
// "q.sql". A tab that is not in the page control is left alone.
void TMainForm::ApplyTabSheetFile(TTabForm &Tab)
{
    const int i = MainPageControl->indexOf(&Tab);
    if (i < 0)
        return;
    const QString &name = Tab.FileInfo.Filename;
    MainPageControl->SetCaption(i, QFileInfo(name).fileName());
    MainPageControl->setTabToolTip(i, name);
}

// With "UseSpaces" and "ScanOnOpen", a text with TAB characters may have them replaced by
// "TabSize" blanks; Yes to All and No to All hold for the rest of the command.
bool TMainForm::TabScanAnswer(bool HoldsTabs)
{
    const TOptionHandler &o = *GetOptionHandler();
    if (!HoldsTabs || !o.GetBooleanOption(QStringLiteral("UseSpaces")) ||
        !o.GetBooleanOption(QStringLiteral("ScanOnOpen")))
        return false;
    // After No to All this stays false and the question is skipped; after Yes to All it is already
    // true. A plain Yes or No sets neither flag, so the next file with tabs asks again.
    bool replace = FTabScanYesToAll;
    if (!FTabScanYesToAll && !FTabScanNoToAll) {
        const int answer = ShowMessageDialog(
            QStringLiteral("The file contains tab characters.  Replace them with spaces?"),
            mtWarning, {mbYes, mbNo, mbNoToAll, mbYesToAll}, mbNo, this);
        if (answer == mrYes)
            replace = true;
        else if (answer == mrNoToAll)
            FTabScanNoToAll = true;
        else if (answer == mrYesToAll) {
            replace = true;
            FTabScanYesToAll = true;
        }
    }
    return replace;
}

// A negative TabSize counts as 0, so -2 gives 0 blanks.
int TMainForm::TabScanBlanks()
{
    return qMax(0, GetOptionHandler()->GetIntegerOption(QStringLiteral("TabSize"), 4));
}

// Only a workspace dropped on its own opens as one; among several files each name goes to
// CreateTab, whatever its extension. The answers are reset once, before the loop, so one Yes to
// All covers the whole drop.
void TMainForm::WMDropFiles(const QStringList &Names)
{
    ResetTabScanAnswers();
    raise();
    activateWindow();
    if (Names.size() == 1 && IsWorkspaceFileName(Names.first())) {
        OpenWorkspaceFile(Names.first());
        return;
    }
    for (const QString &name : Names)
        CreateTab(name);
}

// Qt delivers no drop for a drag that was not accepted here, so drags without URLs never reach
// dropEvent.
void TMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent *event)
{
    QStringList names;
    // Web addresses and other URLs that are not local files are left out; if none remain, nothing
    // is opened.
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            names << url.toLocalFile();
    event->acceptProposedAction();
    if (!names.isEmpty())
        GuardedCall([&] { WMDropFiles(names); });
}

// Loads into the current tab when Shift is held or the tab is an untouched startup tab, otherwise
// into a new one. A load that throws ends in the offer to drop the entry from the list.
void TMainForm::RecentFileClicked(const QString &FileName)
{
    if (IsWorkspaceFileName(FileName)) {
        OpenWorkspaceFile(FileName);
        return;
    }
    // Declared outside the try so that the handler can find the tab made for this file and close
    // it.
    TTabForm *created = nullptr;
    try {
        TTabForm *current = CurrentTabIndex() >= 0 ? TabAt(CurrentTabIndex()) : nullptr;
        const bool shift = KeyState && KeyState().testFlag(Qt::ShiftModifier);
        const bool idleStartup = current && current->IsStartupTab && !current->isBusy() &&
                                 !current->isDirty() && current->Editor().TextLength() == 0;
        if (shift || idleStartup) {
            TTabForm *tab = GetCurrentTabForm(true);
            // Cancelling the save question is not a failure: nothing is loaded and the entry stays
            // in the list.
            if (tab && AskSaveTab(*tab, false, false) != mrCancel)
                LoadFileIntoTab(*tab, FileName);
        } else {
            // Loaded here rather than by CreateTab, so that a failure reaches the question
            // below; the empty tab then goes again.
            created = CreateTab(QString());
            LoadFileIntoTab(*created, FileName);
        }
    } catch (const std::exception &) {
        // CloseTab is given no tab, so the created one is made current first. The indexOf test
        // skips a tab that is no longer in the page control.
        if (created && MainPageControl->indexOf(created) >= 0) {
            SetCurrentTabIndex(MainPageControl->indexOf(created));
            CloseTab(false, true);
        }
        if (ShowMessageDialog(QStringLiteral("This file couldn't be loaded.  Would you like to "
                                             "remove it from the recent files list?"),
                              mtConfirmation, {mbYes, mbNo}, mbYes, this) == mrYes)
            ::RemoveFromRecentFiles(FileName);
    }
    UpdateMainCaption();
}

void TMainForm::RecentWorkspaceClicked(const QString &FileName)
{
    OpenWorkspaceFile(FileName);
}
