#pragma once

#include "TaskEnums.h"

#include "platform/sync/ManualResetEvent.h"

#include <QString>

#include <memory>

class TDbQuery;
class TSProcInfo;

// One work item as queued for a query, command or stored-procedure call. The item shares the
// query and the procedure information with the caller, so that a caller gone before the item
// ends (a closed tab) leaves the worker live objects.
struct TTaskData
{
    TTaskAction Action = taQuery;
    TKvMetaType MetaType = zolNone;        // metadata requests travel without a TTaskData
    QString Name;                          // "Query 1", "SProc 2", ...
    qint32 Sleep = 0;                      // unused
    std::shared_ptr<TDbQuery> Query;       // none for a stored procedure
    std::shared_ptr<TSProcInfo> SProcInfo; // only for taSProc
    TCancelEvent CancelEvent;              // the caller's cancel event; may be none
    qint32 RecLimit = 0;                   // most rows to walk; 0 or less: no limit
};
