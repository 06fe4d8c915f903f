/*
 * A single-shot timer, owned by the tab, that passes itself on through Done.
 */
#include "PopupActivationThread.h"

#include <QWidget>

TPopupActivationThread::TPopupActivationThread(QWidget *CallingForm)
    : QTimer(CallingForm), CallingFormHandle(CallingForm)
{
    setSingleShot(true);
    connect(this, &QTimer::timeout, this, [this] { emit Done(this); });
}

void TPopupActivationThread::Start()
{
    // PopupDelay is read here, so it has to be set before Start.
    start(PopupDelay);
}
