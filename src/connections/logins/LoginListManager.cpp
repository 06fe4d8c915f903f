#include "LoginListManager.h"

#include "foundation/CommaText.h"
#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/lists/KorvaneNVPList.h"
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
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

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

bool TLoginListManager::KeyLess::operator()(const QString &a, const QString &b) const
{
    const QString la = a.toLower(), lb = b.toLower();
    if (la == lb)
        return false;
    const int c = QString::localeAwareCompare(la, lb);
    return c != 0 ? c < 0 : la < lb;
}

TLoginListManager::TLoginListManager() : FMutex(QStringLiteral("KorvaneRegWrite")) {}

TLoginListManager::~TLoginListManager()
{
    Clear();
    UnlockRegistryList();
}

void TLoginListManager::Clear()
{
    FViewList.clear();
    FItemList.clear();
}

bool TLoginListManager::LockRegistryList()
{
    if (FLocked)
        return false;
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

QString TLoginListManager::ReadStoredItem(const QString &ValueName) const
{
    TRegistry reg(RegRootKey);
    if (!reg.OpenKeyReadOnly(RegPath))
        return QString();
    return StrictCommaText(SplitStrictCommaText(reg.ReadString(ValueName)));
}

void TLoginListManager::WriteStoredItem(const QString &ValueName, const QString &Text)
{
    TRegistry reg(RegRootKey);
    if (!reg.OpenKey(RegPath, true))
        return;
    TKorvaneNVPList list;
    list.LoadFromCommaList(reg.ReadString(ValueName), true);
    TKorvaneNVPList incoming;
    incoming.LoadFromCommaList(Text, true);
    // An older stored form is chosen by its marker name before the current one; once the
    // current form is written over it, the marker must go or the change would never be read.
    if (incoming.NameExists(QStringLiteral("VER"))) {
        QStringList kept;
        for (const QString &item : list.Items()) {
            const QString name = item.section(QLatin1Char('='), 0, 0);
            if (!item.contains(QLatin1Char('=')) ||
                (name.compare(QLatin1String("QLN"), Qt::CaseInsensitive) != 0 &&
                 name.compare(QLatin1String("Version"), Qt::CaseInsensitive) != 0))
                kept.append(item);
        }
        list.LoadFromCommaList(StrictCommaText(kept), true);
    }
    list.LoadFromCommaList(Text, false);
    reg.WriteString(ValueName, list.GetCommaList());
}

void TLoginListManager::DeleteStoredItem(const QString &ValueName)
{
    TRegistry reg(RegRootKey);
    if (reg.OpenKey(RegPath, false))
        reg.DeleteValue(ValueName);
}

void TLoginListManager::ReportNotStored(const QString &KeyName) const
{
    const QString what =
        KeyName.isEmpty()
            ? QStringLiteral("The removal of the saved passwords was not stored")
            : QStringLiteral("The change to the saved login \"%1\" was not stored").arg(KeyName);
    ShowMessageDialog(what + QStringLiteral(": another program holds the lock of the saved-login "
                                            "list. Try again later."),
                      mtWarning, {mbOK});
}

void TLoginListManager::ReadAdminPasswordSaving()
{
    // Any non-empty value forbids saved passwords, "0" included, as for the other
    // administrative restrictions.
    const QString key = QStringLiteral("Software\\Korvane\\Special");
    const QString name = QStringLiteral("NoPasswordSaving");
    if (!ReadRegStringValue(HKEY_LOCAL_MACHINE, key, name, QString()).isEmpty() ||
        !ReadRegStringValue(HKEY_CURRENT_USER, key, name, QString()).isEmpty())
        AdminPasswordSaving = false;
}

void TLoginListManager::Load()
{
    // Reads are consistent without the lock (the registry file is replaced atomically); the
    // lock only keeps the load from overlapping another copy's write when it can be had.
    const bool locked = LockRegistryList();
    struct Unlock
    {
        TLoginListManager *m;
        bool on;
        ~Unlock()
        {
            if (on)
                m->UnlockRegistryList();
        }
    } unlock{this, locked};

    ReadAdminPasswordSaving();
    Clear();
    TRegistry reg(RegRootKey);
    const QStringList names = reg.OpenKeyReadOnly(RegPath) ? reg.GetValueNames() : QStringList();
    for (const QString &name : names) {
        const QString text = ReadStoredItem(name);
        if (text.isEmpty())
            continue;
        auto item = std::make_unique<TLoginItem>();
        try {
            item->SetAsString(text);
        } catch (const Exception &e) {
            // A damaged value is left in the store untouched and skipped here.
            qWarning("Saved login \"%s\" could not be read: %s", qPrintable(name),
                     qPrintable(e.Message()));
            continue;
        }
        if (!AllowPasswordSaving())
            item->SetPasswordEnc(QString());
        if (FItemList.find(name) == FItemList.end())
            FItemList.emplace(name, std::move(item));
    }
    ClearFilter();
}

bool TLoginListManager::AddItem(TLoginItem *ALoginItem)
{
    std::unique_ptr<TLoginItem> owned(ALoginItem);
    const QString base = ALoginItem->KeyName();
    QString key = base;
    for (int n = 1; FItemList.find(key) != FItemList.end(); ++n)
        key = base + QLatin1Char('_') + QString::number(n);
    ALoginItem->SetKeyName(key);
    FItemList.emplace(key, std::move(owned));
    FViewList.append(ALoginItem);
    Sort();
    if (!LockRegistryList())
        return false;
    try {
        WriteStoredItem(key, ALoginItem->AsString());
    } catch (...) {
        UnlockRegistryList();
        throw;
    }
    UnlockRegistryList();
    return true;
}

void TLoginListManager::Add(TLoginItem *ALoginItem)
{
    if (!AddItem(ALoginItem))
        ReportNotStored(ALoginItem->KeyName());
}

void TLoginListManager::SaveModifiedItem(const QString &OriginalKeyName, TLoginItem *ALoginItem)
{
    // A rename onto another login's key would overwrite that login.
    const TLoginItem *holder = GetLoginItem(ALoginItem->KeyName());
    if (holder && holder != ALoginItem)
        throw Exception(QStringLiteral("A saved login named \"%1\" already exists.")
                            .arg(ALoginItem->KeyName()));
    if (!AllowPasswordSaving())
        ALoginItem->SetPasswordEnc(QString());
    if (!LockRegistryList()) {
        ReportNotStored(ALoginItem->KeyName());
        return;
    }
    try {
        // A rename is one update of the store: the old value never goes without the new.
        TRegistryBatch batch(RegRootKey);
        if (OriginalKeyName != ALoginItem->KeyName())
            DeleteStoredItem(OriginalKeyName);
        WriteStoredItem(ALoginItem->KeyName(), ALoginItem->AsString());
        batch.Commit();
    } catch (...) {
        UnlockRegistryList();
        throw;
    }
    UnlockRegistryList();
    // Keep the key list in step with a renamed record.
    for (auto it = FItemList.begin(); it != FItemList.end(); ++it) {
        if (it->second.get() == ALoginItem && it->first != ALoginItem->KeyName()) {
            std::unique_ptr<TLoginItem> owned = std::move(it->second);
            FItemList.erase(it);
            FItemList.emplace(ALoginItem->KeyName(), std::move(owned));
            break;
        }
    }
}

void TLoginListManager::Delete(TLoginItem *ALoginItem, bool FreeIt)
{
    if (LockRegistryList()) {
        try {
            DeleteStoredItem(ALoginItem->KeyName());
        } catch (...) {
            UnlockRegistryList();
            throw;
        }
        UnlockRegistryList();
    } else {
        ReportNotStored(ALoginItem->KeyName());
    }
    FViewList.removeAll(ALoginItem);
    for (auto it = FItemList.begin(); it != FItemList.end(); ++it) {
        if (it->second.get() == ALoginItem) {
            if (!FreeIt)
                (void)it->second.release();
            FItemList.erase(it);
            break;
        }
    }
}

void TLoginListManager::RemovePasswords()
{
    if (!LockRegistryList()) {
        ReportNotStored(QString());
        return;
    }
    try {
        TRegistryBatch batch(RegRootKey);
        TRegistry reg(RegRootKey);
        const QStringList names =
            reg.OpenKeyReadOnly(RegPath) ? reg.GetValueNames() : QStringList();
        for (const QString &name : names) {
            TLoginItem item;
            try {
                item.SetAsString(ReadStoredItem(name));
            } catch (const Exception &) {
                continue;
            }
            if (item.KeyName().isEmpty() || item.PasswordEnc().isEmpty())
                continue;
            item.SetPasswordEnc(QString());
            WriteStoredItem(item.KeyName(), item.AsString());
        }
        batch.Commit();
    } catch (...) {
        UnlockRegistryList();
        throw;
    }
    UnlockRegistryList();
}

TLoginItem *TLoginListManager::GetLoginItem(int AIndex) const
{
    if (AIndex < 0 || AIndex >= FViewList.size())
        throw EArgumentOutOfRange(QStringLiteral("Argument out of range"));
    return FViewList.at(AIndex);
}

TLoginItem *TLoginListManager::GetLoginItem(const QString &AKeyName) const
{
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
    return item ? GetIndexOfLoginItem(item) : -1;
}

TLoginItem *TLoginListManager::FindLoginItem(const QString &AUsername,
                                             const QString &ADatabase) const
{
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
        if (direction < 0)
            c = -c;
        if (c == 0)
            return a->SortOrder < b->SortOrder;
        return c < 0;
    });
}

bool TLoginListManager::HasColors() const
{
    return std::any_of(FItemList.cbegin(), FItemList.cend(), [](const auto &p) {
        const QString c = p.second->BGColor();
        return !c.isEmpty() && c != QLatin1String("Default");
    });
}

void TLoginListManager::ClearFilter()
{
    FViewList = AllItems();
    Sort();
}

void TLoginListManager::SetFilter(TViewItem AViewItem, const QString &AValue)
{
    FViewList.clear();
    const bool prefix = AValue.endsWith(QLatin1String("..."));
    const QString wanted = prefix ? AValue.left(AValue.size() - 3) : AValue;
    for (const auto &[key, item] : FItemList) {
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
    if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("Version,")))
        lines.removeFirst();
    QStringList notStored;
    for (const QString &line : std::as_const(lines)) {
        try {
            auto item = std::make_unique<TLoginItem>();
            item->SetAsString(line);
            if (item->KeyName().isEmpty())
                continue;
            if (!AllowPasswordSaving())
                item->SetPasswordEnc(QString());
            TLoginItem *raw = item.release();
            if (!AddItem(raw))
                notStored.append(raw->KeyName());
        } catch (const Exception &) {
            // A line that cannot be read is left out; the rest of the file still counts.
        }
    }
    if (!notStored.isEmpty())
        ReportNotStored(notStored.join(QStringLiteral("\", \"")));
}
