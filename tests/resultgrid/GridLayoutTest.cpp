// Layout arithmetic of one grid axis and the sparse per-cell value lists, without widgets.
#include "resultgrid/gridbase/GridAxis.h"
#include "resultgrid/gridbase/GridScrollRoutines.h"
#include "resultgrid/gridbase/GridTypes.h"
#include "resultgrid/gridbase/GridValueList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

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

TEST(GridLayout, HundredMillionRowsCostOnlyTheVisibleRows)
{
    Axis a(100000001, 1, 1, 1000);
    EXPECT_EQ(a.axis.LastFullVisibleCell, 39);
    EXPECT_LE(a.axis.Steps, 41); // the rows on the page and the one cut off
    a.axis.Steps = 0;
    const int last = a.axis.LastPageTopLeft(100000000);
    EXPECT_EQ(last, 100000000 - 38);
    EXPECT_LE(a.axis.Steps, 40);
    // Distances over the scrolled-out rows come from the closed form, rows of their own included.
    a.extents.Create(100000001);
    a.extents.SetValue(50000000, 124);
    const int64_t visited = a.extents.RunsVisited();
    EXPECT_EQ(a.axis.Distance(1, 100000001), int64_t(100000000) * 25 + 100);
    EXPECT_EQ(a.axis.Distance(100000001, 1), -(int64_t(100000000) * 25 + 100));
    EXPECT_LE(a.extents.RunsVisited() - visited, 2);
}

TEST(GridLayout, CellsWithoutExtent)
{
    // Rows of height 0 take only their line; a grid of nothing but empty rows fits at once.
    Axis a(1000000, 0, 0, 100, 0, 0);
    EXPECT_EQ(a.axis.LastFullVisibleCell, 999999);
    EXPECT_EQ(a.axis.LastPageTopLeft(999999), 0);
}

namespace {

// The layout rules walked cell by cell, as the grid defines them: the model the run-skipping
// axis must agree with.
int ReferenceLastPageTopLeft(const GridAxis &a, int cell)
{
    int result = cell;
    int64_t budget = int64_t(a.GridExtent) + a.EffectiveLineWidth;
    for (int i = cell; i >= a.FixedCellCount; --i) {
        const int extent = a.Extent(i);
        if (extent > 0)
            budget -= extent + a.EffectiveLineWidth;
        else if (a.Extents->Uniform(a.FixedCellCount, i + 1))
            return a.FixedCellCount;
        if (budget < a.FixedBoundary) {
            if (result == cell && a.Extent(cell) <= 0)
                result = i;
            break;
        }
        result = i;
    }
    return result;
}

int ReferenceLastFullVisible(const GridAxis &a)
{
    int64_t sum = a.FixedBoundary;
    int last = a.FirstGridCell;
    for (int i = a.FirstGridCell; i < a.CellCount; ++i) {
        sum += a.Extent(i) + a.EffectiveLineWidth;
        if (sum > int64_t(a.GridExtent) + a.EffectiveLineWidth)
            break;
        last = i;
    }
    return last;
}

int ReferenceScroll(const GridAxis &a, TScrollCode code, int maxTopLeft)
{
    const int fixed = a.FixedCellCount;
    int cell = a.FirstGridCell;
    const int pageUp = std::max(1, cell - ReferenceLastPageTopLeft(a, cell));
    const int pageDown = std::max(1, a.LastFullVisibleCell - cell);
    for (;;) {
        const int before = cell;
        cell += code == scLineUp     ? -1
                : code == scLineDown ? 1
                : code == scPageUp   ? -pageUp
                                     : pageDown;
        if (!(cell > fixed && cell < maxTopLeft && cell < a.CellCount && a.Extent(cell) < 1 &&
              cell != before))
            break;
    }
    return std::clamp(cell, fixed, std::max(fixed, maxTopLeft));
}

} // namespace

TEST(GridLayout, HiddenRowsArePassedOverInOneStep)
{
    // Rows 500,000 to 999,999 of a million hidden (height 0), set one by one as the grid does:
    // they are stored as one run, and the last page, the scroll steps and the layout pass
    // over it in a step or two instead of walking half a million rows.
    Axis a(1000001, 1, 1, 1000);
    a.extents.Create(1000001);
    for (int r = 500000; r <= 999999; ++r)
        a.extents.SetValue(r, 0);
    a.axis.Calc();

    a.axis.Steps = 0;
    EXPECT_EQ(a.axis.LastPageTopLeft(1000000), ReferenceLastPageTopLeft(a.axis, 1000000));
    const int maxTop = a.axis.LastPageTopLeft(1000000);
    EXPECT_EQ(maxTop, 499962); // the last row and the 38 visible ones before the hidden rows
    EXPECT_LE(a.axis.Steps, 100);

    // Line down from just above the hidden rows lands on the last row at once.
    a.axis.FirstGridCell = 499999;
    a.axis.Calc();
    a.axis.Steps = 0;
    EXPECT_EQ(GridScroll::ApplyScrollCode(a.axis, scLineDown, 0, 1000000, 1, false),
              ReferenceScroll(a.axis, scLineDown, 1000000));
    EXPECT_LE(a.axis.Steps, 10);
    a.axis.FirstGridCell = 1000000;
    a.axis.Calc();
    a.axis.Steps = 0;
    EXPECT_EQ(GridScroll::ApplyScrollCode(a.axis, scPageUp, 0, maxTop, 1, false),
              ReferenceScroll(a.axis, scPageUp, maxTop));
    EXPECT_LE(a.axis.Steps, 100);

    // Without grid lines the hidden rows take no room at all: the page from one of them on
    // holds all of them.
    Axis bare(1000001, 1, 600000, 1000, 24, 0);
    bare.extents.Create(1000001);
    bare.extents.SetRange(500000, 1000001, 0);
    bare.axis.Steps = 0;
    bare.axis.Calc();
    EXPECT_EQ(bare.axis.LastFullVisibleCell, 1000000);
    EXPECT_LE(bare.axis.Steps, 3);
    EXPECT_EQ(bare.axis.HitTest(500), -1);
    EXPECT_LE(bare.axis.Steps, 6);
}

TEST(GridLayout, RunSkippingMatchesTheCellByCellRules)
{
    // Random runs of hidden, narrow and tall rows: every answer equals the walk cell by cell.
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        const int count = 2 + int(rng() % 300);
        const int fixed = int(rng() % 3) % count;
        const int line = int(rng() % 2);
        Axis a(count, fixed, fixed, 40 + int(rng() % 200), 10 + int(rng() % 20), line);
        a.extents.Create(count);
        for (int runs = int(rng() % 8); runs > 0; --runs) {
            const int from = int(rng() % count);
            const int to = std::min(count, from + 1 + int(rng() % 60));
            const int values[] = {0, 0, 0, 1, 5, 40, -1};
            a.extents.SetRange(from, to, values[rng() % 7]);
        }
        const int first = fixed + int(rng() % std::max(1, count - fixed));
        a.axis.FirstGridCell = first;
        a.axis.Calc();
        ASSERT_EQ(a.axis.LastFullVisibleCell, ReferenceLastFullVisible(a.axis)) << round;
        for (int cell = fixed; cell < count; ++cell)
            ASSERT_EQ(a.axis.LastPageTopLeft(cell), ReferenceLastPageTopLeft(a.axis, cell))
                << round << " cell " << cell;
        const int maxTop = a.axis.LastPageTopLeft(count - 1);
        for (TScrollCode code : {scLineUp, scLineDown, scPageUp, scPageDown})
            ASSERT_EQ(GridScroll::ApplyScrollCode(a.axis, code, 0, maxTop, 1, false),
                      ReferenceScroll(a.axis, code, maxTop))
                << round << " code " << int(code);
    }
}

TEST(GridLayout, ValueListRunsMatchAPlainArray)
{
    // Single values, ranges, moves, resizes and default changes against a plain array.
    std::mt19937 rng(5);
    GridValueList list(24);
    std::vector<int> plain(200, 24);
    int def = 24;
    list.Create(200);
    for (int step = 0; step < 3000; ++step) {
        const int n = int(plain.size());
        switch (rng() % 6) {
        case 0:
        case 1: {
            const int i = int(rng() % n);
            const int v = int(rng() % 4) * 8;
            list.SetValue(i, v);
            plain[size_t(i)] = v;
            break;
        }
        case 2: {
            const int from = int(rng() % n);
            const int to = std::min(n, from + int(rng() % 40));
            const int v = int(rng() % 4) * 8;
            list.SetRange(from, to, v);
            std::fill(plain.begin() + from, plain.begin() + to, v);
            break;
        }
        case 3: {
            const int from = int(rng() % n);
            const int to = int(rng() % n);
            list.Move(from, to);
            const int moved = plain[size_t(from)];
            plain.erase(plain.begin() + from);
            plain.insert(plain.begin() + to, moved);
            break;
        }
        case 4: {
            const int size = 1 + int(rng() % 250);
            list.Resize(size);
            plain.resize(size_t(size), def);
            break;
        }
        default:
            def = int(rng() % 4) * 8;
            list.SetDefault(def);
            break;
        }
        ASSERT_EQ(list.Count(), int(plain.size()));
        for (int i = 0; i < list.Count(); ++i) {
            ASSERT_EQ(list.Value(i), plain[size_t(i)]) << "step " << step << " index " << i;
            const int start = list.RunStart(i);
            const int end = std::min(list.RunEnd(i), list.Count());
            ASSERT_TRUE(start <= i && i < end);
            for (int k = start; k < end; ++k)
                ASSERT_EQ(plain[size_t(k)], plain[size_t(i)]);
        }
        const int from = int(rng() % list.Count());
        const int to = from + int(rng() % (list.Count() - from + 1));
        int64_t sum = 0;
        for (int i = from; i < to; ++i)
            sum += plain[size_t(i)] + 1;
        ASSERT_EQ(list.Sum(from, to, 1), sum);
    }
}
