/*
 * Holds a table of texts sorted by key and exchanges it with one registry value. changeEntry is
 * the one place that inserts entries, so values set by callers and values parsed by
 * SetAllFromString get the same letter case and order. The storage mode, root, path and value name
 * are public fields that must be set before a load, a save or a synchronised SetValue.
 */
#include "KVStringTable.h"

#include "foundation/CommaText.h"
#include "foundation/options/RegWriteLock.h"
#include "foundation/strings/StringCase.h"

namespace {

QString withRoot(const QString &path)
{
    return path.startsWith(QLatin1Char('\\')) ? path : QLatin1Char('\\') + path;
}

} // namespace

int TKVStringTable::GetKeyIndex(const QString &Key) const
{
    for (qsizetype i = 0; i < InternalList.size(); ++i)
        if (InternalList.at(i).Key.compare(Key, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Removes the old entry, then inserts the new one, and derives the result from both steps. For a
// key already present, an empty value gives staDeleted and any other value staUpdated, even if the
// text is the same; for an absent key they give staNone and staAdded.
TKVSTAction TKVStringTable::changeEntry(const QString &Key, const QString &Value)
{
    const QString key = UpperCaseKeys ? UpperCaseAscii(Key) : Key;
    const QString value = UpperCaseValuesWOraCheck && !Value.contains(QLatin1Char('"'))
                              ? UpperCaseAscii(Value)
                              : Value;
    TKVSTAction result = TKVSTAction::staNone;
    const int existing = GetKeyIndex(key);
    if (existing >= 0) {
        InternalList.removeAt(existing);
        result = TKVSTAction::staDeleted;
    }
    if (!value.isEmpty()) {
        // Finds the first key that is not smaller: B goes to index 1 between A and C.
        // GetKeyByIndex and the stored text rely on this order.
        qsizetype at = 0;
        while (at < InternalList.size() &&
               InternalList.at(at).Key.compare(key, Qt::CaseInsensitive) < 0)
            ++at;
        InternalList.insert(at, Entry{key, TKVStringObj{value}});
        result =
            result == TKVSTAction::staDeleted ? TKVSTAction::staUpdated : TKVSTAction::staAdded;
    }
    return result;
}

TKVSTAction TKVStringTable::SetValue(const QString &Key, const QString &Value)
{
    // stsoBegEnd also takes this path, so its changes stay in memory until SaveToStorage is
    // called.
    if (StorageOption != TStringTableStorageOption::stsoSynched)
        return changeEntry(Key, Value);
    TKVSTAction result = TKVSTAction::staNone;
    RunRegWriteLocked([&] {
        // When the key opens, this replaces the list, and entries that were never stored are lost.
        // When it does not open, the list in memory is kept and written out with the change.
        ReadFromRegistry();
        result = changeEntry(Key, Value);
        WriteToRegistry();
    });
    return result;
}

QString TKVStringTable::GetValue(const QString &Key) const
{
    // Character by character, like the stored keys: a full upper-casing would turn "maße"
    // into "MASSE", which no stored key matches.
    const int i = GetKeyIndex(UpperCaseKeys ? UpperCasePositional(Key) : Key);
    return i >= 0 ? InternalList.at(i).Obj.Txt : QString();
}

QString TKVStringTable::GetKeyByIndex(int Index) const
{
    return Index >= 0 && Index < InternalList.size() ? InternalList.at(Index).Key : QString();
}

QString TKVStringTable::GetValByIndex(int Index) const
{
    return Index >= 0 && Index < InternalList.size() ? InternalList.at(Index).Obj.Txt : QString();
}

QString TKVStringTable::GetAllAsString() const
{
    QStringList pieces;
    for (const Entry &entry : InternalList)
        pieces << StrictCommaText({entry.Key, entry.Obj.Txt});
    return pieces.join(QLatin1Char(','));
}

// Later pairs win, and an empty value deletes: the items A, 1, a, 2, B leave A=2, with the
// unpaired B ignored.
void TKVStringTable::SetAllFromString(const QString &InputString)
{
    InternalList.clear();
    const QStringList items = SplitStrictCommaText(InputString);
    for (qsizetype i = 0; i + 1 < items.size(); i += 2)
        changeEntry(items.at(i), items.at(i + 1));
}

// Takes no lock itself; SetValue and LoadFromStorage call it with the lock held.
void TKVStringTable::ReadFromRegistry()
{
    TRegistry reg(RegRootKey);
    if (reg.OpenKeyReadOnly(withRoot(RegPath)))
        SetAllFromString(reg.ReadString(RegValueName));
}

void TKVStringTable::WriteToRegistry()
{
    TRegistry reg(RegRootKey);
    if (reg.OpenKey(withRoot(RegPath), true))
        reg.WriteString(RegValueName, GetAllAsString());
}

void TKVStringTable::LoadFromStorage()
{
    RunRegWriteLocked([this] { ReadFromRegistry(); });
}

void TKVStringTable::SaveToStorage()
{
    RunRegWriteLocked([this] { WriteToRegistry(); });
}
