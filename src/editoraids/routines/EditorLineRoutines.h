#pragma once

#include <QString>

class SqlEditor;

// Editing the selected lines: line comments, block indent and the case cycle.

// Puts Prefix before every selected line (the line-comment command passes "--").
void PrefixSelectedLines(SqlEditor &editor, const QString &prefix);
// Removes Prefix from the selected lines that begin with it.
void UnprefixSelectedLines(SqlEditor &editor, const QString &prefix);
void IndentSelection(SqlEditor &editor);
void UnindentSelection(SqlEditor &editor);
// Upper, lower, title case in turn, chosen by the selection's letters.
void CycleSelectionCase(SqlEditor &editor);

// Letters "A" to "Z" and "a" to "z" of a text: none, lower only, upper only or both.
enum TLetterCase
{
    lcNone,
    lcLower,
    lcUpper,
    lcMixed
};
TLetterCase GetAsciiLetterCase(const QString &text);
