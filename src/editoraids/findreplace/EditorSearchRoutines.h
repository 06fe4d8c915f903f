#pragma once

#include "editoraids/editor/EditorTypes.h"
#include "editoraids/findreplace/FindReplaceTypes.h"

#include <QString>

#include <optional>

class SqlEditor;
class TEditorSearchEngine;
class IFindResultsLine;

// One search step on an editor and the text preparation the find routines share.

struct TSearchOptions
{
    bool MatchCase = false;
    bool WholeWord = false;
    bool Backwards = false;
};

// A regular expression that can match a line break or a line's start or end (\n, \r, \R, ^, $)
// runs over the text as a whole, line breaks included, for Find as for Replace All.
bool SearchSpansLines(const QString &pattern, TFindUserChoices choices);
class TEditorRegexSearch;
// Engine set for such a search: ^ and $ at every line's start and end, whichever break ends it.
void PrepareWholeTextSearch(TEditorRegexSearch &engine, const QString &pattern,
                            TFindUserChoices choices);

// The part of the text such a search runs over: from the caret to the text's end, or from its
// start to the caret upwards.
struct TWholeTextRange
{
    TBufferCoord From;
    TBufferCoord To;
    QString Text;
    bool NotAtLineStart = false; // the range starts inside a line
    bool NotAtLineEnd = false;   // and ends inside one
};
TWholeTextRange WholeTextRange(const SqlEditor &editor, bool up);
// Where to go on past an empty match at Pos: a CR LF or a surrogate pair is stepped over whole;
// -1 at the text's end.
int PastEmptyMatch(const QString &text, int pos);

// The search text as the routines use it. "\n", "\r", "\t" become control characters, except
// for a regular expression, which keeps its escapes for the engine.
struct TPreparedSearch
{
    QString Text; // what is searched for; a line break in it matches any the text holds
    bool MultiLine = false;
};
TPreparedSearch PrepareSearchText(const QString &text, TFindUserChoices choices);
// A replacement: control-character escapes resolved; "$1" stays literal. With a regular
// expression the user names the bytes, so its breaks stay as written; otherwise they become
// LF, each to take the break it replaces.
QString PrepareReplaceText(const QString &text, TFindUserChoices choices);
// A prepared replacement as it goes into the text in place of Matched. For a plain search its
// n-th line break is the n-th break of Matched (so that replacing ";\n" by ";\n" changes
// nothing), and LineBreak where Matched has no more; a regular expression's goes in as it is.
QString ReplacementWithBreaksOf(const QString &replacement, const QString &matched,
                                const QString &lineBreak, TFindUserChoices choices);

// Searches the whole text from the caret (forwards to the end or backwards to the start) and
// selects the first match: caret at its end forwards, at its start backwards. 1 when found,
// 0 otherwise (selection unchanged). Raises "No search engine has been assigned" without an
// engine and ESearchError for a pattern the engine cannot run.
int SearchFromCaret(SqlEditor &editor, TEditorSearchEngine *engine, const QString &pattern,
                    TSearchOptions options);

// One search step with the choices, without any message; a text with a line break is
// searched as lines in order, a regular expression that spans lines over the whole text (an
// empty match is none). True when a match is selected.
bool SearchEditorOnce(SqlEditor &editor, const QString &text, TFindUserChoices choices);

// Whether the selected text is a match of the search text: with regular expressions the
// pattern must match the whole selection; otherwise the texts are equal (ignoring case unless
// Match case).
bool SelectionMatches(SqlEditor &editor, const TPreparedSearch &search, TFindUserChoices choices);

// For a regular expression over the whole text whose match Find selected with the CR LF it
// starts or ends in (the pattern names that break's CR or LF): the selection with only the
// match replaced, as Replace All changes it. None when the selection is no such match.
std::optional<QString> ReplacedInsideBreaks(SqlEditor &editor, const QString &pattern,
                                            const QString &replacement, TFindUserChoices choices);

// Compares character by character through their upper case.
bool SameTextIgnoringCase(QStringView a, QStringView b);

// Puts Text into the results line when it is usable; otherwise, when Always, into an
// information box (an error box when IsError).
void ReportFindMessage(IFindResultsLine *results, const QString &text, bool always,
                       bool isError = false);
