#pragma once

#include "shell/favourites/FavDir.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QMenu;
class TFileSearchThread;

// The scanned part of the favourites menu: starts a background scan of the favourites folder
// on each refresh and, when its tree arrives, adds one submenu per folder holding matching
// files somewhere below it and one item per matching file, folders first. A submenu is filled
// when it is first opened, so a large tree costs the main thread only its top level. The fixed
// commands already in the menu stay; the scanned entries live until the next refresh.
class TFavMenuMgr : public QObject
{
public:
    explicit TFavMenuMgr(QObject *parent = nullptr);
    ~TFavMenuMgr() override; // stops a running scan and waits for it

    // Set by the main window before each refresh.
    QPointer<QMenu> FavMenuItem;                         // the favourites menu (not owned)
    std::function<void(const QString &path)> FavRunProc; // a file item was chosen
    QString WorkspaceExtension;                          // ".HWF"
    QIcon DirIcon;
    QIcon SQLFileIcon;
    QIcon WorkspaceIcon;

    // Takes the root when it differs from the current one; starts nothing.
    void SetFavRoot(const QString &root);
    // Takes new filters ("SQL,TXT") when they differ from the last ones given.
    void SetFilters(const QString &filters);
    const QString &FavoritesRoot() const { return FFavoritesRoot; }
    const QStringList &FavoritesExtensions() const { return FFavoritesExtensions; }

    // Removes the scanned entries and starts a new scan (stopping the one running), or, for a
    // root of fewer than 2 characters, hides the menu.
    void RefreshFavMenu();
    // Builds the entries from a finished scan and shows the menu.
    void FavoritesThreadComplete(std::unique_ptr<TFavDir> root);

    bool Scanning() const;
    // Waits until no scan runs (for tests and shutdown); false after timeoutMs.
    bool WaitForScan(int timeoutMs);

    // Test seam: sees each scan thread before it starts.
    std::function<void(TFileSearchThread &)> OnScanCreated;

protected:
    bool event(QEvent *e) override;

private:
    void ClearItems();
    void AddFavMenuItems(const TFavDir &dir, QMenu *parent, bool topLevel);
    void FillOnFirstShow(QMenu *menu, const TFavDir &dir);

    QString FFavoritesRoot;
    QString FFavoritesFilters;
    QStringList FFavoritesExtensions;
    std::unique_ptr<TFileSearchThread> FThread;
    quint64 FScan = 0;
    // The tree the menus were built from; kept while submenus may still fill from it.
    std::unique_ptr<TFavDir> FTree;
    QList<QPointer<QObject>> FItems; // top-level entries (actions and submenus)
};
