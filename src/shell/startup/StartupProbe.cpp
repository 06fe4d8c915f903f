#include "StartupProbe.h"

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

void ReportNoMainWindow()
{
    if (Enabled())
        report("no-main-window");
}

} // namespace StartupProbe
