#include "resultgrid/gridbase/GridValueList.h"

#include "resultgrid/gridbase/GridTypes.h"

#include <vector>

int GridValueList::Value(int index) const
{
    if (!m_exists || index < 0 || index >= m_count)
        return m_default;
    auto it = m_values.find(index);
    return it == m_values.end() ? m_default : it->second;
}

void GridValueList::Create(int count)
{
    if (m_exists)
        return;
    if (count > MaxEntries)
        InvalidGridOperation(GridMessages::GridTooLarge);
    m_values.clear();
    m_count = count;
    m_exists = true;
}

void GridValueList::Drop()
{
    m_values.clear();
    m_exists = false;
    m_count = 0;
}

void GridValueList::SetDefault(int value)
{
    if (value == m_default)
        return;
    // Entries equal to the old default are real values now; keep them explicitly.
    std::map<int, int> kept;
    if (m_exists) {
        for (int i = 0; i < m_count; ++i) {
            // Only reachable for small lists in practice: a list whose default changes while
            // it exists is a per-column list (tab stops, alignments).
            auto it = m_values.find(i);
            int v = it == m_values.end() ? m_default : it->second;
            if (v != value)
                kept.emplace(i, v);
        }
    }
    m_values.swap(kept);
    m_default = value;
}

void GridValueList::SetValue(int index, int value)
{
    if (value == m_default)
        m_values.erase(index);
    else
        m_values[index] = value;
}

void GridValueList::Resize(int newCount)
{
    if (newCount < 0)
        InvalidGridOperation(GridMessages::TooManyDeleted);
    if (newCount > MaxEntries)
        InvalidGridOperation(GridMessages::GridTooLarge);
    if (newCount < m_count)
        m_values.erase(m_values.lower_bound(newCount), m_values.end());
    m_count = newCount;
}

void GridValueList::Move(int from, int to)
{
    if (from == to)
        return;
    if (from < 0 || to < 0 || from >= m_count || to >= m_count)
        InvalidGridOperation(GridMessages::IndexOutOfRange);
    int lo = from < to ? from : to;
    int hi = from < to ? to : from;
    int moved = Value(from);
    std::vector<std::pair<int, int>> shifted;
    for (auto it = m_values.lower_bound(lo); it != m_values.end() && it->first <= hi;) {
        if (it->first != from)
            shifted.emplace_back(it->first + (from < to ? -1 : 1), it->second);
        it = m_values.erase(it);
    }
    for (auto &[i, v] : shifted)
        m_values[i] = v;
    SetValue(to, moved);
}

int64_t GridValueList::Sum(int from, int to, int add) const
{
    if (to <= from)
        return 0;
    int64_t sum = int64_t(to - from) * (int64_t(m_default) + add);
    if (!m_exists)
        return sum;
    for (auto it = m_values.lower_bound(from); it != m_values.end() && it->first < to; ++it)
        sum += int64_t(it->second) - m_default;
    return sum;
}

bool GridValueList::Uniform(int from, int to) const
{
    auto it = m_values.lower_bound(from);
    return it == m_values.end() || it->first >= to;
}

int GridValueList::NextStored(int index) const
{
    auto it = m_values.lower_bound(index);
    return it == m_values.end() ? -1 : it->first;
}
