#pragma once

// The image of a query tab's sheet, as an index into the main window's tab image list; -1 for
// none. A running tab wins over a read-only editor, which wins over a modified one.
struct TTabIconState
{
    bool ShowTabIcons = true; // the option "ShowTabIcons"
    bool Busy = false;
    bool ReadOnly = false; // the editor is read-only
    bool Modified = false;
    bool DarkTheme = false;
};

int TabIconIndex(const TTabIconState &State);
