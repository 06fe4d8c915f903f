#pragma once

class TKorvaneAppManager;

// The process-wide application manager: application name "Tavrimoor", program key
// "\Software\Korvane\Tavrimoor", taskbar application id "Korvane.Tavrimoor". Created by
// CreateAppManager at start-up (or on first use) and freed by FreeAppManager at exit.
TKorvaneAppManager &GetAppManager();
void CreateAppManager();
void FreeAppManager();
