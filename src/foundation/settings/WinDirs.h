#pragma once

#include <QString>

// The desktop's special folders, each with a trailing "/": the user's documents, desktop,
// menu entries, local data (~/.local/share) and configuration (~/.config) folders, and the
// system-wide counterparts where the desktop has them.
class TWinDirs
{
public:
    static QString GetMyDocumentsDir();
    static QString GetProgramFilesDir();
    static QString GetProgramFilesCommonFilesDir();
    static QString GetDesktopDir();
    static QString GetCommonDesktopDir();
    static QString GetStartMenuDir();
    static QString GetCommonStartMenuDir();
    static QString GetStartMenuProgramsDir();
    static QString GetCommonStartMenuProgramsDir();
    static QString GetLocalAppDataDir();
    static QString GetAppDataDir();
    static QString GetCommonAppDataDir();
};
