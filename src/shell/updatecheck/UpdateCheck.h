#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// "Check the web for a new version...": reads the version page of the update server,
// compares its version with the program's and offers to open the download address in the
// browser. A failed check is told as one; only an http or https download address is opened,
// and only through the desktop's URL handler (nothing downloaded is started).
class TUpdateCheck
{
public:
    // The server: the machine-wide value "UpdateServer" under the program's "Special" key
    // (administrators only), else the maker's address; no trailing "/".
    static QString ServerAddress();
    // ServerAddress + "/install/" + the application name + "-64.htm", all lower case.
    static QString VersionPageUrl(const QString &Server, const QString &AppName);
    static QString HomePageUrl(const QString &Server);

    QString Server = ServerAddress();
    QString AppName;
    QString ProgramVersion;
    QString ReleaseDate;
    int TimeoutMs = 30000;
    // How a web address is opened; tests replace it.
    std::function<bool(const QUrl &)> OpenUrl;

    // Runs the check with its messages parented to Window, which is disabled meanwhile.
    void Run(QWidget *Window);
};
