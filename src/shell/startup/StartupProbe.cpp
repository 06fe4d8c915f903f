#include "StartupProbe.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace StartupProbe {

namespace {

void report(const char *what)
{
    std::fprintf(stdout, "tavrimoor-startup: %s\n", what);
    std::fflush(stdout);
}

class TFirstPaintFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // Reported on the next turn of the event loop: after this paint and its flush.
            watched->removeEventFilter(this);
            QTimer::singleShot(0, [] { report("painted"); });
            deleteLater();
        }
        return false;
    }
};

// The login window is made when it is needed: the first paint of a window of that name.
class TLoginPaintFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            watched->objectName() == QLatin1String("RivazAForm")) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, [] { report("login-window-painted"); });
            deleteLater();
        }
        return false;
    }
};

} // namespace

bool Enabled()
{
    return qEnvironmentVariableIsSet("TAVRIMOOR_STARTUP_PROBE");
}

void WatchFirstPaint(QWidget *window)
{
    if (Enabled() && window)
        window->installEventFilter(new TFirstPaintFilter(window));
}

void WatchLoginWindowPaint()
{
    if (Enabled())
        qApp->installEventFilter(new TLoginPaintFilter(qApp));
}

void ReportNoMainWindow()
{
    if (Enabled())
        report("no-main-window");
}

} // namespace StartupProbe
