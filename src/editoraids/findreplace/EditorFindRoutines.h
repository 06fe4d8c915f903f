#pragma once

#include "editoraids/findreplace/FindReplaceTypes.h"

#include <QString>

class IFindResultsLine;
class SqlEditor;

// Searches Editor from its caret (past the current selection) and selects the match; wraps when
// Choices say so. Results may be null. True when a match was found and selected.
bool FindInEditor(SqlEditor &Editor, IFindResultsLine *Results, const QString &Text,
                  TFindUserChoices Choices);

// Replaces the selection when it is a match of SearchText (the replacement taken literally),
// then finds the next match. A read-only editor is left alone (true).
bool ReplaceAndFindNext(SqlEditor &Editor, IFindResultsLine *Results, const QString &SearchText,
                        const QString &ReplaceText, TFindUserChoices Choices);

// The message for a search text the engine cannot run (an invalid regular expression), empty
// when it can; the across-tab commands look before they visit any tab.
QString SearchTextError(const QString &Text, TFindUserChoices Choices);
