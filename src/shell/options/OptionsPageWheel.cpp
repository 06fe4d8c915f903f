/*
 * Puts one event filter on the viewport of a scroll area and on the widgets below it, and answers
 * their wheel events by moving the page's scroll bar. Watch walks the tree once at construction,
 * and eventFilter calls it again for children added later.
 */
#include "OptionsPageWheel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

TOptionsPageWheel::TOptionsPageWheel(QScrollArea *Page) : QObject(Page), FPage(Page)
{
    Watch(Page->viewport());
}

void TOptionsPageWheel::Watch(QObject *Object)
{
    if (!Object->isWidgetType())
        return;
    Object->installEventFilter(this);
    for (QObject *child : Object->children())
        Watch(child);
}

bool TOptionsPageWheel::eventFilter(QObject *Watched, QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::ChildAdded:
        Watch(static_cast<QChildEvent *>(Event)->child());
        return false;
    case QEvent::Wheel: {
        // A dropped-down list is a pop-up window of its own and scrolls itself; while it is
        // open the wheel belongs to it.
        if (static_cast<QWidget *>(Watched)->window() != FPage->window() ||
            QApplication::activePopupWidget())
            return false;
        const auto *combo = qobject_cast<QComboBox *>(QApplication::focusWidget());
        if (combo && combo->view() && combo->view()->isVisible())
            return false;
        auto *wheel = static_cast<QWheelEvent *>(Event);
        QScrollBar *bar = FPage->verticalScrollBar();
        // A usual wheel notch has an angleDelta of 120, so turning it away from the user takes the
        // bar from 300 to 180; setValue clamps at both ends.
        bar->setValue(bar->value() - wheel->angleDelta().y());
        wheel->accept();
        return true;
    }
    default:
        return false;
    }
}
