#pragma once

#include "shell/actions/ActionDef.h"
#include "shell/actions/MainActionState.h"

#include <vector>

// The enabled, visible and checked state and the replaced hints of every action of `table`
// (same order) for a given state of the main window: the editing commands follow the focused
// editor, the transaction commands the connection, the administrative restrictions disable or
// hide theirs, and the actions without a handler stay disabled.
std::vector<TActionState> ComputeActionStates(const std::vector<TActionDef> &table,
                                              const TMainActionState &state);
