// Scroll-bar scale, scroll codes and the TopRow clamp.
#include "resultgrid/gridbase/GridScrollRoutines.h"

#include <gtest/gtest.h>

namespace {

struct Rows
{
    GridValueList extents{24};
    GridAxis axis;
    Rows(int count, int first, int client = 530)
    {
        axis.Extents = &extents;
        axis.CellCount = count;
        axis.FixedCellCount = 1;
        axis.FirstGridCell = first;
        axis.GridExtent = client;
        axis.EffectiveLineWidth = 1;
        axis.Calc();
    }
};

} // namespace

TEST(GridScroll, BarScale)
{
    EXPECT_EQ(GridScroll::BarRangeMax(1, 1), 0); // everything fits
    EXPECT_EQ(GridScroll::BarRangeMax(1, 81), 127);
    EXPECT_EQ(GridScroll::BarPosition(1, 1, 81), 0);
    EXPECT_EQ(GridScroll::BarPosition(81, 1, 81), 127);
    EXPECT_EQ(GridScroll::BarPosition(41, 1, 81), 64); // 63.5 rounds away from zero
    EXPECT_EQ(GridScroll::BarPosition(50000000, 1, 99999962), 64);
    EXPECT_EQ(GridScroll::CellForBarPosition(127, 1, 99999962), 99999962);
    EXPECT_EQ(GridScroll::CellForBarPosition(0, 1, 99999962), 1);
}

TEST(GridScroll, ScrollCodes)
{
    const int max = 81; // 101 rows, 20 fully visible
    struct Case
    {
        int first;
        TScrollCode code;
        int pos;
        bool tracking;
        int expected;
    } cases[] = {
        {1, scLineDown, 0, false, 2},  {81, scLineDown, 0, false, 81}, // at the end: stays
        {1, scLineUp, 0, false, 1},    {1, scPageDown, 0, false, 20},  // visible rows - 1
        {20, scPageUp, 0, false, 1},   {81, scPageDown, 0, false, 81},
        {1, scTrack, 127, false, 1}, // no thumb tracking: nothing until released
        {1, scTrack, 127, true, 81},   {1, scPosition, 64, false, 41},
        {40, scTop, 0, false, 1},      {4, scBottom, 0, false, 81},
        {4, scEndScroll, 0, false, 4},
    };
    for (const Case &c : cases) {
        Rows r(101, c.first);
        EXPECT_EQ(GridScroll::ApplyScrollCode(r.axis, c.code, c.pos, max, 1, c.tracking),
                  c.expected)
            << int(c.code) << " from " << c.first;
    }
}

TEST(GridScroll, LineStepsPassOverEmptyRows)
{
    Rows r(101, 1);
    r.extents.Create(101);
    r.extents.SetValue(2, 0);
    r.extents.SetValue(3, 0);
    r.axis.Calc();
    EXPECT_EQ(GridScroll::ApplyScrollCode(r.axis, scLineDown, 0, 81, 1, false), 4);
}

TEST(GridScroll, TopRowClamp)
{
    // 1 fixed row, 101 rows, 20 fully visible.
    EXPECT_EQ(GridScroll::ClampTopRow(1000, 101, 1, 20), 81);
    EXPECT_EQ(GridScroll::ClampTopRow(0, 101, 1, 20), 1);
    EXPECT_EQ(GridScroll::ClampTopRow(50, 101, 1, 20), 50);
    // Never onto a fixed row, even when fixed rows outnumber the others.
    EXPECT_EQ(GridScroll::ClampTopRow(5, 3, 2, 1), 2);
}

TEST(GridScroll, ProportionalBar)
{
    GridScroll::ProportionalBar bar;
    EXPECT_FALSE(GridScroll::CalcProportionalBar(500, 25, 400, 0, true, bar)); // all fits
    ASSERT_TRUE(GridScroll::CalcProportionalBar(525, 25, 1000, 0, true, bar));
    // Half visible: the page is about half of the whole range.
    EXPECT_EQ(bar.Maximum, 255);
    EXPECT_EQ(bar.Page, 129);
    EXPECT_EQ(bar.Position, 0);
    ASSERT_TRUE(GridScroll::CalcProportionalBar(525, 25, 1000, 1000 - 525, true, bar));
    EXPECT_EQ(bar.Position, 128);
    ASSERT_TRUE(GridScroll::CalcProportionalBar(525, 25, 1000, 0, false, bar));
    EXPECT_EQ(bar.Maximum, 127);
    EXPECT_EQ(bar.Page, 0);
}
