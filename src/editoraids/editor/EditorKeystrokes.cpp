/*
 * Maps a key and its modifiers to an editor command through a flat list searched from the front.
 * Add and FindKey reduce the modifiers with the same mask, so what one stores the other can find,
 * and AddQueryEditorKeys fills the list through Add.
 */
#include "EditorKeystrokes.h"

namespace {

// Other modifier bits are dropped before comparing. Qt marks keypad keys with KeypadModifier, so
// Ctrl+5 on the keypad still matches the entry for Ctrl+5.
constexpr Qt::KeyboardModifiers relevant =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

} // namespace

// A key and modifier pair occurs once at most: adding it again changes the command in place, so
// the last call wins.
void TEditorKeystrokes::Add(TEditorCommand command, int key, Qt::KeyboardModifiers shift)
{
    const Qt::KeyboardModifiers mods = shift & relevant;
    for (Entry &e : m_entries) {
        if (e.Key == key && e.Shift == mods) {
            e.Command = command;
            return;
        }
    }
    m_entries.append({command, key, mods});
}

// Modifiers must match exactly. With the query editor's table, Ctrl+Up scrolls, but Shift+Ctrl+Up
// has no entry and gives ecNone.
TEditorCommand TEditorKeystrokes::FindKey(int key, Qt::KeyboardModifiers shift) const
{
    const Qt::KeyboardModifiers mods = shift & relevant;
    for (const Entry &e : m_entries) {
        if (e.Key == key && e.Shift == mods)
            return e.Command;
    }
    return ecNone;
}

// Does not clear the table first: entries for the same keys are overwritten, others stay.
void TEditorKeystrokes::AddQueryEditorKeys()
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    const Qt::KeyboardModifiers shiftAlt = Qt::ShiftModifier | Qt::AltModifier;

    Add(ecUp, Qt::Key_Up, none);
    Add(ecSelUp, Qt::Key_Up, shift);
    Add(ecScrollUp, Qt::Key_Up, ctrl);
    Add(ecDown, Qt::Key_Down, none);
    Add(ecSelDown, Qt::Key_Down, shift);
    Add(ecScrollDown, Qt::Key_Down, ctrl);
    Add(ecLeft, Qt::Key_Left, none);
    Add(ecSelLeft, Qt::Key_Left, shift);
    Add(ecWordLeft, Qt::Key_Left, ctrl);
    Add(ecSelWordLeft, Qt::Key_Left, shiftCtrl);
    Add(ecRight, Qt::Key_Right, none);
    Add(ecSelRight, Qt::Key_Right, shift);
    Add(ecWordRight, Qt::Key_Right, ctrl);
    Add(ecSelWordRight, Qt::Key_Right, shiftCtrl);
    Add(ecPageDown, Qt::Key_PageDown, none);
    Add(ecSelPageDown, Qt::Key_PageDown, shift);
    Add(ecPageBottom, Qt::Key_PageDown, ctrl);
    Add(ecSelPageBottom, Qt::Key_PageDown, shiftCtrl);
    Add(ecPageUp, Qt::Key_PageUp, none);
    Add(ecSelPageUp, Qt::Key_PageUp, shift);
    Add(ecPageTop, Qt::Key_PageUp, ctrl);
    Add(ecSelPageTop, Qt::Key_PageUp, shiftCtrl);
    Add(ecLineStart, Qt::Key_Home, none);
    Add(ecSelLineStart, Qt::Key_Home, shift);
    Add(ecEditorTop, Qt::Key_Home, ctrl);
    Add(ecSelEditorTop, Qt::Key_Home, shiftCtrl);
    Add(ecLineEnd, Qt::Key_End, none);
    Add(ecSelLineEnd, Qt::Key_End, shift);
    Add(ecEditorBottom, Qt::Key_End, ctrl);
    Add(ecSelEditorBottom, Qt::Key_End, shiftCtrl);
    Add(ecToggleMode, Qt::Key_Insert, none);
    Add(ecPaste, Qt::Key_Insert, shift);
    Add(ecCopy, Qt::Key_Insert, ctrl);
    Add(ecDeleteChar, Qt::Key_Delete, none);
    Add(ecCut, Qt::Key_Delete, shift);
    Add(ecDeleteLastChar, Qt::Key_Backspace, none);
    Add(ecDeleteBOL, Qt::Key_Backspace, shift);
    Add(ecDeleteLastWord, Qt::Key_Backspace, ctrl);
    Add(ecUndo, Qt::Key_Backspace, alt);
    Add(ecRedo, Qt::Key_Backspace, shiftAlt);
    Add(ecLineBreak, Qt::Key_Return, none);
    Add(ecLineBreak, Qt::Key_Return, shift);
    // The keypad's Enter is the same key to the user.
    Add(ecLineBreak, Qt::Key_Enter, none);
    Add(ecLineBreak, Qt::Key_Enter, shift);
    Add(ecTab, Qt::Key_Tab, none);
    // Qt usually reports Shift+Tab as Key_Backtab, still with Shift set; the next entry covers a
    // plain Key_Tab with Shift.
    Add(ecShiftTab, Qt::Key_Backtab, shift);
    Add(ecShiftTab, Qt::Key_Tab, shift);
    // For i = 3, Ctrl+3 runs ecGotoMarker0 + 3 and Shift+Ctrl+3 runs ecSetMarker0 + 3. Both
    // command groups therefore need ten consecutive values in digit order.
    for (int i = 0; i <= 9; ++i) {
        Add(TEditorCommand(ecGotoMarker0 + i), Qt::Key_0 + i, ctrl);
        Add(TEditorCommand(ecSetMarker0 + i), Qt::Key_0 + i, shiftCtrl);
    }
}
