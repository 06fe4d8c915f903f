/*
 * Ends work in progress before the program stops: busy tabs are asked to break, and an open
 * transaction is rolled back.
 */
#include "RunningWork.h"

#include "connections/connmanager/ZConnManager.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/sync/OffThreadCall.h"
#include "querytab/tabform/TabForm.h"
#include "shell/mainwindow/MainForm.h"

void RunningWork::StopScripts(TMainForm &form)
{
    for (int i = 0; i < form.TabCount(); ++i)
        if (TTabForm *tab = form.TabAt(i); tab && tab->isBusy())
            tab->SQLBreak();
}

bool RunningWork::RollBack(TZConnManager &connection)
{
    TDbConnection *conn = connection.ZConn();
    if (!conn || !connection.Connected())
        return false;
    bool rolledBack = false;
    try {
        CallOffMainThread([conn, &rolledBack] {
            // Either check is enough, so a transaction that only one of them reports is rolled
            // back too.
            if (conn->InTransaction() || conn->TransactionOpenOnServer()) {
                conn->Rollback();
                // Set after Rollback returns, so an exception leaves the result false.
                rolledBack = true;
            }
        });
    } catch (const std::exception &) {
        // A session already gone took its transaction with it.
    }
    return rolledBack;
}
