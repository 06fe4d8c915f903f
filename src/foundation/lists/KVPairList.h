#pragma once

#include "platform/registry/Registry.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

enum class TKVStorageOption
{
    stsoNone,
    stsoManual,
    stsoSynched
};
enum class TKVRegKeyOption
{
    strkSingle,
    strkMultiple
};

// A two-way map in which keys and values are both unique, letter case ignored, storable as
// one string value under HKEY_CURRENT_USER: the strict comma text of key 1, value 1, key 2,
// value 2 and so on (the order carries no meaning).
//
// In synchronised mode every change is merged at once into the stored value under the lock
// "KorvaneMRURegWrite" (4 s; skipped when not obtained): the stored pairs are read afresh,
// the one change applied and the result written, so that changes another running copy made
// meanwhile survive. The in-memory pairs are not refreshed from the stored ones. In manual
// mode the owner calls Save.
class TKVPairList
{
public:
    using TPairs = QList<QPair<QString, QString>>;

    TKVPairList() = default;

    // Empties the list, records the arguments and, unless AStorageOption is stsoNone, reads
    // the stored pairs; a stored value that is not a text reads as none (told once among the
    // registry warnings).
    void Load(const QString &ARegPath, const QString &ARegKey, TKVStorageOption AStorageOption,
              TKVRegKeyOption ARegKeyOption = TKVRegKeyOption::strkSingle);
    // Manual mode only: writes every pair.
    void Save();

    // Removes the pair holding AVal, then (for a non-empty AKey) sets AKey to AVal.
    void AddPair(const QString &AKey, const QString &AVal);
    void DeleteKey(const QString &AKey);
    void DeleteKeys(const QStringList &AKeyArray);
    QString GetKeyFromVal(const QString &AVal) const;
    QString GetValFromKey(const QString &AKey) const;

    const TPairs &InternalDict() const { return FPairList; }
    TKVStorageOption StorageOption() const { return FStorageOption; }
    TKVRegKeyOption RegKeyOption() const { return FRegKeyOption; }

private:
    void StoreAddPair(const QString &AKey, const QString &AVal);
    void StoreDeleteKeys(const QStringList &AKeyArray);
    void storeChange(const std::function<void(TPairs &)> &change);
    void ReadPairsFromRegistry(const TRegistry &reg, TPairs &pairs) const;
    void WritePairsToRegistry(TRegistry &reg, const TPairs &pairs) const;

    TKVRegKeyOption FRegKeyOption = TKVRegKeyOption::strkSingle;
    TKVStorageOption FStorageOption = TKVStorageOption::stsoNone;
    TRegRoot FRegRootKey = HKEY_CURRENT_USER;
    QString FRegPath;
    QString FRegKey;
    TPairs FPairList;
};
