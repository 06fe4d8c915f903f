#pragma once

#include "editoraids/editor/EditorTypes.h"

#include <QChar>
#include <QString>
#include <Qt>

class SqlEditor;

// Caret, text and position routines shared by every SQL editor.

// Caret and selection kept by a caller between two calls.
struct TCaretAndSelection
{
    TSynSelectionMode SelectionMode = smNormal;
    TBufferCoord Caret;
    TBufferCoord BlockBegin;
    TBufferCoord BlockEnd;
};

// Key-down step: with the editor's own enhanced Home/End off, a Home at column 1 jumps to the
// line's first non-blank and an End after the last character to just after its last
// non-blank. Consumes the key (sets it to 0) when it acted.
void HandleSmartHomeEndKey(SqlEditor &editor, int &key, Qt::KeyboardModifiers shift);

int GetEditorLineBreakFormat(const SqlEditor &editor); // 0 CR LF, 1 LF, 2 CR, 3 U+2028
int GetEditorTextLength(const SqlEditor &editor);      // each line break as the text holds it
QString GetWordAtCaret(const SqlEditor &editor);
QString GetCaretLineText(const SqlEditor &editor);
void EnsureCaretVisible(SqlEditor &editor);
void SelectWordAtCaret(SqlEditor &editor);
void CharIndexToLineCol(const SqlEditor &editor, int index, int &line, int &col);
QChar GetCharNearCaret(const SqlEditor &editor, int offset);
QChar GetCharAt(const SqlEditor &editor, TBufferCoord pos);
TBufferCoord GetTextStartCoord();
TBufferCoord GetTextEndCoord(const SqlEditor &editor);
// A negative line or column means the caret's current one.
void SetCaretPosition(SqlEditor &editor, int line, int col);
// The go-to-line prompt: "line" or "column,line".
void GotoLineFromText(SqlEditor &editor, const QString &text);

// One step over the text: 1 within a line, 2 over a line break, 0 at the start or end.
int MoveCoordBack(const SqlEditor &editor, TBufferCoord &pos);
int MoveCoordForward(const SqlEditor &editor, TBufferCoord &pos);
bool MoveCoordBackBy(const SqlEditor &editor, TBufferCoord &pos, int count);
bool MoveCoordForwardBy(const SqlEditor &editor, TBufferCoord &pos, int count);
void OrderCoords(TBufferCoord &a, TBufferCoord &b);
bool IsCoordBetween(TBufferCoord p, TBufferCoord a, TBufferCoord b);

TCaretAndSelection SaveCaretAndSelection(const SqlEditor &editor);
// Caret and selection ends in one step (the selection mode is not restored).
void RestoreCaretAndSelection(SqlEditor &editor, const TCaretAndSelection &state);
