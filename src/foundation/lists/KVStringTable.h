#pragma once

#include "platform/registry/Registry.h"

#include <QList>
#include <QString>

enum class TStringTableStorageOption
{
    stsoNone,
    stsoBegEnd,
    stsoSynched
};
enum class TKVSTAction
{
    staNone,
    staAdded,
    staUpdated,
    staDeleted
};

// One value of a string table.
struct TKVStringObj
{
    QString Txt;
};

// A sorted key -> value table (keys compare without regard to letter case) storable as one
// string value: for each entry in key order the strict comma text of key and value, the
// pieces joined with ",". Keys, and values that hold no double quote, are upper-cased (ASCII
// letters only) unless switched off.
//
// In synchronised mode every SetValue reloads the stored table, applies the change and stores
// it, holding the lock "KorvaneRegWrite" (10 s; after a timeout the work goes ahead, a failed
// wait skips it and the change). LoadFromStorage and SaveToStorage act in every mode.
class TKVStringTable
{
public:
    TKVStringTable() = default;

    int Count() const { return int(InternalList.size()); }
    void Clear() { InternalList.clear(); }
    TKVSTAction SetValue(const QString &Key, const QString &Value);
    QString GetValue(const QString &Key) const;
    QString GetKeyByIndex(int Index) const;
    QString GetValByIndex(int Index) const;
    int GetKeyIndex(const QString &Key) const;
    QString GetAllAsString() const;
    void SetAllFromString(const QString &InputString);
    void LoadFromStorage();
    void SaveToStorage();

    TStringTableStorageOption StorageOption = TStringTableStorageOption::stsoNone;
    bool UpperCaseKeys = true;
    bool UpperCaseValuesWOraCheck = true;
    TRegRoot RegRootKey = HKEY_CURRENT_USER;
    QString RegPath;
    QString RegValueName;

private:
    struct Entry
    {
        QString Key;
        TKVStringObj Obj;
    };

    TKVSTAction changeEntry(const QString &Key, const QString &Value);
    void ReadFromRegistry();
    void WriteToRegistry();

    QList<Entry> InternalList; // in key order
};
