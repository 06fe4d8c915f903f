/*
 * One pass in list order settles ownership: Ctrl+S, an empty sequence and Ctrl+S again give true,
 * false, false.
 */
#include "shell/actions/ShortcutOwners.h"

#include <QSet>

std::vector<bool> ShortcutOwners(const std::vector<QKeySequence> &keys)
{
    std::vector<bool> owners(keys.size(), false);
    QSet<QKeySequence> taken;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].isEmpty() || taken.contains(keys[i]))
            continue;
        taken.insert(keys[i]);
        owners[i] = true;
    }
    return owners;
}
