#pragma once

#include "SqlFormatDialect.h"

#include <QString>

#include <vector>

// The pieces the formatter lays out and its validation compares: blank runs, words (letters,
// digits, _ $ #), opaque pieces (literals, quoted names, comments; a line comment with its
// line break) and single other characters. An unterminated opaque piece runs to the end.
enum class TSqlFormatTokenKind
{
    Blank,
    Word,
    Literal, // also quoted names
    LineComment,
    BlockComment,
    Other,
};

struct TSqlFormatToken
{
    TSqlFormatTokenKind Kind;
    qsizetype Begin; // index of the first character
    qsizetype End;   // index just past the last one

    qsizetype Length() const { return End - Begin; }
    bool IsOpaque() const
    {
        return Kind == TSqlFormatTokenKind::Literal || Kind == TSqlFormatTokenKind::LineComment ||
               Kind == TSqlFormatTokenKind::BlockComment;
    }
};

// A string constant of any form ('...', E'...', N'...', q'[...]'): a literal that ends with a
// single quote. Two of them with a line break between are one constant to some servers.
bool IsSqlStringConstant(const QString &Text, const TSqlFormatToken &Token);

// The token that starts at index Pos (< Text.size()). RemLines: a REM line there is a line
// comment (through its line break); elsewhere REM is an ordinary word.
TSqlFormatToken SqlFormatTokenAt(const QString &Text, qsizetype Pos,
                                 const TSqlFormatDialect &Dialect, bool RemLines = false);

// Reads the tokens of a statement in order. REM lines count only before its first word, where
// the script parser steps over them too: while nothing but blanks and comments came first.
class TSqlFormatTokenReader
{
public:
    TSqlFormatTokenReader(const QString &Text, const TSqlFormatDialect &Dialect)
        : FText(Text), FDialect(Dialect)
    {}

    // False at the end of the text.
    bool Next(TSqlFormatToken &Token);

private:
    const QString &FText;
    const TSqlFormatDialect &FDialect;
    qsizetype FPos = 0;
    bool FBeforeFirstWord = true;
};

// All tokens of the statement in order (as the reader gives them); they cover it without gaps.
std::vector<TSqlFormatToken> SqlFormatTokens(const QString &Text, const TSqlFormatDialect &Dialect);
