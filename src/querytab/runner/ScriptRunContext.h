#pragma once

#include "platform/sync/ManualResetEvent.h"

#include <memory>

class IScriptRunHost;
class TGridMgr;
class TScriptParser;
class TSProcInfo;
class TTabSpool;
class TVarManager;
class TZConnManager;
struct TScriptRunState;

// The objects of one query tab that the runner and the script commands work on; the tab owns
// them all and outlives both.
struct TScriptRunContext
{
    TScriptRunState &State;
    IScriptRunHost &Host;
    TScriptParser &Parser;
    TVarManager &Vars;
    TTabSpool &Spool;
    TGridMgr &GridMgr;
    // The connection manager; null in tests that never reach the database.
    TZConnManager *ConnManager = nullptr;
    // The procedure call being prepared; shared with the worker's item so that a tab closed
    // during a call leaves the worker a live object.
    std::shared_ptr<TSProcInfo> SProcInfo;
    // The tab's cancel event (manual reset): Stop sets it, a new run resets it.
    TCancelEvent CancelEvent;
};
