#pragma once

#include <QString>

// Placement texts saved during this process, by value name alone (the registry key they were
// saved under is not part of the key). Entries are never removed.
bool FindCachedFormPlacement(const QString &valueName, QString &text);
void CacheFormPlacement(const QString &valueName, const QString &text);
// Forgets every placement: a fresh start of the settings (the tests' each window starts anew).
void ClearFormPlacementCache();
