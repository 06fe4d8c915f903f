// Keyboard navigation as a table of cases over a 6 x 6 grid with one fixed row and column.
#include "resultgrid/gridbase/GridNavigation.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Input shared by the tests here: index 0 is the fixed row and column, so data cells run from 1 to
// 5 both ways. goRangeSelect is added to whatever options a case passes.
GridNavigationInput Grid(TGridCoord current, TGridOptions options = {})
{
    GridNavigationInput in;
    in.ColCount = 6;
    in.RowCount = 6;
    in.FixedCols = 1;
    in.FixedRows = 1;
    in.Current = current;
    in.TopLeft = {1, 1};
    in.Options = options | goRangeSelect;
    // With TopLeft at 1, cells 1 to 3 are fully visible. MaxTopLeft agrees with that page of
    // three: 5 - 3 + 1 = 3, so the last page shows 3 to 5.
    in.LastFullVisibleCol = 3;
    in.LastFullVisibleRow = 3;
    in.MaxTopLeft = {3, 3};
    return in;
}

} // namespace

TEST(GridNavigation, Moves)
{
    // Tab goes round from the last data cell to the first, while Right and Left stay put at those
    // ends. Both page down cases end on row 3, the last fully visible row.
    struct Case
    {
        const char *name;
        TGridCoord from;
        GridNavKey key;
        bool shift, ctrl;
        TGridOptions options;
        TGridCoord to;
    } cases[] = {
        {"right wraps to next row", {5, 2}, GridNavKey::Right, false, false, {}, {1, 3}},
        {"right at last cell stays", {5, 5}, GridNavKey::Right, false, false, {}, {5, 5}},
        {"left wraps to row above", {1, 3}, GridNavKey::Left, false, false, {}, {5, 2}},
        {"left at first cell stays", {1, 1}, GridNavKey::Left, false, false, {}, {1, 1}},
        {"tab wraps to first cell", {5, 5}, GridNavKey::Tab, false, false, {}, {1, 1}},
        {"shift tab wraps to last cell", {1, 1}, GridNavKey::Tab, true, false, {}, {5, 5}},
        {"down clamps", {2, 5}, GridNavKey::Down, false, false, {}, {2, 5}},
        {"page down", {2, 1}, GridNavKey::PageDown, false, false, {}, {2, 3}},
        {"home", {4, 4}, GridNavKey::Home, false, false, {}, {1, 4}},
        {"end", {2, 4}, GridNavKey::End, false, false, {}, {5, 4}},
        {"ctrl home", {4, 4}, GridNavKey::Home, false, true, {}, {1, 1}},
        {"ctrl end", {2, 2}, GridNavKey::End, false, true, {}, {5, 5}},
        {"ctrl page down", {2, 1}, GridNavKey::PageDown, false, true, {}, {2, 3}},
        {"row select right moves row",
         {1, 2},
         GridNavKey::Right,
         false,
         false,
         goRowSelect,
         {1, 3}},
        {"row select home", {1, 4}, GridNavKey::Home, false, false, goRowSelect, {1, 1}},
    };
    for (const Case &c : cases) {
        const GridNavigationResult r =
            NavigateGrid(Grid(c.from, c.options), c.key, c.shift, c.ctrl, false);
        EXPECT_EQ(r.Current.X, c.to.X) << c.name;
        EXPECT_EQ(r.Current.Y, c.to.Y) << c.name;
    }
}

// Shift+Right extends a range, so the anchor has to stay behind. With Tab, Shift just reverses the
// direction, so the anchor must follow the cell or a range would be left selected.
TEST(GridNavigation, ShiftKeepsAnchorButTabReleasesShift)
{
    EXPECT_FALSE(NavigateGrid(Grid({2, 2}), GridNavKey::Right, true, false, false).MoveAnchor);
    EXPECT_TRUE(NavigateGrid(Grid({2, 2}), GridNavKey::Tab, true, false, false).MoveAnchor);
    EXPECT_TRUE(NavigateGrid(Grid({2, 2}), GridNavKey::F2, false, false, false).EditorMode);
}

TEST(GridNavigation, TabStopsAreSkipped)
{
    GridNavigationInput in = Grid({1, 2});
    const std::set<int> off{2, 3};
    // The callback gets a column index and holds a reference to the set, which must outlive the
    // calls. With 2 and 3 off, a step from 1 lands on 4, and Left from 4 lands on 1.
    in.TabStop = [&](int col) { return !off.count(col); };
    EXPECT_EQ(NavigateGrid(in, GridNavKey::Tab, false, false, false).Current.X, 4);
    EXPECT_EQ(NavigateGrid(in, GridNavKey::Right, false, false, false).Current.X, 4);
    in.Current = {4, 2};
    EXPECT_EQ(NavigateGrid(in, GridNavKey::Left, false, false, false).Current.X, 1);
}

TEST(GridNavigation, CtrlArrowsScrollWithoutMoving)
{
    const GridNavigationResult down =
        NavigateGrid(Grid({2, 2}), GridNavKey::Down, false, true, false);
    EXPECT_EQ(down.TopLeft.Y, 2);
    EXPECT_EQ(down.Current.Y, 2);
    // TopLeft.Y is already at MaxTopLeft.Y here, so another step down must leave it at 3.
    GridNavigationInput atMax = Grid({2, 4});
    atMax.TopLeft = {1, 3};
    EXPECT_EQ(NavigateGrid(atMax, GridNavKey::Down, false, true, false).TopLeft.Y, 3);
    // Ctrl+Right differs from Ctrl+Down: the current cell moves too, and both end on 3, which is
    // MaxTopLeft.X.
    const GridNavigationResult right =
        NavigateGrid(Grid({1, 1}), GridNavKey::Right, false, true, false);
    EXPECT_EQ(right.Current.X, 3);
    EXPECT_EQ(right.TopLeft.X, 3);
}
