#pragma once

#include <QString>

#include <functional>

class TNamedMutex;

// The registry lock "KorvaneMRURegWrite": keeps running copies from interleaving updates of
// placements, recent-file lists and other often rewritten values. Waits last at most
// MRURegWriteTimeoutMs; a lock not obtained in time skips the work silently.
constexpr int MRURegWriteTimeoutMs = 4000;
TNamedMutex &MRURegWriteLock();

// Reads a string value of an existing key under HKEY_CURRENT_USER while holding the lock;
// empty when the key or the value is missing, the value is not a text (reported once) or the
// lock was not obtained.
QString ReadLockedRegString(const QString &keyPath, const QString &valueName);
// Writes a string value (creating the key) while holding the lock; skipped when the key
// cannot be opened or the lock was not obtained. A failed write is only reported (registry
// warnings).
void WriteLockedRegString(const QString &keyPath, const QString &valueName, const QString &text);
// Changes a string value (creating the key) from what the settings file holds when it is
// written, while holding the lock: for lists several running copies add to. Skipped as
// WriteLockedRegString is.
void UpdateLockedRegString(const QString &keyPath, const QString &valueName,
                           const std::function<QString(const QString &)> &change);
// Runs proc while holding the lock (released also when proc raises); skipped when the lock
// was not obtained. A registry write failure (ERegistryException) ends proc and goes no
// further: it is among the registry warnings already.
void RunLockedRegUpdate(const std::function<void()> &proc);
