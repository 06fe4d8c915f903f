/*
 * Adds a button at the right edge of the cell editor that opens a pick list or calls a handler,
 * depending on FEditStyle. LoadContents takes the style from the grid for the current cell and
 * sets FActiveList for the pick-list styles; without it DropDown does nothing. Mouse events pass
 * through event() to ButtonMouse, and keys through HandleDropDownKeys or to the open list, before
 * the plain editor sees them. An accepted choice goes through CloseUp, which writes it to the
 * editor and then to the grid. FListVisible records whether the list is open, while FTracking and
 * FPressed follow a press on the button.
 */
#include "resultgrid/gridbase/InplaceEditList.h"

#include "platform/ApplicationExceptions.h"
#include "resultgrid/gridbase/CustomGridEx.h"
#include "resultgrid/gridbase/PopupListbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

TInplaceEditList::TInplaceEditList(QWidget *owner) : TInplaceEdit(owner)
{
    FButtonWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    FEditStyle = esSimple;
}

TInplaceEditList::~TInplaceEditList()
{
    delete FPickList; // a top-level window, not a child
}

void TInplaceEditList::SetButtonWidth(int value)
{
    FButtonWidth = value;
    // The text area's right margin depends on the button width through ButtonSpace().
    AdjustTextRect();
    update();
}

// Creates the list on first use. Code that reads FPickList directly has to expect null until then.
TPopupListbox *TInplaceEditList::PickList()
{
    if (!FPickList) {
        FPickList = new TPopupListbox(this);
        FPickList->hide();
    }
    return FPickList;
}

// In coordinates of the whole widget, not of the viewport: with a width of 100 and a button of 17
// it covers x 83 to 99.
QRect TInplaceEditList::ButtonRect() const
{
    return QRect(width() - FButtonWidth, 0, FButtonWidth, height());
}

int TInplaceEditList::ButtonSpace() const
{
    return FEditStyle == esSimple ? 0 : FButtonWidth + 2;
}

void TInplaceEditList::LoadContents()
{
    // Both are reset for each load, so one cell's items are not offered for the next; the items
    // are fetched later, when something needs them.
    FActiveList = nullptr;
    FPickListLoaded = false;
    FButtonWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    FEditStyle = Grid()->EditStyleFor(Grid()->Col(), Grid()->Row());
    if (FEditStyle == esPickList || FEditStyle == esPickListForce)
        FActiveList = PickList();
    TInplaceEdit::LoadContents();
}

void TInplaceEditList::AdjustTextRect()
{
    TInplaceEdit::AdjustTextRect();
    update();
}

void TInplaceEditList::LoadPickListItems()
{
    if (FPickListLoaded)
        return;
    TPopupListbox *list = PickList();
    QStringList items;
    if (OnGetPickListitems && Grid())
        OnGetPickListitems(Grid()->Col(), Grid()->Row(), items);
    list->clear();
    list->addItems(items);
    // An empty answer does not count as loaded, so the handler is asked again next time.
    FPickListLoaded = list->count() > 0;
}

// For the forced style, returns a text that is in the list: an exact match, else the first item
// that begins with the text regardless of case, else the first item. With Alpha and Beta, "be"
// gives Beta and "x" gives Alpha. While the list is open or has no items, the text is returned as
// typed. The editor itself is not changed.
QString TInplaceEditList::GetZText() const
{
    const QString text = Text();
    if (FEditStyle != esPickListForce || FListVisible || !FPickList || FPickList->count() == 0)
        return text;
    if (FPickList->FindExact(text) >= 0)
        return text;
    const QString folded = text.toCaseFolded();
    for (int i = 0; i < FPickList->count(); ++i) {
        const QString item = FPickList->item(i)->text();
        if (QString::localeAwareCompare(item.left(text.size()).toCaseFolded(), folded) == 0)
            return item;
    }
    return FPickList->item(0)->text();
}

void TInplaceEditList::DropDown()
{
    if (FListVisible || !FActiveList)
        return;
    TPopupListbox *list = PickList();
    list->setFixedWidth(width());
    if (FActiveList == list) {
        LoadPickListItems();
        list->setPalette(palette());
        // The font is set before the row height and item widths are measured, as both depend on
        // it.
        list->setFont(font());
        const int itemHeight =
            list->count() > 0 ? list->sizeHintForRow(0) : list->fontMetrics().height();
        // FDropDownRows is an upper limit: 8 shows 8 of 20 items but only 3 of 3, and 0 shows them
        // all. Eight rows of 20 pixels give a height of 164.
        const int rows =
            FDropDownRows > 0 && list->count() >= FDropDownRows ? FDropDownRows : list->count();
        list->setFixedHeight(rows * itemHeight + 4);
        const QString text = Text();
        const int match = text.isEmpty() ? -1 : list->FindExact(text);
        // Without an exact match no row is selected, so CloseUp finds no choice unless the user
        // makes one.
        list->setCurrentRow(match);
        if (match < 0)
            list->clearSelection();
        int widest = 0;
        for (int i = 0; i < list->count(); ++i)
            widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->item(i)->text()));
        list->setFixedWidth(std::max(width(), widest + 2 * list->frameWidth() + 8));
    }
    // The list is a top-level window, so it is placed in global coordinates.
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    int y = topLeft.y() + height();
    const QScreen *scr = screen();
    // A list that would reach below the screen opens above the cell instead: at y 1000 with height
    // 164 it would end at 1164, past a bottom of 1079.
    if (scr && y + list->height() > scr->geometry().bottom())
        y = topLeft.y() - list->height();
    list->move(topLeft.x(), y);
    list->show();
    FListVisible = true;
    update();
    // The focus stays in the editor, whose keyPressEvent passes keys on to the open list.
    setFocus(Qt::OtherFocusReason);
}

// Closes the list and, with Accept, takes over the selected item. Does nothing while the list is
// closed, so callers need not check first.
void TInplaceEditList::CloseUp(bool Accept)
{
    if (!FListVisible || FActiveList != FPickList || !FPickList)
        return;
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    QString chosen;
    bool haveChoice = false;
    // The current item alone is not a choice; it must be selected too.
    if (QListWidgetItem *item = FPickList->currentItem(); item && item->isSelected()) {
        chosen = item->text();
        haveChoice = true;
    }
    FPickList->hide();
    FListVisible = false;
    update();
    // Choosing the text already there leaves the editor unmodified and the grid untouched.
    if (Accept && haveChoice && chosen != Text()) {
        ReplaceText(chosen);
        if (Grid())
            Grid()->SetEditText(Grid()->Col(), Grid()->Row(), chosen);
    }
}

// Returns true, with Key set to 0, when the key was used to open or close the list. Tab and Return
// accept, Escape discards, and Alt+Up or Alt+Down toggles, accepting on close. With the list
// closed, plain keys keep their usual meaning.
bool TInplaceEditList::HandleDropDownKeys(int &Key, Qt::KeyboardModifiers Shift)
{
    const bool alt = Shift.testFlag(Qt::AltModifier);
    switch (Key) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
        if (FListVisible && !alt) {
            CloseUp(true);
            Key = 0;
            return true;
        }
        break;
    case Qt::Key_Escape:
        if (FListVisible && !alt) {
            CloseUp(false);
            Key = 0;
            return true;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (alt) {
            if (FListVisible)
                CloseUp(true);
            else
                DropDown();
            Key = 0;
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void TInplaceEditList::EditButtonClicked()
{
    if (OnEditButtonClick)
        OnEditButtonClick(Grid());
}

void TInplaceEditList::keyPressEvent(QKeyEvent *event)
{
    // Set inside the lambda because a return there leaves only the lambda; the event is accepted,
    // or passed to the plain editor, afterwards.
    bool handled = false;
    GuardedCall([&] {
        int key = event->key();
        if (key == Qt::Key_Enter)
            key = Qt::Key_Return;
        if (key == Qt::Key_Backtab)
            key = Qt::Key_Tab;
        const Qt::KeyboardModifiers mods = event->modifiers();
        if (FEditStyle == esPickList || FEditStyle == esPickListForce) {
            if (HandleDropDownKeys(key, mods)) {
                handled = true;
                return;
            }
            // Keys not used for opening or closing go to the list as the original event, so arrows
            // move its selection instead of leaving the cell.
            if (FListVisible && FPickList) {
                QCoreApplication::sendEvent(FPickList, event);
                handled = true;
                return;
            }
        } else if (FEditStyle == esEllipsis && key == Qt::Key_Return &&
                   (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) ==
                       Qt::ControlModifier) {
            EditButtonClicked();
            handled = true;
        }
    });
    if (handled) {
        event->accept();
        return;
    }
    TInplaceEdit::keyPressEvent(event);
}

void TInplaceEditList::focusInEvent(QFocusEvent *event)
{
    TInplaceEdit::focusInEvent(event);
    // GetZText can only match against items that are loaded, so the forced style fetches them as
    // soon as the editor gets the focus.
    if (FEditStyle == esPickListForce)
        GuardedCall([&] { LoadPickListItems(); });
}

void TInplaceEditList::focusOutEvent(QFocusEvent *event)
{
    // Returning before the base handler also keeps it from cancelling the grid's mode and running
    // its exit step.
    if (FPickList && QApplication::activeWindow() == FPickList)
        return; // the list's own window: the focus stays here logically
    TInplaceEdit::focusOutEvent(event);
    GuardedCall([&] { CloseUp(false); });
}

void TInplaceEditList::CancelMode(QObject *source)
{
    // A cancel that comes from the editor or its own list leaves the list open; tracking of the
    // button ends in either case.
    if (source != this && source != FPickList)
        CloseUp(false);
    StopTracking();
}

// A simple cell, or a grid with its own OnDblClick handler, gets the grid's double click.
// Otherwise a pick list steps to its next item without opening, and an ellipsis cell acts as if
// its button were clicked.
void TInplaceEditList::EditorDblClick()
{
    if (FEditStyle == esSimple || (Grid() && Grid()->OnDblClick)) {
        TInplaceEdit::EditorDblClick();
        return;
    }
    if ((FEditStyle == esPickList || FEditStyle == esPickListForce) && FActiveList == FPickList) {
        LoadPickListItems();
        TPopupListbox *list = PickList();
        if (list->count() > 0) {
            // Wraps around at the end: with 3 items, row 2 is followed by row 0. With no current
            // row, -1 + 1 starts at row 0.
            int next = list->currentRow() + 1;
            if (next >= list->count() || next < 0)
                next = 0;
            list->setCurrentRow(next);
            const QString item = list->item(next)->text();
            ReplaceText(item);
            Grid()->SetEditText(Grid()->Col(), Grid()->Row(), item);
            selectAll();
        }
    } else if (FEditStyle == esEllipsis) {
        EditButtonClicked();
    }
}

void TInplaceEditList::TrackButton(QPoint pos)
{
    // The button looks pressed only while the pointer is over it during tracking, and it is
    // repainted only when that changes.
    const bool now = FTracking && ButtonRect().contains(pos);
    if (now != FPressed) {
        FPressed = now;
        update(ButtonRect());
    }
}

void TInplaceEditList::StopTracking()
{
    if (FTracking) {
        // The point lies outside the button, so this releases its pressed look.
        TrackButton(QPoint(-1, -1));
        FTracking = false;
    }
}

// Handles the mouse for the button and the open list; true means the event must not reach the text
// control. A press on the button closes an open list without accepting, or starts tracking and
// opens the list if there is one.
bool TInplaceEditList::ButtonMouse(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() != Qt::LeftButton || FEditStyle == esSimple ||
            !ButtonRect().contains(pos))
            return false;
        if (FListVisible) {
            CloseUp(false);
        } else {
            FTracking = true;
            TrackButton(pos);
            if (FActiveList)
                DropDown();
        }
        return true;
    case QEvent::MouseMove:
        if (!FTracking)
            return false;
        TrackButton(pos);
        if (FListVisible && FPickList) {
            const QPoint inList = FPickList->viewport()->mapFromGlobal(mapToGlobal(pos));
            // Dragging from the button into the list ends the button press and marks the item
            // under the pointer; a release over the list then accepts an item, since that branch
            // requires tracking to be off.
            if (FPickList->viewport()->rect().contains(inList)) {
                StopTracking();
                if (QListWidgetItem *item = FPickList->itemAt(inList))
                    FPickList->setCurrentItem(item);
            }
        }
        return true;
    case QEvent::MouseButtonRelease: {
        if (FListVisible && FPickList && !FTracking) {
            const QPoint inList = FPickList->viewport()->mapFromGlobal(mapToGlobal(pos));
            if (FPickList->viewport()->rect().contains(inList)) {
                if (QListWidgetItem *item = FPickList->itemAt(inList))
                    FPickList->setCurrentItem(item);
                CloseUp(true);
                return true;
            }
        }
        if (!FTracking)
            return false;
        // Read before StopTracking, which clears it. The handler runs only if the pointer was
        // still on the button at release.
        const bool wasPressed = FPressed;
        StopTracking();
        if (event->button() == Qt::LeftButton && FEditStyle == esEllipsis && wasPressed)
            EditButtonClicked();
        return true;
    }
    case QEvent::MouseButtonDblClick:
        // Consumed so that two quick clicks on the button do not count as a double click on the
        // cell.
        return FEditStyle != esSimple && ButtonRect().contains(pos);
    default:
        return false;
    }
}

// The button lies in the margin beside the viewport, so its mouse events arrive here rather than
// in the text area's mouse handlers.
bool TInplaceEditList::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        bool handled = false;
        GuardedCall([&] { handled = ButtonMouse(static_cast<QMouseEvent *>(event)); });
        if (handled) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::Paint: {
        const bool r = TInplaceEdit::event(event);
        // Drawn after the base has painted, so the button ends up on top.
        GuardedCall([&] { PaintButton(); });
        return r;
    }
    case QEvent::Enter:
        FMouseInControl = true;
        break;
    case QEvent::Leave:
        FMouseInControl = false;
        break;
    default:
        break;
    }
    return TInplaceEdit::event(event);
}

void TInplaceEditList::PaintButton()
{
    QPainter p(this);
    // Frame around the text rectangle in the editor's colour.
    const QColor bg = Color();
    // The fills match the margins set in AdjustTextRect: 2 pixels at the top and left, 2 +
    // ButtonSpace() at the right, and none at the bottom.
    p.fillRect(QRect(0, 0, width(), 2), bg);
    p.fillRect(QRect(0, 0, 2, height()), bg);
    p.fillRect(QRect(width() - 2 - ButtonSpace(), 0, 2 + ButtonSpace(), height()), bg);
    if (FEditStyle == esSimple)
        return;
    const QRect br = ButtonRect();
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.rect = br;
    opt.state = QStyle::State_Enabled | (FPressed ? QStyle::State_Sunken : QStyle::State_Raised);
    // A pick-list button without a list behind it is drawn disabled.
    if (FEditStyle != esEllipsis && !FActiveList)
        opt.state &= ~QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &opt, &p, this);
    const int pressed = FPressed ? 1 : 0;
    if (FEditStyle == esEllipsis) {
        // The dot size follows the button width but is at least 1: a width of 17 gives 2-pixel
        // dots at offsets -4, 0 and 4 from cx.
        const int w = FButtonWidth < 8 ? 1 : FButtonWidth / 8;
        const int cx = br.left() + br.width() / 2 - 1 + pressed;
        const int cy = br.top() + br.height() / 2 - 1 + pressed;
        for (int dx : {-2 * w, 0, 2 * w})
            p.fillRect(QRect(cx + dx, cy, w, w), Qt::black);
    } else {
        QStyleOption arrow = opt;
        // All four edges shift by the same amount, so the pressed arrow moves one pixel right and
        // down without changing size.
        arrow.rect = br.adjusted(3 + pressed, 3 + pressed, -3 + pressed, -3 + pressed);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
    }
}
