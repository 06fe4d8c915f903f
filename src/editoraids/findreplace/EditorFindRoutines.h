#pragma once

#include "editoraids/findreplace/FindReplaceTypes.h"

#include <QString>

class IFindResultsLine;
class SqlEditor;

// Searches Editor from its caret (past the current selection) and selects the match; wraps when
// Choices say so. Results may be null. True when a match was found and selected.
bool FindInEditor(SqlEditor &Editor, IFindResultsLine *Results, const QString &Text,
                  TFindUserChoices Choices);
