#pragma once

#include <QObject>
#include <QString>

class QWidget;

// F1 help for any window or control: a widget carries a help context number or a help keyword,
// and F1 pressed in it (or in a child without one of its own) asks the help manager for that
// page. A window that handles F1 itself (the message box) keeps doing so.
void SetHelpContext(QWidget *widget, int context);
void SetHelpKeyword(QWidget *widget, const QString &keyword);

class THelpKeyFilter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Installs one filter on the application object (a second call does nothing).
    static void Install();

    // Asks for the help of `widget` or its nearest parent that has some; false when none has.
    static bool RequestHelpFor(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
