#pragma once

// Formatter settings packed in one number, as the setting-combination tests and the fuzz
// target pick them, and the blank-free text they compare.
#include "editoraids/formatter/KSQLFormatter.h"

#include <QString>

inline TKSQLFormatter FormatterFromBits(int Bits, int IndentSize, int WrapLength,
                                        const QString &Protocol = QString())
{
    TKSQLFormatter F;
    F.Dialect = TSqlFormatDialect::ForProtocol(Protocol);
    F.WrapListItems = Bits & 1;
    F.ListItemsOnSeparateLines = Bits & 2;
    F.StartListItemsOnNewLine = Bits & 4;
    F.SingleLineWhenOneItem = Bits & 8;
    F.InsertListItemsOnSeparateLines = Bits & 16;
    F.StartInsertListItemsOnNewLine = Bits & 32;
    F.AndOrPosition = Bits & 64 ? faopBeginningOfClause : faopEndOfClause;
    F.IndentSize = IndentSize;
    F.WrapLength = WrapLength;
    return F;
}

// The bits of the option defaults: wrap, start on a new line, one item stays, INSERT lists
// start on a new line.
constexpr int kOptionDefaultBits = 1 | 4 | 8 | 32;

// The option defaults with an indent of 2.
inline TKSQLFormatter OptionDefaults(const QString &Protocol = QString())
{
    return FormatterFromBits(kOptionDefaultBits, 2, 80, Protocol);
}

// The text without its blanks: a check of "only blanks changed" that shares nothing with
// the formatter's own validation.
inline QString WithoutBlanks(const QString &Text)
{
    QString Out;
    for (const QChar C : Text)
        if (C != u' ' && C != u'\t' && C != u'\r' && C != u'\n')
            Out += C;
    return Out;
}
