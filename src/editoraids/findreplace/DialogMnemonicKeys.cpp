/*
 * Makes Alt with a button's mnemonic letter click that button while the dialog is the active
 * window. The filter sits on the whole application from constructor to destructor, so it sees keys
 * before the focus widget does; eventFilter claims both the shortcut query and the press, and
 * buttonFor finds the button.
 */
#include "DialogMnemonicKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>

TDialogMnemonicKeys::TDialogMnemonicKeys(QWidget *dialog) : QObject(dialog), FDialog(dialog)
{
    qApp->installEventFilter(this);
}

TDialogMnemonicKeys::~TDialogMnemonicKeys()
{
    qApp->removeEventFilter(this);
}

QAbstractButton *TDialogMnemonicKeys::buttonFor(const QKeyEvent &key) const
{
    // Alt must be the only modifier: Alt+Shift with the same letter finds no button.
    if (key.modifiers() != Qt::AltModifier)
        return nullptr;
    const QKeySequence pressed(key.keyCombination());
    // The first visible, enabled match wins. A text without a mnemonic gives an empty sequence,
    // which equals no key press.
    for (QAbstractButton *button : FDialog->findChildren<QAbstractButton *>())
        if (button->isVisible() && button->isEnabled() &&
            QKeySequence::mnemonic(button->text()) == pressed)
            return button;
    return nullptr;
}

bool TDialogMnemonicKeys::eventFilter(QObject *, QEvent *event)
{
    if ((event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) ||
        QApplication::activeWindow() != FDialog)
        return false;
    QAbstractButton *button = buttonFor(*static_cast<QKeyEvent *>(event));
    if (!button)
        return false;
    // Taken as a key of the focus widget, not a shortcut: the press that follows clicks.
    event->accept();
    if (event->type() == QEvent::KeyPress)
        button->animateClick();
    return true;
}
