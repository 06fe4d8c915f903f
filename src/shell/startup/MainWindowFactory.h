#pragma once

#include <memory>

class QWidget;

// The hook between start-up and the main window: creates the main window after every
// process-wide object exists, the settings are loaded and the style is applied. Start-up shows
// the window it gets and runs the event loop until the application quits; the window is
// destroyed after the loop, before the process-wide objects go.
std::unique_ptr<QWidget> CreateMainWindow();
