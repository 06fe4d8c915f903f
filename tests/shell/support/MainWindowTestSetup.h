#pragma once

// What every main-window test does before making its window and after destroying it: a clean
// registry, the shared editor objects, the catalogued options without start-up tabs, the
// default style and an empty command line.
#include "editoraids/routines/SharedEditorObjects.h"
#include "foundation/options/OptionHandler.h"
#include "foundation/settings/App.h"
#include "foundation/settings/FormPlacementCache.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/registry/Registry.h"
#include "foundation/cmdline/KVCLManager.h"

#include <memory>

inline void PrepareMainWindowTest()
{
    TRegistry reg;
    reg.DeleteKey(QStringLiteral("\\Software"));
    // Placements an earlier test's windows saved live on in this process too.
    ClearFormPlacementCache();
    CreateSharedEditorObjects();
    GetOptionHandler()->SetupOptions();
    GetOptionHandler()->SetOption(QStringLiteral("StartupTabs"), QStringLiteral("0"));
    GetAppManager().SetStyleName(QString());
    SetCLManager(std::make_unique<TKVCLManager>(QStringList{}));
}

inline void EndMainWindowTest()
{
    SetCLManager(nullptr);
    FreeSharedEditorObjects();
}
