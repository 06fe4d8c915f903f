#pragma once

#include "SchemaObjectLists.h"

#include "platform/sync/ManualResetEvent.h"
#include "shared/tasks/TaskEnums.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

class TDbDataSet;

// Turns a metadata result into the browser's object list on a thread of its own, from a copy
// of the identifier rules; the completion runs on the owner's (main) thread. A builder that
// is destroyed stops its work and calls nothing.
class TSchemaListBuilder : public QObject
{
    Q_OBJECT
public:
    struct TBuilt
    {
        quint64 Serial = 0;
        TKvMetaType Kind = zolNone;
        SchemaObjectLists::TObjectList Objects;
        QStringList Captions; // catalogs and schemas: their result's column captions
        bool Stopped = false;
    };
    using TDone = std::function<void(TBuilt &)>;

    explicit TSchemaListBuilder(QObject *parent = nullptr);
    ~TSchemaListBuilder() override;

    void Start(quint64 Serial, TKvMetaType Kind, std::shared_ptr<TDbDataSet> Rows,
               const TIdentCaseRules &Rules, TCancelEvent Cancel, TDone Done);
    // Waits until no build runs (tests and benchmarks); true when idle in time.
    bool WaitForIdle(int TimeoutMs);

private:
    QThreadPool FPool;
    std::shared_ptr<std::atomic<bool>> FGone = std::make_shared<std::atomic<bool>>(false);
};
