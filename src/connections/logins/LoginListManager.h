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

TAVRIMOOR_EXCEPTION(EArgumentOutOfRange, Exception);

// Every saved login of the current user, kept as one string value per login under RegPath
// and shown as a view: all logins, or those that pass a filter, sorted by one column. Every
// change is stored at once under the named mutex "KorvaneRegWrite"; a write merges its pairs
// into the stored value, so pairs this program does not write survive. A change that cannot
// be stored (lock not obtained) is kept in memory and the user is told so.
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
    // Takes ownership; a clashing key becomes "Key_1", "Key_2" ...
    void Add(TLoginItem *ALoginItem);
    // Raises Exception when the record was renamed onto the key of another record.
    void SaveModifiedItem(const QString &OriginalKeyName, TLoginItem *ALoginItem);
    void Delete(TLoginItem *ALoginItem, bool FreeIt);
    void RemovePasswords();

    // Raises EArgumentOutOfRange for a position outside the view.
    TLoginItem *GetLoginItem(int AIndex) const;
    TLoginItem *GetLoginItem(const QString &AKeyName) const;
    int GetIndexOfLoginItem(const TLoginItem *LoginItem) const;
    int GetIndexOfLoginItem(const QString &KeyName) const;
    TLoginItem *FindLoginItem(const QString &AUsername, const QString &ADatabase) const;
    void FillLoginStringList(TViewItem AViewItem, QStringList &AStringList) const;

    void Sort();
    bool HasColors() const;
    void ClearFilter();
    void SetFilter(TViewItem AViewItem, const QString &AValue);

    void ExportToFile();
    void ImportFromFile();

    // Every record in key order.
    QList<TLoginItem *> AllItems() const;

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

    bool LockRegistryList();
    void UnlockRegistryList();
    QString ReadStoredItem(const QString &ValueName) const;
    void WriteStoredItem(const QString &ValueName, const QString &Text);
    void DeleteStoredItem(const QString &ValueName);
    void ReadAdminPasswordSaving();
    // Adds to memory and stores; false when the lock was not obtained.
    bool AddItem(TLoginItem *ALoginItem);
    void ReportNotStored(const QString &KeyName) const;

    std::map<QString, std::unique_ptr<TLoginItem>, KeyLess> FItemList;
    QList<TLoginItem *> FViewList;
    bool FLocked = false;
    TNamedMutex FMutex;
    bool AdminPasswordSaving = true;
};
