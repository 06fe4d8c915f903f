/*
 * Shows the pick list's items and turns typed characters into a prefix search, gathering them in
 * FSearchText and moving the current row to the first item that starts with them. A release of the
 * left button ends the drop-down through the owner's CloseUp.
 */
#include "resultgrid/gridbase/PopupListbox.h"

#include "platform/ApplicationExceptions.h"
#include "resultgrid/gridbase/InplaceEditList.h"

#include <QDateTime>
#include <QKeyEvent>

TPopupListbox::TPopupListbox(TInplaceEditList *owner)
    : QListWidget(nullptr), Clock([] { return QDateTime::currentMSecsSinceEpoch(); }), FOwner(owner)
{
    // A tool-tip window is never activated, so the editor keeps the keyboard focus.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
}

int TPopupListbox::FindExact(const QString &text) const
{
    for (int i = 0; i < count(); ++i)
        if (item(i)->text().compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TPopupListbox::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const int key = event->key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Escape) {
        // There is no return here, so the base class still gets the key once the search is
        // cleared.
        FSearchText.clear();
    } else if (!text.isEmpty() && text.at(0).unicode() >= 32) {
        const qint64 now = Clock();
        // A pause of more than two seconds starts a new prefix: "b" and then "e" looks for "be"
        // when typed quickly, but for "e" after 2001 ms.
        if (now - FSearchTickCount > 2000)
            FSearchText.clear();
        FSearchTickCount = now;
        if (FSearchText.size() < 32)
            FSearchText += text.at(0);
        // Without a match the current row stays where it is, and the typed text is kept.
        for (int i = 0; i < count(); ++i) {
            if (item(i)->text().startsWith(FSearchText, Qt::CaseInsensitive)) {
                setCurrentRow(i);
                break;
            }
        }
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TPopupListbox::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && FOwner) {
        // A release outside the list closes it without accepting an item.
        const bool inside = rect().contains(event->position().toPoint());
        GuardedCall([&] { FOwner->CloseUp(inside); });
    }
}
