#pragma once

#include "connections/connmanager/ProtocolInfo.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TProtocolMap;

// Working copies of the protocol table's driver settings for the options dialog: edits go to
// the copies, and only Save hands the changed ones back to the table.
class TDriverSettingsCopies
{
public:
    explicit TDriverSettingsCopies(const TProtocolMap &AMap);

    QStringList Names() const;
    // None for an unknown name (letter case ignored).
    TProtocolInfo *Find(const QString &AName) const;
    // Marks the copy modified and stores the three texts in it.
    void Change(const QString &AName, const QString &AFile32, const QString &AFile64,
                const QString &AProperties);
    // Copies every modified entry into AMap (marked modified there); true when any was.
    bool CopyModifiedTo(TProtocolMap &AMap) const;

private:
    std::vector<std::pair<QString, std::unique_ptr<TProtocolInfo>>> FCopies;
};
