/*
 * Holds a set of indexes as a map from the first to the last index of each span, the spans
 * disjoint and never adjacent. AddRange and RemoveRange do the editing for single indexes, Toggle
 * and RemoveAbove as well, while Contains relies on the merged form to look at one span only. Both
 * keep m_count in step by subtracting each span they erase and adding each one they store, so the
 * count needs no walk.
 */
#include "resultgrid/gridbase/GridIndexSet.h"

#include <algorithm>

bool GridIndexSet::Contains(int index) const
{
    auto it = m_spans.upper_bound(index);
    if (it == m_spans.begin())
        return false;
    --it;
    return index <= it->second;
}

void GridIndexSet::AddRange(int first, int last)
{
    if (first > last)
        std::swap(first, last);
    // Widened to 64 bits because hi + 1 and the span length would overflow an int at INT32_MAX.
    int64_t lo = first;
    int64_t hi = last;
    // Merge with a span that starts before and reaches first - 1 or beyond.
    auto it = m_spans.upper_bound(first);
    if (it != m_spans.begin()) {
        auto prev = std::prev(it);
        // With 3..5 held, adding 6..8 passes as 5 + 1 >= 6 and gives 3..8; without the + 1 two
        // adjacent spans would remain.
        if (int64_t(prev->second) + 1 >= lo) {
            lo = prev->first;
            hi = std::max<int64_t>(hi, prev->second);
            m_count -= int64_t(prev->second) - prev->first + 1;
            m_spans.erase(prev);
        }
    }
    // Swallow spans that start within [lo, hi + 1].
    it = m_spans.lower_bound(int(lo));
    while (it != m_spans.end() && int64_t(it->first) <= hi + 1) {
        hi = std::max<int64_t>(hi, it->second);
        m_count -= int64_t(it->second) - it->first + 1;
        it = m_spans.erase(it);
    }
    m_spans.emplace(int(lo), int(hi));
    m_count += hi - lo + 1;
}

void GridIndexSet::RemoveRange(int first, int last)
{
    if (first > last)
        std::swap(first, last);
    auto it = m_spans.upper_bound(first);
    if (it != m_spans.begin())
        --it;
    while (it != m_spans.end() && it->first <= last) {
        const int s = it->first;
        const int e = it->second;
        if (e < first) {
            ++it;
            continue;
        }
        m_count -= int64_t(e) - s + 1;
        it = m_spans.erase(it);
        if (s < first) {
            m_spans.emplace(s, first - 1);
            m_count += int64_t(first) - s;
        }
        if (e > last) {
            // Removing 4..6 from 1..9 stores 1..3 above and 7..9 here.
            it = m_spans.emplace(last + 1, e).first;
            m_count += int64_t(e) - last;
            ++it;
        }
    }
}

bool GridIndexSet::Toggle(int index)
{
    if (Contains(index)) {
        Remove(index);
        return false;
    }
    Add(index);
    return true;
}

void GridIndexSet::Clear()
{
    m_spans.clear();
    m_count = 0;
}

void GridIndexSet::RemoveAbove(int maxIndex)
{
    if (maxIndex < INT32_MAX)
        RemoveRange(maxIndex + 1, INT32_MAX);
}

int GridIndexSet::First() const
{
    return m_spans.empty() ? -1 : m_spans.begin()->first;
}

int GridIndexSet::Last() const
{
    return m_spans.empty() ? -1 : m_spans.rbegin()->second;
}

std::vector<std::pair<int, int>> GridIndexSet::Spans() const
{
    return {m_spans.begin(), m_spans.end()};
}

std::vector<int> GridIndexSet::Items() const
{
    std::vector<int> out;
    out.reserve(size_t(m_count));
    for (auto &[s, e] : m_spans)
        for (int64_t i = s; i <= e; ++i)
            out.push_back(int(i));
    return out;
}
