/*
 * Maps Windows-style special folders to the desktop's standard paths. Per-user folders go through
 * one helper that falls back to the home directory, system-wide ones through another that falls
 * back to a fixed path, and both finish in withSlash so a file name can be appended directly.
 * Nothing here creates a folder or checks that it exists.
 */
#include "WinDirs.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString withSlash(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString userLocation(QStandardPaths::StandardLocation location)
{
    QString path = QStandardPaths::writableLocation(location);
    // Qt gives an empty path when it cannot determine the location; without this fallback
    // withSlash would turn it into "/", the file system root.
    if (path.isEmpty())
        path = QDir::homePath();
    return withSlash(path);
}

// The last (system-wide) entry of a location's search list, else the given fallback.
QString systemLocation(QStandardPaths::StandardLocation location, const QString &fallback)
{
    const QStringList all = QStandardPaths::standardLocations(location);
    const QString writable = QStandardPaths::writableLocation(location);
    // Searches from the back, passing over the user's own folder: for ~/.local/share,
    // /usr/local/share, /usr/share the result is "/usr/share/".
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (*it != writable)
            return withSlash(*it);
    return withSlash(fallback);
}

} // namespace

QString TWinDirs::GetMyDocumentsDir()
{
    return userLocation(QStandardPaths::DocumentsLocation);
}

QString TWinDirs::GetProgramFilesDir()
{
    return QStringLiteral("/opt/");
}

QString TWinDirs::GetProgramFilesCommonFilesDir()
{
    return QStringLiteral("/usr/share/");
}

QString TWinDirs::GetDesktopDir()
{
    return userLocation(QStandardPaths::DesktopLocation);
}

QString TWinDirs::GetCommonDesktopDir()
{
    // Gives the same folder as GetCommonStartMenuDir.
    return systemLocation(QStandardPaths::ApplicationsLocation,
                          QStringLiteral("/usr/share/applications"));
}

QString TWinDirs::GetStartMenuDir()
{
    return userLocation(QStandardPaths::ApplicationsLocation);
}

QString TWinDirs::GetCommonStartMenuDir()
{
    return systemLocation(QStandardPaths::ApplicationsLocation,
                          QStringLiteral("/usr/share/applications"));
}

QString TWinDirs::GetStartMenuProgramsDir()
{
    return GetStartMenuDir();
}

QString TWinDirs::GetCommonStartMenuProgramsDir()
{
    return GetCommonStartMenuDir();
}

QString TWinDirs::GetLocalAppDataDir()
{
    return userLocation(QStandardPaths::GenericDataLocation);
}

QString TWinDirs::GetAppDataDir()
{
    return userLocation(QStandardPaths::GenericConfigLocation);
}

QString TWinDirs::GetCommonAppDataDir()
{
    return systemLocation(QStandardPaths::GenericDataLocation, QStringLiteral("/usr/share"));
}
