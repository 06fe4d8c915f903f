// The floor of the start-up benchmark: the least a Qt program does to show a main window. It
// reports its first paint the way the program's start-up probe does.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

namespace {

class FirstPaint : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, [] {
                std::fputs("tavrimoor-startup: painted\n", stdout);
                std::fflush(stdout);
            });
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    FirstPaint probe;
    window.installEventFilter(&probe);
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
