/*
 * Runs one search step on an editor and leaves the result as its selection. SearchEditorOnce
 * chooses between three ways: the whole text for a regular expression that spans lines, line by
 * line with a check of the candidate for literal text holding breaks, and SearchFromCaret for the
 * rest. Each puts the caret at the end of the match that lies in the search direction, so the next
 * step goes on from there. The Prepare functions make typed text ready beforehand;
 * SelectionMatches and ReplacedInsideBreaks examine a selection that is to be replaced.
 */
#include "EditorSearchRoutines.h"

#include "EditorPlainSearch.h"
#include "EditorRegexSearch.h"
#include "FindChoiceRoutines.h"
#include "FindResultsLine.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/routines/EditorCaretRoutines.h"
#include "editoraids/routines/SharedEditorObjects.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/strings/LiteralRoutines.h"
#include "foundation/strings/StringSearch.h"

#include <optional>
#include <vector>

namespace {

// A typed line break matches any break the text holds (CR LF, LF or CR).
bool sameLines(const QString &candidate, const QStringList &lines, bool matchCase)
{
    const QStringList have = TextToStringArray(candidate);
    // The counts must agree before the loop indexes both lists with the same i.
    if (have.size() != lines.size())
        return false;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (matchCase ? have[i] != lines[i] : !SameTextIgnoringCase(have[i], lines[i]))
            return false;
    return true;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

void selectHit(SqlEditor &editor, int line, const TSearchHit &hit, bool backwards)
{
    // Hits count from 0 and editor columns from 1: Start 4 with Length 3 gives columns 5 to 8, the
    // end lying just after the last character. Upwards the caret goes to the start, so that the
    // next step up leaves this hit out.
    const TBufferCoord start{hit.Start + 1, line};
    const TBufferCoord end{hit.Start + hit.Length + 1, line};
    editor.SetCaretAndSelection(backwards ? start : end, start, end);
    if (!editor.InBulkEdit())
        editor.EnsureCursorPosVisible();
}

TSearchOptions optionsOf(TFindUserChoices choices)
{
    return {IsSearchMatchCase(choices), IsSearchWholeWord(choices), IsSearchUpward(choices)};
}

TEditorRegexSearch &regexEngine()
{
    // This is the shared engine, so a pattern set on it replaces the one set by the previous user.
    // A missing engine becomes an exception here, which lets callers work with a reference.
    TEditorRegexSearch *engine = SharedEditorRegexSearch();
    if (!engine)
        throw Exception(QStringLiteral("No search engine has been assigned"));
    return *engine;
}

bool multiLineSearch(SqlEditor &editor, const QString &text, TFindUserChoices choices)
{
    const QStringList lines = TextToStringArray(text);
    const TSearchOptions options = optionsOf(choices);
    const bool down = !options.Backwards;
    // The pattern is for the first line with text; the lines before it are empty, so a
    // candidate starts that many line breaks earlier.
    qsizetype k = 0;
    while (k < lines.size() && lines[k].isEmpty())
        ++k;
    if (k == lines.size())
        return false; // line breaks only: nothing an engine can anchor on
    QString pattern = TEditorRegexSearch::Escape(lines[k]);
    const QString word = options.WholeWord ? QStringLiteral("\\b") : QString();
    // When the first line has text, a break must follow it, so it is tied to the line's end;
    // otherwise a break stands before the anchor line, which is tied to the line's start. The word
    // boundary goes on the side left open: "foo" as first line with whole word gives \bfoo$.
    if (k == 0)
        pattern = word + pattern + u'$';
    else
        pattern = u'^' + pattern + word;

    const TBufferCoord textEnd = GetTextEndCoord(editor);
    // A selection that already begins at the edge the search is heading for leaves nothing to look
    // through.
    if (down ? editor.BlockBegin() >= textEnd : editor.BlockBegin() <= GetTextStartCoord())
        return false;
    TEditorRegexSearch &engine = regexEngine();
    // SearchFromCaret hands its hit over as the editor's selection, so the block ends are read
    // back before anything below moves them.
    while (SearchFromCaret(editor, &engine, pattern, options)) {
        const TBufferCoord matchStart = editor.BlockBegin();
        const TBufferCoord matchEnd = editor.BlockEnd();
        // The candidate starts k line breaks before the match and spans the search's lines.
        const int firstLine = matchStart.Line - int(k);
        const int lastLine = firstLine + int(lines.size()) - 1;
        // A hit near the top or bottom can ask for lines the text does not have; such a candidate
        // is passed over before its lines are read.
        if (firstLine >= 1 && lastLine <= editor.LineCount()) {
            // With empty lines in front, the candidate begins at the end of its first line, just
            // before the break, whatever text stands on that line.
            const TBufferCoord start =
                k == 0 ? matchStart : TBufferCoord{editor.LineLength(firstLine) + 1, firstLine};
            const TBufferCoord end{int(lines.last().size()) + 1, lastLine};
            // The last line must be at least as long as the text wanted from it, otherwise the end
            // column would lie beyond its characters. It may be longer, since the searched text
            // can stop in the middle of a line.
            if (end <= TBufferCoord{editor.LineLength(lastLine) + 1, lastLine} &&
                sameLines(editor.TextRange(start, end), lines, options.MatchCase)) {
                editor.SetCaretAndSelection(down ? end : start, start, end);
                if (!editor.InBulkEdit())
                    editor.EnsureCursorPosVisible();
                return true;
            }
        }
        // Go on from the line match itself, so a candidate overlapping this one is not
        // passed over.
        if (down && matchEnd >= textEnd) {
            // At the edge of the text another round could find nothing new, so the loop ends here
            // with an empty selection.
            editor.SetCaretAndSelection(textEnd, textEnd, textEnd);
            return false;
        }
        if (!down && matchStart <= GetTextStartCoord()) {
            editor.SetCaretAndSelection(matchStart, matchStart, matchStart);
            return false;
        }
        // The selection is collapsed to the side the search is heading for, so the next round
        // starts beyond this hit and cannot return it again.
        const TBufferCoord next = down ? matchEnd : matchStart;
        editor.SetCaretAndSelection(next, next, next);
    }
    return false;
}

// True when Pos stands between the CR and the LF of one break, where the editor has no place.
bool insideCrLf(const QString &text, qsizetype pos)
{
    return pos > 0 && pos < text.size() && text[pos - 1] == u'\r' && text[pos] == u'\n';
}

// From the caret to the text's end (or from its start to the caret upwards): the first (last)
// match that is not empty is selected; one that starts or ends inside a CR LF (a pattern naming
// its CR or its LF) with that whole break.
bool wholeTextSearch(SqlEditor &editor, const QString &pattern, TFindUserChoices choices)
{
    // A local engine is used, so the prefixed pattern never ends up in the shared one that
    // SearchFromCaret and SelectionMatches work with.
    TEditorRegexSearch engine;
    PrepareWholeTextSearch(engine, pattern, choices);
    const bool up = IsSearchUpward(choices);
    const TWholeTextRange range = WholeTextRange(editor, up);
    std::optional<TSearchHit> found;
    TSearchHit hit;
    int pos = 0;
    // The engine runs forwards only. Downwards the first hit that is not empty ends the loop;
    // upwards each later hit replaces found until the range is used up, which leaves the last one
    // before the caret. PastEmptyMatch ends the loop with -1.
    while (pos >= 0 &&
           engine.FindInText(range.Text, pos, range.NotAtLineStart, range.NotAtLineEnd, hit)) {
        if (hit.Length == 0) {
            pos = PastEmptyMatch(range.Text, hit.Start);
            continue;
        }
        found = hit;
        if (!up)
            break;
        pos = hit.Start + hit.Length;
    }
    if (!found)
        return false;
    // Hits count from the start of the range, not of the text, so the range's own offset is added
    // before they are turned back into rows and columns.
    const int base = editor.RowColToCharIndex(range.From);
    // In "a\r\nb" the pattern \n hits index 2 with length 1. Index 2 lies inside the CR LF, so
    // from becomes 1 while to stays 3, and the whole break is selected.
    const int from = found->Start - (insideCrLf(range.Text, found->Start) ? 1 : 0);
    const int to = found->Start + found->Length +
                   (insideCrLf(range.Text, found->Start + found->Length) ? 1 : 0);
    const TBufferCoord start = editor.CharIndexToRowCol(base + from);
    const TBufferCoord end = editor.CharIndexToRowCol(base + to);
    editor.SetCaretAndSelection(up ? start : end, start, end);
    if (!editor.InBulkEdit())
        editor.EnsureCursorPosVisible();
    return true;
}

} // namespace

TWholeTextRange WholeTextRange(const SqlEditor &editor, bool up)
{
    TWholeTextRange range;
    const TBufferCoord caret = editor.CaretXY();
    // Upwards the range stops at the caret, so a match that reaches beyond it is not taken.
    range.From = up ? GetTextStartCoord() : caret;
    range.To = up ? caret : GetTextEndCoord(editor);
    range.Text = editor.TextRange(range.From, range.To);
    // The engine is told when the range is cut out of a line, since ^ and $ must not match at such
    // a cut. Upwards the range starts at the top of the text, so this stays false.
    range.NotAtLineStart = range.From.Char > 1;
    // Column LineLength + 1 is the place after the last character. On a line of 10 characters,
    // column 10 is inside the line and column 11 is at its end.
    range.NotAtLineEnd = range.To.Char <= editor.LineLength(range.To.Line);
    return range;
}

int PastEmptyMatch(const QString &text, int pos)
{
    if (pos >= text.size())
        return -1;
    // In "a\r\nb" an empty match at 1 goes on at 3. Stepping by one would put the next search
    // between CR and LF, or between the halves of a surrogate pair.
    const bool pair = (text[pos] == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n') ||
                      (text[pos].isHighSurrogate() && pos + 1 < text.size());
    return pos + (pair ? 2 : 1);
}

bool SearchSpansLines(const QString &pattern, TFindUserChoices choices)
{
    // The test looks for characters and does not parse the expression, so [^a] or an escaped \$
    // also sends the search over the whole text. Literal searches always give false.
    return IsSearchRegEx(choices) &&
           (pattern.contains(QStringLiteral("\\n")) || pattern.contains(QStringLiteral("\\r")) ||
            pattern.contains(QStringLiteral("\\R")) || pattern.contains(u'\n') ||
            pattern.contains(u'\r') || pattern.contains(u'^') || pattern.contains(u'$'));
}

void PrepareWholeTextSearch(TEditorRegexSearch &engine, const QString &pattern,
                            TFindUserChoices choices)
{
    // The (*ANYCRLF) verb counts only at the very start of a pattern, so it must stay in front of
    // (?m). Neither adds a capture group, so the group numbers in the user's pattern stay as they
    // are.
    engine.SetPattern(QStringLiteral("(*ANYCRLF)(?m)") + pattern);
    // Whole word is switched off for these searches, whatever the choices say.
    engine.SetOptions(IsSearchMatchCase(choices), false);
    engine.Prepare();
}

bool SameTextIgnoringCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    // Code units are compared one to one, so letters whose upper case is longer, such as "ß" and
    // "SS", do not match.
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && a[i].toUpper() != b[i].toUpper())
            return false;
    return true;
}

TPreparedSearch PrepareSearchText(const QString &text, TFindUserChoices choices)
{
    TPreparedSearch prepared;
    const QString unescaped = UnescapeControlChars(text);
    // A regular expression goes to the engine as typed, its breaks included.
    const bool regEx = IsSearchRegEx(choices);
    prepared.Text = regEx ? text : unescaped;
    // MultiLine marks literal text only; a regular expression with breaks is recognised by
    // SearchSpansLines instead.
    prepared.MultiLine = !regEx && hasLineBreak(prepared.Text);
    return prepared;
}

QString PrepareReplaceText(const QString &text, TFindUserChoices choices)
{
    const QString unescaped = UnescapeControlChars(text);
    // With LF as the only break left, ReplacementWithBreaksOf can split on that one character.
    return hasLineBreak(unescaped) && !IsSearchRegEx(choices)
               ? TextToStringArray(unescaped).join(u'\n')
               : unescaped;
}

QString ReplacementWithBreaksOf(const QString &replacement, const QString &matched,
                                const QString &lineBreak, TFindUserChoices choices)
{
    if (!hasLineBreak(replacement) || IsSearchRegEx(choices))
        return replacement;
    // The breaks of the matched text in order, then the text's main one.
    QStringList breaks;
    // A CR LF counts as one break. With "a\r\nb\nc" matched, the list is CR LF, LF, and the
    // replacement lines x, y, z, w are joined by CR LF, then LF, then lineBreak.
    for (qsizetype i = 0; i < matched.size(); ++i) {
        if (matched[i] == u'\r' && i + 1 < matched.size() && matched[i + 1] == u'\n') {
            breaks << QStringLiteral("\r\n");
            ++i;
        } else if (matched[i] == u'\r' || matched[i] == u'\n') {
            breaks << QString(matched[i]);
        }
    }
    // The split is on LF alone, so the replacement must come from PrepareReplaceText; a CR left in
    // it would stay inside a line.
    const QStringList lines = replacement.split(u'\n');
    QString result = lines.first();
    for (qsizetype i = 1; i < lines.size(); ++i)
        result += (i - 1 < breaks.size() ? breaks[i - 1] : lineBreak) + lines[i];
    return result;
}

int SearchFromCaret(SqlEditor &editor, TEditorSearchEngine *engine, const QString &pattern,
                    TSearchOptions options)
{
    if (!engine)
        throw Exception(QStringLiteral("No search engine has been assigned"));
    if (pattern.isEmpty())
        return 0;
    engine->SetPattern(pattern);
    engine->SetOptions(options.MatchCase, options.WholeWord);
    // Preparing once ahead of the loops means an invalid pattern raises before the selection is
    // touched, and no line pays for compiling.
    engine->Prepare();
    const int lineCount = editor.LineCount();
    const TBufferCoord caret = editor.CaretXY();
    if (lineCount == 0 || caret.Line > lineCount)
        return 0;
    TSearchHit hit;
    if (!options.Backwards) {
        for (int line = caret.Line; line <= lineCount; ++line) {
            const QString text = editor.LineText(line);
            // Only the caret's line starts part way, at the caret's column turned into an index
            // from 0; later lines are searched from their beginning.
            const int from = line == caret.Line ? caret.Char - 1 : 0;
            // A caret standing beyond the end of its line has no text after it there, so the
            // search moves to the next line.
            if (from <= text.size() && engine->FindNext(text, from, hit)) {
                selectHit(editor, line, hit, false);
                return 1;
            }
        }
        return 0;
    }
    std::vector<TSearchHit> hits;
    for (int line = caret.Line; line >= 1; --line) {
        const QString text = editor.LineText(line);
        // Upwards, too, the hits are counted from the left of each line and then taken from the
        // right. For "aa" in "aaa" that yields the hit at 0, not one at 1.
        engine->FindAll(text, hits);
        for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
            // On the caret's line a hit must end at or before the caret. One with Start 4 and
            // Length 3 ends at 7: caret column 8 accepts it, column 7 does not.
            if (line == caret.Line && it->Start + it->Length > caret.Char - 1)
                continue;
            selectHit(editor, line, *it, true);
            return 1;
        }
    }
    return 0;
}

bool SearchEditorOnce(SqlEditor &editor, const QString &text, TFindUserChoices choices)
{
    // This test must come first: a regular expression can hold a typed line break, and
    // multiLineSearch would take its text literally.
    if (SearchSpansLines(text, choices))
        return wholeTextSearch(editor, text, choices);
    if (hasLineBreak(text))
        return multiLineSearch(editor, text, choices);
    // A shared engine that is not there stays null here, and SearchFromCaret raises the exception
    // for it.
    TEditorSearchEngine *engine =
        IsSearchRegEx(choices) ? static_cast<TEditorSearchEngine *>(SharedEditorRegexSearch())
                               : SharedEditorSearch();
    return SearchFromCaret(editor, engine, text, optionsOf(choices)) > 0;
}

bool SelectionMatches(SqlEditor &editor, const TPreparedSearch &search, TFindUserChoices choices)
{
    if (!editor.SelAvail() || search.Text.isEmpty())
        return false;
    const QString selected = editor.SelText();
    // Whole word plays no part in either branch, as the selected text alone does not show which
    // characters stand next to it.
    if (IsSearchRegEx(choices)) {
        TEditorRegexSearch &engine = regexEngine();
        engine.SetPattern(search.Text);
        engine.SetOptions(IsSearchMatchCase(choices), false);
        return engine.MatchesWhole(selected);
    }
    return sameLines(selected, TextToStringArray(search.Text), IsSearchMatchCase(choices));
}

std::optional<QString> ReplacedInsideBreaks(SqlEditor &editor, const QString &pattern,
                                            const QString &replacement, TFindUserChoices choices)
{
    if (!editor.SelAvail() || !SearchSpansLines(pattern, choices))
        return std::nullopt;
    const QString selected = editor.SelText();
    TEditorRegexSearch engine;
    PrepareWholeTextSearch(engine, pattern, choices);
    TSearchHit hit;
    // The selection is searched as if it were a whole text, so ^ and $ can match at its two ends.
    // Only the first match is considered, and an empty one counts as none.
    if (!engine.FindInText(selected, 0, false, false, hit) || hit.Length == 0)
        return std::nullopt;
    // The match, widened over the CR LF it starts or ends in, is the whole selection.
    const qsizetype end = hit.Start + hit.Length;
    // At most one character may be left over on each side, and only when it is the other half of a
    // CR LF. Anything more means the selection was not made by such a match.
    const bool startsAtWidened = hit.Start == 0 || (hit.Start == 1 && insideCrLf(selected, 1));
    const bool endsAtWidened =
        end == selected.size() || (end == selected.size() - 1 && insideCrLf(selected, end));
    if (!startsAtWidened || !endsAtWidened)
        return std::nullopt;
    // The half of the break outside the match is kept: with "\r\n" selected, pattern \n and an
    // empty replacement, the result is "\r".
    return selected.left(hit.Start) + replacement + selected.mid(end);
}

void ReportFindMessage(IFindResultsLine *results, const QString &text, bool always, bool isError)
{
    // Without a usable results line the text is dropped unless always is set; isError affects only
    // the message box.
    if (results && results->ResultsLineUsable())
        results->SetResultsText(text);
    else if (always)
        ShowMessageDialog(text, isError ? mtError : mtInformation, {mbOK});
}
