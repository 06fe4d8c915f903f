#include "EditorBracketRoutines.h"

#include "EditorCaretRoutines.h"
#include "editoraids/editor/EditorSearchDeadline.h"
#include "editoraids/editor/SqlEditor.h"
#include "editoraids/highlighter/SynKvSQLSyn.h"

#include <map>

namespace {

const QString allBrackets = QStringLiteral("()[]{}<>");
// How long a bracket search may take before it gives up, so that it never freezes the window.
constexpr int searchLimitMs = 100;

// States of the partner search that carry from line to line.
struct ScanState
{
    // At most one of these flags is set at a time, since each is set only while all three are
    // clear. A comment or quote left open at the end of a line therefore continues on the next
    // line scanned.
    bool comment = false;
    bool string = false;
    bool quoted = false;
};

} // namespace

bool IsOpeningBracket(QChar c, bool includeAngle)
{
    return c == u'(' || c == u'[' || c == u'{' || (includeAngle && c == u'<');
}

// Gives the null character for anything that is not a bracket, and for angle brackets unless they
// are asked for; FindBracketPartner uses that as its test for a bracket.
QChar GetPartnerBracket(QChar c, bool includeAngle)
{
    switch (c.unicode()) {
    case u'(':
        return u')';
    case u')':
        return u'(';
    case u'[':
        return u']';
    case u']':
        return u'[';
    case u'{':
        return u'}';
    case u'}':
        return u'{';
    case u'<':
        return includeAngle ? QChar(u'>') : QChar(0);
    case u'>':
        return includeAngle ? QChar(u'<') : QChar(0);
    default:
        return QChar(0);
    }
}

void GotoMatchingBracket(SqlEditor &editor)
{
    const TBufferCoord caret = editor.CaretXY();
    TEditorSearchDeadline deadline(searchLimitMs);
    const TBufferCoord partner = editor.GetMatchingBracketEx(caret, allBrackets, &deadline);
    if (partner.Line == 0 || partner == caret)
        return;
    editor.SetCaretXY(partner);
}

void SelectEnclosingBrackets(SqlEditor &editor)
{
    const TBufferCoord caret = editor.CaretXY();
    TBufferCoord pos = caret;
    if (editor.SelAvail()) {
        // With a selection, the search starts just before it. Calling the command again on a block
        // it has selected therefore moves out to the next enclosing pair.
        pos = editor.BlockBegin();
        if (MoveCoordBack(editor, pos) == 0)
            return;
    }
    if (pos.Line < 1 || pos.Line > editor.LineCount())
        return;
    // One deadline is shared by all partner searches below, so many candidate brackets cannot add
    // up to many times the limit.
    TEditorSearchDeadline deadline(searchLimitMs);
    // Selects the block of an opening bracket when its partner lies at or after the caret;
    // true when done (selected, or out of time).
    auto selectIfEnclosing = [&](TBufferCoord open) {
        TBufferCoord partner = editor.GetMatchingBracketEx(open, allBrackets, &deadline);
        // Tested before the partner, because a search that ran out of time says nothing about
        // whether a partner exists. Returning true makes the callers stop without changing the
        // selection.
        if (deadline.HasExpired())
            return true;
        if (partner.Line == 0 || !IsCoordBetween(caret, open, partner))
            return false;
        TBufferCoord first = open;
        OrderCoords(first, partner);
        // Moves the end past the closing bracket, so that the selection includes it.
        MoveCoordForward(editor, partner);
        editor.SetCaretAndSelection(first, first, partner);
        return true;
    };
    int line = caret.Line;
    QString text = editor.LineText(line);
    const int caretIndex = caret.Char - 1;
    // A bracket directly at the caret is tried first, but only without a selection: pos then still
    // equals the caret. The loop below starts one character further left and would miss it.
    if (pos == caret && caretIndex < text.size() && IsOpeningBracket(text[caretIndex], false) &&
        selectIfEnclosing(caret))
        return;
    // Steps back from the caret one character at a time, reading each line once. An opening
    // bracket at or before pos encloses the caret when its partner lies at or after the
    // caret; its partner lies before the caret exactly when a closing bracket of its kind
    // (and highlighter attribute) between them is left over after pairing. Those are counted
    // on the way, so that only the other opening brackets are asked for their partner.
    std::map<std::pair<char16_t, int>, int> closers; // (opening bracket, attribute) -> count
    QList<int> attrs;
    // The caret may stand beyond the end of the text, so the index is limited to the line's length
    // before stepping left.
    int index = std::min(caretIndex, int(text.size())) - 1;
    for (;;) {
        for (; index >= 0; --index) {
            const QChar c = text[index];
            const bool closing = c == u')' || c == u']' || c == u'}';
            if (!closing && !IsOpeningBracket(c, false))
                continue;
            // Attributes are fetched at the first bracket of a line, so lines without brackets do
            // not cost a highlighter query.
            if (attrs.isEmpty())
                attrs = editor.LineAttributes(line, text);
            const int attr = attrs.value(index, SqlNoAttribute);
            const std::pair<char16_t, int> key{
                (closing ? GetPartnerBracket(c, false) : c).unicode(), attr};
            if (closing) {
                ++closers[key];
                continue;
            }
            // In f(a(b)cd) with the caret before d, the walk left meets ")" and counts it, then
            // the inner "(" uses up that count. The outer "(" finds none left and is the one asked
            // for its partner.
            auto it = closers.find(key);
            if (it != closers.end() && it->second > 0) {
                --it->second; // its partner lies before the caret
                continue;
            }
            const TBufferCoord open{index + 1, line};
            // An opening bracket between pos and the caret lies inside the existing selection and
            // is passed over.
            if (!(pos < open) && selectIfEnclosing(open))
                return;
        }
        if (line <= 1 || deadline.Expired())
            return;
        --line;
        text = editor.LineText(line);
        // The attributes belong to the former line; the empty list makes the next bracket fetch
        // those of the new one.
        attrs.clear();
        index = int(text.size()) - 1;
    }
}

TBufferCoord FindBracketPartner(const SqlEditor &editor, TBufferCoord pos, int timeoutMs)
{
    const TBufferCoord none{0, 0};
    const QChar bracket = GetCharAt(editor, pos);
    const QChar partner = GetPartnerBracket(bracket, true);
    if (partner.isNull())
        return none;
    const bool forward = IsOpeningBracket(bracket, true);
    TEditorSearchDeadline deadline(timeoutMs);
    ScanState state;
    // Counts the brackets still open, starting with the one at pos. Only brackets of the same kind
    // change it: in (a(b)) it goes from 1 to 2 and 1, and reaches 0 at the last character, which
    // is returned as Char 6.
    int depth = 1;
    const int lines = editor.LineCount();
    for (int line = pos.Line; line >= 1 && line <= lines; line += forward ? 1 : -1) {
        if (deadline.Expired())
            return none;
        const QString text = editor.LineText(line);
        if (forward) {
            // Char counts from 1 and string indexes from 0, so Char used as an index already names
            // the following character. Going backwards, the preceding one is Char - 2.
            int i = line == pos.Line ? pos.Char : 0; // the character after the bracket
            for (; i < text.size(); ++i) {
                const QChar c = text[i];
                const QChar next = i + 1 < text.size() ? text[i + 1] : QChar(0);
                if (state.comment) {
                    if (c == u'*' && next == u'/') {
                        state.comment = false;
                        ++i;
                    }
                } else if (state.string) {
                    // A doubled quote needs no case of its own: the first one ends the string and
                    // the second starts it again at once.
                    if (c == u'\'')
                        state.string = false;
                } else if (state.quoted) {
                    if (c == u'"')
                        state.quoted = false;
                } else if (c == u'/' && next == u'*') {
                    state.comment = true;
                    ++i;
                } else if (c == u'\'') {
                    state.string = true;
                } else if (c == u'"') {
                    state.quoted = true;
                } else if (c == u'-' && next == u'-') {
                    // Leaves only this line's loop; the search goes on with the next line.
                    break;
                } else if (c == bracket) {
                    ++depth;
                } else if (c == partner && --depth == 0) {
                    // The depth drops only when the character is the partner, because && skips the
                    // decrement otherwise.
                    return {i + 1, line};
                }
            }
        } else {
            int i;
            if (line == pos.Line) {
                i = pos.Char - 2; // the character before the bracket
            } else {
                const qsizetype dashes = text.indexOf(QStringLiteral("--"));
                i = int(dashes < 0 ? text.size() : dashes) - 1;
            }
            for (; i >= 0; --i) {
                const QChar c = text[i];
                const QChar prev = i > 0 ? text[i - 1] : QChar(0);
                if (state.comment) {
                    if (c == u'*' && prev == u'/') {
                        state.comment = false;
                        --i;
                    }
                } else if (state.string) {
                    if (c == u'\'')
                        state.string = false;
                } else if (state.quoted) {
                    if (c == u'"')
                        state.quoted = false;
                } else if (c == u'/' && prev == u'*') {
                    // Read from right to left, a comment is entered at its closing mark and left
                    // at its opening one. The extra step keeps the star from being used for both
                    // marks.
                    state.comment = true;
                    --i;
                } else if (c == u'\'') {
                    state.string = true;
                } else if (c == u'"') {
                    state.quoted = true;
                } else if (c == bracket) {
                    ++depth;
                } else if (c == partner && --depth == 0) {
                    return {i + 1, line};
                }
            }
        }
    }
    return none;
}

void PaintMatchingBrackets(SqlEditor &editor, const QColor &color)
{
    QList<TBufferCoord> marks;
    // With a highlighter, a bracket is marked only when it carries the symbol attribute, which
    // leaves out those coloured as something else, such as text in a string. Without a
    // highlighter, only the gutter test applies.
    auto paintable = [&](TBufferCoord p) {
        if (TSynKvSQLSyn *highlighter = editor.Highlighter()) {
            TtkTokenKind kind;
            THighlighterAttributes *attribute = nullptr;
            if (!editor.GetHighlighterAttriAt(p, kind, attribute) ||
                attribute != highlighter->GetDefaultAttribute(TSynKvSQLSyn::daSymbol))
                return false;
        }
        // Only brackets right of the gutter, i.e. not scrolled out to the left.
        const int gutter = int(editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINLEFT)) + [&] {
            int w = 0;
            // Adds the widths of margins 0 to 4 to the blank left margin, giving the x position
            // where text begins.
            for (int m = 0; m < 5; ++m)
                w += int(editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, m));
            return w;
        }();
        return editor.RowColumnToPixels(p).x() >= gutter;
    };
    // With a selection or with line wrapping on, the list stays empty, but the call at the end
    // still hands it over in place of earlier marks.
    if (!editor.SelAvail() && editor.wrapMode() == QsciScintilla::WrapNone) {
        const QString brackets = QStringLiteral("()[]{}");
        TBufferCoord pos = editor.CaretXY();
        const QChar before = GetCharAt(editor, {pos.Char - 1, pos.Line});
        // The bracket left of the caret wins over the one to its right: with the caret inside (),
        // the "(" is taken. The column test also discards the lookup made at column 0 when the
        // caret is at the start of a line.
        if (pos.Char > 1 && brackets.contains(before))
            pos.Char -= 1;
        else if (!brackets.contains(GetCharAt(editor, pos)))
            pos.Line = 0;
        if (pos.Line > 0 && paintable(pos)) {
            marks << pos;
            const TBufferCoord partner = FindBracketPartner(editor, pos);
            // Without a paintable partner, the bracket at the caret is still marked alone.
            if (partner.Line > 0 && paintable(partner))
                marks << partner;
        }
    }
    editor.SetHighlightedChars(marks, color);
}
