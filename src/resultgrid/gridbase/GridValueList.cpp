/*
 * Stores one int per index as a sorted map of runs, each keyed by its first index and ending
 * before End, and keeps only values that differ from the default. SetValue, Resize and Move build
 * on SetRange and clear, which keep the runs disjoint, while mergeAround joins equal neighbours.
 * Look-ups start from upper_bound, so their cost follows the number of runs and not of indexes.
 * While the list does not exist, Value and Sum answer from the default alone.
 */
#include "resultgrid/gridbase/GridValueList.h"

#include "resultgrid/gridbase/GridTypes.h"

#include <algorithm>
#include <limits>
#include <tuple>
#include <vector>

namespace {
// Stands for an open end: Resize clears up to it, and RunEnd returns it behind the last run.
constexpr int NoEnd = std::numeric_limits<int>::max();
}

GridValueList::Runs::const_iterator GridValueList::find(int index) const
{
    // Only the last run starting at or before index can hold it; end() tells the caller that the
    // default applies.
    auto it = m_runs.upper_bound(index);
    if (it == m_runs.begin())
        return m_runs.end();
    --it;
    ++m_visited;
    return index < it->second.End ? it : m_runs.end();
}

int GridValueList::Value(int index) const
{
    if (!m_exists || index < 0 || index >= m_count)
        return m_default;
    auto it = find(index);
    return it == m_runs.end() ? m_default : it->second.Value;
}

void GridValueList::Create(int count)
{
    // A second call is ignored even with another count; Resize changes an existing list.
    if (m_exists)
        return;
    if (count > MaxEntries)
        InvalidGridOperation(GridMessages::GridTooLarge);
    m_runs.clear();
    m_count = count;
    m_exists = true;
}

void GridValueList::Drop()
{
    m_runs.clear();
    m_exists = false;
    m_count = 0;
}

void GridValueList::SetDefault(int value)
{
    if (value == m_default)
        return;
    // Entries equal to the old default are real values now; keep them explicitly, and drop
    // the stored ones that the new default covers.
    Runs kept;
    // Pieces arrive in ascending order, so each is appended or extends the last one. With 10
    // entries, default 20 and a run [3, 6) of 30, a new default of 30 leaves [0, 3) and [6, 10)
    // stored as 20.
    auto add = [&](int from, int to, int v) {
        if (from >= to || v == value)
            return;
        if (!kept.empty()) {
            Run &last = std::prev(kept.end())->second;
            if (last.End == from && last.Value == v) {
                last.End = to;
                return;
            }
        }
        kept.emplace_hint(kept.end(), from, Run{to, v});
    };
    if (m_exists) {
        int pos = 0;
        for (const auto &[first, run] : m_runs) {
            add(pos, first, m_default);
            add(first, run.End, run.Value);
            pos = run.End;
        }
        add(pos, m_count, m_default);
    }
    m_runs.swap(kept);
    m_default = value;
}

void GridValueList::clear(int from, int to)
{
    if (from >= to || m_runs.empty())
        return;
    auto it = m_runs.upper_bound(from);
    if (it != m_runs.begin()) {
        auto prev = std::prev(it);
        const int first = prev->first;
        // Copied because the entry is cut or erased before its tail is stored again: clearing [4,
        // 6) from [2, 9) leaves [2, 4) and [6, 9).
        const Run run = prev->second;
        if (run.End > from) {
            if (first < from)
                prev->second.End = from;
            else
                m_runs.erase(prev);
            if (run.End > to) {
                m_runs.emplace(to, run);
                return;
            }
        }
    }
    it = m_runs.lower_bound(from);
    while (it != m_runs.end() && it->first < to) {
        ++m_visited;
        const Run run = it->second;
        it = m_runs.erase(it);
        // Only the last run met can reach past to, so its tail is kept and the loop ends.
        if (run.End > to) {
            m_runs.emplace(to, run);
            break;
        }
    }
}

void GridValueList::mergeAround(Runs::iterator at)
{
    if (at != m_runs.begin()) {
        auto prev = std::prev(at);
        if (prev->second.End == at->first && prev->second.Value == at->second.Value) {
            prev->second.End = at->second.End;
            m_runs.erase(at);
            // The left run has absorbed this one and takes its place for the check on the right.
            at = prev;
        }
    }
    auto next = std::next(at);
    if (next != m_runs.end() && at->second.End == next->first &&
        next->second.Value == at->second.Value) {
        at->second.End = next->second.End;
        m_runs.erase(next);
    }
}

void GridValueList::SetRange(int from, int to, int value)
{
    if (from >= to)
        return;
    // The range must be empty first, as emplace would not replace a run with the same key. For the
    // default value clearing is all that is needed.
    clear(from, to);
    if (value != m_default)
        mergeAround(m_runs.emplace(from, Run{to, value}).first);
}

void GridValueList::SetValue(int index, int value)
{
    SetRange(index, index + 1, value);
}

void GridValueList::Resize(int newCount)
{
    if (newCount < 0)
        InvalidGridOperation(GridMessages::TooManyDeleted);
    if (newCount > MaxEntries)
        InvalidGridOperation(GridMessages::GridTooLarge);
    // Drops the runs past the new end; otherwise growing again would bring their old values back.
    if (newCount < m_count)
        clear(newCount, NoEnd);
    m_count = newCount;
}

void GridValueList::Move(int from, int to)
{
    if (from == to)
        return;
    if (from < 0 || to < 0 || from >= m_count || to >= m_count)
        InvalidGridOperation(GridMessages::IndexOutOfRange);
    const int lo = std::min(from, to);
    const int hi = std::max(from, to);
    // Read before the range is cleared below.
    const int moved = Value(from);
    // The stored runs inside [lo, hi], cut to it.
    std::vector<std::tuple<int, int, int>> pieces;
    auto it = m_runs.upper_bound(lo);
    if (it != m_runs.begin() && std::prev(it)->second.End > lo)
        --it;
    for (; it != m_runs.end() && it->first <= hi; ++it) {
        ++m_visited;
        pieces.emplace_back(std::max(it->first, lo), std::min(it->second.End, hi + 1),
                            it->second.Value);
    }
    clear(lo, hi + 1);
    for (const auto &[first, end, value] : pieces) {
        // The max leaves out from itself: Move(2, 5) with a run [2, 4) of 30 stores [2, 3), and
        // index 5 then gets the moved 30.
        if (from < to) // (from, to] moves down by one
            SetRange(std::max(first, from + 1) - 1, end - 1, value);
        else // [to, from) moves up by one
            SetRange(first + 1, std::min(end, from) + 1, value);
    }
    SetValue(to, moved);
}

int64_t GridValueList::Sum(int from, int to, int add) const
{
    if (to <= from)
        return 0;
    // Counts all cells at the default, then corrects by each run's difference: 10 cells at 20 + 1
    // make 210, and 3 of them stored as 0 bring it to 150.
    int64_t sum = int64_t(to - from) * (int64_t(m_default) + add);
    if (!m_exists)
        return sum;
    auto it = m_runs.upper_bound(from);
    if (it != m_runs.begin() && std::prev(it)->second.End > from)
        --it;
    for (; it != m_runs.end() && it->first < to; ++it) {
        ++m_visited;
        const int64_t cells = std::min(it->second.End, to) - std::max(it->first, from);
        sum += cells * (int64_t(it->second.Value) - m_default);
    }
    return sum;
}

// True when no stored run meets [from, to), so the whole range has the default; a range inside one
// stored run gives false.
bool GridValueList::Uniform(int from, int to) const
{
    if (from >= to)
        return true;
    auto it = m_runs.upper_bound(from);
    if (it != m_runs.begin() && std::prev(it)->second.End > from)
        return false;
    return it == m_runs.end() || it->first >= to;
}

int GridValueList::NextStored(int index) const
{
    if (find(index) != m_runs.end())
        return index;
    auto it = m_runs.upper_bound(index);
    return it == m_runs.end() ? -1 : it->first;
}

int GridValueList::RunStart(int index) const
{
    auto it = find(index);
    if (it != m_runs.end())
        return it->first;
    it = m_runs.upper_bound(index);
    // A gap between runs holds the default and starts where the previous run ended, or at 0.
    return it == m_runs.begin() ? 0 : std::prev(it)->second.End;
}

int GridValueList::RunEnd(int index) const
{
    auto it = find(index);
    if (it != m_runs.end())
        return it->second.End;
    it = m_runs.upper_bound(index);
    // The gap behind the last run is not cut to the count, so callers must limit the result.
    return it == m_runs.end() ? NoEnd : it->first;
}
