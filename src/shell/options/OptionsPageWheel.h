#pragma once

#include <QObject>

class QScrollArea;

// Turns the wheel over an options page into page scrolling: a wheel over any control of the
// page moves the page's vertical scroll bar by the wheel's turn and never reaches the control,
// so scrolling through a long page cannot change a combo box or spin box under the pointer.
// Only a combo box that has the focus with its list dropped down keeps the wheel.
class TOptionsPageWheel : public QObject
{
    Q_OBJECT
public:
    // Watches Page's viewport and every widget inside it, now and added later.
    explicit TOptionsPageWheel(QScrollArea *Page);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void Watch(QObject *Object);
    QScrollArea *FPage;
};
