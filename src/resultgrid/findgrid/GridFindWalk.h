#pragma once

#include "resultgrid/findgrid/FindInGridSearchMethod.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class TGridTextMatch;

// The order in which the grid search visits cells, free of any widget. Coordinates are the
// grid's display coordinates (x column, y row); data columns start at FirstCol and data rows
// at 1. The start cell itself is tested unless it is the last match, which is always skipped.
class TGridFindWalk
{
public:
    using TCellText = std::function<QString(int Col, int Row)>;

    struct TArea
    {
        int FirstCol = 1; // the first data column
        int LastCol = 0;
        int LastRow = 0;
    };

    static std::optional<QPoint> Find(const TArea &Area, QPoint Start, QPoint LastFound,
                                      TFindInGridSearchMethod Method, const TGridTextMatch &Match,
                                      const TCellText &CellText);
};
