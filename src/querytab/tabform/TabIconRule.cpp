/*
 * Tests the states in falling priority, so the first that holds picks the image; only busy and
 * read-only have a dark variant.
 */
#include "TabIconRule.h"

int TabIconIndex(const TTabIconState &State)
{
    if (!State.ShowTabIcons)
        return -1;
    if (State.Busy)
        return State.DarkTheme ? 9 : 8;
    if (State.ReadOnly)
        return State.DarkTheme ? 5 : 4;
    if (State.Modified)
        return 2;
    return -1;
}
