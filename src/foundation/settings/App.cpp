/*
 * Holds the process's one settings manager in a file-local owner and gives it its name, registry
 * key and taskbar id before GetAppManager hands it out.
 */
#include "App.h"

#include "foundation/platformutils/JumpList.h"
#include "foundation/settings/KorvaneAppManager.h"

#include <memory>

namespace {
std::unique_ptr<TKorvaneAppManager> g_appManager;
} // namespace

void CreateAppManager()
{
    if (g_appManager)
        return;
    g_appManager = std::make_unique<TKorvaneAppManager>();
    g_appManager->SetAppName(QStringLiteral("Tavrimoor"));
    g_appManager->SetRegKey(QStringLiteral("\\Software\\Korvane\\Tavrimoor"));
    g_appManager->JumpList().SetApplicationId(QStringLiteral("Korvane.Tavrimoor"));
}

// References from GetAppManager end here; a later call builds a new manager.
void FreeAppManager()
{
    g_appManager.reset();
}

TKorvaneAppManager &GetAppManager()
{
    if (!g_appManager)
        CreateAppManager();
    return *g_appManager;
}
