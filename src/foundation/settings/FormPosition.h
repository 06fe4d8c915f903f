#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

class QWidget;

// The application's main window, the default form for centring (none until the shell sets it).
void SetApplicationMainWindow(QWidget *window);
QWidget *ApplicationMainWindow();

// Top-left corner for a w x h window centred on `form` (else on the monitor), pulled back
// inside the monitor's full bounds: left and top edges first, then the right and bottom edges
// for a corner right of / below them, so a window larger than the monitor ends flush with its
// right or bottom edge. Without form and monitor the result is (0, 0).
QPoint CenteredPositionOnMonitor(int w, int h, const std::optional<QRect> &form,
                                 const std::optional<QRect> &monitor);

// The same for a real window: the given form, else the main window; its monitor, else the
// primary monitor.
QPoint GetCenteredPositionOnMonitor(int w, int h, QWidget *form = nullptr);
