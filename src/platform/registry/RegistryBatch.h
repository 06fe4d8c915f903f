#pragma once

#include "platform/registry/Registry.h"

// Groups the writes this thread makes to one root into one update of its file: inside the
// batch every write shows at once to this process, and the file is rewritten once, at the
// end, by a locked read-modify-write that replays the writes onto what the file then holds.
// For callers that store many values together (a full options save). Batches nest; the
// outermost one writes.
class TRegistryBatch
{
public:
    explicit TRegistryBatch(TRegRoot root = HKEY_CURRENT_USER);
    ~TRegistryBatch(); // commits when Commit() was not called; a failure there is only reported

    TRegistryBatch(const TRegistryBatch &) = delete;
    TRegistryBatch &operator=(const TRegistryBatch &) = delete;

    // Writes the batch now; raises ERegistryException when the file cannot be written.
    void Commit();

private:
    TRegRoot m_root;
    bool m_done = false;
};
