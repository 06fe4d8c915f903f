#pragma once

#include <cstdint>
#include <map>
#include <vector>

// Ascending set of row or column numbers kept as disjoint, merged spans, so that selecting a
// span of a hundred million rows or adding many single rows stays cheap: each change touches
// only the spans next to it.
class GridIndexSet
{
public:
    bool IsEmpty() const { return m_spans.empty(); }
    // Number of indexes held.
    int64_t Count() const { return m_count; }
    int SpanCount() const { return int(m_spans.size()); }

    bool Contains(int index) const;
    void Add(int index) { AddRange(index, index); }
    void Remove(int index) { RemoveRange(index, index); }
    // Adds or removes the inclusive range [first, last] (either order).
    void AddRange(int first, int last);
    void RemoveRange(int first, int last);
    // Adds the index when absent, else removes it; returns whether it is now held.
    bool Toggle(int index);
    void Clear();
    // Drops every index above maxIndex.
    void RemoveAbove(int maxIndex);

    int First() const; // -1 when empty
    int Last() const;  // -1 when empty

    // Ascending spans as (first, last) pairs.
    std::vector<std::pair<int, int>> Spans() const;
    // Ascending indexes (for small sets; a span of many rows yields them all).
    std::vector<int> Items() const;

    friend bool operator==(const GridIndexSet &a, const GridIndexSet &b)
    {
        return a.m_spans == b.m_spans;
    }

    // Key comparisons made by the sets of this thread so far: what their changes and look-ups
    // cost, for tests.
    static int64_t Comparisons() { return s_comparisons; }

private:
    static inline thread_local int64_t s_comparisons = 0;
    struct CountingLess
    {
        bool operator()(int a, int b) const
        {
            ++s_comparisons;
            return a < b;
        }
    };
    std::map<int, int, CountingLess> m_spans; // first -> last, disjoint and not adjacent
    int64_t m_count = 0;
};
