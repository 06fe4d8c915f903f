#pragma once

#include "EditorTypes.h"

#include <QStringView>

#include <vector>

class QsciScintillaBase;

// Every conversion between the editor's coordinates (Char, Line from 1 in UTF-16 units; a line
// break counts as many units as it has: CR LF two, LF or CR one) and Scintilla's UTF-8 byte
// positions happens here, through Scintilla's UTF-16 line index. The document must be in UTF-8
// mode with the index allocated (see Attach).
class TEditorPositionMap
{
public:
    explicit TEditorPositionMap(QsciScintillaBase *editor) : m_sci(editor) {}

    // Sets the document up for the conversions: UTF-8, UTF-16 line index (and CR LF for new
    // lines until a text sets its own).
    void Attach();

    // A document position with the virtual space after a line's end.
    struct Position
    {
        long Pos = 0;
        long Virtual = 0;
    };

    int LineCount() const;
    // UTF-16 length of a line without its line break (line from 1); 0 outside the text.
    int LineLength(int line) const;
    // UTF-16 length of the whole text, each line break with its own length.
    int TextLength() const;

    Position ToPosition(TBufferCoord coord) const;
    TBufferCoord ToCoord(long pos, long virtualSpace = 0) const;
    // A coordinate clamped into the text (Char at most one past the line's end).
    TBufferCoord ClampToText(TBufferCoord coord) const;

    // 0-based UTF-16 offset in the whole text, and back.
    int ToCharIndex(TBufferCoord coord) const;
    TBufferCoord FromCharIndex(int index) const;
    // The byte position of a 0-based UTF-16 offset in the whole text (clamped into it); an
    // offset inside a line break is a position inside it.
    long BytePositionOfCharIndex(int index) const;

    // The whole character a byte position falls inside, [Start, End); Start == End == pos where
    // the position is on a character's edge. Scintilla steps through the non-characters
    // (U+FDD0..U+FDEF, U+xFFFE, U+xFFFF), which it takes for stray bytes, byte by byte.
    struct Character
    {
        long Start = 0;
        long End = 0;
    };
    Character CharacterAround(long pos) const;
    // A byte position moved out of the character it falls inside: on to the other edge where
    // cameFrom is one edge (a step over it), else to the nearer edge (the start on a tie).
    long OutsideCharacter(long pos, long cameFrom = -1) const;
    // Byte offset of every UTF-16 offset 0..size of a line once encoded as UTF-8; an offset
    // inside a surrogate pair maps to the end of the pair.
    static void Utf8Offsets(QStringView text, std::vector<int> &offsets);

private:
    long lineStart(int line0) const;
    long lineEnd(int line0) const;
    long lineIndex(int line0) const; // UTF-16 offset of a line's start in the whole text
    // The byte position `units` UTF-16 units past a line's start, counted over its bytes; -1
    // for an offset inside a surrogate pair or past the line.
    long walkUnits(int line0, long start, long units) const;
    // UTF-16 units of the bytes from start to pos on one line.
    long countUnits(long start, long pos) const;

    QsciScintillaBase *m_sci;
};
