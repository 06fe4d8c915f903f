/*
 * Tries once, on construction, to take the connection's lock and releases it on destruction; a
 * failure leaves only a refusal text, which Held tests.
 */
#include "SessionTurn.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"

TSessionTurn::TSessionTurn(TDbDataSet *DataSet, bool AnyTabRunning)
{
    if (AnyTabRunning) {
        // The words a run started meanwhile is refused with.
        FRefusal =
            QStringLiteral("A tab is currently running a script, please wait for it to finish.");
        // No lock is tried here, so the destructor has nothing to release.
        return;
    }
    auto *query = dynamic_cast<TDbQuery *>(DataSet);
    TDbConnection *connection = query ? query->Connection() : nullptr;
    if (!connection)
        return;
    if (connection->Mutex().tryLock())
        FLock = &connection->Mutex();
    else
        FRefusal = QStringLiteral("The session is busy with another request, please try again "
                                  "when it has finished.");
}

TSessionTurn::~TSessionTurn()
{
    // Unlocks only what this object itself locked.
    if (FLock)
        FLock->unlock();
}
