#pragma once

#include "TaskResult.h"
#include "TaskResultMetaData.h"

#include <QObject>
#include <QPointer>

#include <functional>

// A completion callback of a work item. It runs on the main thread; when it was given an owner
// it runs only while that owner exists (an item whose owner was destroyed completes silently).
template <typename TResult> struct TTaskDoneCallback
{
    TTaskDoneCallback() = default;
    TTaskDoneCallback(QObject *owner, std::function<void(TResult &)> method)
        : Owner(owner), Bound(owner != nullptr), Method(std::move(method))
    {}

    // False when it was bound to an owner that is gone, or has nothing to call.
    bool CanRun() const { return Method && (!Bound || !Owner.isNull()); }

    QPointer<QObject> Owner;
    bool Bound = false;
    std::function<void(TResult &)> Method;
};

using TTaskDoneMethod = TTaskDoneCallback<TTaskResult>;
using TMetaDataDoneMethod = TTaskDoneCallback<TTaskResultMetaData>;
