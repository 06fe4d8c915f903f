/*
 * Sets, resets and waits for a flag that releases every waiter until it is reset.
 */
#include "ManualResetEvent.h"

#include <chrono>

void TManualResetEvent::SetEvent()
{
    {
        // Without the lock the flag could change between a waiter's test and its sleep, and the
        // notification would be lost.
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
    m_changed.notify_all();
}

void TManualResetEvent::ResetEvent()
{
    std::lock_guard lock(m_mutex);
    m_set = false;
}

bool TManualResetEvent::IsSignalled() const
{
    return m_set.load(std::memory_order_acquire);
}

bool TManualResetEvent::WaitFor(int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    if (timeoutMs < 0) {
        m_changed.wait(lock, [this] { return m_set.load(); });
        return true;
    }
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return m_set.load(); });
}
