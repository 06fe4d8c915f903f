// The favourites menu: its refresh, the explore command, the two run options and what a chosen
// favourite does; and the keyboard shortcut list.
#include "MainForm.h"

#include "editoraids/editor/SqlEditor.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/platformutils/ShellRoutines.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/ApplicationExceptions.h"
#include "platform/files/FileNames.h"
#include "querytab/tabform/TabForm.h"
#include "shell/actions/MainActionList.h"
#include "shell/favourites/FavMenuMgr.h"
#include "shell/favourites/FavOpenRule.h"
#include "shell/shortcuts/ShortcutListForm.h"
#include "shell/shortcuts/ShortcutStore.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

namespace {

const QString kMenuChecksSection = QStringLiteral("MenuChecks");

// Dereferences the pointer unchecked, so the option handler must exist before a favourites command
// reads an option.
TOptionHandler &Options()
{
    return *GetOptionHandler();
}

} // namespace

// Has to run before FavRefreshActionExecute, which dereferences FFavMenuMgr, and after the menu
// bar is filled, because findChild looks the menu up by object name and gives null when there is
// none.
void TMainForm::BuildFavourites()
{
    FFavMenuMgr = std::make_unique<TFavMenuMgr>();
    FFavoritesMenu = menuBar()->findChild<QMenu *>(QStringLiteral("FavoritesMenu"));
    // ExploreFolder and ExecShortcutList are replaceable hooks; these are the defaults that
    // OrganizeFavorites1Click and ToolsEditShortcutsActionExecute call.
    ExploreFolder = [](const QString &folder) {
        ShellOpenFile(folder, QString(), QStringLiteral("."), QStringLiteral("Open"), true);
    };
    ExecShortcutList = [](TShortcutListForm &f) { return f.exec(); };
}

TFavMenuMgr *TMainForm::FavMenuManager() const
{
    return FFavMenuMgr.get();
}

QMenu *TMainForm::FavoritesMenu() const
{
    return FFavoritesMenu;
}

// Passes the menu, callback, icons, root and filters to the manager afresh on each call, and only
// then rebuilds, so a change to the root or filters shows up in the menu after the next refresh.
void TMainForm::FavRefreshActionExecute()
{
    TFavMenuMgr &m = *FFavMenuMgr;
    m.FavMenuItem = FFavoritesMenu;
    // Captures the window by pointer; the manager holding this callback belongs to the window
    // through a unique_ptr.
    m.FavRunProc = [this](const QString &path) { GuardedCall([&] { FavoriteClicked(path); }); };
    m.WorkspaceExtension = WorkspaceExtension();
    m.DirIcon = style()->standardIcon(QStyle::SP_DirIcon);
    m.SQLFileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    m.WorkspaceIcon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    m.SetFavRoot(Options().GetOption(QStringLiteral("FavoritesRoot")));
    m.SetFilters(Options().GetOption(QStringLiteral("FavoritesFilters")));
    m.RefreshFavMenu();
}

void TMainForm::ApplyFavouriteOptions()
{
    FavRefreshActionExecute();
}

// Opens the favourites folder for the user to rearrange. The menu is not rebuilt afterwards, which
// is why the message asks for a manual refresh.
void TMainForm::OrganizeFavorites1Click()
{
    QString root = Options().GetOption(QStringLiteral("FavoritesRoot"));
    if (root.isEmpty()) {
        ShowMessageDialog(
            QStringLiteral("There is no favorites location set in the menu options window."),
            mtInformation, {mbOK}, mbOK, this);
        return;
    }
    // A relative root is resolved against the program's own folder, not the working directory:
    // "favs" with the program in /opt/app gives /opt/app/favs, and the next step adds the closing
    // slash.
    if (IsPathRelative(root))
        root = MakeAbsolutePath(root, QCoreApplication::applicationDirPath());
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    ShowMessageDialog(
        QStringLiteral("You will have to click \"Refresh Favorites\" when you are done."),
        mtInformation, {mbOK}, mbOK, this);
    try {
        ExploreFolder(root);
    } catch (const std::exception &e) {
        ShowMessageDialog(QString::fromUtf8(e.what()), mtCustom, {mbOK}, mbOK, this);
    }
}

// Copies the tick into the field FavoriteClicked reads; it reaches the settings only through
// SaveFavouriteMenuChecks.
void TMainForm::FavAutoRunActionExecute()
{
    FFavAutoRun = ActionList->Action(QStringLiteral("FavAutoRunAction"))->isChecked();
}

void TMainForm::FavOpenIntoCurrentActionExecute()
{
    FFavOpenIntoCurrentTab =
        ActionList->Action(QStringLiteral("FavOpenIntoCurrentAction"))->isChecked();
}

// Sets the fields as well as the ticks, because setChecked does not emit QAction's triggered
// signal and so cannot be relied on to run the two Execute handlers. Both options are off when
// nothing is stored.
void TMainForm::LoadFavouriteMenuChecks()
{
    TKorvaneAppManager &app = GetAppManager();
    FFavAutoRun = app.ReadBool(kMenuChecksSection, QStringLiteral("FavAutoRun"), false);
    FFavOpenIntoCurrentTab =
        app.ReadBool(kMenuChecksSection, QStringLiteral("FavOpenIntoCurrentTab"), false);
    ActionList->Action(QStringLiteral("FavAutoRunAction"))->setChecked(FFavAutoRun);
    ActionList->Action(QStringLiteral("FavOpenIntoCurrentAction"))
        ->setChecked(FFavOpenIntoCurrentTab);
}

// Section and key names must match those in LoadFavouriteMenuChecks, or the ticks are lost between
// sessions.
void TMainForm::SaveFavouriteMenuChecks()
{
    TKorvaneAppManager &app = GetAppManager();
    app.WriteBool(kMenuChecksSection, QStringLiteral("FavAutoRun"), FFavAutoRun);
    app.WriteBool(kMenuChecksSection, QStringLiteral("FavOpenIntoCurrentTab"),
                  FFavOpenIntoCurrentTab);
}

// Collects the facts about the path, the keyboard and the current tab, lets FavOpenKind choose the
// target, then loads and perhaps runs the file. A workspace returns early, so it is never auto-run
// from here.
void TMainForm::FavoriteClicked(const QString &Path)
{
    const QString path = FileNames::AbsoluteName(Path);
    const int current = CurrentTabIndex();
    const TTabForm *cur = current >= 0 ? TabAt(current) : nullptr;
    TFavOpenInput in;
    in.Path = path;
    in.WorkspaceExtension = WorkspaceExtension();
    // KeyState is a hook that may be empty; Shift then counts as not held.
    in.ShiftHeld = KeyState && KeyState().testFlag(Qt::ShiftModifier);
    in.OpenIntoCurrentTicked = FFavOpenIntoCurrentTab;
    in.HasTab = cur != nullptr;
    // True only for a startup tab that is not running, not modified and holds no text, so reusing
    // it loses nothing. The const_cast serves just to reach Editor() for reading its length.
    in.CurrentIsIdleStartupTab = cur && cur->IsStartupTab && !cur->isBusy() && !cur->isDirty() &&
                                 const_cast<TTabForm *>(cur)->Editor().TextLength() == 0;
    switch (FavOpenKind(in)) {
    case TFavOpenKind::Workspace:
        FavOpenWorkspace(path);
        return;
    case TFavOpenKind::CurrentTab: {
        // Cancelling the save question leaves the tab's text alone and also skips the auto-run
        // below.
        TTabForm *tab = GetCurrentTabForm(true);
        if (!tab || AskSaveTab(*tab, false, false) == mrCancel)
            return;
        FavLoadFileIntoTab(*tab, path);
        break;
    }
    case TFavOpenKind::NewTab:
        if (!FavOpenFileInNewTab(path))
            return;
        break;
    }
    // The current tab is fetched again, so the query runs in whichever tab is current after
    // loading. The flag is set before RunQuery so that it is already in place when the run starts.
    if (FFavAutoRun) {
        if (TTabForm *tab = GetCurrentTabForm(true)) {
            tab->State.RunningFromFavoritesFlag = true;
            tab->RunQuery();
        }
    }
    UpdateMainCaption();
}

// The window's file routines as a chosen favourite reaches them.
void TMainForm::FavOpenWorkspace(const QString &FileName)
{
    OpenWorkspaceFile(FileName);
}

TTabForm *TMainForm::FavOpenFileInNewTab(const QString &FileName)
{
    return CreateTab(FileName);
}

void TMainForm::FavLoadFileIntoTab(TTabForm &Tab, const QString &FileName)
{
    LoadFileIntoTab(Tab, FileName);
}

void TMainForm::ToolsEditShortcutsActionExecute()
{
    // The form needs its action list before Initialize is called.
    TShortcutListForm form;
    form.ActionList = ActionList;
    form.Initialize(-1);
    CenterFormOnForm(&form, this, true);
    ExecShortcutList(form);
}

void TMainForm::LoadStoredShortcuts()
{
    ShortcutStore::LoadShortcuts(*ActionList);
}
