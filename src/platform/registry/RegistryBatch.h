#pragma once

#include "platform/registry/Registry.h"

#include <QStringList>

// Groups the writes this thread makes to one root into one update of its file: inside the
// batch every write shows at once to this process, and the file is rewritten once, at the
// end, by a locked read-modify-write that replays the writes onto what the file then holds.
// For callers that store many values together (a full options save). Batches nest; the
// outermost one writes.
class TRegistryBatch
{
public:
    explicit TRegistryBatch(TRegRoot root = HKEY_CURRENT_USER);
    // Commits when Commit() was not called; a failure there is only reported.
    ~TRegistryBatch();

    TRegistryBatch(const TRegistryBatch &) = delete;
    TRegistryBatch &operator=(const TRegistryBatch &) = delete;

    // Writes the batch now; raises ERegistryException when the file cannot be written. On the
    // main thread, once the shell gathers its writes (TRegistryHive), the batch joins them
    // instead: it reaches the file with the rest of the user action, off the window's thread,
    // and a failure is told when it is met.
    void Commit();

private:
    TRegRoot m_root;
    bool m_done = false;
};

// For the shell: the main thread's writes are gathered into one rewrite per user action and
// written off that thread from now on (TRegistryHive::GatherMainThreadWrites).
void GatherMainThreadRegistryWrites();
// Writes what was gathered and waits for it; false when a gathered write since the last call
// was lost, *reasons (when given) saying why.
bool FlushRegistryWrites(QStringList *reasons = nullptr);
