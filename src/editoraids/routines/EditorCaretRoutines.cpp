/*
 * Caret, position and text lookups on a SqlEditor, using coordinates that count lines and columns
 * from 1, with column length + 1 standing for the place after a line's last character. The
 * functions keep no state of their own; each reads the editor or changes a coordinate passed in by
 * reference. GotoLineFromText parses the prompt and hands over to SetCaretPosition, while the By
 * variants of the stepping functions repeat the single steps until a character count is used up.
 */
#include "EditorCaretRoutines.h"

#include "editoraids/editor/SqlEditor.h"

namespace {

bool isBlankOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Writes to value only when the whole trimmed text is a number, so a caller can preload a
// fallback: " 12 " gives 12, while "x" or an empty text leaves value as it was.
bool wholeNumber(const QString &text, int &value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

} // namespace

// Acts on a plain key or with Shift alone; Ctrl and Alt combinations go on untouched, with key
// unchanged. Shift extends the selection instead of dropping it.
void HandleSmartHomeEndKey(SqlEditor &editor, int &key, Qt::KeyboardModifiers shift)
{
    const Qt::KeyboardModifiers mods =
        shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier)
        return;
    const TBufferCoord caret = editor.CaretXY();
    const QString line = editor.LineText(caret.Line);
    int target = 0;
    if (key == Qt::Key_Home && !(editor.Options() & eoEnhanceHomeKey) && caret.Char == 1) {
        int i = 0;
        while (i < line.size() && isBlankOrTab(line[i]))
            ++i;
        // For "    SELECT" the loop stops at i = 4 and the caret goes to column 5. A line of
        // blanks only sends it past the last blank.
        target = i + 1;
    } else if (key == Qt::Key_End && !(editor.Options() & eoEnhanceEndKey) &&
               caret.Char == line.size() + 1) {
        int i = int(line.size());
        while (i > 0 && isBlankOrTab(line[i - 1]))
            --i;
        // For "abc  " End acts at column 6; i falls from 5 to 3, so the caret lands in column 4,
        // just after the "c".
        target = i + 1;
    } else {
        return;
    }
    const TBufferCoord pos{target, caret.Line};
    if (mods == Qt::NoModifier) {
        // Caret at the block's beginning means the fixed end is BlockEnd; otherwise BlockBegin is
        // the fixed end. The min and max keep the block ordered even when the caret crosses the
        // fixed end.
        editor.SetCaretXY(pos);
    } else if (caret == editor.BlockBegin()) {
        editor.SetCaretAndSelection(pos, std::min(pos, editor.BlockEnd()),
                                    std::max(pos, editor.BlockEnd()));
    } else {
        editor.SetCaretAndSelection(pos, std::min(pos, editor.BlockBegin()),
                                    std::max(pos, editor.BlockBegin()));
    }
    editor.EnsureCursorPosVisible();
    key = 0;
}

int GetEditorLineBreakFormat(const SqlEditor &editor)
{
    return editor.GetLineBreakFormat();
}

int GetEditorTextLength(const SqlEditor &editor)
{
    return editor.LineCount() == 0 ? 0 : editor.TextLength();
}

QString GetWordAtCaret(const SqlEditor &editor)
{
    return editor.WordAtCursor();
}

QString GetCaretLineText(const SqlEditor &editor)
{
    return editor.LineText(editor.CaretY());
}

void EnsureCaretVisible(SqlEditor &editor)
{
    editor.EnsureCursorPosVisible();
}

// Puts the caret at the word's start, not its end. Where there is no word, caret and selection
// stay as they are.
void SelectWordAtCaret(SqlEditor &editor)
{
    TBufferCoord start, end;
    if (!editor.WordBoundsAt(editor.CaretXY(), start, end))
        return;
    editor.SetCaretAndSelection(start, start, end);
}

void CharIndexToLineCol(const SqlEditor &editor, int index, int &line, int &col)
{
    const TBufferCoord pos = editor.CharIndexToRowCol(index);
    line = pos.Line;
    col = pos.Char;
}

// Offset 0 is the character right of the caret and -1 the one left of it. A column outside the
// line gives the line's last character, so in "abc" with the caret in column 4, offset 0 gives
// "c"; GetCharAt returns a null character there instead.
QChar GetCharNearCaret(const SqlEditor &editor, int offset)
{
    const TBufferCoord caret = editor.CaretXY();
    if (caret.Line < 1 || caret.Line > editor.LineCount())
        return QChar(0);
    const QString line = editor.LineText(caret.Line);
    if (line.isEmpty())
        return QChar(0);
    const int col = caret.Char + offset;
    if (col < 1 || col > line.size())
        return line.back();
    return line[col - 1];
}

QChar GetCharAt(const SqlEditor &editor, TBufferCoord pos)
{
    if (pos.Line < 1 || pos.Line > editor.LineCount())
        return QChar(0);
    const QString line = editor.LineText(pos.Line);
    if (pos.Char < 1 || pos.Char > line.size())
        return QChar(0);
    return line[pos.Char - 1];
}

TBufferCoord GetTextStartCoord()
{
    return {1, 1};
}

TBufferCoord GetTextEndCoord(const SqlEditor &editor)
{
    const int lines = editor.LineCount();
    if (lines == 0)
        return {1, 1};
    return {editor.LineLength(lines) + 1, lines};
}

void SetCaretPosition(SqlEditor &editor, int line, int col)
{
    const TBufferCoord caret = editor.CaretXY();
    const TBufferCoord target{col < 0 ? caret.Char : col, line < 0 ? caret.Line : line};
    // A caret already in place is only scrolled into view, so going to the current line still
    // shows it.
    if (target != caret)
        editor.SetCaretXY(target);
    else
        editor.EnsureCursorPosVisible();
}

void GotoLineFromText(SqlEditor &editor, const QString &text)
{
    const QStringList parts = text.split(u',');
    const TBufferCoord caret = editor.CaretXY();
    int line = caret.Line;
    int col = caret.Char;
    if (parts.size() == 1) {
        wholeNumber(parts[0], line);
    } else if (parts.size() == 2) {
        wholeNumber(parts[0], col);
        wholeNumber(parts[1], line);
    } else {
        return;
    }
    SetCaretPosition(editor, line, col);
}

int MoveCoordBack(const SqlEditor &editor, TBufferCoord &pos)
{
    if (pos.Char > 1) {
        --pos.Char;
        return 1;
    }
    if (pos.Line > 1) {
        --pos.Line;
        pos.Char = editor.LineLength(pos.Line) + 1;
        // The line number has already been lowered, so this is the length of the break just
        // crossed: 2 for CR LF, 1 for a lone LF.
        return int(editor.LineBreakAfter(pos.Line).size());
    }
    return 0;
}

int MoveCoordForward(const SqlEditor &editor, TBufferCoord &pos)
{
    if (pos.Char <= editor.LineLength(pos.Line)) {
        ++pos.Char;
        return 1;
    }
    if (pos.Line < editor.LineCount()) {
        // Read before the line number goes up, while it still names the line that the break
        // follows.
        const int step = int(editor.LineBreakAfter(pos.Line).size());
        ++pos.Line;
        pos.Char = 1;
        return step;
    }
    return 0;
}

// A line break is never split: with count 1 before a CR LF the step is 2, count drops to -1 and
// the result is still true. On false, pos has been moved and stands at the start of the text.
bool MoveCoordBackBy(const SqlEditor &editor, TBufferCoord &pos, int count)
{
    while (count > 0) {
        const int step = MoveCoordBack(editor, pos);
        if (step == 0)
            return false;
        count -= step;
    }
    return true;
}

// Mirrors MoveCoordBackBy, overshoot over a two-character break included; on false, pos is left at
// the end of the text.
bool MoveCoordForwardBy(const SqlEditor &editor, TBufferCoord &pos, int count)
{
    while (count > 0) {
        const int step = MoveCoordForward(editor, pos);
        if (step == 0)
            return false;
        count -= step;
    }
    return true;
}

void OrderCoords(TBufferCoord &a, TBufferCoord &b)
{
    if (b < a)
        std::swap(a, b);
}

// Both ends count as inside, and a and b may come in either order. They are copies, so ordering
// them here does not change the caller's values.
bool IsCoordBetween(TBufferCoord p, TBufferCoord a, TBufferCoord b)
{
    OrderCoords(a, b);
    return a <= p && p <= b;
}

TCaretAndSelection SaveCaretAndSelection(const SqlEditor &editor)
{
    return {editor.SelectionMode(), editor.CaretXY(), editor.BlockBegin(), editor.BlockEnd()};
}

void RestoreCaretAndSelection(SqlEditor &editor, const TCaretAndSelection &state)
{
    editor.SetCaretAndSelection(state.Caret, state.BlockBegin, state.BlockEnd);
}
