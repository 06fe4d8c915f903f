/*
 * Runs queued items one after another on a thread of its own. Schedule adds an item and wakes Run,
 * which takes items from the front and signals m_idle once nothing is left. The queue, the running
 * token and the stop flag are shared between threads and are touched only under m_mutex.
 */
#include "BackgroundWorker.h"

#include "platform/sync/ResourceShortage.h"

#include <chrono>

TBackgroundWorker::TBackgroundWorker()
{
    m_thread.reset(QThread::create([this] { Run(); }));
    m_thread->setObjectName(QStringLiteral("QueryWorker"));
    ResourceShortage::StartOrEnd(*m_thread);
}

TBackgroundWorker::~TBackgroundWorker()
{
    Terminate();
}

void TBackgroundWorker::Schedule(TItem item)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return;
        // Each item gets a fresh token, so a CancelAll does not affect items scheduled after it.
        m_queue.push_back({std::move(item), std::make_shared<TManualResetEvent>()});
    }
    m_wake.notify_one();
}

void TBackgroundWorker::CancelAll()
{
    std::lock_guard lock(m_mutex);
    for (auto &queued : m_queue)
        queued.Token->SetEvent();
    if (m_running)
        m_running->SetEvent();
}

bool TBackgroundWorker::WaitFor(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    auto idle = [this] { return m_queue.empty() && !m_running; };
    if (timeoutMs < 0) {
        m_idle.wait(lock, idle);
        return true;
    }
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), idle);
}

void TBackgroundWorker::Terminate()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        for (auto &queued : m_queue)
            queued.Token->SetEvent();
    }
    m_wake.notify_all();
    if (m_thread) {
        // Joins the thread, so this must be called from a thread other than the worker. A second
        // call, such as the destructor's after an explicit Terminate, finds no thread and does
        // nothing here.
        m_thread->wait();
        m_thread.reset();
    }
}

void TBackgroundWorker::Run()
{
    for (;;) {
        TQueued queued;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty())
                return; // stop asked and nothing left
            queued = std::move(m_queue.front());
            m_queue.pop_front();
            if (m_stop)
                queued.Token->SetEvent();
            // Set under the same lock as the removal from the queue; otherwise WaitFor could see
            // an empty queue and no running item while this one is still to run.
            m_running = queued.Token;
        }
        // The items report their own failures; nothing may end the thread.
        try {
            if (queued.Token->IsSignalled() && queued.Item.Skip)
                queued.Item.Skip();
            else if (queued.Item.Execute)
                queued.Item.Execute(*queued.Token);
        } catch (...) {
        }
        queued = {}; // release what the item holds before it counts as done
        {
            std::lock_guard lock(m_mutex);
            m_running.reset();
            if (m_queue.empty())
                m_idle.notify_all();
        }
    }
}
