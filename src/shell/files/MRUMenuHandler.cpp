/*
 * Keeps a recent-files list in step in three places: the names in FNames, the entries of the menu,
 * and the stored list, reached through a TMRUList made afresh for each operation. Adding, removing
 * and clearing change FNames first, let FillMenu rebuild the menu from it, and then make the same
 * change to the stored list. That list may hold entries of other running copies, which the menu
 * takes in at the next RefreshMRUMenu. The free functions at the end work on one shared handler.
 */
#include "MRUMenuHandler.h"

#include "platform/files/FileNames.h"

#include <QAction>
#include <QMenu>

#include <utility>

QMenu *TKVMRUMenuHandler::MenuItem() const
{
    return FMRUItem;
}

bool TKVMRUMenuHandler::Configured() const
{
    // FMRUItem is a QPointer and turns null when the menu is destroyed, so the handler then counts
    // as unconfigured by itself.
    return !FRegKey.isEmpty() && !FRegItem.isEmpty() && FMRUItem;
}

std::optional<TMRUList> TKVMRUMenuHandler::Store() const
{
    if (!Configured())
        return std::nullopt;
    return TMRUList(FRegKey, FRegItem);
}

void TKVMRUMenuHandler::SetMaxItems(int Value)
{
    // Only the names in memory are cut: with nine names a Value of 4 drops the last five, while
    // the stored list keeps them until the next add. Raising the limit brings names back only
    // through RefreshMRUMenu.
    FMaxItems = qMax(1, Value);
    while (FNames.size() > FMaxItems)
        FNames.removeLast();
    FillMenu();
}

void TKVMRUMenuHandler::Initialize(QMenu *MRUItem, const QString &RegKey, const QString &RegItem,
                                   TFilenameClickedEvent FilenameClicked)
{
    FMRUItem = MRUItem;
    FRegKey = RegKey;
    FRegItem = RegItem;
    FFilenameClickedEvent = std::move(FilenameClicked);
    RefreshMRUMenu();
}

void TKVMRUMenuHandler::RefreshMRUMenu()
{
    const std::optional<TMRUList> store = Store();
    if (!store)
        return;
    FNames.clear();
    FillMenu();
    // The order also decides what the limit cuts: with A, B, C stored and FMaxItems 2, the steps
    // give C, then B C, then A B, so the newest stay.
    const QStringList stored = store->Read();
    // Added from the last to the first, each on top: the menu lists them in stored order.
    for (auto it = stored.crbegin(); it != stored.crend(); ++it)
        FNames = TMRUList::Added(FNames, *it, FMaxItems);
    FillMenu();
}

void TKVMRUMenuHandler::AddMRUFilename(const QString &FileName)
{
    const std::optional<TMRUList> store = Store();
    // The settings file holds text: a name with bytes that are no UTF-8 would come back as
    // another name, and the entry would open that file. Such a file is left off the list.
    if (!store || FileName.isEmpty() || FileNames::HoldsStrayBytes(FileName))
        return;
    FNames = TMRUList::Added(FNames, FileName, FMaxItems);
    FillMenu();
    store->Add(FileName, FMaxItems);
}

void TKVMRUMenuHandler::RemoveMRUFilename(const QString &FileName)
{
    // The menu alone is enough here: without a key or value name the entry still leaves the menu,
    // and Store() gives nothing to change.
    if (!FMRUItem)
        return;
    FNames = TMRUList::Removed(FNames, FileName);
    FillMenu();
    if (const std::optional<TMRUList> store = Store())
        store->Remove(FileName);
}

void TKVMRUMenuHandler::Clear()
{
    const std::optional<TMRUList> store = Store();
    if (!store)
        return;
    FNames.clear();
    FillMenu();
    store->Clear();
}

void TKVMRUMenuHandler::FillMenu()
{
    if (!FMRUItem)
        return;
    // Old entries go later: a click on one of them may be what changed the list.
    for (QAction *old : FMRUItem->actions()) {
        FMRUItem->removeAction(old);
        old->deleteLater();
    }
    for (int i = 0; i < FNames.size(); ++i) {
        const QString name = FNames[i];
        QString caption = name;
        // Qt reads a single "&" as a shortcut mark. It is doubled before the number goes on, so
        // that the mark of the number stays single: "a&b" in first place becomes "&1 a&&b".
        // Entries from the tenth on get no number.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (i < 9)
            caption = QLatin1Char('&') + QString::number(i + 1) + QLatin1Char(' ') + caption;
        QAction *item = FMRUItem->addAction(caption);
        item->setData(name);
        item->setToolTip(name);
        // The slot holds its own copy of the name, since the click may refill FNames. It also
        // holds this handler, which must live as long as the entries can be clicked.
        QObject::connect(item, &QAction::triggered, FMRUItem, [this, name] {
            if (FFilenameClickedEvent)
                FFilenameClickedEvent(name);
        });
    }
    FMRUItem->setEnabled(!FNames.isEmpty());
}

TKVMRUMenuHandler &RecentFilesHandler()
{
    static TKVMRUMenuHandler handler;
    return handler;
}

void InitRecentFiles(QMenu *MRUItem, const QString &RegKey, const QString &RegItem,
                     TKVMRUMenuHandler::TFilenameClickedEvent FilenameClicked)
{
    RecentFilesHandler().Initialize(MRUItem, RegKey, RegItem, std::move(FilenameClicked));
}

void AddToRecentFiles(const QString &FileName)
{
    RecentFilesHandler().AddMRUFilename(FileName);
}

void RemoveFromRecentFiles(const QString &FileName)
{
    RecentFilesHandler().RemoveMRUFilename(FileName);
}
