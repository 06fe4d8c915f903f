#pragma once

#include "MRUList.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QMenu;

// Ties a recent-files menu to its stored list: fills the menu from the registry value, adds
// and removes names in both, and reports a click on an entry with its file name. Usable once
// the menu, the key and the value name are all set. Main thread only.
class TKVMRUMenuHandler
{
public:
    using TFilenameClickedEvent = std::function<void(const QString &FileName)>;

    // Stores the four and fills the menu; calling it again rebinds and refills.
    void Initialize(QMenu *MRUItem, const QString &RegKey, const QString &RegItem,
                    TFilenameClickedEvent FilenameClicked);
    void RefreshMRUMenu();
    void AddMRUFilename(const QString &FileName);
    void RemoveMRUFilename(const QString &FileName);
    void Clear();

    // Entries the menu shows at most (at least 1).
    int MaxItems() const { return FMaxItems; }
    void SetMaxItems(int Value);

    bool Configured() const;
    // The names the menu shows, newest first.
    const QStringList &MenuNames() const { return FNames; }
    QMenu *MenuItem() const;

private:
    void FillMenu();
    std::optional<TMRUList> Store() const;

    QString FRegKey;
    QString FRegItem;
    QPointer<QMenu> FMRUItem;
    TFilenameClickedEvent FFilenameClickedEvent;
    QStringList FNames;
    int FMaxItems = 9;
};

// The process-wide recent files; each routine does nothing until InitRecentFiles bound it.
void InitRecentFiles(QMenu *MRUItem, const QString &RegKey, const QString &RegItem,
                     TKVMRUMenuHandler::TFilenameClickedEvent FilenameClicked);
void AddToRecentFiles(const QString &FileName);
void RemoveFromRecentFiles(const QString &FileName);
TKVMRUMenuHandler &RecentFilesHandler();
