#pragma once

#include <QString>

class TMainActionList;

// Moves the actions' shortcuts between the action list and a registry section of the program
// key ("ShortCuts" for an empty name), which holds only the shortcuts that differ from the
// built-in ones: per action name "-1" or nothing keeps the built-in key, "" removes it, a
// decimal number is the stored 16-bit shortcut. Running copies are kept apart by the named
// mutex "Korvane" + section (waited for up to 10 s; a time-out goes on without it, a failed
// wait skips the work).
namespace ShortcutStore {

constexpr int MutexTimeoutMs = 10000;

// Applies the stored shortcuts. A value that is no whole number, or a shortcut the list
// refuses, leaves the built-in one. The keys are applied afterwards.
void LoadShortcuts(const TMainActionList &list, const QString &section = QString());
// Stores the differences from the built-in shortcuts (a removed built-in shortcut is written
// as "0") and removes the entries of shortcuts back at their built-in key, value by value:
// another running copy's entry for a shortcut this copy left as it loaded it stands.
void SaveShortcuts(const TMainActionList &list, const QString &section = QString());
// Gives every action its built-in shortcut back and applies the keys.
void ResetShortcuts(const TMainActionList &list);

} // namespace ShortcutStore
