/*
 * Walks an area of cells forward from a start cell and returns the first match, or nothing when it
 * reaches the end; it does not wrap round. Cell text is fetched only for the cell being tested.
 */
#include "resultgrid/findgrid/GridFindWalk.h"

#include "resultgrid/findgrid/GridTextMatch.h"

#include <algorithm>

std::optional<QPoint> TGridFindWalk::Find(const TArea &Area, QPoint Start, QPoint LastFound,
                                          TFindInGridSearchMethod Method,
                                          const TGridTextMatch &Match, const TCellText &CellText)
{
    // std::clamp needs bounds in order, so an empty area has to leave before the clamping below.
    if (Area.LastRow < 1 || Area.LastCol < Area.FirstCol)
        return std::nullopt;
    // A start outside the data (a caption or the row-number column) begins at its edge.
    const int startCol = std::clamp(Start.x(), Area.FirstCol, Area.LastCol);
    const int startRow = std::clamp(Start.y(), 1, Area.LastRow);
    const auto test = [&](int col, int row) {
        return QPoint(col, row) != LastFound && Match.Matches(CellText(col, row));
    };

    if (Method == figSearchByRows) {
        // Only the first row begins at startCol: from column 3, row 2 of four columns the walk
        // goes (3,2), (4,2), (1,3).
        for (int row = startRow; row <= Area.LastRow; ++row)
            for (int col = row == startRow ? startCol : Area.FirstCol; col <= Area.LastCol; ++col)
                if (test(col, row))
                    return QPoint(col, row);
        return std::nullopt;
    }
    // The current column search is the walk by columns, ended after its first column.
    const int lastCol = Method == figSearchCurrentColOnly ? startCol : Area.LastCol;
    for (int col = startCol; col <= lastCol; ++col)
        for (int row = col == startCol ? startRow : 1; row <= Area.LastRow; ++row)
            if (test(col, row))
                return QPoint(col, row);
    return std::nullopt;
}
