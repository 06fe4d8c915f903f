#pragma once

#include <QString>

#include <functional>

// The order in which a close request is settled. Any refusal keeps the program running and
// stops the later steps: busy tabs, grid edits, then the open transaction, the tabs' save
// questions and the logout, each of which the user may cancel.
struct TCloseQuerySteps
{
    std::function<bool()> IsAnyTabBusy;
    std::function<bool()> IsAnyTabEditing;
    std::function<void(const QString &)> Inform;
    std::function<bool()> EndTransaction;
    std::function<bool()> CloseAllTabs;
    std::function<bool()> Logout;
};

class TCloseQuery
{
public:
    static bool Run(const TCloseQuerySteps &Steps);
};
