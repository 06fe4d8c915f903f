#pragma once

#include "foundation/options/BaseOptionHandler.h"

// The saved export defaults: the section "Export Options" under the program key.
class TExportOptionHandler : public TBaseOptionHandler
{
public:
    TExportOptionHandler(const QString &AppRegKey, const QString &AppOptionsRegSection)
        : TBaseOptionHandler(AppRegKey, AppOptionsRegSection)
    {}
    // Declares the options with their defaults and loads them.
    void SetupOptions() override;
};

// The process-wide handler, created and loaded on first use.
TExportOptionHandler *GetExportOptionHandler();
// Drops the process-wide handler so the next use loads the registry afresh (tests).
void ResetExportOptionHandler();
