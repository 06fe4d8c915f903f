/*
 * Keeps the protocol rows in a vector and searches it from the front, as there are few of them.
 * The map owns the rows.
 */
#include "ProtocolMap.h"

void TProtocolMap::Add(const QString &DisplayName, std::unique_ptr<TProtocolInfo> Info)
{
    for (auto &row : m_rows)
        if (row.first.compare(DisplayName, Qt::CaseInsensitive) == 0) {
            // The row keeps its place and first spelling, but the old info is destroyed, so
            // pointers from an earlier Find become invalid.
            row.second = std::move(Info);
            return;
        }
    m_rows.emplace_back(DisplayName, std::move(Info));
}

TProtocolInfo *TProtocolMap::Find(const QString &DisplayName) const
{
    for (const auto &row : m_rows)
        if (row.first.compare(DisplayName, Qt::CaseInsensitive) == 0)
            return row.second.get();
    return nullptr;
}

QString TProtocolMap::DisplayNameOf(const QString &DisplayName) const
{
    for (const auto &row : m_rows)
        if (row.first.compare(DisplayName, Qt::CaseInsensitive) == 0)
            return row.first;
    return QString();
}

QStringList TProtocolMap::Keys() const
{
    QStringList keys;
    for (const auto &row : m_rows)
        keys.append(row.first);
    return keys;
}
