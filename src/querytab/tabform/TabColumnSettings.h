#pragma once

#include "resultgrid/gridmgr/GridMgr.h"

class TVarManager;

// The COLUMN settings of a field name as the grid manager reads them: none when the name has
// none or they are switched off.
std::optional<TGridColumnSettings> TabColumnSettings(const TVarManager &Vars,
                                                     const QString &FieldName);
