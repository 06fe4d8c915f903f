#pragma once

class QWidget;

// Start-up timing for bench/startup. When the environment variable TAVRIMOOR_STARTUP_PROBE is
// set, the program writes one line to its standard output: "tavrimoor-startup: painted" once
// the main window has been painted for the first time, or "tavrimoor-startup: no-main-window"
// at the point where the main window would be created while there is none; and
// "tavrimoor-startup: login-window-painted" once the login window has first been painted.
// Otherwise nothing.
namespace StartupProbe {

bool Enabled();
void WatchFirstPaint(QWidget *window);
void ReportNoMainWindow();
void WatchLoginWindowPaint();

} // namespace StartupProbe
