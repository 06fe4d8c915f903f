#pragma once

#include "TaskEnums.h"

#include <QString>

#include <memory>

class TDbQuery;
class TDbStoredProc;

// Outcome of a query, command or stored-procedure item (and of the script runner's own steps).
struct TTaskResult
{
    TTaskAction Action = taLocal;
    QString Name;
    // The query that was opened or executed, shared with the caller that queued it.
    std::shared_ptr<TDbQuery> Query;
    // The stored-procedure component made for a taSProc item, also when the call failed; the
    // receiver takes it over (a result nobody receives frees it).
    std::shared_ptr<TDbStoredProc> SProc;
    quint32 TaskThreadID = 0; // operating-system id of the worker thread
    qint64 RecordsWalked = 0; // rows walked (query) or affected (command)
    qint64 RunTime = 0;       // ms to open the query or execute the command
    qint64 FetchTime = 0;     // ms spent walking the rows
    TFeedbackType FeedbackType = fbInfo;
    QString ErrorMessage;      // empty on success
    QString ErrorMessageShort; // the server's status code (SQLSTATE), when it gave one
    // The statement did not run: the connection had been lost and could not be made again.
    bool ConnectionGone = false;
    // The statement ended with its session lost (the link broke or was cut after a stop the
    // server did not answer): whatever it had open on the server is gone.
    bool SessionLost = false;
};
