/*
 * Computes the top-left corner that centres a window on a form or monitor. The rectangle
 * arithmetic stands apart from the widgets: GetCenteredPositionOnMonitor gathers the rectangles
 * from the form, or else the registered main window, and passes them to CenteredPositionOnMonitor.
 */
#include "FormPosition.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {
// Turns null by itself when the window is destroyed, so centring then falls back to the monitor.
QPointer<QWidget> g_mainWindow;
} // namespace

void SetApplicationMainWindow(QWidget *window)
{
    g_mainWindow = window;
}

QWidget *ApplicationMainWindow()
{
    return g_mainWindow.data();
}

QPoint CenteredPositionOnMonitor(int w, int h, const std::optional<QRect> &form,
                                 const std::optional<QRect> &monitor)
{
    int x = 0;
    int y = 0;
    if (form) {
        x = form->x() + (form->width() - w) / 2;
        y = form->y() + (form->height() - h) / 2;
    } else if (monitor) {
        x = monitor->x() + (monitor->width() - w) / 2;
        y = monitor->y() + (monitor->height() - h) / 2;
    } else {
        return QPoint(0, 0);
    }
    if (monitor) {
        const int left = monitor->x();
        const int top = monitor->y();
        const int right = monitor->x() + monitor->width();
        const int bottom = monitor->y() + monitor->height();
        if (x < left)
            x = left;
        if (y < top)
            y = top;
        // The x > left test keeps a corner just pulled to the left edge there. A 2000 wide window
        // at x = 400 on a 1920 wide monitor at 0 ends at -80.
        if (x > left && x + w > right)
            x = right - w;
        if (y > top && y + h > bottom)
            y = bottom - h;
    }
    return QPoint(x, y);
}

QPoint GetCenteredPositionOnMonitor(int w, int h, QWidget *form)
{
    if (!form)
        form = ApplicationMainWindow();
    std::optional<QRect> formRect;
    std::optional<QRect> monitor;
    QScreen *screen = nullptr;
    if (form) {
        formRect = form->geometry();
        screen = form->screen();
    }
    // There are no screens to ask for without a GUI application.
    if (!screen && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        screen = QGuiApplication::primaryScreen();
    if (screen)
        monitor = screen->geometry();
    return CenteredPositionOnMonitor(w, h, formRect, monitor);
}
