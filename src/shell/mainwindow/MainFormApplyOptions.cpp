// Carrying the options into the running program. The steps of the other features (keywords,
// view commands, the tabs, favourites, date formats, the tab look, the icon size) join here
// with the options dialog.
#include "MainForm.h"

#include "foundation/options/OptionHandler.h"
#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/ApplicationExceptions.h"
#include "shell/files/MRUMenuHandler.h"

#include <QMenu>

void TMainForm::ApplyOptions(bool Initial)
{
    TOptionHandler &o = *GetOptionHandler();

    // The workspace extension: an empty one becomes "HWF" (a change like any other).
    if (o.GetOption(QStringLiteral("WorkspaceExtension")).isEmpty())
        o.SetOption(QStringLiteral("WorkspaceExtension"), QStringLiteral("HWF"));
    FWorkspaceExtension =
        QLatin1Char('.') + o.GetOption(QStringLiteral("WorkspaceExtension")).toUpper();

    // The recent files and workspaces, bound again when their size changed.
    if (Initial || o.GetOptionModifiedFlag(QStringLiteral("MaxMRUFiles"))) {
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

    // The dock follows the style's colours.
    UpdateDockColor();
}
