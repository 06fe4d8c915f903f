#pragma once

#include "foundation/sqllex/SqlLiteralRules.h"

#include <QString>

// The opaque forms (literals, quoted names, comments) the formatter and its validation step
// over whole. They follow the server of the login; the common literal rules come from the
// lexical routines, the rest are forms only the formatter needs to know.
struct TSqlFormatDialect
{
    TSqlLiteralRules Literals;
    bool QQuotes = true;                // q'x...x' and nq'x...x' (only with no login, and Firebird)
    bool UnicodeStrings = false;        // U&'...' and U&"..."
    bool NestedComments = false;        // /* /* */ */ closes at the outer mark
    bool BacktickNames = false;         // `name`
    bool BracketNames = false;          // [name]
    bool HashComments = false;          // # up to the line end
    bool DashCommentNeedsBlank = false; // "--" opens a comment only before a blank or the end

    // The forms of a driver protocol name (any case); empty means no login.
    static TSqlFormatDialect ForProtocol(const QString &Protocol);
};
