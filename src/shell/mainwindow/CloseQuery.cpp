/*
 * Settles a close request through the caller's callbacks, returning true only if none refuses.
 */
#include "CloseQuery.h"

bool TCloseQuery::Run(const TCloseQuerySteps &S)
{
    if (S.IsAnyTabBusy()) {
        S.Inform(
            QStringLiteral("A tab is currently running a script, please wait for it to finish."));
        return false;
    }
    if (S.IsAnyTabEditing()) {
        S.Inform(QStringLiteral(
            "A tab's datagrid is currently in Edit mode.  Please finish editing first."));
        return false;
    }
    // Short-circuiting keeps a cancelled transaction question from closing tabs.
    return S.EndTransaction() && S.CloseAllTabs() && S.Logout();
}
