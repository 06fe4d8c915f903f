#pragma once

#include "platform/sync/ManualResetEvent.h"

#include <QThread>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// One background thread that runs work items strictly one at a time in the order they were
// scheduled. Each item has its own cancellation token: CancelAll signals the tokens of every
// item held (queued or running); an item whose token is signalled before it starts runs its
// Skip routine instead of Execute, when it has one.
class TBackgroundWorker
{
public:
    struct TItem
    {
        // Runs on the worker thread; the token tells that the item was cancelled.
        std::function<void(TManualResetEvent &token)> Execute;
        // Runs on the worker thread in place of Execute for an item cancelled before it
        // started; without one, Execute runs and sees the signalled token.
        std::function<void()> Skip;
    };

    TBackgroundWorker();
    // Terminates the worker.
    ~TBackgroundWorker();
    TBackgroundWorker(const TBackgroundWorker &) = delete;
    TBackgroundWorker &operator=(const TBackgroundWorker &) = delete;

    void Schedule(TItem item);
    // Signals the token of every item queued or running.
    void CancelAll();
    // Waits until no item is queued or running, at most timeoutMs (negative: no limit); true
    // when the worker became idle.
    bool WaitFor(int timeoutMs);
    // Lets the running item finish, cancels the queued ones (they still pass through Skip or
    // Execute, in order) and ends the thread. Later Schedule calls are dropped.
    void Terminate();

private:
    struct TQueued
    {
        TItem Item;
        std::shared_ptr<TManualResetEvent> Token;
    };

    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake; // work arrived or stop asked
    std::condition_variable m_idle; // queue drained and nothing running
    std::deque<TQueued> m_queue;
    std::shared_ptr<TManualResetEvent> m_running; // token of the running item
    bool m_stop = false;
    std::unique_ptr<QThread> m_thread;
};
