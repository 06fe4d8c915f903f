#pragma once

// Where tabs go and which one is active after a change, as indexes from 0 (-1: none).
class TTabPlacement
{
public:
    // Place of a new tab: right after the active one when InsertNewTabs is on and the active
    // tab is not the last; otherwise at the end.
    static int NewTabIndex(int ActiveIndex, int Count, bool InsertNewTabs);
    // The tab that becomes active after closing ClosedIndex of CountBefore tabs, as an index
    // among the tabs left: the new first tab after closing the first, else the one before.
    static int ActiveAfterClose(int ClosedIndex, int CountBefore);
    // The tab a "go to tab n" shortcut (n from 1; Alt+0 is 10) selects; -1 when there are
    // fewer tabs.
    static int ShortcutTabIndex(int N, int Count);
};

// The numbers of "Query" tabs: each new tab takes the next number; numbers are reused only
// after every tab was closed.
class TTabCounter
{
public:
    int Next() { return ++FCounter; }
    void Reset() { FCounter = 0; }
    int Value() const { return FCounter; }

private:
    int FCounter = 0;
};
