/*
 * Replaces all matches from the caret to one end of the text, after dealing with the selection,
 * and returns how many there were. ReplaceAllInEditor picks one of three ways: one edit for the
 * whole range when a regular expression spans lines, one search and edit per match for other
 * multi-line texts, and one edit per line for the rest. Each way passes its changed lines to
 * record, which gathers what TReplaceAllBracket hands to the editor at the end. The last two also
 * call tick, which shows progress and processes events, and so lets TCancelKeyWatch see a cancel
 * key.
 */
#include "EditorReplaceAll.h"

#include "EditorPlainSearch.h"
#include "EditorRegexSearch.h"
#include "EditorSearchRoutines.h"
#include "FindChoiceRoutines.h"
#include "FindResultsLine.h"

#include "editoraids/editor/SqlEditor.h"
#include "editoraids/routines/EditorCaretRoutines.h"
#include "editoraids/routines/SharedEditorObjects.h"
#include "foundation/dialogs/Dialogs.h"
#include "foundation/strings/TimeTexts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Watches the whole program's keys while a Replace All runs: the dialog that started it is
// disabled and so gets no keys itself. Every key press is swallowed meanwhile.
class TCancelKeyWatch : public QObject
{
public:
    explicit TCancelKeyWatch(bool active) : FActive(active)
    {
        if (FActive)
            qApp->installEventFilter(this);
    }
    ~TCancelKeyWatch() override
    {
        if (FActive)
            qApp->removeEventFilter(this);
    }
    bool Canceled() const { return FCanceled; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Qt sends ShortcutOverride ahead of the KeyPress, so a cancel key is noticed even if a
        // shortcut would take it and no KeyPress followed. FCanceled is never reset: one watch
        // serves one run.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Pause ||
                key->key() == Qt::Key_Cancel)
                FCanceled = true;
            return true;
        }
        // Releases are swallowed too, so no widget gets the release of a key whose press it never
        // saw. Other events pass.
        return event->type() == QEvent::KeyRelease;
    }

private:
    bool FActive;
    bool FCanceled = false;
};

// Everything a run switches on and must switch off again, however it ends.
class TReplaceAllBracket
{
public:
    TReplaceAllBracket(SqlEditor &editor, QWidget *dialog) : FEditor(editor), FDialog(dialog)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FEditor.SetOptions(FEditor.Options() | eoNoCaret);
        FEditor.BeginUndoBlock();
        FEditor.BeginUpdate();
        // No other command may start while events are processed for the progress text.
        FMainForm = ApplicationMainForm();
        // The pointer is kept only for a window this run disables itself. One that was already
        // disabled is forgotten, or the destructor would enable it against the wish of whoever
        // disabled it.
        if (FMainForm && FMainForm->isEnabled())
            FMainForm->setEnabled(false);
        else
            FMainForm = nullptr;
        if (FDialog && FDialog->isEnabled())
            FDialog->setEnabled(false);
        else
            FDialog = nullptr;
        FEditor.BeginBulkEdit();
    }
    ~TReplaceAllBracket()
    {
        // Both values are read here, so they must be complete before the scope of the bracket
        // ends. The bulk edit was begun last and is ended first, inside the update and the undo
        // block.
        FEditor.EndBulkEdit(ChangedLines, LinesAdded);
        FEditor.EndUpdate();
        FEditor.EndUndoBlock();
        FEditor.SetOptions(FEditor.Options() & ~TEditorOptions(eoNoCaret));
        if (FMainForm)
            FMainForm->setEnabled(true);
        if (FDialog)
            FDialog->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    TReplaceAllBracket(const TReplaceAllBracket &) = delete;
    TReplaceAllBracket &operator=(const TReplaceAllBracket &) = delete;

    std::vector<int> ChangedLines;
    // Net change in the number of lines; negative when matches held more breaks than their
    // replacements.
    int LinesAdded = 0;

private:
    SqlEditor &FEditor;
    // Events are processed during the run, so either window may be destroyed meanwhile; its
    // QPointer is then null and the destructor passes over it.
    QPointer<QWidget> FDialog;
    QPointer<QWidget> FMainForm;
};

int lineBreaks(const QString &text)
{
    return int(text.count(u'\n')); // a prepared replacement breaks with LF only
}

QString countText(int value)
{
    return FormatThousands(value);
}

// Every match of each line, found in the line as it was, replaced by one edit per line: later
// matches never see an earlier replacement, so an anchored or self-containing pattern cannot
// loop, and a long script costs one edit per changed line. Downwards from the caret to the
// end, or upwards from the caret to the start; the caret ends after the last replacement
// (down) or at the start of the last one (up). Count grows by each line's replacements.
template <class Record, class Tick>
void replaceLineByLine(SqlEditor &editor, const QString &pattern, TFindUserChoices choices,
                       const QString &replacement, const TCancelKeyWatch &keys, TReplaceAllRun &run,
                       int &count, const Record &record, const Tick &tick)
{
    TEditorSearchEngine *engine =
        IsSearchRegEx(choices) ? static_cast<TEditorSearchEngine *>(SharedEditorRegexSearch())
                               : SharedEditorSearch();
    if (!engine)
        throw Exception(QStringLiteral("No search engine has been assigned"));
    if (pattern.isEmpty())
        return;
    engine->SetPattern(pattern);
    engine->SetOptions(IsSearchMatchCase(choices), IsSearchWholeWord(choices));
    // An invalid regular expression throws here, before this function has edited a line.
    engine->Prepare();
    const bool up = IsSearchUpward(choices);
    // Built once, as it does not depend on the matched text here; the other two ways build it anew
    // for each match.
    const QString lineReplacement =
        ReplacementWithBreaksOf(replacement, {}, editor.LineBreak(), choices);
    const TBufferCoord caret = editor.CaretXY();
    std::vector<TSearchHit> hits;
    TSearchHit hit;
    QString piece;
    std::optional<TBufferCoord> last;
    // LineCount is asked again in each round because a replacement with breaks lengthens the text
    // under a downward run.
    for (int line = caret.Line; up ? line >= 1 : line <= editor.LineCount(); up ? --line : ++line) {
        const QString text = editor.LineText(line);
        hits.clear();
        if (up) {
            engine->FindAll(text, hits);
            // In the caret's line only matches that end at or before the caret count. Caret column
            // 8 is offset 7: a match at offset 4 of length 3 ends at 7 and stays, one at offset 5
            // ends at 8 and is dropped.
            if (line == caret.Line)
                while (!hits.empty() && hits.back().Start + hits.back().Length > caret.Char - 1)
                    hits.pop_back();
        } else {
            int from = line == caret.Line ? caret.Char - 1 : 0;
            // Going on from the end of each hit keeps matches apart: "aa" in "aaaa" gives offsets
            // 0 and 2. The loop advances because neither engine's FindRaw reports an empty match.
            while (from <= text.size() && engine->FindNext(text, from, hit)) {
                hits.push_back(hit);
                from = hit.Start + hit.Length;
            }
        }
        if (hits.empty())
            continue;
        // Asked only between lines, so a line has either all of its matches replaced or none.
        if (keys.Canceled()) {
            run.Canceled = true;
            break;
        }
        piece.clear();
        // The piece runs from the first match to the end of the last, and the text around it is
        // not touched. In "a1b1c", replacing 1 by X gives hits at 1 and 3 and the piece "XbX",
        // which goes in for columns 2 to 5.
        int pos = hits.front().Start;
        for (const TSearchHit &h : hits) {
            piece += QStringView(text).mid(pos, h.Start - pos);
            piece += lineReplacement;
            pos = h.Start + h.Length;
        }
        const TBufferCoord from{hits.front().Start + 1, line};
        const int linesBefore = editor.LineCount();
        editor.ReplaceRange(from, {pos + 1, line}, piece);
        count += int(hits.size());
        // Counted in the text: a break written next to one of the text's may join it.
        record(line, editor.LineCount() - linesBefore);
        if (up) {
            last = from;
        } else {
            last = editor.CaretXY(); // after the piece: the rest of the line stands there
            line = last->Line;
        }
        tick();
    }
    // Without a match the caret stays where it was.
    if (last)
        editor.SetCaretAndSelection(*last, *last, *last);
}

// Searches the range as one string and builds the new text beside it, so matches are found in the
// text as it was and positions need no adjusting. The editor is changed by a single ReplaceRange
// after the loop; an ESearchError on the way therefore leaves it unchanged. Keys are not looked at
// here. The engine is a local one, so the shared one keeps its pattern.
template <class Record>
void replaceInWholeText(SqlEditor &editor, const QString &pattern, TFindUserChoices choices,
                        const QString &replacement, int &count, const Record &record)
{
    TEditorRegexSearch engine;
    PrepareWholeTextSearch(engine, pattern, choices);
    const bool up = IsSearchUpward(choices);
    const TWholeTextRange range = WholeTextRange(editor, up);
    const TBufferCoord from = range.From, to = range.To;
    const QString &text = range.Text;
    QString result;
    qsizetype done = 0;
    int pos = 0;
    int found = 0;
    qsizetype firstStart = 0; // in Result: where the first replacement starts
    qsizetype lastEnd = 0;    // and where the last one ends
    TSearchHit hit;
    while (engine.FindInText(text, pos, range.NotAtLineStart, range.NotAtLineEnd, hit)) {
        result += QStringView(text).mid(done, hit.Start - done);
        if (found == 0)
            firstStart = result.size();
        result += ReplacementWithBreaksOf(replacement, text.mid(hit.Start, hit.Length),
                                          editor.LineBreak(), choices);
        lastEnd = result.size();
        done = hit.Start + hit.Length;
        ++found;
        pos = int(done);
        // An empty match would be found at the same place for ever, so the search position moves
        // past it, and a negative one ends the loop. The copy position does not move: after an
        // empty match at 5 the next copy still starts at 5, and the character stepped over is
        // kept.
        if (hit.Length == 0 && (pos = PastEmptyMatch(text, pos)) < 0)
            break;
    }
    if (found == 0)
        return;
    result += QStringView(text).mid(done);
    const int linesBefore = editor.LineCount();
    editor.ReplaceRange(from, to, result);
    const int added = editor.LineCount() - linesBefore;
    record(from.Line, added);
    for (int line = from.Line + 1; line <= to.Line + added; ++line)
        record(line, 0);
    count += found;
    // As line by line: after the last replacement downwards, at the start of the last one
    // (the first in the text) upwards.
    const TBufferCoord at =
        editor.CharIndexToRowCol(editor.RowColToCharIndex(from) + int(up ? firstStart : lastEnd));
    editor.SetCaretAndSelection(at, at, at);
}

} // namespace

QString CanceledAfterText(int count)
{
    return QStringLiteral("Canceled after %1 replacements.").arg(countText(count));
}

int ReplaceAllInEditor(SqlEditor &Editor, IFindResultsLine *Results, const QString &SearchText,
                       const QString &ReplaceText, TFindUserChoices &Choices, TReplaceAllRun *Run)
{
    if (Editor.ReadOnly())
        return 0;
    TReplaceAllRun defaults;
    TReplaceAllRun &run = Run ? *Run : defaults;
    run.Canceled = false;
    // Wrapping becomes one downward run from the top, which covers the text once. This has to come
    // before the direction is read below, and since Choices is a reference the caller sees the
    // change.
    if (IsSearchWrapped(Choices)) {
        Editor.SetCaretXY(GetTextStartCoord());
        Choices.Include(frucDown);
        Choices.Exclude(frucUp);
        Choices.Exclude(frucWrap);
    }
    const bool up = IsSearchUpward(Choices);
    const TPreparedSearch search = PrepareSearchText(SearchText, Choices);
    const QString replacement = PrepareReplaceText(ReplaceText, Choices);
    const int replacementBreaks = lineBreaks(replacement);
    int count = 0;
    QString error;
    try {
        // A selected match is replaced first, in an undo block of its own, and counted. The run
        // then starts after the inserted text downwards, or at its beginning upwards, so that text
        // is not searched again.
        if (Editor.SelAvail()) {
            const TBufferCoord begin = Editor.BlockBegin();
            if (SelectionMatches(Editor, search, Choices)) {
                Editor.BeginUndoBlock();
                Editor.SetSelText(ReplacementWithBreaksOf(replacement, Editor.SelText(),
                                                          Editor.LineBreak(), Choices));
                Editor.EndUndoBlock();
                ++count;
            }
            const TBufferCoord at = up ? begin : Editor.CaretXY();
            Editor.SetCaretAndSelection(at, at, at);
        }
    } catch (const ESearchError &e) {
        ReportFindMessage(Results, e.Message(), true, true);
        return 0;
    }
    // Read before the run moves the caret; it only chooses the wording of the final message.
    const bool fromTop = Editor.CaretXY() == GetTextStartCoord();
    QElapsedTimer total;
    total.start();
    QElapsedTimer progress;
    progress.start();
    {
        // The watch is declared before the bracket and so outlives it: keys are still swallowed
        // while the bracket enables the windows again. Both are gone before the outcome is
        // reported.
        TCancelKeyWatch keys(run.Dialog != nullptr);
        TReplaceAllBracket bracket(Editor, run.Dialog);
        // Changed lines, downwards counted from the top (later edits lie below them), upwards
        // from the bottom (later edits lie above).
        std::vector<int> changed;
        const auto record = [&](int line, int breaks) {
            bracket.LinesAdded += breaks;
            const int lines = Editor.LineCount();
            // A negative number of breaks lowers LinesAdded but still marks the line itself.
            for (int l = line; l <= line + std::max(breaks, 0); ++l)
                changed.push_back(up ? lines - l : l);
        };
        const auto tick = [&] {
            if (progress.elapsed() < run.ProgressIntervalMs)
                return;
            progress.restart();
            if (Results && Results->ResultsLineUsable())
                Results->SetResultsText(QStringLiteral("Working ... Replaced: %1 [Esc] to cancel.")
                                            .arg(countText(count)));
            // Cancel keys arrive through this call, so a longer interval also means a slower
            // reaction to Esc. It runs even when there is no usable results line.
            QApplication::processEvents();
        };
        try {
            if (SearchSpansLines(SearchText, Choices)) {
                replaceInWholeText(Editor, SearchText, Choices, replacement, count, record);
            } else if (search.MultiLine) {
                // Matches spanning lines: one search step and one replacement at a time.
                while (SearchEditorOnce(Editor, search.Text, Choices)) {
                    if (keys.Canceled()) {
                        run.Canceled = true;
                        break;
                    }
                    // Both ends are read before the edit, because the lines the match covered are
                    // needed for the count below.
                    const TBufferCoord begin = Editor.BlockBegin();
                    const TBufferCoord end = Editor.BlockEnd();
                    Editor.SetSelText(ReplacementWithBreaksOf(replacement, Editor.SelText(),
                                                              Editor.LineBreak(), Choices));
                    ++count;
                    record(begin.Line, replacementBreaks);
                    bracket.LinesAdded -= end.Line - begin.Line;
                    // Upwards the next search must start before the inserted text, or a
                    // replacement that contains the search text would be matched again.
                    if (up)
                        Editor.SetCaretAndSelection(begin, begin, begin);
                    tick();
                }
            } else {
                replaceLineByLine(Editor, search.Text, Choices, replacement, keys, run, count,
                                  record, tick);
            }
            // Catches a key that came with the last tick, when no further match was left to make
            // the loop look.
            if (!run.Canceled && keys.Canceled())
                run.Canceled = true;
        } catch (const ESearchError &e) {
            // Only kept here and reported after the block, so the lines changed before the error
            // still reach the bracket.
            error = e.Message();
        }
        const int lines = Editor.LineCount();
        bracket.ChangedLines.reserve(changed.size());
        for (const int l : changed)
            bracket.ChangedLines.push_back(up ? lines - l : l);
    }
    // Replacements made before the error stay in the text, and the count returned includes them.
    if (!error.isEmpty()) {
        ReportFindMessage(Results, error, true, true);
        return count;
    }
    // A cancel is reported across tabs too, but a completed run is not. For a single editor the
    // text reads like "Replaced to end: 3 items in 12ms."
    if (run.Canceled) {
        ReportFindMessage(Results, CanceledAfterText(count), true);
    } else if (!IsSearchAcrossTabs(Choices)) {
        const QString head = fromTop ? QStringLiteral("Replaced all: ")
                             : up    ? QStringLiteral("Replaced to beginning: ")
                                     : QStringLiteral("Replaced to end: ");
        ReportFindMessage(Results,
                          head + countText(count) + QStringLiteral(" items in ") +
                              countText(int(total.elapsed())) + QStringLiteral("ms."),
                          true);
    }
    Editor.EnsureCursorPosVisible();
    return count;
}
