#pragma once

#include "foundation/sqllex/SqlLiteralRules.h"

#include <QString>

// The opaque forms (literals, quoted names, comments) the formatter and its validation step
// over whole. They follow the server of the login; the lexical routines' rules say which
// literals, quoted names and comments there are, the rest are forms only the formatter needs
// to know.
struct TSqlFormatDialect
{
    TSqlLiteralRules Literals;
    bool UnicodeStrings = false; // U&'...' and U&"..."
    bool NestedComments = false; // /* /* */ */ closes at the outer mark

    // The forms of a driver protocol name (any case); empty means no login.
    static TSqlFormatDialect ForProtocol(const QString &Protocol);
};
