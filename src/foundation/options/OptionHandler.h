#pragma once

#include "BaseOptionHandler.h"

class QMenu;
class TKVCLManager;

// The application's option catalogue on the section "Options", with the administrative
// restrictions. SetupOptions declares the 88 catalogue options, loads them, then applies the
// restrictions: ReadOnly, NoPasswordSaving, NoPasswordChanging, NoOptions, Limit, NoBuilder,
// HideWebUpdateMenuItem and NoURLLaunching, each "0" unless a command-line switch, the marker
// file "readonly.lic" in the program's folder or a registry value of the machine or the user
// turns it to "1". Nothing turns a restriction off within a run, and no restriction is read
// from the "Options" section, so a user cannot lift what the machine's settings impose.
class TOptionHandler : public TBaseOptionHandler
{
public:
    TOptionHandler(const QString &AppRegKey, const QString &AppOptionsRegSection);
    ~TOptionHandler() override;

    void SetupOptions() override;
    // Declares the restriction options and sets each that one of its sources asks for.
    void ApplyRestrictions();

    // Where the restriction sources are looked for; tests point them elsewhere.
    // Program folder: QCoreApplication::applicationDirPath() when empty.
    void SetProgramFolder(const QString &folder) { m_programFolder = folder; }
    QString ProgramFolder() const;
    // Command line: the process-wide CLManager() when null.
    void SetCommandLine(const TKVCLManager *commandLine) { m_commandLine = commandLine; }

    QMenu *EditorPopupMenu = nullptr; // the main window's editor context menu
    QMenu *GridPopupMenu = nullptr;   // the main window's grid context menu

    // The editor font default: "Consolas" when that font is installed, else "Courier New".
    static QString EditorFontDefault();

private:
    QString m_programFolder;
    const TKVCLManager *m_commandLine = nullptr;
};

// The process-wide handler on "\Software\Korvane\Tavrimoor" and "Options", created empty on
// first use; the start-up calls its SetupOptions.
TOptionHandler *GetOptionHandler();
