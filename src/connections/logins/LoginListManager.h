#pragma once

#include "LoginItem.h"

#include "platform/Exception.h"
#include "platform/mutex/NamedMutex.h"
#include "platform/registry/Registry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

// A change to the saved-login list that the registry refused; the message names the login.
TAVRIMOOR_EXCEPTION(ELoginNotStored, Exception);

// What Refresh found that other running copies stored since this list read the store.
struct TLoginListRefresh
{
    QStringList Changed; // keys of the logins read again, in place
    QStringList Gone;    // keys of the logins renamed or deleted: they left the list, freed
    bool Added = false;  // logins new to the list joined it
    bool Any() const { return Added || !Changed.isEmpty() || !Gone.isEmpty(); }
};

// Every saved login of the current user, kept as one string value per login under RegPath
// and shown as a view: all logins, or those that pass a filter, sorted by one column. Every
// change is stored at once under the named mutex "KorvaneRegWrite"; a write merges its pairs
// into the stored value, so pairs this program does not write survive. A change that cannot
// be stored is never dropped silently: when the lock is not obtained the user is told so and
// the call returns false (an added or changed record stays in memory, a deleted one stays in
// the list); when the registry refuses the write, ELoginNotStored is raised.
//
// Running copies share the store: every change (add, save, delete) lands only where the
// stored login still holds what this list last read or wrote of it, and a save writes only
// the fields its user changed. Where another copy has changed, renamed or deleted the login
// since, nothing is written, the user is told (as of any setting another copy changed) and
// the call returns false; Refresh then takes in what the other copy stored.
class TLoginListManager
{
public:
    TLoginListManager();
    ~TLoginListManager();
    TLoginListManager(const TLoginListManager &) = delete;
    TLoginListManager &operator=(const TLoginListManager &) = delete;

    int Count() const { return int(FViewList.size()); }
    void Clear();
    bool AllowPasswordSaving() const { return AdminPasswordSaving && UserPasswordSaving; }

    void Load();
    // Reads the store again, as Load, keeping the records of unchanged logins (and the view's
    // filter and order for them): changed logins are read again in place, logins gone from
    // the store leave the list, new ones join the view.
    TLoginListRefresh Refresh();
    // One saved login read straight from the registry by its key (letter case ignored), as
    // Load would have made it; null when there is none or it cannot be read. Leaves the list
    // as it is: a caller that needs one login need not load many thousand.
    std::unique_ptr<TLoginItem> ReadLogin(const QString &AKeyName);
    // Takes ownership; a key that clashes with a record of the list or with a login another
    // running copy has stored meanwhile becomes "Key_1", "Key_2" ...
    bool Add(TLoginItem *ALoginItem);
    // Raises Exception when the record was renamed onto the key of another record of the list;
    // a new key that another running copy has stored meanwhile gets the "_1" suffix instead.
    bool SaveModifiedItem(const QString &OriginalKeyName, TLoginItem *ALoginItem);
    // Frees the record when FreeIt and the deletion was stored.
    bool Delete(TLoginItem *ALoginItem, bool FreeIt);
    // Rewrites every stored login without its password (the records in memory keep theirs).
    bool RemovePasswords();

    // Raises EArgumentOutOfRange for a position outside the view.
    TLoginItem *GetLoginItem(int AIndex) const;
    TLoginItem *GetLoginItem(const QString &AKeyName) const;
    int GetIndexOfLoginItem(const TLoginItem *LoginItem) const;
    int GetIndexOfLoginItem(const QString &KeyName) const;
    TLoginItem *FindLoginItem(const QString &AUsername, const QString &ADatabase) const;
    void FillLoginStringList(TViewItem AViewItem, QStringList &AStringList) const;

    void Sort();
    // Sorts after Renamed took a new key: among the records whose sort values equal its own it
    // stands where its key puts it, as after a load, instead of where its old key stood.
    void SortRenamed(TLoginItem *Renamed);
    bool HasColors() const;
    void ClearFilter();
    // A value ending in "..." selects by the text before it.
    void SetFilter(TViewItem AViewItem, const QString &AValue);
    // The value taken as it is (Prefix false) or as a prefix, whatever it ends with.
    void SetFilter(TViewItem AViewItem, const QString &AValue, bool Prefix);
    // Key, or Key_1, Key_2 ..., that no other record of the list (but Self) holds.
    QString UnusedKey(const QString &Key, const TLoginItem *Self) const
    {
        return FreeKey(Key, QStringList(), Self);
    }

    void ExportToFile();
    void ImportFromFile();

    // Every record in key order.
    QList<TLoginItem *> AllItems() const;
    // The key list's key of a record (the name of its registry value).
    QString ListKeyOf(const TLoginItem *ALoginItem) const;

    TRegRoot RegRootKey = HKEY_CURRENT_USER;
    QString RegPath = QStringLiteral("\\Software\\Korvane\\RivazA\\List");
    bool UserPasswordSaving = true;
    TViewItem SortColumn = viKeyName;
    int SortDirection = 1;
    TViewItemSet ViewItems = AllViewItems;
    // How long a change waits for the registry lock.
    int LockTimeoutMs = 5000;

private:
    struct KeyLess
    {
        bool operator()(const QString &a, const QString &b) const;
    };

    class TListLock;

    bool LockRegistryList();
    void UnlockRegistryList();
    QStringList StoredNames() const;
    // Key, or Key_1, Key_2 ..., free in the key list (but for Self) and among Stored.
    QString FreeKey(const QString &Key, const QStringList &Stored, const TLoginItem *Self) const;
    void CommitBatch(class TRegistryBatch &Batch, const QString &What) const;
    // What this list last read or wrote of a stored login; none when it found none.
    std::optional<QString> ReadText(const QString &ValueName) const;
    // Sets (Text given) or deletes the stored login ValueName only where it still holds Read;
    // false when another running copy changed it since (told). Raises ELoginNotStored when the
    // registry refuses.
    bool StoreItem(const QString &ValueName, const std::optional<QString> &Read,
                   const std::optional<QString> &Text);
    void NoteRead(const QString &ValueName, const std::optional<QString> &Text);
    // The stored logins as the registry holds them now, name and text.
    QList<QPair<QString, QString>> StoredLogins() const;
    void ReadAdminPasswordSaving();
    // The record of one stored text; null for an empty or unreadable text (reported).
    std::unique_ptr<TLoginItem> MakeItem(const QString &Name, const QString &Value) const;
    // Adds to memory and stores: whether it was stored; none when the lock was not obtained.
    std::optional<bool> AddItem(TLoginItem *ALoginItem);
    // What was not stored, and why (by default: the lock was not obtained).
    void ReportNotStored(const QString &What, const QString &Reason = QString()) const;

    std::map<QString, std::unique_ptr<TLoginItem>, KeyLess> FItemList;
    // The stored text of every login as this list last read or wrote it.
    std::map<QString, QString, KeyLess> FStoredTexts;
    QList<TLoginItem *> FViewList;
    bool FLocked = false;
    TNamedMutex FMutex;
    bool AdminPasswordSaving = true;
};
