#pragma once

#include <QString>

// Where a chosen favourite opens.
enum class TFavOpenKind
{
    Workspace,  // the file is a workspace: it replaces the tabs
    CurrentTab, // into the current tab, after asking to save it
    NewTab
};

struct TFavOpenInput
{
    QString Path;
    QString WorkspaceExtension; // ".HWF"
    bool ShiftHeld = false;
    bool OpenIntoCurrentTicked = false;
    bool HasTab = false;
    // The current tab is the untouched start-up tab (flag set, not modified, not running,
    // editor empty).
    bool CurrentIsIdleStartupTab = false;
};

TFavOpenKind FavOpenKind(const TFavOpenInput &in);
