// Layout arithmetic of one grid axis and the sparse per-cell value lists, without widgets.
#include "resultgrid/gridbase/GridAxis.h"
#include "resultgrid/gridbase/GridTypes.h"
#include "resultgrid/gridbase/GridValueList.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

struct Axis
{
    GridValueList extents;
    GridAxis axis;
    Axis(int count, int fixed, int first, int client, int extent = 24, int line = 1)
        : extents(extent)
    {
        axis.Extents = &extents;
        axis.CellCount = count;
        axis.FixedCellCount = fixed;
        axis.FirstGridCell = first;
        axis.GridExtent = client;
        axis.EffectiveLineWidth = line;
        axis.Calc();
    }
};

} // namespace

TEST(GridLayout, BoundariesAndLastPage)
{
    // 1 fixed row plus 20 full rows of 25 pixels (24 + line) in a 530 pixel client.
    Axis a(101, 1, 1, 530);
    EXPECT_EQ(a.axis.FixedBoundary, 25);
    EXPECT_EQ(a.axis.LastFullVisibleCell, 20);
    EXPECT_EQ(a.axis.FullVisBoundary, 525);
    EXPECT_EQ(a.axis.GridBoundary, 530); // the 21st row is cut off
    EXPECT_EQ(a.axis.LastPageTopLeft(100), 81);
    EXPECT_EQ(a.axis.LastPageTopLeft(5), 1);

    // Everything fits: the grid boundary ends after the last line.
    Axis small(5, 1, 1, 530);
    EXPECT_EQ(small.axis.GridBoundary, 125);
    EXPECT_EQ(small.axis.LastFullVisibleCell, 4);

    // The first cell shown counts as fully visible even when it does not fit.
    Axis tall(10, 1, 1, 30, 100);
    EXPECT_EQ(tall.axis.LastFullVisibleCell, 1);
    EXPECT_EQ(tall.axis.GridBoundary, 30);
}

TEST(GridLayout, HitTestAndRanges)
{
    Axis a(10, 1, 3, 200, 30); // cells of 31 pixels; fixed 0..30, then cells 3, 4, ...
    struct Case
    {
        int pos, cell;
    } cases[] = {{0, 0}, {30, 0}, {31, 3}, {61, 3}, {62, 4}, {199, 8}};
    for (const Case &c : cases)
        EXPECT_EQ(a.axis.HitTest(c.pos), c.cell) << c.pos;
    Axis fit(3, 1, 1, 500, 30);
    EXPECT_EQ(fit.axis.HitTest(400), -1); // beyond the last cell

    int s = 0, e = 0;
    ASSERT_TRUE(a.axis.RangeToScreen(4, 4, false, s, e));
    EXPECT_EQ(s, 62);
    EXPECT_EQ(e, 92);
    ASSERT_TRUE(a.axis.RangeToScreen(4, 4, true, s, e));
    EXPECT_EQ(e, 93);
    // A scrolled-out range is not visible; one that reaches into view starts at the first cell.
    EXPECT_FALSE(a.axis.RangeToScreen(1, 2, false, s, e));
    ASSERT_TRUE(a.axis.RangeToScreen(1, 3, false, s, e));
    EXPECT_EQ(s, 31);
    // A range beyond the view ends at the client edge.
    ASSERT_TRUE(a.axis.RangeToScreen(5, 9, false, s, e));
    EXPECT_EQ(e, 200);
}

TEST(GridLayout, ValueListStoresOnlyDifferences)
{
    GridValueList list(64);
    EXPECT_FALSE(list.Exists());
    EXPECT_EQ(list.Value(3), 64);
    list.Create(10);
    list.SetValue(2, 100);
    list.SetValue(7, 10);
    EXPECT_EQ(list.Sum(0, 10, 1), 10 * 65 + 36 - 54);
    EXPECT_EQ(list.Sum(3, 7, 1), 4 * 65);
    // Moving an entry shifts those in between.
    list.Move(2, 8);
    EXPECT_EQ(list.Value(2), 64);
    EXPECT_EQ(list.Value(6), 10);
    EXPECT_EQ(list.Value(8), 100);
    list.Move(8, 0);
    EXPECT_EQ(list.Value(0), 100);
    EXPECT_EQ(list.Value(7), 10);
    // Shrinking drops the entries beyond the count; growing adds defaults.
    list.Resize(5);
    list.Resize(10);
    EXPECT_EQ(list.Value(7), 64);

    try {
        list.Resize(-1);
        FAIL();
    } catch (const EInvalidGridOperation &e) {
        EXPECT_EQ(e.Message(), "Too many rows or columns deleted");
    }
    try {
        list.Resize(GridValueList::MaxEntries + 1);
        FAIL();
    } catch (const EInvalidGridOperation &e) {
        EXPECT_EQ(e.Message(), "Grid too large for operation");
    }
    EXPECT_EQ(list.Count(), 10);
}

TEST(GridLayout, HundredMillionRowsInConstantTime)
{
    const auto start = std::chrono::steady_clock::now();
    Axis a(100000001, 1, 1, 1000);
    EXPECT_EQ(a.axis.LastFullVisibleCell, 39);
    const int last = a.axis.LastPageTopLeft(100000000);
    EXPECT_EQ(last, 100000000 - 38);
    // Distances over the scrolled-out rows come from the closed form, rows of their own included.
    a.extents.Create(100000001);
    a.extents.SetValue(50000000, 124);
    EXPECT_EQ(a.axis.Distance(1, 100000001), int64_t(100000000) * 25 + 100);
    EXPECT_EQ(a.axis.Distance(100000001, 1), -(int64_t(100000000) * 25 + 100));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 100);
}

TEST(GridLayout, CellsWithoutExtent)
{
    // Rows of height 0 take only their line; a grid of nothing but empty rows fits at once.
    Axis a(1000000, 0, 0, 100, 0, 0);
    EXPECT_EQ(a.axis.LastFullVisibleCell, 999999);
    EXPECT_EQ(a.axis.LastPageTopLeft(999999), 0);
}
