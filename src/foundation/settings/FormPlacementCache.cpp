/*
 * Keeps the latest placement text per value name in one process-wide hash table, which the public
 * functions reach only while holding one mutex.
 */
#include "FormPlacementCache.h"

#include <QHash>
#include <QMutex>

namespace {
QMutex g_mutex;
// Built on first use; call it with g_mutex held.
QHash<QString, QString> &cache()
{
    static QHash<QString, QString> table;
    return table;
}
} // namespace

bool FindCachedFormPlacement(const QString &valueName, QString &text)
{
    QMutexLocker locker(&g_mutex);
    const auto it = cache().constFind(valueName);
    if (it == cache().constEnd())
        return false;
    text = *it;
    return true;
}

void CacheFormPlacement(const QString &valueName, const QString &text)
{
    QMutexLocker locker(&g_mutex);
    cache().insert(valueName, text);
}

void ClearFormPlacementCache()
{
    QMutexLocker locker(&g_mutex);
    cache().clear();
}
