#pragma once

#include <QKeySequence>

#include <vector>

// For a list of key sequences in action-list order, whether each one owns its key: the first
// action carrying a key takes it, later ones sharing it get none (two actions on one key would
// make the key do nothing at all). Empty sequences own nothing.
std::vector<bool> ShortcutOwners(const std::vector<QKeySequence> &keys);
