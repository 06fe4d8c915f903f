#include "platform/sync/OffThreadCall.h"
#include "platform/sync/ResourceShortage.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <exception>
#include <memory>

namespace {
int g_depth = 0; // main thread only

// Runs call on a thread of its own while this (the main) thread serves events with flags, and
// throws its exception again; off the main thread, or without an application object, in place.
// A counted wait is what OffMainThreadCallActive reports.
void RunOnThreadOfItsOwn(const std::function<void()> &call, QEventLoop::ProcessEventsFlags flags,
                         bool counted)
{
    if (!CallGoesOffMainThread()) {
        call();
        return;
    }
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&call, &failure] {
        try {
            call();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    // Queued: events the call posted before it ended (a connection's own signals) are delivered
    // first, so they have run when this returns, as they would have for a call made in place.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    g_depth += counted;
    ResourceShortage::StartOrEnd(*thread);
    loop.exec(flags);
    g_depth -= counted;
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

bool CallGoesOffMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void CallOffMainThread(const std::function<void()> &call)
{
    RunOnThreadOfItsOwn(call, QEventLoop::ExcludeUserInputEvents, true);
}

void RunOffMainThreadServingInput(const std::function<void()> &work)
{
    RunOnThreadOfItsOwn(work, QEventLoop::AllEvents, false);
}

bool OffMainThreadCallActive()
{
    return g_depth > 0;
}
