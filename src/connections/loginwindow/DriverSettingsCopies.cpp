/*
 * Keeps a private snapshot of the protocol records, so edits can be applied together or simply
 * dropped with the object. The constructor copies the records, Change edits a copy and flags it,
 * and CopyModifiedTo carries the flagged ones to a table.
 */
#include "DriverSettingsCopies.h"

#include "connections/connmanager/ProtocolMap.h"

TDriverSettingsCopies::TDriverSettingsCopies(const TProtocolMap &AMap)
{
    for (const QString &name : AMap.Keys()) {
        auto copy = std::make_unique<TProtocolInfo>(*AMap.Find(name));
        // The table's entry may already be flagged; clearing it makes the flag mean "changed
        // through this object".
        copy->Modified = false;
        FCopies.emplace_back(name, std::move(copy));
    }
}

QStringList TDriverSettingsCopies::Names() const
{
    QStringList names;
    for (const auto &[name, info] : FCopies)
        names << name;
    return names;
}

TProtocolInfo *TDriverSettingsCopies::Find(const QString &AName) const
{
    // The returned pointer stays owned by FCopies.
    for (const auto &[name, info] : FCopies)
        if (name.compare(AName, Qt::CaseInsensitive) == 0)
            return info.get();
    return nullptr;
}

void TDriverSettingsCopies::Change(const QString &AName, const QString &AFile32,
                                   const QString &AFile64, const QString &AProperties)
{
    if (TProtocolInfo *info = Find(AName)) {
        info->DriverFile32 = AFile32;
        info->DriverFile64 = AFile64;
        info->Properties = AProperties;
        info->Modified = true;
    }
}

bool TDriverSettingsCopies::CopyModifiedTo(TProtocolMap &AMap) const
{
    bool any = false;
    for (const auto &[name, info] : FCopies) {
        if (!info->Modified)
            continue;
        // A name AMap does not know is skipped and does not count towards the result.
        if (TProtocolInfo *target = AMap.Find(name)) {
            target->DriverFile32 = info->DriverFile32;
            target->DriverFile64 = info->DriverFile64;
            target->Properties = info->Properties;
            target->Modified = true;
            any = true;
        }
    }
    return any;
}
