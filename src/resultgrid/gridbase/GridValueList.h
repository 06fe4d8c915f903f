#pragma once

#include <cstdint>
#include <map>

// One value per column or row (widths, heights, tab stops, alignments) that is absent until
// the first value is set. Only runs of entries that differ from the default are stored, each
// run of equal values as one item, so a list over a hundred million rows costs nothing while
// its rows share one height, half of them hidden is a single item, and sums over index ranges
// are computed in closed form plus the stored runs.
class GridValueList
{
public:
    static constexpr int MaxEntries = 134217725;

    explicit GridValueList(int defaultValue = 0) : m_default(defaultValue) {}

    bool Exists() const { return m_exists; }
    int Count() const { return m_count; }
    int DefaultValue() const { return m_default; }

    // Value at index: the entry while the list exists and the index is below the count, else
    // the default.
    int Value(int index) const;

    // Creates the list over count entries (all the default) when absent.
    void Create(int count);
    // Drops the list; every index then reads the default.
    void Drop();
    // The default also fills entries added by a later resize; stored entries keep their value.
    void SetDefault(int value);
    // Stores a value (index checked by the caller).
    void SetValue(int index, int value);
    // Stores one value for every index in [from, to) (indexes checked by the caller).
    void SetRange(int from, int to, int value);
    // Grows or shrinks an existing list; new entries take the default. Raises the grid's
    // errors for a negative or too large count.
    void Resize(int newCount);
    // Moves the entry at from to to, those in between shifting by one.
    void Move(int from, int to);

    // Sum of (value + add) over [from, to) as a 64-bit number; from <= to.
    int64_t Sum(int from, int to, int add) const;
    // Whether no stored entry lies in [from, to).
    bool Uniform(int from, int to) const;
    // First stored entry at or after index, or -1.
    int NextStored(int index) const;
    // The run of equal values around index: its first index and one past its last. A run of
    // defaults reaches to the stored runs on either side, or to 0 and to INT_MAX.
    int RunStart(int index) const;
    int RunEnd(int index) const;

    // Stored runs looked at so far (what the sums and run look-ups cost, for tests).
    int64_t RunsVisited() const { return m_visited; }

private:
    struct Run
    {
        int End;   // one past the run's last index
        int Value; // never the default
    };
    using Runs = std::map<int, Run>; // first index -> run; disjoint, ascending

    // The run holding index, or end().
    Runs::const_iterator find(int index) const;
    // Removes [from, to) from the stored runs, cutting the runs that reach into it.
    void clear(int from, int to);
    // Joins the run starting at `at` with its neighbours when they touch and hold its value.
    void mergeAround(Runs::iterator at);

    int m_default;
    int m_count = 0;
    bool m_exists = false;
    Runs m_runs;
    mutable int64_t m_visited = 0;
};
