/*
 * Turns a background folder scan into menu entries. RefreshFavMenu drops the old entries and
 * starts a numbered scan; its result comes back as an event, and event() passes it on only if the
 * number is still current. The entries are then built one level at a time, with submenus reading
 * the kept tree when they open. The tree must therefore outlive the menus built from it.
 */
#include "shell/favourites/FavMenuMgr.h"

#include "shell/favourites/FavNames.h"
#include "shell/favourites/FavScanDoneEvent.h"
#include "shell/favourites/FileSearchThread.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QMenu>

namespace {

const char *const FilledProperty = "tavrimoorFavFilled";

} // namespace

TFavMenuMgr::TFavMenuMgr(QObject *parent) : QObject(parent) {}

TFavMenuMgr::~TFavMenuMgr()
{
    // The thread goes first because it posts its result to this object.
    FThread.reset();
    ClearItems();
}

void TFavMenuMgr::SetFavRoot(const QString &root)
{
    if (root != FFavoritesRoot)
        FFavoritesRoot = root;
}

void TFavMenuMgr::SetFilters(const QString &filters)
{
    if (filters == FFavoritesFilters)
        return;
    FFavoritesFilters = filters;
    // Applies from the next refresh, since a running scan was given its own list.
    FFavoritesExtensions = FavNames::FilterExtensions(filters);
}

bool TFavMenuMgr::Scanning() const
{
    return FThread && FThread->isRunning();
}

bool TFavMenuMgr::WaitForScan(int timeoutMs)
{
    // True means the thread has ended, not that the menu is built: the result event still has to
    // be delivered by the event loop.
    return !FThread || FThread->wait(QDeadlineTimer(timeoutMs));
}

void TFavMenuMgr::RefreshFavMenu()
{
    // A bare "/" is one character long, so it hides the menu instead of scanning the whole file
    // system.
    if (FFavoritesRoot.size() < 2) {
        if (FavMenuItem)
            FavMenuItem->menuAction()->setVisible(false);
        FThread.reset();
        ClearItems();
        return;
    }
    ClearItems();
    FThread.reset(); // told to stop and waited for; it posts nothing then
    ++FScan;         // a result the old scan posted before it was stopped is dropped
    FThread = std::make_unique<TFileSearchThread>(std::make_unique<TFavDir>(FFavoritesRoot),
                                                  FFavoritesExtensions, this, FScan);
    if (OnScanCreated)
        OnScanCreated(*FThread);
    FThread->start();
    if (FavMenuItem)
        FavMenuItem->menuAction()->setVisible(true);
}

bool TFavMenuMgr::event(QEvent *e)
{
    if (e->type() != TFavScanDoneEvent::EventType())
        return QObject::event(e);
    auto *done = static_cast<TFavScanDoneEvent *>(e);
    // Moving the tree out leaves the event empty; a result with an old number is freed together
    // with its event.
    if (done->Scan == FScan && done->Root)
        FavoritesThreadComplete(std::move(done->Root));
    return true;
}

void TFavMenuMgr::ClearItems()
{
    // Deleting a top-level submenu deletes the entries parented to it. An item already gone reads
    // as null, which delete ignores. The tree is released last because the submenus' handlers
    // point into it.
    for (const QPointer<QObject> &item : std::as_const(FItems))
        delete item.data();
    FItems.clear();
    FTree.reset();
}

void TFavMenuMgr::FavoritesThreadComplete(std::unique_ptr<TFavDir> root)
{
    ClearItems();
    FTree = std::move(root);
    if (!FavMenuItem)
        return;
    // The tree must not be null here; event() checks that before calling.
    AddFavMenuItems(*FTree, FavMenuItem, true);
    FavMenuItem->menuAction()->setVisible(true);
}

void TFavMenuMgr::AddFavMenuItems(const TFavDir &dir, QMenu *parent, bool topLevel)
{
    for (const TFavDir::TEntry &e : dir.DirList()) {
        const TFavDir &sub = *e.second;
        if (sub.IsEmpty())
            continue;
        auto *menu = new QMenu(FavNames::MenuCaption(FavNames::FavDisplayName(e.first)), parent);
        menu->setIcon(DirIcon);
        menu->menuAction()->setStatusTip(sub.RootPath);
        menu->menuAction()->setToolTip(sub.RootPath);
        menu->setToolTipsVisible(true);
        parent->addMenu(menu);
        // Deeper entries are not listed, as they go with the submenu that owns them.
        if (topLevel)
            FItems.append(menu);
        FillOnFirstShow(menu, sub);
    }
    for (const QString &name : dir.FileList) {
        const QString path = FavNames::JoinPath(dir.RootPath, name);
        auto *item = new QAction(FavNames::MenuCaption(FavNames::FavDisplayName(name)), parent);
        item->setStatusTip(path);
        item->setToolTip(path);
        item->setData(path);
        // MatchExtension gives upper case without the dot, so "plan.hwf" becomes "HWF" and then
        // ".HWF" before the comparison.
        const bool workspace =
            !WorkspaceExtension.isEmpty() &&
            QLatin1Char('.') + FavNames::MatchExtension(name) == WorkspaceExtension.toUpper();
        item->setIcon(workspace ? WorkspaceIcon : SQLFileIcon);
        connect(item, &QAction::triggered, this, [this, path] {
            if (FavRunProc)
                FavRunProc(path);
        });
        parent->addAction(item);
        if (topLevel)
            FItems.append(item);
    }
}

void TFavMenuMgr::FillOnFirstShow(QMenu *menu, const TFavDir &dir)
{
    // A plain pointer stays valid while the tree grows or moves, because each folder is held on
    // the heap by its parent.
    const TFavDir *d = &dir;
    connect(menu, &QMenu::aboutToShow, this, [this, menu, d] {
        if (menu->property(FilledProperty).toBool())
            return;
        // The mark lives on the menu itself, so opening it again does not add the entries twice.
        menu->setProperty(FilledProperty, true);
        AddFavMenuItems(*d, menu, false);
    });
}
