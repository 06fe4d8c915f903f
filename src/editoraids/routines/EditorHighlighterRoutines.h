#pragma once

#include "editoraids/editor/EditorTypes.h"

#include <QStringList>

class SqlEditor;

// The shared highlighter on an editor, and the user's added keywords.

void AssignSQLHighlighter(SqlEditor &editor);
// True in comments, strings and quoted names (not in conditional comments); the typing
// pop-ups stay closed there.
bool IsCommentOrStringAt(SqlEditor &editor, TBufferCoord pos);
// The option "AddedKeywords": a word starting with "-" stops being a keyword (without the
// "-"), any other word draws as a reserved word. Words are taken as given.
void LoadAddedKeywords(const QStringList &words);
