// The range set that exports and printing walk: enumeration, counts and index access.
#include "resultgrid/rangeselect/GridRangeInfo.h"
#include "resultgrid/rangeselect/GridRangeRoutines.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The range-for loop drives the enumerator through its begin and end. ColsByMoveNext steps it by
// hand, so the cases check both ways of walking against one expected list.
std::vector<int> Rows(const TGridRangeInfo &info)
{
    std::vector<int> out;
    for (int r : info.RowEnumerator())
        out.push_back(r);
    return out;
}

std::vector<int> ColsByMoveNext(const TGridRangeInfo &info)
{
    std::vector<int> out;
    TKVRangeEnumerator e = info.ColEnumerator().GetEnumerator();
    while (e.MoveNext())
        out.push_back(e.Current());
    return out;
}

} // namespace

TEST(GridRangeInfo, EnumerationCases)
{
    // Pairs are inclusive start and end values. The start is yielded before the end matters, so
    // {5, 3} still gives 5. A negative start stops the walk for good: after {-2, 3} the range {8,
    // 9} is not reached.
    struct Case
    {
        const char *name;
        std::vector<std::pair<int, int>> ranges;
        std::vector<int> yielded;
    };
    const std::vector<Case> cases = {
        {"two ranges", {{2, 4}, {7, 7}}, {2, 3, 4, 7}},
        {"reversed range yields its start", {{5, 3}}, {5}},
        {"reversed then normal", {{5, 3}, {1, 2}}, {5, 1, 2}},
        {"same range twice", {{1, 2}, {1, 2}}, {1, 2, 1, 2}},
        {"negative start ends the walk", {{1, 2}, {-2, 3}, {8, 9}}, {1, 2}},
        {"negative start first", {{-2, 3}, {8, 9}}, {}},
        {"zero is a value", {{0, 1}}, {0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TGridRangeInfo info;
        for (auto [s, e] : c.ranges) {
            info.AddRowRange(s, e);
            info.AddColumnRange(s, e);
        }
        EXPECT_EQ(Rows(info), c.yielded);
        EXPECT_EQ(ColsByMoveNext(info), c.yielded);
        // The row count follows the walk, so {1, 2} added twice counts 4. The number of ranges
        // follows what was added: the case that stops at {-2, 3} has 2 rows but 3 ranges.
        EXPECT_EQ(info.GetRowCount(), int(c.yielded.size()));
        EXPECT_EQ(info.GetColCount(), int(c.yielded.size()));
        EXPECT_EQ(info.GetNumRowRanges(), int(c.ranges.size()));
        EXPECT_EQ(info.GetNumColumnRanges(), int(c.ranges.size()));
    }
}

TEST(GridRangeInfo, EnumeratorStaysAtEndAfterLastRange)
{
    TGridRangeInfo info;
    info.AddRowRange(3, 3);
    TKVRangeEnumerator e = info.RowEnumerator().GetEnumerator();
    EXPECT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), 3);
    EXPECT_FALSE(e.MoveNext());
    EXPECT_FALSE(e.MoveNext());
    // Past the end Current gives -1, and further MoveNext calls keep returning false instead of
    // starting over.
    EXPECT_EQ(e.Current(), -1);
}

TEST(GridRangeInfo, IndexAccessKeepsOutputsBeyondCountAndRejectsZero)
{
    TGridRangeInfo info;
    info.AddRowRange(2, 4);
    info.AddRowRange(7, 7);
    info.AddColumnRange(5, 3);
    info.AddColumnRange(1, 1);

    // Range indexes count from 1, so index 2 is the {7, 7} range. The -9 start values show that
    // the call really wrote both outputs.
    int s = -9, e = -9;
    info.GetRowRange(2, s, e);
    EXPECT_EQ(s, 7);
    EXPECT_EQ(e, 7);
    info.GetColumnRange(1, s, e);
    EXPECT_EQ(s, 5); // reversed ranges come back as given
    EXPECT_EQ(e, 3);

    // There are two column ranges, so index 3 is past the count: no exception, and the caller's
    // values stay. An index below 1 throws instead.
    s = 42, e = 43;
    info.GetColumnRange(3, s, e);
    EXPECT_EQ(s, 42);
    EXPECT_EQ(e, 43);
    EXPECT_THROW(info.GetRowRange(0, s, e), EArgumentOutOfRange);
    EXPECT_THROW(info.GetColumnRange(-1, s, e), EArgumentOutOfRange);
}

// Rows and columns are separate lists, so filling one leaves the other empty. An empty list
// throws, unlike a list whose first range has a negative start, which counts 0.
TEST(GridRangeInfo, EmptyListsFailInsteadOfCountingZero)
{
    TGridRangeInfo info;
    info.AddRowRange(1, 10);
    EXPECT_EQ(info.GetRowCount(), 10);
    EXPECT_THROW(info.GetColCount(), EArgumentOutOfRange);
    EXPECT_THROW(ColsByMoveNext(info), EArgumentOutOfRange);
}

TEST(GridRangeRoutines, BoxPlacement)
{
    // The cell is given as x, y, width, height. Right alignment gives x = 10 + 50 - 14 = 46, and
    // centring gives 10 + (50 - 14) / 2 = 28.
    const QRect cell(10, 20, 50, 21);
    // Vertical centring rounds up: (21 - 14 + 1) / 2 = 4.
    EXPECT_EQ(PlaceBoxInRect(cell, 14, 14, TBoxHAlign::Right), QRect(46, 24, 14, 14));
    EXPECT_EQ(PlaceBoxInRect(cell, 14, 14, TBoxHAlign::Left), QRect(10, 24, 14, 14));
    EXPECT_EQ(PlaceBoxInRect(cell, 14, 14, TBoxHAlign::Center), QRect(28, 24, 14, 14));
    // A box as high as the cell or higher sits at its top.
    EXPECT_EQ(PlaceBoxInRect(cell, 14, 21, TBoxHAlign::Left).top(), 20);
    // Without the limit at the top, the rounding formula would put this box at 20 + (21 - 30 + 1)
    // / 2 = 16, above the cell.
    EXPECT_EQ(PlaceBoxInRect(cell, 14, 30, TBoxHAlign::Left).top(), 20);
    // Grid rectangles include their right and bottom cells, so equal corners describe one cell.
    EXPECT_TRUE(IsCellInRect(3, 4, MakeGridRect(3, 4, 3, 4)));
    EXPECT_FALSE(IsCellInRect(2, 4, MakeGridRect(3, 4, 5, 6)));
}
