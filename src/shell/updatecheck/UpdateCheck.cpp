/*
 * Runs one update check from start to end: build the page address, fetch it through TKVWebCheck,
 * compare versions, ask the user, open the browser. Each step that fails shows its message and
 * returns, so later steps can rely on the earlier ones. Run blocks until the page has arrived or
 * failed and the dialogs are answered.
 */
#include "UpdateCheck.h"

#include "VersionPage.h"
#include "WebCheck.h"

#include "foundation/dialogs/Dialogs.h"
#include "platform/registry/Registry.h"

#include <QDesktopServices>
#include <QWidget>

namespace {
const QString kDefaultServer = QStringLiteral("https://www.korvane.example");

QString Failed(const QString &Reason)
{
    return QStringLiteral("Could not check for a new version: ") + Reason;
}
} // namespace

QString TUpdateCheck::ServerAddress()
{
    TRegistry reg(HKEY_LOCAL_MACHINE);
    QString server;
    // A key that cannot be opened leaves the text empty, just like a missing or blank value, and
    // the default applies.
    if (reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Korvane\\Tavrimoor\\Special")))
        server = reg.ReadString(QStringLiteral("UpdateServer")).trimmed();
    if (server.isEmpty())
        server = kDefaultServer;
    // The paths appended later bring their own leading slash, so a value ending in two slashes
    // loses both.
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return server;
}

QString TUpdateCheck::VersionPageUrl(const QString &Server, const QString &AppName)
{
    return (Server + QStringLiteral("/install/") + AppName + QStringLiteral("-64.htm")).toLower();
}

QString TUpdateCheck::HomePageUrl(const QString &Server)
{
    return Server + QStringLiteral("/index.html");
}

void TUpdateCheck::Run(QWidget *Window)
{
    TKVWebCheck check;
    check.WebURL = VersionPageUrl(Server, AppName);
    check.TimeoutMs = TimeoutMs;
    bool fetched = false;
    {
        // The window takes no input while the page is on its way.
        const bool wasEnabled = Window && Window->isEnabled();
        if (Window)
            Window->setEnabled(false);
        // Waits in a nested event loop, so events other than user input are still handled during
        // this call.
        fetched = check.Fetch();
        if (Window)
            Window->setEnabled(wasEnabled);
    }
    auto tell = [&](const QString &text, TMsgDlgType type) {
        ShowMessageDialog(text, type, {mbOK}, mbOK, Window);
    };
    if (!fetched) {
        tell(Failed(check.Error()), mtWarning);
        return;
    }
    // The getters read the page already fetched; no further request is sent.
    const QString pageVersion = check.GetVersion();
    if (pageVersion.isEmpty()) {
        tell(Failed(QStringLiteral("the version page names no version.")), mtWarning);
        return;
    }
    const std::optional<int> order = VersionPage::Compare(pageVersion, ProgramVersion);
    if (!order) {
        tell(Failed(QStringLiteral("\"%1\" is not a version number.").arg(pageVersion)), mtWarning);
        return;
    }
    if (*order <= 0) {
        tell(QStringLiteral("No new version found."), mtInformation);
        return;
    }
    const QString url = check.GetDownloadURL().trimmed();
    // A version without a known date shows no dash.
    const auto dated = [](const QString &version, const QString &date) {
        return date.trimmed().isEmpty() ? version : version + QStringLiteral(" - ") + date;
    };
    // The three texts go in with one arg call, so a "%1" inside text from the page is not taken
    // for a place marker.
    const QString question =
        QStringLiteral("Current Version: %1\nNew Version: %2\n\nDownload address: %3\n\n"
                       "Download new version using your default browser?\n")
            .arg(dated(ProgramVersion, ReleaseDate), dated(pageVersion, check.GetDate()), url);
    // Checked before the question is shown, so the user is not offered an address that would then
    // be refused.
    if (!VersionPage::IsWebAddress(url)) {
        tell(QStringLiteral("The download address is not a web address: ") + url, mtError);
        return;
    }
    if (ShowMessageDialog(question, mtConfirmation, {mbYes, mbNo}, mbYes, Window) != mrYes)
        return;
    // With OpenUrl unset, the desktop's handler opens the address.
    const auto open =
        OpenUrl ? OpenUrl : [](const QUrl &u) { return QDesktopServices::openUrl(u); };
    open(QUrl(url));
}
