#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>

// One pending pop-up request of a query tab: a single-shot timer of the tab that, after the
// delay, hands the request back on the main thread. The tab keeps it in KThreadList until
// it fires or the tab goes.
class TPopupActivationThread : public QTimer
{
    Q_OBJECT
public:
    explicit TPopupActivationThread(QWidget *CallingForm);

    QPointer<QWidget> CallingFormHandle; // the tab
    QString PopupType;                   // "TYPING" or "ARG"
    bool WasUserRequested = false;       // asked by key combination, not by a typed character
    qintptr MsgLParam = 0;
    int SelStart = 0;   // the caret position (0-based) expected when the delay is over
    int PopupDelay = 0; // milliseconds

    // Starts the delay; Done is told once it is over (not after stop()).
    void Start();

signals:
    void Done(TPopupActivationThread *Thread);
};
