#pragma once

#include "ProtocolInfo.h"

#include <QStringList>

#include <memory>
#include <vector>

// Display name -> protocol row; names compare ignoring letter case; rows keep the order in
// which they were added (the order of the lists the user sees).
class TProtocolMap
{
public:
    void Add(const QString &DisplayName, std::unique_ptr<TProtocolInfo> Info);
    // None when absent.
    TProtocolInfo *Find(const QString &DisplayName) const;
    // The name as the table spells it; empty when absent.
    QString DisplayNameOf(const QString &DisplayName) const;
    QStringList Keys() const;
    int Count() const { return int(m_rows.size()); }

private:
    std::vector<std::pair<QString, std::unique_ptr<TProtocolInfo>>> m_rows;
};
