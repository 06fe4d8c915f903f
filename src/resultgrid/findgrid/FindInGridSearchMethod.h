#pragma once

// How the grid search walks the cells.
enum TFindInGridSearchMethod
{
    figSearchCurrentColOnly,
    figSearchByColumns,
    figSearchByRows
};
