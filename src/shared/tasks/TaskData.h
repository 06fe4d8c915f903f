#pragma once

#include "TaskEnums.h"

#include "platform/sync/ManualResetEvent.h"

#include <QString>

class TDbQuery;
class TSProcInfo;

// One work item as queued for a query, command or stored-procedure call. The query and the
// procedure information belong to the caller.
struct TTaskData
{
    TTaskAction Action = taQuery;
    TKvMetaType MetaType = zolNone;  // metadata requests travel without a TTaskData
    QString Name;                    // "Query 1", "SProc 2", ...
    qint32 Sleep = 0;                // unused
    TDbQuery *Query = nullptr;       // none for a stored procedure
    TSProcInfo *SProcInfo = nullptr; // only for taSProc
    TCancelEvent CancelEvent;        // the caller's cancel event; may be none
    qint32 RecLimit = 0;             // most rows to walk; 0 or less: no limit
};
