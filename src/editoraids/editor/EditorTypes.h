/*
 * Holds the plain value types the editor code shares: text coordinates, selection modes, option
 * bits, commands and gutter band backgrounds. A coordinate knows nothing of the text it points
 * into, so the code that turns it into a byte position does the clamping. A key looked up in the
 * keystroke table gives a command, which the editor then runs, in places by comparing the numeric
 * order of the enumerators.
 */
#pragma once

#include <QtGlobal>

// A position in the editor's text: Char and Line both count from 1, Char in UTF-16 units and
// possibly past the end of its line. Positions compare line first, then character.
struct TBufferCoord
{
    int Char = 1;
    int Line = 1;

    friend bool operator==(const TBufferCoord &, const TBufferCoord &) = default;
    friend bool operator<(const TBufferCoord &a, const TBufferCoord &b)
    {
        return a.Line != b.Line ? a.Line < b.Line : a.Char < b.Char;
    }
    friend bool operator>(const TBufferCoord &a, const TBufferCoord &b) { return b < a; }
    friend bool operator<=(const TBufferCoord &a, const TBufferCoord &b) { return !(b < a); }
    friend bool operator>=(const TBufferCoord &a, const TBufferCoord &b) { return !(a < b); }
};

inline TBufferCoord BufferCoord(int ch, int line)
{
    // Column first, then line: the braces fill the members in their declared order.
    return TBufferCoord{ch, line};
}

enum TSynSelectionMode : quint8
{
    smNormal,
    smLine,
    smColumn
};

// Editor options (a set, one bit each).
enum TEditorOption : quint32
{
    eoAltSetsColumnMode = 1u << 0,
    eoAutoIndent = 1u << 1,
    eoDragDropEditing = 1u << 2,
    eoGroupUndo = 1u << 3,
    eoHideShowScrollbars = 1u << 4,
    eoKeepCaretX = 1u << 5,
    eoScrollPastEol = 1u << 6,
    eoShowScrollHint = 1u << 7,
    eoTabIndent = 1u << 8,
    eoTabsToSpaces = 1u << 9,
    eoEnhanceHomeKey = 1u << 10,
    eoEnhanceEndKey = 1u << 11,
    eoShowSpecialChars = 1u << 12,
    eoNoCaret = 1u << 13,
};
using TEditorOptions = quint32;

// Commands the keystroke table maps keys to.
enum TEditorCommand : quint16
{
    ecNone,
    ecLeft,
    ecRight,
    ecUp,
    ecDown,
    ecWordLeft,
    ecWordRight,
    ecLineStart,
    ecLineEnd,
    ecPageUp,
    ecPageDown,
    ecPageTop,
    ecPageBottom,
    ecEditorTop,
    ecEditorBottom,
    // From here to ecSelEditorBottom the values form a range that SqlEditor tests to keep a line
    // selection whole, so a new extending command belongs inside it.
    ecSelLeft,
    ecSelRight,
    ecSelUp,
    ecSelDown,
    ecSelWordLeft,
    ecSelWordRight,
    ecSelLineStart,
    ecSelLineEnd,
    ecSelPageUp,
    ecSelPageDown,
    ecSelPageTop,
    ecSelPageBottom,
    ecSelEditorTop,
    ecSelEditorBottom,
    ecScrollUp,
    ecScrollDown,
    ecToggleMode,
    ecCut,
    ecCopy,
    ecPaste,
    ecDeleteChar,
    ecDeleteLastChar,
    ecDeleteLastWord,
    ecDeleteBOL,
    ecUndo,
    ecRedo,
    ecLineBreak,
    ecTab,
    ecShiftTab,
    ecBlockIndent,
    ecBlockUnindent,
    ecUpperCase,
    ecLowerCase,
    ecTitleCase,
    ecToggleCase,
    // Each run of ten stays consecutive, since the bookmark number is the distance from its first
    // value: ecGotoMarker3 - ecGotoMarker0 is 3.
    ecGotoMarker0,
    ecGotoMarker1,
    ecGotoMarker2,
    ecGotoMarker3,
    ecGotoMarker4,
    ecGotoMarker5,
    ecGotoMarker6,
    ecGotoMarker7,
    ecGotoMarker8,
    ecGotoMarker9,
    ecSetMarker0,
    ecSetMarker1,
    ecSetMarker2,
    ecSetMarker3,
    ecSetMarker4,
    ecSetMarker5,
    ecSetMarker6,
    ecSetMarker7,
    ecSetMarker8,
    ecSetMarker9,
};

// Where a gutter band is drawn.
enum TGutterBandBackground : quint8
{
    gbbGutter,
    gbbEditor
};
