// Carrying the options into the running program. The steps of the other features (keywords,
// view commands, the tabs, favourites, date formats, the tab look, the icon size) join here
// with the options dialog.
#include "MainForm.h"

#include "foundation/options/OptionHandler.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/ApplicationExceptions.h"
#include "shell/files/MRUMenuHandler.h"

#include "connections/connmanager/ZConnManager.h"
#include "editoraids/routines/EditorHighlighterRoutines.h"
#include "querytab/tabform/TabForm.h"
#include "resultgrid/gridmgr/FormatSettings.h"
#include "shell/actions/MainActionList.h"
#include "shell/options/ApplyOptionsPlan.h"
#include "shell/options/OptionTexts.h"
#include "shell/tabs/MainTabBar.h"
#include "shell/tabs/MainTabWidget.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>

void TMainForm::ApplyOptions(bool Initial)
{
    TOptionHandler &o = *GetOptionHandler();
    const TApplyOptionsPlan plan = TApplyOptionsPlan::Make(o, Initial);
    // The busy cursor for the whole run, back to normal on any way out.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TCursorBack
    {
        ~TCursorBack() { QApplication::restoreOverrideCursor(); }
    } cursorBack;

    // The highlighter's added keywords.
    LoadAddedKeywords(AddedKeywordsForHighlighter(o));

    // The editor view switches show the options.
    if (ActionList) {
        for (const auto &[action, option] :
             {std::pair{"ViewBookMarksAction", "ShowBookmarks"},
              std::pair{"ViewLineNumbersAction", "ShowLineNumbers"},
              std::pair{"ViewEditTrackerAction", "ShowChangeTracker"},
              std::pair{"ViewIndentGuidesAction", "ShowIndentGuides"},
              std::pair{"ViewSpecialCharsAction", "ShowSpecialChars"}})
            if (QAction *a = ActionList->Action(QLatin1String(action)))
                a->setChecked(o.GetBooleanOption(QLatin1String(option)));
    }

    // Every open tab takes the editor and grid options.
    for (int i = 0; i < TabCount(); ++i)
        if (TTabForm *tab = TabAt(i))
            tab->PullOptions(false);

    // The workspace extension: an empty one becomes "HWF" (a change like any other).
    if (o.GetOption(QStringLiteral("WorkspaceExtension")).isEmpty())
        o.SetOption(QStringLiteral("WorkspaceExtension"), QStringLiteral("HWF"));
    FWorkspaceExtension =
        QLatin1Char('.') + o.GetOption(QStringLiteral("WorkspaceExtension")).toUpper();

    // The favourites menu, rescanned when an option it reads changed (start-up scans it once
    // after the window is shown).
    if (plan.Favourites)
        GuardedCall([&] { ApplyFavouriteOptions(); });
    // The favourites folder as the current folder.
    if (o.GetBooleanOption(QStringLiteral("FavAsDefault"))) {
        const QString root = o.GetOption(QStringLiteral("FavoritesRoot"));
        if (!root.isEmpty())
            QDir::setCurrent(root);
    }

    // The process-wide date and time formats; the locale fills what the options leave empty.
    if (plan.Formats) {
        const QString date = o.GetOption(QStringLiteral("DefaultDataDateFormat"));
        const QString time = o.GetOption(QStringLiteral("DefaultDataTimeFormat"));
        TFormatSettings::SetCurrent(
            FormatSettingsForOptions(date, time, TFormatSettings::FromLocale()));
        FConn.SetDefaultFormats(date, time);
    }

    // The tab control's look. Qt's tab bar has no stacked rows: "stacked" shows every tab
    // without scroll buttons instead.
    const bool stacked = o.GetBooleanOption(QStringLiteral("ShowTabsStacked"));
    MainPageControl->Bar()->setProperty(
        "TabShape", int(OptionTexts::TabShapeFromStyle(o.GetOption(QStringLiteral("TabStyle")))));
    MainPageControl->setUsesScrollButtons(!stacked);
    MainPageControl->Bar()->setExpanding(false);
    MainPageControl->setTabsClosable(!stacked);
    MainPageControl->setTabPosition(o.GetBooleanOption(QStringLiteral("TabsOnTop"))
                                        ? QTabWidget::North
                                        : QTabWidget::South);
    MainPageControl->Bar()->update();

    // The recent files and workspaces, bound again when their size changed.
    if (plan.RecentFiles) {
        bool whole = false;
        int max = o.GetOption(QStringLiteral("MaxMRUFiles")).trimmed().toInt(&whole);
        if (!whole)
            max = 9;
        const QString key = GetAppManager().RegKey() + QStringLiteral("\\MRUFiles");
        RecentFilesHandler().SetMaxItems(max);
        InitRecentFiles(findChild<QMenu *>(QStringLiteral("RecentFilesSubmenu")), key,
                        QStringLiteral("Filelist"),
                        [this](const QString &f) { GuardedCall([&] { RecentFileClicked(f); }); });
        FWorkspaceMRU->SetMaxItems(max);
        FWorkspaceMRU->Initialize(findChild<QMenu *>(QStringLiteral("RecentWorkspacesSubmenu")),
                                  key, QStringLiteral("Workspacelist"), [this](const QString &f) {
                                      GuardedCall([&] { RecentWorkspaceClicked(f); });
                                  });
    }

    // The toolbar icon size, at start-up only.
    if (Initial) {
        bool whole = false;
        int size = o.GetOption(QStringLiteral("IconSize")).trimmed().toInt(&whole);
        if (!whole)
            size = 1;
        if (size == 0)
            ViewSmallIconsClick();
        else if (size == 1)
            ViewMediumIconsClick();
        else if (size == 2)
            ViewLargeIconsClick();
    }

    // The dock follows the style's colours.
    UpdateDockColor();
}
