// The Help menu's version check and home page.
#include "MainForm.h"

#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "foundation/version/InfoVersion.h"
#include "shell/updatecheck/UpdateCheck.h"

#include <QDesktopServices>
#include <QUrl>

void TMainForm::Checkthewebforanewversion1Click()
{
    TInfoVersion version;
    // Fills the version object, so it comes before FileVersion and ReleaseDate are read.
    version.Execute();
    TUpdateCheck check;
    check.AppName = GetAppManager().AppName();
    check.ProgramVersion = version.FileVersion();
    check.ReleaseDate = version.ReleaseDate();
    // The hook is passed on even when empty.
    check.OpenUrl = OpenWebAddress;
    check.Run(this);
}

void TMainForm::VisittheKorvaneSoftwarewebsite1Click()
{
    const QUrl home(TUpdateCheck::HomePageUrl(TUpdateCheck::ServerAddress()));
    // A set OpenWebAddress hook takes the address in place of the desktop's browser, letting a
    // caller intercept it.
    if (OpenWebAddress)
        OpenWebAddress(home);
    else
        QDesktopServices::openUrl(home);
}
