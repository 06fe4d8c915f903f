/*
 * Loads saved logins from registry values into records, shows them as a sorted or filtered view
 * and writes changes back value by value. FItemList owns the records by key, FViewList holds plain
 * pointers into it, and FStoredTexts remembers the text last read or written under each value
 * name. Load or Refresh fills all three. A change takes TListLock first, then goes through
 * StoreItem, which compares the remembered text with the store before writing. A pointer has to
 * leave FViewList before its record is freed, and FStoredTexts has to be set back when a batch
 * fails to commit.
 */
#include "LoginListManager.h"
#include "platform/ProgramLog.h"

#include "connections/aliases/AliasManager.h"
#include "foundation/CommaText.h"
#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/strings/RegistryRead.h"
#include "foundation/strings/TextFiles.h"
#include "platform/registry/RegistryBatch.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kExportName = QStringLiteral("LoginListExport.csv");

// Ordinal comparison with ASCII letters folded to one case.
int CompareAsciiCase(const QString &a, const QString &b)
{
    // Letters fold to capitals, so "abc" against "ABD" is decided at the third character, C before
    // D, and gives -1. Characters outside a to z keep their code, which puts "_" after every
    // letter.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        if (x >= u'a' && x <= u'z')
            x -= 32;
        if (y >= u'a' && y <= u'z')
            y -= 32;
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With an equal common part the shorter string comes first: "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Export and import share this request and differ only in the kind, so both offer the same file
// name and filter.
TFileDialogRequest ExportDialogRequest(TFileDialogRequest::Kind kind)
{
    TFileDialogRequest r;
    r.kind = kind;
    r.filters = {{QStringLiteral("LoginList Export File"), QStringLiteral("*.csv")}};
    r.defaultExtension = QStringLiteral("csv");
    r.fileName = kExportName;
    r.overwriteWarning = true;
    return r;
}

} // namespace

// Orders keys by locale but treats two as the same only when their lower-case forms are identical.
// Where the locale ranks different strings as equal, the plain comparison decides; without it the
// map would merge two separate logins into one.
bool TLoginListManager::KeyLess::operator()(const QString &a, const QString &b) const
{
    const QString la = a.toLower(), lb = b.toLower();
    if (la == lb)
        return false;
    const int c = QString::localeAwareCompare(la, lb);
    return c != 0 ? c < 0 : la < lb;
}

// Holds the list's registry lock for a scope, when it can be had.
class TLoginListManager::TListLock
{
public:
    // m_on is true only when this object took the lock itself, so the destructor cannot release
    // one that an outer scope holds.
    explicit TListLock(TLoginListManager &Owner) : m_owner(Owner), m_on(Owner.LockRegistryList()) {}
    ~TListLock()
    {
        if (m_on)
            m_owner.UnlockRegistryList();
    }
    TListLock(const TListLock &) = delete;
    TListLock &operator=(const TListLock &) = delete;
    bool Obtained() const { return m_on; }

private:
    TLoginListManager &m_owner;
    bool m_on;
};

TLoginListManager::TLoginListManager() : FMutex(QStringLiteral("KorvaneRegWrite")) {}

TLoginListManager::~TLoginListManager()
{
    Clear();
    UnlockRegistryList();
}

void TLoginListManager::Clear()
{
    // The view goes first because its pointers belong to the records freed on the next line.
    FViewList.clear();
    FItemList.clear();
    FStoredTexts.clear();
}

bool TLoginListManager::LockRegistryList()
{
    // Not re-entrant: while the lock is held a second request fails at once. A method that holds a
    // TListLock must therefore not call another that needs to obtain one.
    if (FLocked)
        return false;
    // Any outcome but wrSignaled counts as not obtained, and FLocked stays false so that nothing
    // is released later.
    if (FMutex.WaitFor(LockTimeoutMs) != wrSignaled) {
        return false;
    }
    FLocked = true;
    return true;
}

void TLoginListManager::UnlockRegistryList()
{
    if (FLocked) {
        FMutex.Release();
        FLocked = false;
    }
}

QStringList TLoginListManager::StoredNames() const
{
    TRegistry reg(RegRootKey);
    return reg.OpenKeyReadOnly(RegPath) ? reg.GetValueNames() : QStringList();
}

QString TLoginListManager::FreeKey(const QString &Key, const QStringList &Stored,
                                   const TLoginItem *Self) const
{
    // A key is taken when another record of the list has it or when Stored names it, letter case
    // ignored. Self is excused only in the list, so a caller has to remove the record's own old
    // name from Stored. With "Prod" and "prod_1" taken, a request for "Prod" yields "Prod_2".
    const auto taken = [&](const QString &key) {
        const auto it = FItemList.find(key);
        if (it != FItemList.end() && it->second.get() != Self)
            return true;
        return std::any_of(Stored.cbegin(), Stored.cend(), [&](const QString &name) {
            return name.compare(key, Qt::CaseInsensitive) == 0;
        });
    };
    QString free = Key;
    for (int n = 1; taken(free); ++n)
        free = Key + QLatin1Char('_') + QString::number(n);
    return free;
}

QString TLoginListManager::ListKeyOf(const TLoginItem *ALoginItem) const
{
    // Searched by pointer because a record may already carry an edited key name while the map
    // still files it under the stored one. A record outside the list answers with its own key
    // name.
    for (const auto &[key, item] : FItemList)
        if (item.get() == ALoginItem)
            return key;
    return ALoginItem->KeyName();
}

std::optional<QString> TLoginListManager::ReadText(const QString &ValueName) const
{
    // None means that no value is known under this name, which StoreItem treats differently from a
    // known but empty text.
    const auto it = FStoredTexts.find(ValueName);
    return it == FStoredTexts.end() ? std::nullopt : std::optional<QString>(it->second);
}

// The two optional texts select the operation: AddItem passes no Read, so the name must be unused;
// a deletion passes no Text; a plain save passes both.
bool TLoginListManager::StoreItem(const QString &ValueName, const std::optional<QString> &Read,
                                  const std::optional<QString> &Text)
{
    bool stored = false;
    try {
        TRegistry reg(RegRootKey);
        if (!reg.OpenKey(RegPath, Text.has_value()))
            return !Read; // nothing stored at all: a deletion is done
        stored = reg.ReplaceString(ValueName, Read, Text);
    } catch (const ERegistryException &e) {
        throw ELoginNotStored(QStringLiteral("The saved login \"%1\" was not stored: %2")
                                  .arg(ValueName, e.Message()));
    }
    // Only a write that went through updates the remembered text. After a refused one the older
    // text stays, and Refresh can still see that the store differs from it.
    if (stored)
        NoteRead(ValueName, Text);
    return stored;
}

void TLoginListManager::NoteRead(const QString &ValueName, const std::optional<QString> &Text)
{
    if (Text)
        FStoredTexts.insert_or_assign(ValueName, *Text);
    else
        FStoredTexts.erase(ValueName);
}

QList<QPair<QString, QString>> TLoginListManager::StoredLogins() const
{
    TRegistry reg(RegRootKey);
    return reg.OpenKeyReadOnly(RegPath) ? reg.ReadTextValues() : QList<QPair<QString, QString>>();
}

void TLoginListManager::CommitBatch(TRegistryBatch &Batch, const QString &What) const
{
    // Callers handle a single exception type: they catch ELoginNotStored, set FStoredTexts back
    // and pass it on.
    try {
        Batch.Commit();
    } catch (const ERegistryException &e) {
        throw ELoginNotStored(What + QStringLiteral(": ") + e.Message());
    }
}

void TLoginListManager::ReportNotStored(const QString &What, const QString &Reason) const
{
    ShowMessageDialog(What + QStringLiteral(": ") +
                          (Reason.isEmpty() ? QStringLiteral("another program holds the lock of "
                                                             "the saved-login list. Try again "
                                                             "later.")
                                            : Reason),
                      mtWarning, {mbOK});
}

void TLoginListManager::ReadAdminPasswordSaving()
{
    // Any non-empty value forbids saved passwords, "0" included, as for the other
    // administrative restrictions.
    const QString key = QStringLiteral("Software\\Korvane\\Special");
    const QString name = QStringLiteral("NoPasswordSaving");
    // The flag is only ever cleared, so a restriction seen once holds for the life of this object.
    // Either registry root is enough to impose it.
    if (!ReadRegStringValue(HKEY_LOCAL_MACHINE, key, name, QString()).isEmpty() ||
        !ReadRegStringValue(HKEY_CURRENT_USER, key, name, QString()).isEmpty())
        AdminPasswordSaving = false;
}

void TLoginListManager::Load()
{
    // Reads are consistent without the lock (the registry file is replaced atomically); the
    // lock only keeps the load from overlapping another copy's write when it can be had.
    const TListLock lock(*this);
    // Has to come before the loop, since MakeItem asks AllowPasswordSaving whether a record may
    // keep its password.
    ReadAdminPasswordSaving();
    Clear();
    // One read of the whole list: a look-up per login costs seconds with many thousand.
    for (const auto &[name, value] : StoredLogins()) {
        // The text is remembered even when no record can be made from it, which lets Refresh
        // recognise an unreadable value it has already met. Of two names that KeyLess holds equal,
        // the first one stands.
        if (!FStoredTexts.emplace(name, value).second)
            continue;
        if (std::unique_ptr<TLoginItem> item = MakeItem(name, value))
            FItemList.emplace(name, std::move(item));
    }
    // Builds the view from the records just loaded and sorts it; until then it is empty.
    ClearFilter();
}

TLoginListRefresh TLoginListManager::Refresh()
{
    ReadAdminPasswordSaving();
    std::map<QString, QString, KeyLess> stored;
    for (const auto &[name, value] : StoredLogins())
        stored.emplace(name, value);
    // Each record is judged by two texts: what the store holds now and what this list last knew.
    // Equal texts leave the record alone. Otherwise it is read again if the store has a readable
    // value under its key, and leaves the list if not. A record that was never stored has no known
    // text, so it takes the second path too.
    TLoginListRefresh found;
    for (auto it = FItemList.begin(); it != FItemList.end();) {
        const auto now = stored.find(it->first);
        const std::optional<QString> read = ReadText(it->first);
        std::unique_ptr<TLoginItem> again;
        if (now != stored.end() && read && now->second == *read) {
            ++it;
            continue;
        }
        if (now != stored.end())
            again = MakeItem(now->first, now->second);
        if (again) {
            // In place: the view and whoever shows the record keep it.
            const int32_t place = it->second->SortOrder;
            // The text comes from the new record and not from the raw value, so a password that
            // MakeItem removed stays out of the existing record as well.
            it->second->SetAsString(again->AsString());
            it->second->SortOrder = place;
            found.Changed << it->first;
            ++it;
        } else {
            found.Gone << it->first;
            // Taken out of the view before the erase frees the record, or the view would keep a
            // dangling pointer.
            FViewList.removeAll(it->second.get());
            it = FItemList.erase(it);
        }
    }
    for (const auto &[name, value] : stored) {
        // The second test passes over values that gave no record last time and have not changed
        // since, so they are not parsed and logged again at each refresh.
        if (FItemList.find(name) != FItemList.end() || ReadText(name) == value)
            continue;
        if (std::unique_ptr<TLoginItem> item = MakeItem(name, value)) {
            // Joins the view without a filter test, because the manager does not keep the filter
            // value after SetFilter.
            FViewList.append(item.get());
            FItemList.emplace(name, std::move(item));
            found.Added = true;
        }
    }
    // Replaced only now: both loops above compare against the earlier texts.
    FStoredTexts = std::move(stored);
    if (found.Any())
        Sort();
    return found;
}

std::unique_ptr<TLoginItem> TLoginListManager::MakeItem(const QString &Name,
                                                       const QString &Value) const
{
    const QString text = StrictCommaText(SplitStrictCommaText(Value));
    if (text.isEmpty())
        return nullptr;
    auto item = std::make_unique<TLoginItem>();
    try {
        item->SetAsString(text);
    } catch (const Exception &e) {
        // A damaged value is left in the store untouched and skipped here.
        qCWarning(lcProgram, "Saved login \"%s\" could not be read: %s", qPrintable(Name),
                  qPrintable(e.Message()));
        return nullptr;
    }
    // Only the record loses its password here. The registry value and FStoredTexts keep the full
    // text, so later comparisons with the store still match.
    if (!AllowPasswordSaving())
        item->SetPasswordEnc(QString());
    return item;
}

std::unique_ptr<TLoginItem> TLoginListManager::ReadLogin(const QString &AKeyName)
{
    // Read here as well, since a caller may ask for one login without ever having called Load.
    ReadAdminPasswordSaving();
    TRegistry reg(RegRootKey);
    // A value of another type is passed over and named among the registry warnings, as Load
    // does.
    QString text;
    if (AKeyName.isEmpty() || !reg.OpenKeyReadOnly(RegPath) || !reg.ReadText(AKeyName, text))
        return nullptr;
    return MakeItem(AKeyName, text);
}

std::optional<bool> TLoginListManager::AddItem(TLoginItem *ALoginItem)
{
    // Owns the record until the list takes it over, so an exception before that point frees it.
    // Once it is in the list, a failed write leaves it there, and ImportFromFile relies on this
    // when it names the record afterwards.
    std::unique_ptr<TLoginItem> owned(ALoginItem);
    if (!AllowPasswordSaving())
        ALoginItem->SetPasswordEnc(QString());
    const TListLock lock(*this);
    // Another running copy may have stored a login of this name since this list was loaded.
    const QString key =
        FreeKey(ALoginItem->KeyName(), lock.Obtained() ? StoredNames() : QStringList(), ALoginItem);
    // Set before AsString runs below, so that the stored text carries the same suffixed key as the
    // value name.
    ALoginItem->SetKeyName(key);
    // FreeKey found the key unused in the list, so the insertion succeeds. If it failed, the
    // record would be destroyed while ALoginItem is still in use.
    FItemList.emplace(key, std::move(owned));
    FViewList.append(ALoginItem);
    Sort();
    // None sets a missing lock apart from a refused write: Add shows a message for it, while
    // ImportFromFile gathers the names and reports them together.
    if (!lock.Obtained())
        return std::nullopt;
    // A login another copy stored under this name meanwhile is never written over (told).
    return StoreItem(key, std::nullopt, ALoginItem->AsString());
}

bool TLoginListManager::Add(TLoginItem *ALoginItem)
{
    const std::optional<bool> stored = AddItem(ALoginItem);
    if (stored)
        return *stored;
    ReportNotStored(
        QStringLiteral("The new saved login \"%1\" was not stored").arg(ALoginItem->KeyName()));
    return false;
}

bool TLoginListManager::SaveModifiedItem(const QString &OriginalKeyName, TLoginItem *ALoginItem)
{
    // A rename onto another login's key would overwrite that login.
    const TLoginItem *holder = GetLoginItem(ALoginItem->KeyName());
    // Finding the record itself is fine: its key is unchanged or differs only in letter case.
    if (holder && holder != ALoginItem)
        throw Exception(QStringLiteral("A saved login named \"%1\" already exists.")
                            .arg(ALoginItem->KeyName()));
    if (!AllowPasswordSaving())
        ALoginItem->SetPasswordEnc(QString());
    const QString what = QStringLiteral("The change to the saved login \"%1\" was not stored")
                             .arg(ALoginItem->KeyName());
    const TListLock lock(*this);
    if (!lock.Obtained()) {
        ReportNotStored(what);
        return false;
    }
    // Compared with letter case, so "prod" to "Prod" is a rename too and the value is stored again
    // under the new spelling.
    const bool renamed = OriginalKeyName != ALoginItem->KeyName();
    if (renamed) {
        // Another running copy may have stored a login under the new name meanwhile.
        QStringList stored = StoredNames();
        // The login's own old name must not block the new one. If "prod" stayed in the names,
        // changing it to "Prod" would end as "Prod_1".
        stored.removeIf([&](const QString &name) {
            return name.compare(OriginalKeyName, Qt::CaseInsensitive) == 0;
        });
        ALoginItem->SetKeyName(FreeKey(ALoginItem->KeyName(), stored, ALoginItem));
    }
    // Both remembered texts are kept from before the writes, because StoreItem changes
    // FStoredTexts ahead of the commit.
    const std::optional<QString> read = ReadText(OriginalKeyName);
    const std::optional<QString> readNew = ReadText(ALoginItem->KeyName());
    const QString text = ChangedLoginText(read.value_or(QString()), *ALoginItem);
    // Nothing to write, so the call succeeds without touching the store.
    if (!renamed && read == text)
        return true;
    bool stored = false;
    {
        // A rename is one update of the store: the old value never goes without the new.
        TRegistryBatch batch(RegRootKey);
        // Renaming "Test" to "Live" removes "Test" if it still holds the text last read, then
        // writes "Live" if that name is still unused. If the second step is refused, "Test" is put
        // back with its old text. If the first is refused, nothing is written.
        if (!renamed) {
            stored = StoreItem(OriginalKeyName, read, text);
        } else if (StoreItem(OriginalKeyName, read, std::nullopt)) {
            stored = StoreItem(ALoginItem->KeyName(), std::nullopt, text);
            if (stored) // its table aliases go with it
                GetAliasManager().ChangeConnKey(OriginalKeyName, ALoginItem->KeyName());
            else // the old one stays as it was
                StoreItem(OriginalKeyName, std::nullopt, read);
        }
        try {
            CommitBatch(batch, what);
        } catch (const ELoginNotStored &) {
            // The commit failed, so the store never received what StoreItem noted. Without this
            // the next save would expect a text that is not there and be refused.
            NoteRead(OriginalKeyName, read);
            NoteRead(ALoginItem->KeyName(), readNew);
            throw;
        }
    }
    // The map key is left as it was, so ListKeyOf still gives the name the login is stored under.
    if (!stored)
        return false;
    // Keep the key list in step with a renamed record.
    for (auto it = FItemList.begin(); it != FItemList.end(); ++it) {
        if (it->second.get() == ALoginItem && it->first != ALoginItem->KeyName()) {
            // A map key cannot be changed in place. The record is moved out before the erase,
            // which would otherwise free it, and is then filed under its new key.
            std::unique_ptr<TLoginItem> owned = std::move(it->second);
            FItemList.erase(it);
            FItemList.emplace(ALoginItem->KeyName(), std::move(owned));
            break;
        }
    }
    return true;
}

bool TLoginListManager::Delete(TLoginItem *ALoginItem, bool FreeIt)
{
    // The list's key and not the record's own name, which may have been edited without being
    // saved.
    const QString key = ListKeyOf(ALoginItem);
    {
        const TListLock lock(*this);
        if (!lock.Obtained()) {
            // The login stays where it is, in the list as in the store.
            ReportNotStored(QStringLiteral("The saved login \"%1\" was not deleted").arg(key));
            return false;
        }
        // Written now, so that a failure is told here.
        TRegistryBatch batch(RegRootKey);
        const std::optional<QString> read = ReadText(key);
        const bool deleted = StoreItem(key, read, std::nullopt);
        try {
            CommitBatch(batch, QStringLiteral("The saved login \"%1\" was not deleted").arg(key));
        } catch (const ELoginNotStored &) {
            // StoreItem had already forgotten the text; with it back, the deletion can be tried
            // again against the right value.
            NoteRead(key, read);
            throw;
        }
        // Another running copy changed it since: its change stands, and so does the login.
        if (!deleted)
            return false;
    }
    FViewList.removeAll(ALoginItem);
    for (auto it = FItemList.begin(); it != FItemList.end(); ++it) {
        if (it->second.get() == ALoginItem) {
            // Without FreeIt the caller becomes the owner, and the erase destroys only an emptied
            // pointer.
            if (!FreeIt)
                (void)it->second.release();
            FItemList.erase(it);
            break;
        }
    }
    return true;
}

bool TLoginListManager::RemovePasswords()
{
    const QString what = QStringLiteral("The removal of the saved passwords was not stored");
    const TListLock lock(*this);
    if (!lock.Obtained()) {
        ReportNotStored(what);
        return false;
    }
    // A whole copy, since the loop may change many entries before the single commit decides
    // whether they count.
    const std::map<QString, QString, KeyLess> texts = FStoredTexts;
    TRegistryBatch batch(RegRootKey);
    // Works from the store as it is now, so logins that other copies added are covered, and the
    // text just read serves as the expected one in StoreItem.
    for (const auto &[name, value] : StoredLogins()) {
        TLoginItem item;
        try {
            item.SetAsString(StrictCommaText(SplitStrictCommaText(value)));
        } catch (const Exception &) {
            continue; // left as it is, as the load leaves it
        }
        if (item.KeyName().isEmpty())
            continue;
        // Every readable value is rewritten under its own name: an older form keeps cipher text
        // in items that the record no longer shows (a positional or long-name password).
        item.SetPasswordEnc(QString());
        StoreItem(name, value, MergeStoredLoginText(value, item.AsString()));
    }
    try {
        CommitBatch(batch, what);
    } catch (const ELoginNotStored &) {
        // The batch was refused as a whole, so every remembered text goes back to its former
        // state.
        FStoredTexts = texts;
        throw;
    }
    return true;
}

TLoginItem *TLoginListManager::GetLoginItem(int AIndex) const
{
    // Positions count within the view, so the same index can mean another login after a sort or a
    // filter.
    if (AIndex < 0 || AIndex >= FViewList.size())
        throw EArgumentOutOfRange(QStringLiteral("Argument out of range"));
    return FViewList.at(AIndex);
}

TLoginItem *TLoginListManager::GetLoginItem(const QString &AKeyName) const
{
    // Searches the whole list, so a login hidden by the filter is found as well.
    const auto it = FItemList.find(AKeyName);
    return it == FItemList.end() ? nullptr : it->second.get();
}

int TLoginListManager::GetIndexOfLoginItem(const TLoginItem *LoginItem) const
{
    return int(FViewList.indexOf(const_cast<TLoginItem *>(LoginItem)));
}

int TLoginListManager::GetIndexOfLoginItem(const QString &KeyName) const
{
    const TLoginItem *item = GetLoginItem(KeyName);
    // -1 stands both for an unknown key and for a login that the filter hides.
    return item ? GetIndexOfLoginItem(item) : -1;
}

TLoginItem *TLoginListManager::FindLoginItem(const QString &AUsername,
                                             const QString &ADatabase) const
{
    // Several logins may share a user name and database; the first in key order is returned.
    for (const auto &[key, item] : FItemList)
        if (item->Username.compare(AUsername, Qt::CaseInsensitive) == 0 &&
            item->Database.compare(ADatabase, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

void TLoginListManager::FillLoginStringList(TViewItem AViewItem, QStringList &AStringList) const
{
    QStringList values;
    for (const auto &[key, item] : FItemList) {
        const QString v = item->GetViewItemValue(AViewItem).trimmed();
        // Values that differ only in letter case count once, in the spelling met first in key
        // order: "HR" and then "hr" leave just "HR". Entries already in AStringList are not
        // compared and stay in front.
        const bool seen = std::any_of(values.cbegin(), values.cend(), [&](const QString &x) {
            return x.compare(v, Qt::CaseInsensitive) == 0;
        });
        if (!seen)
            values.append(v);
    }
    std::stable_sort(values.begin(), values.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    AStringList.append(values);
}

void TLoginListManager::Sort()
{
    if (FViewList.size() <= 1)
        return;
    // std::sort does not keep the order of equal elements, so each record's present position is
    // noted and used below to settle ties.
    for (int i = 0; i < FViewList.size(); ++i)
        FViewList[i]->SortOrder = i;
    const TViewItem column = SortColumn;
    const int direction = SortDirection;
    std::sort(FViewList.begin(), FViewList.end(), [&](TLoginItem *a, TLoginItem *b) {
        const QString va = a->GetViewItemValue(column), vb = b->GetViewItemValue(column);
        int c = 0;
        if (!va.isEmpty() && !vb.isEmpty())
            c = CompareAsciiCase(va, vb);
        else if (va.isEmpty() != vb.isEmpty())
            c = va.isEmpty() ? 1 : -1;
        // Negated after blanks are ranked, so records without a value stand last in ascending
        // order and first in descending order. Ties are settled by position and do not turn round
        // with the direction.
        if (direction < 0)
            c = -c;
        if (c == 0)
            return a->SortOrder < b->SortOrder;
        return c < 0;
    });
}

void TLoginListManager::SortRenamed(TLoginItem *Renamed)
{
    // A record hidden by the filter is not in the view, so nothing is moved and only the sort
    // runs.
    if (FViewList.removeOne(Renamed)) {
        const auto at = std::find_if(FViewList.begin(), FViewList.end(), [&](TLoginItem *i) {
            return CompareAsciiCase(i->KeyName(), Renamed->KeyName()) > 0;
        });
        FViewList.insert(at, Renamed);
    }
    Sort();
}

bool TLoginListManager::HasColors() const
{
    // Looks at every record, shown or not. An empty colour and "Default" both count as none.
    return std::any_of(FItemList.cbegin(), FItemList.cend(), [](const auto &p) {
        const QString c = p.second->BGColor();
        return !c.isEmpty() && c != QLatin1String("Default");
    });
}

void TLoginListManager::ClearFilter()
{
    // Starts from key order, so records with equal values in the sort column end up ordered by
    // key.
    FViewList = AllItems();
    Sort();
}

void TLoginListManager::SetFilter(TViewItem AViewItem, const QString &AValue)
{
    // "HR..." becomes the prefix "HR", while "HR" alone has to match the whole value.
    const bool prefix = AValue.endsWith(QLatin1String("..."));
    SetFilter(AViewItem, prefix ? AValue.left(AValue.size() - 3) : AValue, prefix);
}

void TLoginListManager::SetFilter(TViewItem AViewItem, const QString &wanted, bool prefix)
{
    FViewList.clear();
    for (const auto &[key, item] : FItemList) {
        // The record's value is trimmed but the wanted text is not, so blanks around the latter
        // prevent a match.
        const QString v = item->GetViewItemValue(AViewItem).trimmed();
        if (prefix ? v.startsWith(wanted, Qt::CaseInsensitive)
                   : v.compare(wanted, Qt::CaseInsensitive) == 0)
            FViewList.append(item.get());
    }
    Sort();
}

QList<TLoginItem *> TLoginListManager::AllItems() const
{
    QList<TLoginItem *> all;
    for (const auto &[key, item] : FItemList)
        all.append(item.get());
    return all;
}

void TLoginListManager::ExportToFile()
{
    if (FItemList.empty())
        return;
    QString text;
    // Writes all records in key order, whatever the view shows, with one line for each.
    for (const auto &[key, item] : FItemList)
        text += item->AsString() + QStringLiteral("\r\n");
    const TFileDialogResult r =
        GetDialogProvider().FileDialog(ExportDialogRequest(TFileDialogRequest::Save));
    if (!r.accepted || r.files.isEmpty())
        return;
    SaveTextFile(text, r.files.first(), TEncoding::UTF8());
}

void TLoginListManager::ImportFromFile()
{
    const TFileDialogResult r =
        GetDialogProvider().FileDialog(ExportDialogRequest(TFileDialogRequest::Open));
    if (!r.accepted || r.files.isEmpty())
        return;
    TEncoding encoding = GetFileBOMEncoding(r.files.first());
    QStringList lines = LoadTextFile(r.files.first(), encoding)
                            .split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // A leading line that starts with "Version," is dropped before the records are read.
    if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("Version,")))
        lines.removeFirst();
    QStringList notStored;
    QString reason;
    for (const QString &line : std::as_const(lines)) {
        auto item = std::make_unique<TLoginItem>();
        try {
            item->SetAsString(line);
        } catch (const Exception &) {
            continue; // a line that cannot be read is left out; the rest of the file still counts
        }
        // Without a key there is no value name to store the login under.
        if (item->KeyName().isEmpty())
            continue;
        if (!AllowPasswordSaving())
            item->SetPasswordEnc(QString());
        // Ownership passes to AddItem, so it is released first; otherwise two owners would free
        // the same record. The raw pointer stays valid afterwards because the list holds the
        // record.
        TLoginItem *raw = item.release();
        try {
            if (!AddItem(raw).value_or(false))
                notStored.append(raw->KeyName());
        } catch (const ELoginNotStored &e) {
            notStored.append(raw->KeyName()); // in the list, not in the store
            reason = e.Message();
        }
    }
    // Reported once after the loop, so a lock that cannot be had does not bring up a message for
    // each line.
    if (!notStored.isEmpty())
        ReportNotStored(QStringLiteral("The imported saved logins \"%1\" were not stored")
                            .arg(notStored.join(QStringLiteral("\", \""))),
                        reason);
}
