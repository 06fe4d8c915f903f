#pragma once

#include "resultgrid/gridbase/GridTypes.h"

#include <Qt>

#include <functional>

// Keyboard navigation of the grid as a pure computation: from the layout and a key, the new
// current cell and top-left. The widget applies the result.
struct GridNavigationInput
{
    int ColCount = 0;
    int RowCount = 0;
    int FixedCols = 0;
    int FixedRows = 0;
    TGridCoord Current;
    TGridCoord TopLeft;
    TGridOptions Options;
    int LastFullVisibleCol = 0;
    int LastFullVisibleRow = 0;
    TGridCoord MaxTopLeft;
    bool RightToLeft = false;
    std::function<bool(int)> TabStop; // whether the column is a tab stop
};

enum class GridNavKey
{
    Tab,
    PageUp,
    PageDown,
    Home,
    End,
    Left,
    Right,
    Up,
    Down,
    F2,
    Other
};

struct GridNavigationResult
{
    TGridCoord Current;      // clamped into the scrolling cells
    TGridCoord TopLeft;      // clamped into [fixed, maximum top-left]
    bool MoveAnchor = true;  // false while Shift is held
    bool EditorMode = false; // F2: turn editor mode on
    bool RepaintAll = false; // Ctrl+Home / Ctrl+End in right-to-left mode
};

GridNavigationResult NavigateGrid(const GridNavigationInput &in, GridNavKey key, bool shift,
                                  bool ctrl, bool alt);

// Folds the key variants the grid and its editor treat alike: Backtab is Shift+Tab, the keypad
// Enter is Return.
void NormalizeGridKey(int &key, Qt::KeyboardModifiers &modifiers);
