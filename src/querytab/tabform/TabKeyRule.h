#pragma once

#include <Qt>

// What a key pressed in a query tab's editor does before the editor sees it.
enum class TTabKeyAction
{
    PassOn,                  // the editor handles the key
    Drop,                    // swallowed: no line break, nothing else
    BlockComment,            // Ctrl+minus
    BlockUnComment,          // Ctrl+Shift+minus
    RunStatementNoCaretMove, // Ctrl+Shift+Enter
    RunStatement,            // Ctrl+Enter
    RunScript,               // Shift+Enter
    ArgPopup,                // Ctrl+Shift+Space
    TypingPopup,             // Ctrl+Space
    ToPopup,                 // a pop-up is showing: its key handler gets the key
};

struct TTabKeyState
{
    bool Busy = false;                    // the tab runs a script
    bool DisableShiftEnterHotkey = false; // the option of that name
    bool CompletionPopupVisible = false;
    bool ArgPopupVisible = false;
};

TTabKeyAction TabKeyAction(int Key, Qt::KeyboardModifiers Modifiers, const TTabKeyState &State);
