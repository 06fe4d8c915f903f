/*
 * Runs list builds on a pool of one thread, so they follow one another, and posts each result back
 * to the builder's own thread. The job picks the build by kind, lets go of its rows and only then
 * queues the completion. It shares the FGone flag with the builder, which lets the destructor cut
 * a running build short.
 */
#include "SchemaListBuilder.h"

#include "platform/db/DbDataSet.h"

#include <QMetaObject>

TSchemaListBuilder::TSchemaListBuilder(QObject *parent) : QObject(parent)
{
    FPool.setMaxThreadCount(1);
}

TSchemaListBuilder::~TSchemaListBuilder()
{
    // Must come before the wait: the job sees the flag at its next stop check, and the wait stays
    // short.
    FGone->store(true);
    FPool.waitForDone();
}

void TSchemaListBuilder::Start(quint64 Serial, TKvMetaType Kind, std::shared_ptr<TDbDataSet> Rows,
                               const TIdentCaseRules &Rules, TCancelEvent Cancel, TDone Done)
{
    // The destructor waits for the pool, so the builder outlives the job; a completion still
    // queued when it goes is dropped with it.
    FPool.start([owner = this, gone = FGone, Serial, Kind, rows = std::move(Rows), rules = Rules,
                 cancel = std::move(Cancel), done = std::move(Done)]() mutable {
        auto built = std::make_shared<TBuilt>();
        built->Serial = Serial;
        built->Kind = Kind;
        const auto stop = [&] { return gone->load() || (cancel && cancel->IsSignalled()); };
        if (rows) {
            using namespace SchemaObjectLists;
            if (Kind == zolTables)
                built->Objects = BuildTableObjects(*rows, rules, stop);
            else if (Kind == zolSProcs)
                built->Objects = BuildProcObjects(*rows, rules, stop);
            else {
                built->Captions = ResultSetCaptions(*rows);
                built->Objects = BuildFirstColumnObjects(*rows, stop);
            }
        }
        // Asked once more because a partial list looks just like a full one to the receiver.
        built->Stopped = stop();
        rows.reset();
        if (gone->load())
            return;
        QMetaObject::invokeMethod(
            owner,
            [built, done = std::move(done)] {
                if (done)
                    done(*built);
            },
            Qt::QueuedConnection);
    });
}

bool TSchemaListBuilder::WaitForIdle(int TimeoutMs)
{
    return FPool.waitForDone(TimeoutMs);
}
