/*
 * Turns a left-button release on one widget into a callback. The filter is the pane's child, so it
 * is destroyed with the pane.
 */
#include "querytab/tabform/PaneClickFilter.h"

#include <QMouseEvent>
#include <QWidget>

TPaneClickFilter::TPaneClickFilter(QWidget &Pane, std::function<void()> OnClick)
    : QObject(&Pane), FOnClick(std::move(OnClick))
{
    Pane.installEventFilter(this);
}

bool TPaneClickFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && FOnClick) {
        FOnClick();
        // The release is consumed and does not reach the pane's own handler.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
