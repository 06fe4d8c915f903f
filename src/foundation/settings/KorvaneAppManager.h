#pragma once

#include "foundation/settings/FormPlacement.h"

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;
class TJumpList;

// The application's identity and its per-user settings: text values under the program key of
// HKEY_CURRENT_USER, one sub-key per section. Integers are stored as decimal text, booleans as
// "1"/"0". A HardKey argument, when not empty, replaces RegKey() for that one call. Window
// placements are one text value per window under "<RegKey>\Placements".
//
// Errors: an empty Section (or Name) raises "Registry section or name not set.". A value that
// exists with a non-text data type reads as missing (the default) and a write that cannot be
// stored changes nothing; both are told once through the registry warnings, never raised.
class TKorvaneAppManager
{
public:
    TKorvaneAppManager();
    ~TKorvaneAppManager();

    TKorvaneAppManager(const TKorvaneAppManager &) = delete;
    TKorvaneAppManager &operator=(const TKorvaneAppManager &) = delete;

    const QString &AppName() const { return FAppName; }
    void SetAppName(const QString &value) { FAppName = value; }
    QString AppDisplayName() const; // the display name, else the application name
    void SetAppDisplayName(const QString &value) { FAppDisplayName = value; }
    const QString &IniFilename() const { return FIniFilename; }
    void SetIniFilename(const QString &value);
    const QString &RegKey() const { return FRegKey; }
    void SetRegKey(const QString &value);
    const QString &StyleName() const { return FStyleName; }
    void SetStyleName(const QString &value) { FStyleName = value; }
    TJumpList &JumpList() const { return *FJumpList; }
    // Whether window placements, splitter shares and the toolbar layout are stored: not by a
    // run on a platform no person sees (offscreen, minimal), whose window sizes are the
    // platform's own and would replace the desktop's.
    bool StoresWindowLayout() const { return FStoresWindowLayout; }
    void SetStoresWindowLayout(bool value) { FStoresWindowLayout = value; }

    // Each read notes what this copy took for the value (the default for a missing one):
    // writing just that back is no change of its own, and never replaces a value another
    // running copy stored since.
    int ReadInteger(const QString &Section, const QString &Name, int Default,
                    const QString &HardKey = QString()) const;
    bool ReadBool(const QString &Section, const QString &Name, bool Default,
                  const QString &HardKey = QString()) const;
    QString ReadString(const QString &Section, const QString &Name, const QString &Default,
                       const QString &HardKey = QString()) const;
    void WriteInteger(const QString &Section, const QString &Name, int Value,
                      const QString &HardKey = QString());
    void WriteBool(const QString &Section, const QString &Name, bool Value,
                   const QString &HardKey = QString());
    void WriteString(const QString &Section, const QString &Name, const QString &Value,
                     const QString &HardKey = QString());
    // Deletes one value (nothing when it is missing). Like a write, it never removes a value
    // another running copy stored after this copy read it, where this copy read none.
    void DeleteValue(const QString &Section, const QString &Name,
                     const QString &HardKey = QString());
    // Deletes the section's sub-key with all its values and sub-keys.
    void EraseSection(const QString &Section, const QString &HardKey = QString());
    // Value names of a section, and its NAME=VALUE lines.
    void ReadSection(const QString &Section, QStringList &Strings,
                     const QString &HardKey = QString()) const;
    void ReadSectionValues(const QString &Section, QStringList &Strings,
                           const QString &HardKey = QString()) const;
    // Names of the sub-keys of a section ("Registry section not set." for an empty one).
    void GetKeyNames(const QString &Section, QStringList &Strings,
                     const QString &HardKey = QString()) const;

    // RegKey and ASection joined by a backslash (RegKey alone for an empty section).
    QString GetRegPath(const QString &ASection) const;
    bool KeyExists(const QString &KeyName, const QString &HardKey = QString()) const;
    // Sub-keys of RegKey; both raise "Registry key not set." for an empty name.
    bool CreateKey(const QString &KeyName);
    void DeleteKey(const QString &KeyName);

    // Restores a window's stored placement (nothing while Shift or Ctrl is held). AltKey
    // replaces "<RegKey>\Placements", AltVal the window's object name. Errors are swallowed.
    void LoadFormStateEx(QWidget *Form, TFormStateOptions Options,
                         const QString &AltKey = QString(), const QString &AltVal = QString());
    // Stores a window's normal bounds, maximized state and pixels per inch (in the cache
    // alone while StoresWindowLayout is off).
    void SaveFormStateEx(QWidget *Form, const QString &AltKey = QString(),
                         const QString &AltVal = QString());

private:
    QString sectionKey(const QString &Section, const QString &HardKey) const;
    bool readText(const QString &Section, const QString &Name, const QString &HardKey,
                  QString &text) const;
    void writeText(const QString &Section, const QString &Name, const QString &HardKey,
                   const QString &text);
    void noteTaken(const QString &Section, const QString &Name, const QString &HardKey,
                   const QString &text) const;
    static QString placementText(QWidget *Form);
    static void applyPlacement(QWidget *Form, const TStoredPlacement &stored,
                               TFormStateOptions Options);
    void placementNames(QWidget *Form, const QString &AltKey, const QString &AltVal, QString &key,
                        QString &value) const;

    QString FIniFilename;
    QString FRegKey;
    QString FAppName;
    QString FAppDisplayName;
    QString FStyleName;
    std::unique_ptr<TJumpList> FJumpList;
    bool FStoresWindowLayout = true;
};
