#pragma once

#include <functional>

// The registry lock "KorvaneRegWrite", held by full option loads and saves, the string tables
// and the login window's settings. The wait lasts up to RegWriteTimeoutMs; after a timeout the
// work goes ahead without the lock (it only keeps running copies from interleaving), and only
// a wait that fails outright skips it. Returns false when the work was skipped. The lock is
// released also when work raises. A registry write failure (ERegistryException) ends the work
// and goes no further: the registry warnings tell it.
constexpr int RegWriteTimeoutMs = 10000;
bool RunRegWriteLocked(const std::function<void()> &work);
