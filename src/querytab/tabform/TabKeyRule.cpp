/*
 * Maps a key press to an action by a chain of tests in which the first match wins, so their order
 * is the rule.
 */
#include "TabKeyRule.h"

TTabKeyAction TabKeyAction(int Key, Qt::KeyboardModifiers Modifiers, const TTabKeyState &State)
{
    const bool ctrl = Modifiers & Qt::ControlModifier;
    const bool shift = Modifiers & Qt::ShiftModifier;
    const bool alt = Modifiers & Qt::AltModifier;
    const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    const bool popupVisible = State.CompletionPopupVisible || State.ArgPopupVisible;

    // Comes before the run keys, so Ctrl+Enter or Shift+Enter runs nothing while the completion
    // pop-up is up.
    if (enter && State.CompletionPopupVisible)
        return TTabKeyAction::Drop;
    if (!alt && ctrl) {
        // Shift turns the main keyboard's minus into an underscore.
        if (Key == Qt::Key_Minus || (shift && Key == Qt::Key_Underscore))
            return shift ? TTabKeyAction::BlockUnComment : TTabKeyAction::BlockComment;
    }
    // Plain Enter skips this block and reaches an argument pop-up or the editor.
    if (enter && !alt && (ctrl || shift)) {
        if (State.Busy)
            return TTabKeyAction::Drop;
        if (ctrl)
            return shift ? TTabKeyAction::RunStatementNoCaretMove : TTabKeyAction::RunStatement;
        return State.DisableShiftEnterHotkey ? TTabKeyAction::Drop : TTabKeyAction::RunScript;
    }
    // Tested before the general pop-up case: Ctrl+Space gives TypingPopup even with a pop-up
    // showing, while Ctrl+Shift+Space then goes to that pop-up.
    if (Key == Qt::Key_Space && ctrl && !alt) {
        if (shift)
            return popupVisible ? TTabKeyAction::ToPopup : TTabKeyAction::ArgPopup;
        return TTabKeyAction::TypingPopup;
    }
    if (popupVisible)
        return TTabKeyAction::ToPopup;
    return TTabKeyAction::PassOn;
}
