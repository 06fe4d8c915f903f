// Sets of selected rows or columns kept as merged spans.
#include "resultgrid/gridbase/GridIndexSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

TEST(GridIndexSet, MergesAndSplitsSpans)
{
    GridIndexSet s;
    s.AddRange(2, 4);
    s.Add(7);
    s.Add(5); // joins [2, 5]
    EXPECT_EQ(s.SpanCount(), 2);
    s.Add(6); // joins everything
    EXPECT_EQ(s.SpanCount(), 1);
    EXPECT_EQ(s.Count(), 6);
    s.Remove(4);
    EXPECT_EQ((s.Items()), (std::vector<int>{2, 3, 5, 6, 7}));
    EXPECT_FALSE(s.Toggle(3));
    EXPECT_TRUE(s.Toggle(4));
    EXPECT_EQ((s.Items()), (std::vector<int>{2, 4, 5, 6, 7}));
    s.RemoveAbove(5);
    EXPECT_EQ((s.Items()), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(s.First(), 2);
    EXPECT_EQ(s.Last(), 5);
    s.AddRange(9, 1); // either order
    EXPECT_EQ(s.Count(), 9);
    s.RemoveRange(0, 100);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.Count(), 0);
}

TEST(GridIndexSet, MatchesPlainSetUnderRandomEdits)
{
    std::mt19937 rng(7);
    GridIndexSet s;
    std::set<int> ref;
    for (int i = 0; i < 5000; ++i) {
        const int a = int(rng() % 300);
        const int b = a + int(rng() % 5);
        switch (rng() % 3) {
        case 0:
            s.AddRange(a, b);
            for (int k = a; k <= b; ++k)
                ref.insert(k);
            break;
        case 1:
            s.RemoveRange(a, b);
            for (int k = a; k <= b; ++k)
                ref.erase(k);
            break;
        default:
            if (s.Toggle(a))
                ref.insert(a);
            else
                ref.erase(a);
        }
    }
    EXPECT_EQ(s.Items(), std::vector<int>(ref.begin(), ref.end()));
    EXPECT_EQ(s.Count(), int64_t(ref.size()));
    for (int k = 0; k < 310; ++k)
        EXPECT_EQ(s.Contains(k), ref.count(k) == 1) << k;
}

TEST(GridIndexSet, ManySpansStayCheap)
{
    // The cost is counted in key comparisons: every change touches only the spans next to it,
    // so n changes stay within a bound that grows like n log n (a set that walked its spans
    // would need about n * n / 2).
    const int n = 200000;
    const int64_t before = GridIndexSet::Comparisons();
    GridIndexSet s;
    for (int i = 0; i < n; ++i)
        s.Add((i * 7919) % 400000 * 2); // even numbers only: never adjacent
    EXPECT_EQ(s.SpanCount(), n);
    s.AddRange(0, 100000000);
    EXPECT_EQ(s.SpanCount(), 1);
    EXPECT_EQ(s.Count(), 100000001);
    const int64_t used = GridIndexSet::Comparisons() - before;
    EXPECT_LT(double(used), 8.0 * n * std::log2(double(n))) << used;
}
