#include "platform/sync/OffThreadCall.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <exception>
#include <memory>

namespace {
int g_depth = 0; // main thread only
} // namespace

void CallOffMainThread(const std::function<void()> &call)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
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
    ++g_depth;
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    --g_depth;
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}

bool OffMainThreadCallActive()
{
    return g_depth > 0;
}
