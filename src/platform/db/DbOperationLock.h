#pragma once

#include <QRecursiveMutex>

#include <atomic>

// The connection's recursive lock, held for the whole of each operation. It numbers the
// operations (the outermost lock of each), so a stop request can tell the operation it was
// meant for from the next one.
class TDbOperationLock
{
public:
    void lock()
    {
        m_mutex.lock();
        Entered();
    }
    bool tryLock(int timeoutMs = 0)
    {
        if (!m_mutex.tryLock(timeoutMs))
            return false;
        Entered();
        return true;
    }
    void unlock()
    {
        --m_depth;
        m_mutex.unlock();
    }
    // The number of the operation holding the lock, or of the last one.
    quint64 Serial() const { return m_serial.load(); }

    // Runs Wait, which hands work needing the lock to another thread and waits for it, with
    // every hold of the calling thread (the holder) given up meanwhile and taken back after.
    template <typename F> void Lend(F &&Wait)
    {
        struct TRetake
        {
            TDbOperationLock &Lock;
            const int Holds;
            ~TRetake()
            {
                for (int i = 0; i < Holds; ++i)
                    Lock.lock();
            }
        } retake{*this, m_depth};
        for (int i = 0; i < retake.Holds; ++i)
            unlock();
        Wait();
    }

private:
    void Entered()
    {
        // Only the holder touches the depth.
        if (m_depth++ == 0)
            ++m_serial;
    }

    QRecursiveMutex m_mutex;
    int m_depth = 0;
    std::atomic<quint64> m_serial{0};
};
