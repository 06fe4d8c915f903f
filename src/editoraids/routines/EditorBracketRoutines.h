#pragma once

#include "editoraids/editor/EditorTypes.h"

#include <QChar>
#include <QColor>

class SqlEditor;

// Bracket matching: "()[]{}<>", paired as ( ), [ ], { }, < >.

bool IsOpeningBracket(QChar c, bool includeAngle);
// The partner of any bracket ("<" and ">" only with includeAngle), else 0.
QChar GetPartnerBracket(QChar c, bool includeAngle);
// Moves the caret to the partner of the bracket at the caret.
void GotoMatchingBracket(SqlEditor &editor);
// Selects the innermost bracketed block around the caret, brackets included; with a
// selection, the next enclosing block.
void SelectEnclosingBrackets(SqlEditor &editor);
// The partner of the bracket at a position, passing over comments, strings and quoted
// names; (0, 0) when there is none or the search took longer than timeoutMs.
TBufferCoord FindBracketPartner(const SqlEditor &editor, TBufferCoord pos, int timeoutMs = 100);
// Highlights the bracket at (or just before) the caret and its partner in a colour; removes
// the highlight when there is a selection, word wrap, or no bracket drawn as a symbol.
void PaintMatchingBrackets(SqlEditor &editor, const QColor &color);
