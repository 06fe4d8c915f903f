#pragma once

#include <QString>

#include <memory>

// Result of waiting for a named mutex. An abandoned lock (its owner died holding it) is
// released by the kernel and reported as wrSignaled: the caller owns the mutex then.
// wrAbandoned stays in the set for callers written against the wider platform result.
enum TWaitResult
{
    wrSignaled,
    wrTimeout,
    wrAbandoned,
    wrError
};

// A mutex shared by name with every running copy of the program of the same user: an
// exclusive flock on a lock file in a per-user folder (TAVRIMOOR_REGISTRY when set, else
// $XDG_RUNTIME_DIR, else Qt's runtime folder). Re-entrant for the owning thread; other threads
// of the process wait like other processes do. The kernel releases the lock when the process
// dies. Creating the object takes no lock.
class TNamedMutex
{
public:
    static constexpr int INFINITE = -1;

    explicit TNamedMutex(const QString &name);
    ~TNamedMutex(); // releases whatever this object still holds

    TNamedMutex(const TNamedMutex &) = delete;
    TNamedMutex &operator=(const TNamedMutex &) = delete;

    const QString &Name() const { return m_name; }

    // Waits up to timeoutMs (INFINITE: no limit; 0: just try). Every wait obtained must be
    // paired with one Release().
    TWaitResult WaitFor(int timeoutMs);
    void Release();

    // Test hook: when >= 0, every finite timeout is replaced by this many milliseconds
    // (INFINITE waits stay unlimited). -1 switches it off. Process-wide; the environment
    // variable TAVRIMOOR_MUTEX_TIMEOUT_MS sets it at start (for child processes of tests).
    static void SetTimeoutOverride(int ms);
    static int EffectiveTimeout(int timeoutMs);

    // Folder holding the lock files.
    static QString LockDirectory();

private:
    QString m_name;
    int m_held = 0; // waits obtained through this object and not yet released
};

// Scoped wait: waits in the constructor, releases in the destructor when obtained.
class TNamedMutexLocker
{
public:
    TNamedMutexLocker(TNamedMutex &mutex, int timeoutMs)
        : m_mutex(mutex), m_result(mutex.WaitFor(timeoutMs))
    {}
    ~TNamedMutexLocker()
    {
        if (Obtained())
            m_mutex.Release();
    }
    TNamedMutexLocker(const TNamedMutexLocker &) = delete;
    TNamedMutexLocker &operator=(const TNamedMutexLocker &) = delete;

    TWaitResult Result() const { return m_result; }
    bool Obtained() const { return m_result == wrSignaled || m_result == wrAbandoned; }

private:
    TNamedMutex &m_mutex;
    TWaitResult m_result;
};
