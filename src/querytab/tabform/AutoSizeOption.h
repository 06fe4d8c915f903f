#pragma once

#include "resultgrid/grid/DataGridTypes.h"

#include <QString>

#include <optional>

// The option "AutoSize": a number or one of "No Autosize" (0), "Autosize Data" (1), "Autosize
// Data and Titles" (2), "Autosize Titles Only" (3); any other text means 2.
int AutoSizeOptionValue(const QString &Option);
// The grid's auto-size kind for such a value; none for numbers outside 0 to 3.
std::optional<TAutoSizeType> AutoSizeTypeFor(int Value);
