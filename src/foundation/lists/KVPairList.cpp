/*
 * Maps keys to values both ways and keeps a text copy of the pairs in the registry. Load and Save
 * move the whole list under the registry lock, while AddPair, DeleteKey and DeleteKeys edit memory
 * first and, in synchronised mode, replay the same edit on the stored text through storeChange.
 * Both routes share the lookup helpers and the text conversion, so memory and store match keys and
 * values by the same rule. Load has to come first, because it sets the path, value name and mode
 * that decide whether the later calls touch the registry.
 */
#include "KVPairList.h"

#include "foundation/CommaText.h"
#include "foundation/settings/RegistryLock.h"

namespace {

using TPairs = TKVPairList::TPairs;

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

qsizetype indexOfKey(const TPairs &pairs, const QString &key)
{
    for (qsizetype i = 0; i < pairs.size(); ++i)
        if (same(pairs.at(i).first, key))
            return i;
    return -1;
}

qsizetype indexOfValue(const TPairs &pairs, const QString &value)
{
    for (qsizetype i = 0; i < pairs.size(); ++i)
        if (same(pairs.at(i).second, value))
            return i;
    return -1;
}

void removeValue(TPairs &pairs, const QString &value)
{
    const qsizetype i = indexOfValue(pairs, value);
    if (i >= 0)
        pairs.removeAt(i);
}

void removeKey(TPairs &pairs, const QString &key)
{
    const qsizetype i = indexOfKey(pairs, key);
    if (i >= 0)
        pairs.removeAt(i);
}

// Replaces the value in place or appends a new pair, without looking for another key that holds
// the same value. Callers therefore remove or reject a duplicate value first; otherwise values
// would stop being unique.
void setKey(TPairs &pairs, const QString &key, const QString &value)
{
    const qsizetype i = indexOfKey(pairs, key);
    if (i >= 0)
        pairs[i].second = value;
    else
        pairs.append({key, value});
}

// The stored comma text's pairs; the first pair that holds a value keeps it.
TPairs pairsFromText(const QString &stored)
{
    TPairs pairs;
    const QStringList items = SplitStrictCommaText(stored);
    // Stops before a last key that has no value. The items a, 1, b, 1, a, 2, c give just a=2: b is
    // skipped because a holds 1, the second a replaces that value, and c has no partner.
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        const QString &key = items.at(i);
        const QString &value = items.at(i + 1);
        if (key.isEmpty() || value.isEmpty() || indexOfValue(pairs, value) >= 0)
            continue;
        setKey(pairs, key, value);
    }
    return pairs;
}

QString textFromPairs(const TPairs &pairs)
{
    QStringList items;
    for (const auto &pair : pairs)
        items << pair.first << pair.second;
    return StrictCommaText(items);
}

QString withRoot(const QString &path)
{
    return path.startsWith(QLatin1Char('\\')) ? path : QLatin1Char('\\') + path;
}

} // namespace

void TKVPairList::Load(const QString &ARegPath, const QString &ARegKey,
                       TKVStorageOption AStorageOption, TKVRegKeyOption ARegKeyOption)
{
    // Emptied before the early return and before the lock, so a load that reads nothing leaves an
    // empty list and not the pairs of an earlier path.
    FPairList.clear();
    FRegPath = ARegPath;
    FRegKey = ARegKey;
    FStorageOption = AStorageOption;
    FRegKeyOption = ARegKeyOption;
    if (AStorageOption == TKVStorageOption::stsoNone || FRegPath.isEmpty() || FRegKey.isEmpty())
        return;
    RunLockedRegUpdate([this] {
        TRegistry reg(HKEY_CURRENT_USER);
        if (reg.OpenKeyReadOnly(withRoot(FRegPath)))
            ReadPairsFromRegistry(reg, FPairList);
    });
}

void TKVPairList::Save()
{
    // Save replaces the stored text without merging. In synchronised mode it does nothing, since
    // each edit has already been sent to the store and a full write could drop pairs from another
    // copy.
    if (FStorageOption != TKVStorageOption::stsoManual || FRegPath.isEmpty() || FRegKey.isEmpty())
        return;
    RunLockedRegUpdate([this] {
        TRegistry reg(HKEY_CURRENT_USER);
        if (reg.OpenKey(withRoot(FRegPath), true))
            WritePairsToRegistry(reg, FPairList);
    });
}

// The old holder of the value goes first to keep values unique: with a=1 and b=2, adding a with 2
// drops b and leaves a=2. An empty key only removes.
void TKVPairList::AddPair(const QString &AKey, const QString &AVal)
{
    removeValue(FPairList, AVal);
    if (!AKey.isEmpty())
        setKey(FPairList, AKey, AVal);
    if (FStorageOption == TKVStorageOption::stsoSynched)
        StoreAddPair(AKey, AVal);
}

void TKVPairList::DeleteKey(const QString &AKey)
{
    removeKey(FPairList, AKey);
    // The empty value makes StoreAddPair take its branch that removes the key.
    if (FStorageOption == TKVStorageOption::stsoSynched)
        StoreAddPair(AKey, QString());
}

void TKVPairList::DeleteKeys(const QStringList &AKeyArray)
{
    for (const QString &key : AKeyArray)
        removeKey(FPairList, key);
    // The whole array goes into one stored update, so the lock is taken once and not per key.
    if (FStorageOption == TKVStorageOption::stsoSynched)
        StoreDeleteKeys(AKeyArray);
}

QString TKVPairList::GetKeyFromVal(const QString &AVal) const
{
    const qsizetype i = indexOfValue(FPairList, AVal);
    return i >= 0 ? FPairList.at(i).first : QString();
}

QString TKVPairList::GetValFromKey(const QString &AKey) const
{
    const qsizetype i = indexOfKey(FPairList, AKey);
    return i >= 0 ? FPairList.at(i).second : QString();
}

void TKVPairList::storeChange(const std::function<void(TPairs &)> &change)
{
    if (FRegPath.isEmpty() || FRegKey.isEmpty())
        return;
    RunLockedRegUpdate([&] {
        TRegistry reg(HKEY_CURRENT_USER);
        if (!reg.OpenKey(withRoot(FRegPath), true))
            return;
        // Made on what the file holds when it is written: pairs another running copy stored
        // or deleted meanwhile stay as it left them.
        reg.UpdateString(FRegKey, [change](const QString &stored) {
            // Parsing and rewriting also tidies the stored text: incomplete pairs and repeated
            // values are gone after the first change.
            TPairs pairs = pairsFromText(stored);
            change(pairs);
            return textFromPairs(pairs);
        });
    });
}

void TKVPairList::StoreAddPair(const QString &AKey, const QString &AVal)
{
    storeChange([AKey, AVal](TPairs &stored) {
        if (!AVal.isEmpty()) {
            removeValue(stored, AVal);
            if (!AKey.isEmpty())
                setKey(stored, AKey, AVal);
        } else {
            removeKey(stored, AKey);
        }
    });
}

void TKVPairList::StoreDeleteKeys(const QStringList &AKeyArray)
{
    storeChange([AKeyArray](TPairs &stored) {
        for (const QString &key : AKeyArray)
            removeKey(stored, key);
    });
}

void TKVPairList::ReadPairsFromRegistry(const TRegistry &reg, TPairs &pairs) const
{
    QString stored;
    reg.ReadText(FRegKey, stored); // a value of another type reads as none (and is told)
    pairs = pairsFromText(stored);
}

void TKVPairList::WritePairsToRegistry(TRegistry &reg, const TPairs &pairs) const
{
    reg.WriteString(FRegKey, textFromPairs(pairs));
}
