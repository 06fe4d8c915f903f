#pragma once

// Whether Shift, Ctrl or Alt is held. Without a GUI application every key reads as up.
// The plain forms answer the keyboard state as the window system reports it now; the Async
// forms are the same query, kept apart for the callers that ask for the physical state.
bool IsShiftDown();
bool IsCtrlDown();
bool IsAltDown();
bool IsShiftDownAsync();
bool IsCtrlDownAsync();
