/*
 * Runs a single find or replace step on one editor and puts the outcome on the results line.
 * FindInEditor searches from the edge of the current selection through searchOnce and, when the
 * choices wrap, tries once more from the far end of the text. ReplaceAndFindNext first exchanges
 * the selected text if it qualifies, then hands over to FindInEditor, whose result it returns. An
 * ESearchError from the engine ends in both as a message and false, with the caret and selection
 * where they were before the step.
 */
#include "editoraids/findreplace/EditorFindRoutines.h"

#include "EditorRegexSearch.h"
#include "EditorSearchRoutines.h"
#include "FindChoiceRoutines.h"
#include "FindResultsLine.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/routines/EditorCaretRoutines.h"

#include <QApplication>

namespace {

// Editor update, drawing lock and busy cursor for one search step, released however it ends.
class TSearchBracket
{
public:
    explicit TSearchBracket(SqlEditor &editor) : FEditor(editor)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FEditor.BeginUpdate();
    }
    ~TSearchBracket()
    {
        FEditor.EndUpdate();
        QApplication::restoreOverrideCursor();
    }
    TSearchBracket(const TSearchBracket &) = delete;
    TSearchBracket &operator=(const TSearchBracket &) = delete;

private:
    SqlEditor &FEditor;
};

bool searchOnce(SqlEditor &editor, const QString &text, TFindUserChoices choices)
{
    // The bracket ends with this function, also when the search throws, so the caller restores the
    // caret, scrolls and reports only after the update and the busy cursor are released.
    const TSearchBracket bracket(editor);
    return SearchEditorOnce(editor, text, choices);
}

} // namespace

bool FindInEditor(SqlEditor &Editor, IFindResultsLine *Results, const QString &Text,
                  TFindUserChoices Choices)
{
    const TPreparedSearch search = PrepareSearchText(Text, Choices);
    // Taken before the caret is moved below, so that a failed search gives back the selection the
    // user had.
    const TCaretAndSelection saved = SaveCaretAndSelection(Editor);
    const bool down = IsSearchDownward(Choices);
    if (Editor.SelAvail()) {
        const TBufferCoord begin = Editor.BlockBegin();
        const TBufferCoord end = Editor.BlockEnd();
        // The caret goes to the edge the search leaves from, or the selected match would be found
        // again. With columns 5 to 8 selected, a downward search starts at 8 and an upward one at
        // 5.
        Editor.SetCaretAndSelection(down ? end : begin, begin, end);
    }
    bool found = false;
    bool wrapped = false;
    try {
        found = searchOnce(Editor, search.Text, Choices);
        // Across tabs this branch returns before the wrap below, so one tab is searched in one
        // direction only, even when the choices ask for wrapping.
        if (IsSearchAcrossTabs(Choices)) {
            // The caller goes on in the next tab and reports the outcome.
            if (Results && Results->ResultsLineUsable())
                Results->SetResultsText(QString());
            if (!found)
                RestoreCaretAndSelection(Editor, saved);
            Editor.EnsureCursorPosVisible();
            return found;
        }
        if (!found && IsSearchWrapped(Choices)) {
            // The second pass has no stop at the old caret, so it can come back to a match that
            // was already selected and report it as wrapped.
            const TBufferCoord from = down ? GetTextStartCoord() : GetTextEndCoord(Editor);
            Editor.SetCaretAndSelection(from, from, from);
            found = searchOnce(Editor, search.Text, Choices);
            wrapped = found;
        }
    } catch (const ESearchError &e) {
        RestoreCaretAndSelection(Editor, saved);
        ReportFindMessage(Results, e.Message(), true, true);
        return false;
    }
    if (!found) {
        RestoreCaretAndSelection(Editor, saved);
        ReportFindMessage(Results, QStringLiteral("Not found."), true);
    } else {
        ReportFindMessage(Results,
                          wrapped ? QStringLiteral("Wrapped and found.") : QStringLiteral("Found."),
                          false);
    }
    if (!down && Editor.BlockBegin().Line < Editor.TopLine())
        Editor.SetTopLine(std::max(1, Editor.BlockBegin().Line - 1));
    Editor.EnsureCursorPosVisible();
    return found;
}

bool ReplaceAndFindNext(SqlEditor &Editor, IFindResultsLine *Results, const QString &SearchText,
                        const QString &ReplaceText, TFindUserChoices Choices)
{
    if (Editor.ReadOnly())
        return true;
    const TPreparedSearch search = PrepareSearchText(SearchText, Choices);
    bool matches = false;
    std::optional<QString> insideBreaks;
    // Both checks run before the first edit, so a pattern the engine rejects leaves the text as it
    // is. The second is tried only when the selection as a whole is no match; if it gives no value
    // either, nothing is replaced and the search simply goes on.
    try {
        matches = SelectionMatches(Editor, search, Choices);
        if (!matches)
            insideBreaks = ReplacedInsideBreaks(Editor, SearchText,
                                                PrepareReplaceText(ReplaceText, Choices), Choices);
    } catch (const ESearchError &e) {
        ReportFindMessage(Results, e.Message(), true, true);
        return false;
    }
    if (insideBreaks) {
        // Read before SetSelText, which replaces the block this position comes from.
        const TBufferCoord begin = Editor.BlockBegin();
        Editor.BeginUndoBlock();
        Editor.SetSelText(*insideBreaks);
        Editor.EndUndoBlock();
        if (IsSearchUpward(Choices))
            Editor.SetCaretAndSelection(begin, begin, begin);
    } else if (matches) {
        const TBufferCoord begin = Editor.BlockBegin();
        Editor.BeginUndoBlock();
        Editor.SetSelText(ReplacementWithBreaksOf(PrepareReplaceText(ReplaceText, Choices),
                                                  Editor.SelText(), Editor.LineBreak(),
                                                  Choices));
        Editor.EndUndoBlock();
        // Upwards the next search starts before the inserted text, never inside it.
        if (IsSearchUpward(Choices))
            Editor.SetCaretAndSelection(begin, begin, begin);
    }
    // False here means only that no further match followed; a replacement made above stays.
    const bool found = FindInEditor(Editor, Results, SearchText, Choices);
    Editor.EnsureCursorPosVisible();
    return found;
}

QString SearchTextError(const QString &Text, TFindUserChoices Choices)
{
    const TPreparedSearch search = PrepareSearchText(Text, Choices);
    // Only a non-empty regular expression that is not MultiLine is compiled for a check. Other
    // searches get the empty string, which callers read as no error.
    if (!IsSearchRegEx(Choices) || search.MultiLine || search.Text.isEmpty())
        return QString();
    return TEditorRegexSearch::CompileError(search.Text, IsSearchMatchCase(Choices));
}
