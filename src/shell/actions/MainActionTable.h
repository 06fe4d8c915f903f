#pragma once

#include "shell/actions/ActionDef.h"

#include <vector>

// Every command of the main window, in list order. List order matters: of two actions with the
// same default key, the earlier one takes it.
const std::vector<TActionDef> &MainActionTable();
