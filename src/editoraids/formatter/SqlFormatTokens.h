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

// The token that starts at index Pos (< Text.size()).
TSqlFormatToken SqlFormatTokenAt(const QString &Text, qsizetype Pos,
                                 const TSqlFormatDialect &Dialect);

// All tokens of the text in order; they cover it without gaps.
std::vector<TSqlFormatToken> SqlFormatTokens(const QString &Text, const TSqlFormatDialect &Dialect);
