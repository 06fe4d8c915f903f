/*
 * Works out, without any state, the option set for a grid mode and the next sort direction.
 */
#include "GridModeOptions.h"

TGridOptions GridOptionsForMode(TGridMode Mode, bool AlwaysShowEditor)
{
    // Shared by all modes; goColMoving and goEditing are then added as alternatives, never
    // together.
    TGridOptions o = TGridOptions(goFixedVertLine) | goFixedHorzLine | goVertLine | goHorzLine |
                     goRangeSelect | goDrawFocusSelected | goColSizing | goTabs | goThumbTracking;
    if (Mode == gmBrowse) {
        o |= goColMoving;
    } else {
        o |= goEditing;
        if (AlwaysShowEditor) {
            o |= goAlwaysShowEditor;
            o &= ~TGridOptions(goRangeSelect);
        }
    }
    return o;
}

TSortDir NextSortDir(TSortDir Current)
{
    // Both sdNone and sdDesc lead to sdAsc, so stepping never returns to unsorted.
    return Current == sdAsc ? sdDesc : sdAsc;
}
