/*
 * Edits the selected lines as text and works out the next letter case for a selection. Prefixing
 * and unprefixing both pass a per-line function to editSelectedLines, which does the widening,
 * splitting, replacing and reselecting. Indenting and case changes go through editor commands
 * instead. All editing functions leave a read-only editor alone.
 */
#include "EditorLineRoutines.h"

#include "editoraids/editor/SqlEditor.h"

#include <functional>

namespace {

// Widens the selection to whole lines, hands the lines' text to an edit and selects the
// result again.
void editSelectedLines(SqlEditor &editor, const std::function<QString(const QString &)> &edit)
{
    if (editor.ReadOnly() || editor.LineCount() == 0 || editor.TextLength() == 0)
        return;
    TBufferCoord begin = editor.BlockBegin();
    TBufferCoord end = editor.BlockEnd();
    begin.Char = 1;
    // A selection ending in column 1 of a later line leaves that line out.
    const bool endsAtLineStart = end.Line > begin.Line && end.Char == 1;
    if (!endsAtLineStart)
        end.Char = editor.LineLength(end.Line) + 1;

    // Each line keeps its own line break.
    const QString text = editor.TextRange(begin, end);
    QString result;
    // An eighth more than the source leaves room for short prefixes without growing the string
    // again.
    result.reserve(text.size() + text.size() / 8);
    qsizetype start = 0;
    for (;;) {
        qsizetype stop = start;
        while (stop < text.size() && text[stop] != u'\r' && text[stop] != u'\n')
            ++stop;
        const QString line = text.mid(start, stop - start);
        // An empty last part is the line after a selection ending at a line start.
        result += stop == text.size() && line.isEmpty() && start > 0 ? line : edit(line);
        if (stop == text.size())
            break;
        // CR LF is taken as one break of length 2. Counting CR and LF separately would see an
        // empty line between them and pass it to the edit.
        const qsizetype breakLength =
            text[stop] == u'\r' && stop + 1 < text.size() && text[stop + 1] == u'\n' ? 2 : 1;
        result += QStringView(text).mid(stop, breakLength);
        start = stop + breakLength;
    }
    // The undo block makes the whole replacement one undo step.
    editor.BeginUndoBlock();
    editor.ReplaceRange(begin, end, result);
    editor.EndUndoBlock();

    // The last line may have changed length, so its end is measured again. The line number is
    // kept, so an edit must not add or remove line breaks.
    if (!endsAtLineStart)
        end.Char = editor.LineLength(end.Line) + 1;
    editor.SetCaretAndSelection(end, begin, end);
}

} // namespace

// Letters outside A to Z count as neither case, and the scan stops as soon as both cases have been
// seen.
TLetterCase GetAsciiLetterCase(const QString &text)
{
    bool lower = false;
    bool upper = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            lower = true;
        else if (u >= u'A' && u <= u'Z')
            upper = true;
        if (lower && upper)
            return lcMixed;
    }
    return lower ? lcLower : upper ? lcUpper : lcNone;
}

void PrefixSelectedLines(SqlEditor &editor, const QString &prefix)
{
    editSelectedLines(editor, [&](const QString &line) { return prefix + line; });
}

void UnprefixSelectedLines(SqlEditor &editor, const QString &prefix)
{
    // An indented marker goes where it stands; the indent stays.
    editSelectedLines(editor, [&](const QString &line) {
        qsizetype at = 0;
        while (at < line.size() && (line[at] == u' ' || line[at] == u'\t'))
            ++at;
        // With the prefix "--", "  -- x" has at = 2 and becomes "   x"; the blank after the marker
        // stays. A line without the marker comes back unchanged.
        return QStringView(line).mid(at).startsWith(prefix)
                   ? line.left(at) + line.mid(at + prefix.size())
                   : line;
    });
}

void IndentSelection(SqlEditor &editor)
{
    if (!editor.ReadOnly())
        editor.ExecuteCommand(ecBlockIndent);
}

void UnindentSelection(SqlEditor &editor)
{
    if (!editor.ReadOnly())
        editor.ExecuteCommand(ecBlockUnindent);
}

void CycleSelectionCase(SqlEditor &editor)
{
    if (editor.ReadOnly())
        return;
    editor.BeginUpdate();
    const int top = editor.TopLine();
    if (editor.SelAvail()) {
        // Repeated calls turn "Select" into "SELECT", then "select", then "Select" again. Text
        // without ASCII letters stays as it is.
        switch (GetAsciiLetterCase(editor.SelText())) {
        case lcMixed:
            editor.ExecuteCommand(ecUpperCase);
            break;
        case lcLower:
            editor.ExecuteCommand(ecTitleCase);
            break;
        case lcUpper:
            editor.ExecuteCommand(ecLowerCase);
            break;
        case lcNone:
            break;
        }
    } else {
        editor.ExecuteCommand(ecToggleCase);
    }
    // Puts back the first visible line, so a case command that scrolls does not move the view.
    editor.SetTopLine(top);
    editor.EndUpdate();
}
