#pragma once

#include <QString>

// The word a completion request works on, found around the caret of one line.
struct TCompletionWord
{
    int Start = 1;         // 1-based column of its first character
    int End = 1;           // column just after it (Start when the word is empty)
    bool AfterDot = false; // a "." stands right before it (a qualified name's last part)
};

// Characters of a completion word: ASCII letters and digits, "_", "@", "$", "#", "*", "'",
// '"' and the backtick (the quotes of a name being typed). The "." ends a word, except inside a
// quoted name, whose dot is part of the name.
bool IsCompletionWordChar(QChar C);

// Scans left from the character before CaretColumn (1-based) and then right, over word
// characters; a "." outside a quoted name stops both scans.
TCompletionWord ScanCompletionWord(const QString &Line, int CaretColumn);
