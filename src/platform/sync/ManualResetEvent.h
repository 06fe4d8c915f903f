#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// An event that stays set until it is reset; safe to use from any thread. A query tab owns one
// as its cancel event (set by Stop on the main thread, tested by the query worker), and each
// work item of the worker carries one as its cancellation token.
class TManualResetEvent
{
public:
    explicit TManualResetEvent(bool initiallySet = false) : m_set(initiallySet) {}
    TManualResetEvent(const TManualResetEvent &) = delete;
    TManualResetEvent &operator=(const TManualResetEvent &) = delete;

    void SetEvent();
    void ResetEvent();
    // Tests the state without waiting.
    bool IsSignalled() const;
    // Waits until the event is set or the time is up (negative: no limit); true when set.
    bool WaitFor(int timeoutMs) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    // Changed under the mutex (for the waits); read without it by IsSignalled, which a fetch
    // asks between every two rows.
    std::atomic<bool> m_set;
};

// The cancel event a caller hands to the worker; shared between its owner and the work items.
using TCancelEvent = std::shared_ptr<TManualResetEvent>;
