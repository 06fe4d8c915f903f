// The main window's workspaces: one file holding a set of tabs, opened, saved and closed.
#include "MainForm.h"

#include "editoraids/editor/SqlEditor.h"
#include "foundation/CommaText.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/dialogs/OpenFileDialogManager.h"
#include "foundation/dialogs/SaveFileDialogManager.h"
#include "foundation/dialogs/SaveOverChanged.h"
#include "foundation/encoding/EncodingManager.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/platformutils/TempCursor.h"
#include "foundation/strings/TextFiles.h"
#include "platform/files/FileNames.h"
#include "querytab/tabform/ScriptFileEncoding.h"
#include "querytab/tabform/TabForm.h"
#include "shell/files/MRUMenuHandler.h"
#include "shell/files/WorkspaceFormat.h"
#include "shell/tabs/MainTabWidget.h"

#include <QDir>
#include <QFileInfo>
#include <QTabBar>

namespace {

// Tab drawing stays off while a workspace's tabs are made.
class TUpdatesSuspended
{
public:
    explicit TUpdatesSuspended(QWidget *w) : FWidget(w) { FWidget->setUpdatesEnabled(false); }
    ~TUpdatesSuspended() { FWidget->setUpdatesEnabled(true); }

private:
    QWidget *FWidget;
};

// Saving with links stops at a busy tab.
bool InformTabBusy(QWidget *Parent)
{
    ShowMessageDialog(QStringLiteral("At least one tab is busy."), mtInformation, {mbOK}, mbOK,
                      Parent);
    return false;
}

} // namespace

// The folder, name, file types and default extension both workspace dialogs share.
static void PrepareWorkspaceDialog(TFileDialogManager &Dialog, const QString &Current,
                                   const QString &Extension)
{
    const QFileInfo file(Current);
    Dialog.SetDefaultFolder(Current.isEmpty() ? QDir::currentPath() : file.absolutePath());
    Dialog.SetFileName(Current.isEmpty() ? QString() : file.fileName());
    Dialog.SetFileTypeList(
        QStringLiteral("Halvor Workspace Files (*%1)|*%1|All Files (*.*)|*.*").arg(Extension));
    Dialog.SetFileTypeIndex(1);
    Dialog.SetDefaultExtension(Extension.mid(1));
}

void TMainForm::OpenWorkspace1Click()
{
    TOpenFileDialogManager dialog;
    PrepareWorkspaceDialog(dialog, WorkspaceFile, WorkspaceExtension());
    dialog.EncodingList = CommaTextSplit(EncodingManager.GetLoadEncodingsCSVList());
    dialog.UseEncoding = true;
    dialog.SetEncodingIndex(0);
    if (!dialog.Execute(this))
        return;
    std::optional<TEncoding> encoding;
    if (dialog.EncodingIndex() > 0)
        encoding = EncodingManager.GetEncodingFromName(dialog.EncodingName());
    OpenWorkspaceFile(dialog.FileName(), encoding);
}

void TMainForm::OpenWorkspaceFile(const QString &Name, std::optional<TEncoding> Encoding)
{
    // A copy: the name may be the open workspace's own, which closing the tabs clears. A
    // relative name is fixed now: later saves must not follow the current folder.
    const QString FileName = Name.isEmpty() ? QString() : FileNames::AbsoluteName(Name);
    if (FileName.isEmpty() || !CloseAllTabs())
        return;
    TTempCursor busy(Qt::WaitCursor);
    TUpdatesSuspended suspended(MainPageControl);
    TEncoding used = Encoding.value_or(TEncoding());
    // The file is the program's own: a tab's text declaring an encoding does not decide it.
    const QString text = LoadTextFile(FileName, used, EditorFileLimitBytes, false);

    WorkspaceFile = FileName;
    WorkspaceFileInfo.Clear();
    WorkspaceFileInfo.Filename = FileName;
    WorkspaceFileInfo.Encoding = used;
    WorkspaceFileInfo.IsReadonly = !FileNames::IsWritable(FileName);
    RememberWorkspaceOnDisk();
    const TWorkspaceReadResult read = TWorkspaceFormat::Read(text);
    if (!read.Valid) {
        // Not a workspace: it must not become the open one, which Save Workspace would
        // overwrite without asking.
        WorkspaceFile.clear();
        WorkspaceFileInfo.Clear();
    }
    UpdateMainCaption();
    if (read.Valid)
        FWorkspaceMRU->AddMRUFilename(FileName);
    ResetTabScanAnswers();

    for (const TWorkspaceTab &t : read.Tabs) {
        TTabForm *tab = CreateTab(t.FileName);
        if (!tab)
            continue;
        if (!t.Text.isEmpty()) {
            const QString existing = tab->Editor().Text();
            tab->ScriptText->LoadText(existing.isEmpty()
                                          ? t.Text
                                          : existing + tab->Editor().LineBreak() + t.Text);
            tab->ScriptText->SetModified(false);
        }
        if (!t.Caption.isEmpty())
            MainPageControl->SetCaption(MainPageControl->indexOf(tab), t.Caption);
    }
    if (!read.Valid)
        ShowMessageDialog(QStringLiteral("File does not appear to be a valid workspace file: ") +
                              FileName,
                          mtInformation, {mbOK}, mbOK, this);
    WorkspaceDirty = false;
    SetCurrentTabIndex(0);
}

void TMainForm::SaveWorkspace1Click()
{
    SaveWorkspaceFile();
}

void TMainForm::SaveWorkspaceAs1Click()
{
    SaveWorkspaceFileAs();
}

bool TMainForm::SaveWorkspaceFileAs()
{
    TSaveFileDialogManager dialog;
    PrepareWorkspaceDialog(dialog, WorkspaceFile, WorkspaceExtension());
    dialog.EncodingList = CommaTextSplit(EncodingManager.GetSaveEncodingsCSVList());
    dialog.SetEncodingIndexFromName(QStringLiteral("UTF-8"));
    dialog.UseEncoding = false;
    if (!dialog.Execute(this))
        return false;
    // Saved later into the folder chosen now, whatever the current folder is then.
    WorkspaceFile = QFileInfo(dialog.FileName()).absoluteFilePath();
    WorkspaceFileInfo.Filename = WorkspaceFile;
    return SaveWorkspaceFile();
}

bool TMainForm::SaveWorkspaceFile()
{
    if (WorkspaceFile.isEmpty())
        return SaveWorkspaceFileAs();
    // Asked before anything is written (linked scripts included): another copy or program may
    // have saved tabs of its own into the file since this window read or wrote it.
    if (!ConfirmSaveOverDisk(WorkspaceFileInfo, QStringLiteral("the workspace was opened or saved"),
                             QStringLiteral("the tabs of this window"), this))
        return false;
    const TOptionHandler &o = *GetOptionHandler();
    const bool links = o.GetBooleanOption(QStringLiteral("SaveWorkspaceLinks"));
    if (links && AnyTabModified() && !SaveModifiedTabs())
        return false;

    QList<TWorkspaceTab> tabs;
    QList<TTabForm *> written;
    bool tabsLost = false;
    for (int i = 0; i < MainPageControl->count(); ++i) {
        TTabForm *tab = TabAt(i);
        if (!tab) {
            tabsLost = true;
            continue;
        }
        if (tab->isBusy()) {
            ShowMessageDialog(QStringLiteral("Please wait until all tabs are finished processing."),
                              mtInformation, {mbOK}, mbOK, this);
            return false;
        }
        TWorkspaceTab t;
        t.Caption = MainPageControl->Caption(i);
        t.LineCount = tab->Editor().LineCount();
        if (links && !tab->FileInfo.Filename.isEmpty()) {
            t.FileName = tab->FileInfo.Filename;
        } else {
            t.Text = tab->Editor().Text();
            written << tab;
        }
        tabs << t;
    }
    if (tabsLost)
        ShowMessageDialog(QStringLiteral("An error has been detected while saving your workspace.  "
                                         "Not all tabs appear to be saved.\n\nPlease report this "
                                         "problem to support@korvane.example."),
                          mtInformation, {mbOK}, mbOK, this);

    const QString text = TWorkspaceFormat::Write(tabs);
    TEncoding encoding = TEncoding::ANSI();
    // ANSI only where the file reads back as ANSI: bytes that also form UTF-8 ("mÃ©" of a
    // UTF-16 tab, a name such as "café.sql" beside one) would open as other text.
    if (ScriptFileEncoding::SaveRisk(encoding, text) != ScriptFileEncoding::TSaveRisk::None) {
        // A file without a byte-order mark is what the older versions read.
        const TEncoding old = WorkspaceFileInfo.Encoding;
        if ((old == TEncoding::ANSI() || old == TEncoding::UTF8WithoutBOM()) &&
            ShowMessageDialog(QStringLiteral("This workspace contains Unicode characters and will "
                                             "be saved in Unicode format.  It will no longer work "
                                             "with Halvor versions 1 to 5."),
                              mtWarning, {mbOK, mbCancel}, mbOK, this) != mrOk)
            return false;
        encoding = TEncoding::UTF8();
    }
    SaveTextFile(text, WorkspaceFile, encoding);
    WorkspaceFileInfo.Filename = WorkspaceFile;
    WorkspaceFileInfo.Encoding = encoding;
    // Our own write is no change on disk.
    RememberWorkspaceOnDisk();
    // Only once the file holds their text do the tabs count as saved.
    if (o.GetBooleanOption(QStringLiteral("WorkspaceSaveFinal")))
        for (TTabForm *tab : written) {
            tab->ScriptText->SetModified(false);
            tab->UpdateTabIcon();
        }
    WorkspaceDirty = false;
    FWorkspaceMRU->AddMRUFilename(WorkspaceFile);
    UpdateMainCaption();
    MainPageControl->tabBar()->update();
    return true;
}

void TMainForm::RememberWorkspaceOnDisk()
{
    try {
        WorkspaceFileInfo.LoadFileAttributes();
    } catch (const std::exception &) {
        // Unreadable state: no later save is compared with it.
    }
}

bool TMainForm::AnyTabModified()
{
    for (int i = 0; i < MainPageControl->count(); ++i) {
        TTabForm *tab = TabAt(i);
        if (!tab)
            continue;
        if (tab->isBusy())
            return InformTabBusy(this);
        if (tab->isDirty())
            return true;
    }
    return false;
}

bool TMainForm::SaveModifiedTabs()
{
    for (int i = MainPageControl->count() - 1; i >= 0; --i) {
        TTabForm *tab = TabAt(i);
        if (!tab)
            continue;
        if (tab->isBusy())
            return InformTabBusy(this);
        if (!tab->isDirty())
            continue;
        SetCurrentTabIndex(i);
        if (tab->SaveFile() == 2)
            return false;
        ApplyTabSheetFile(*tab);
    }
    return true;
}

void TMainForm::CloseWorkspace1Click()
{
    if (WorkspaceFile.isEmpty()) {
        ShowMessageDialog(QStringLiteral("No current workspace."), mtInformation, {mbOK}, mbOK,
                          this);
        return;
    }
    if (CloseWorkspaceFile() && ShowMessageDialog(QStringLiteral("Close all tabs?"), mtConfirmation,
                                                  {mbYes, mbNo}, mbYes, this) == mrYes)
        CloseAllTabs();
}

bool TMainForm::CloseWorkspaceFile()
{
    if (WorkspaceDirty && !WorkspaceFile.isEmpty()) {
        const int answer =
            ShowMessageDialog(QStringLiteral("Save Workspace \"%1\"?").arg(WorkspaceFile),
                              mtConfirmation, {mbYes, mbNo, mbCancel}, mbYes, this);
        if (answer == mrCancel)
            return false;
        // A save that did not happen keeps the workspace open: nothing is dropped unasked.
        if (answer == mrYes && !SaveWorkspaceFile())
            return false;
    }
    WorkspaceFile.clear();
    WorkspaceFileInfo.Clear();
    WorkspaceFileInfo.Filename.clear();
    WorkspaceDirty = false;
    UpdateMainCaption();
    return true;
}
