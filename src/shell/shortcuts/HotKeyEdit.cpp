#include "shell/shortcuts/HotKeyEdit.h"

#include "shell/shortcuts/ShortCutKeys.h"

#include <QKeyEvent>

THotKeyEdit::THotKeyEdit(QWidget *parent) : QLineEdit(parent), DefaultModifier(ShortCutKeys::scCtrl)
{
    // Keys are captured, never typed as text.
    setReadOnly(true);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void THotKeyEdit::SetShortCut(quint16 shortCut)
{
    FShortCut = shortCut;
    setText(ShortCutKeys::ToText(shortCut));
}

bool THotKeyEdit::event(QEvent *event)
{
    // Tab and Shift+Tab move the focus only without Ctrl and Alt; with them they are keys.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void THotKeyEdit::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    // Enter and Escape alone answer the window (its default button, its cancel); with Ctrl or
    // Alt they are keys like any other.
    const bool bare = (mods & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (bare && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                 event->key() == Qt::Key_Escape)) {
        event->ignore();
        return;
    }
    if (plain && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
        SetShortCut(0);
        if (OnChange)
            OnChange();
        event->accept();
        return;
    }
    std::optional<quint16> sc = ShortCutKeys::FromKeyCombination(event->keyCombination());
    event->accept();
    if (!sc)
        return; // a modifier alone, or a key the table does not hold
    if (!(*sc & (ShortCutKeys::scCtrl | ShortCutKeys::scAlt)) && !ShortCutKeys::IsFunctionKey(*sc))
        *sc |= DefaultModifier;
    if (*sc == FShortCut)
        return;
    SetShortCut(*sc);
    if (OnChange)
        OnChange();
}

void THotKeyEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (OnExit)
        OnExit();
}
