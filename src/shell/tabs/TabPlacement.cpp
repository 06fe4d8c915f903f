/*
 * Index arithmetic for opening, closing and jumping to tabs, without any state.
 */
#include "TabPlacement.h"

int TTabPlacement::NewTabIndex(int ActiveIndex, int Count, bool InsertNewTabs)
{
    if (InsertNewTabs && ActiveIndex >= 0 && ActiveIndex < Count - 1)
        return ActiveIndex + 1;
    return Count;
}

int TTabPlacement::ActiveAfterClose(int ClosedIndex, int CountBefore)
{
    if (CountBefore <= 1)
        return -1;
    // The left neighbour keeps its index: closing 2 of 4 tabs activates 1.
    return ClosedIndex <= 0 ? 0 : ClosedIndex - 1;
}

int TTabPlacement::ShortcutTabIndex(int N, int Count)
{
    if (N < 1 || N > Count)
        return -1;
    return N - 1;
}
