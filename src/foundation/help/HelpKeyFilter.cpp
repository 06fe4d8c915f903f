/*
 * Gives widgets a help number or keyword as dynamic properties and answers F1 by searching from
 * the focused widget upwards for the nearest one. A single filter on the application object sees
 * the key presses of all widgets, and what it finds goes to the help manager.
 */
#include "foundation/help/HelpKeyFilter.h"

#include "foundation/help/HelpManager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

static const char *const contextProperty = "tavrimoorHelpContext";
static const char *const keywordProperty = "tavrimoorHelpKeyword";

void SetHelpContext(QWidget *widget, int context)
{
    widget->setProperty(contextProperty, context);
}

void SetHelpKeyword(QWidget *widget, const QString &keyword)
{
    widget->setProperty(keywordProperty, keyword);
}

void THelpKeyFilter::Install()
{
    // The filter is a child of qApp and dies with it; QPointer then turns null, so a later
    // application object can get a filter of its own.
    static QPointer<THelpKeyFilter> installed;
    if (installed || !qApp)
        return;
    installed = new THelpKeyFilter(qApp);
    qApp->installEventFilter(installed);
}

bool THelpKeyFilter::RequestHelpFor(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        // A missing property reads as 0, so 0 can't serve as a context number. On one widget a
        // number wins over a keyword.
        const int context = w->property(contextProperty).toInt();
        if (context != 0) {
            THelpManager::Instance().HelpContext(context, w->window());
            // True means that a request was made, even if the manager could only show an error.
            return true;
        }
        const QString keyword = w->property(keywordProperty).toString();
        if (!keyword.isEmpty()) {
            THelpManager::Instance().HelpKeyword(keyword, w->window());
            return true;
        }
    }
    return false;
}

bool THelpKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Ignoring auto-repeat keeps a held F1 from starting the help program again and again.
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || key->isAutoRepeat())
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Key events travel up the parent chain; only the first delivery asks for help.
    if (!widget || (QApplication::focusWidget() && widget != QApplication::focusWidget()))
        return false;
    // True consumes the key press; false lets the widget handle F1 itself.
    return RequestHelpFor(widget);
}
