#pragma once

#include "platform/mutex/NamedMutex.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

// Holds a named lock on another thread for as long as it lives, so that the test's own thread
// finds the lock taken.
class LockHeldElsewhere
{
public:
    explicit LockHeldElsewhere(const QString &name)
        : m_thread([this, name] {
              TNamedMutex lock(name);
              const bool got = lock.WaitFor(1000) == wrSignaled;
              m_held = true;
              while (!m_done)
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              if (got)
                  lock.Release();
          })
    {
        while (!m_held)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~LockHeldElsewhere()
    {
        m_done = true;
        m_thread.join();
    }
    LockHeldElsewhere(const LockHeldElsewhere &) = delete;
    LockHeldElsewhere &operator=(const LockHeldElsewhere &) = delete;

private:
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread; // last, so that the flags exist before it starts
};
