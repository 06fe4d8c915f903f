#pragma once

#include "SqlFormatDialect.h"

#include <QString>

// True when Formatted is Original with only blanks changed: both split into the same tokens
// (letter case included), and a blank may appear or vanish only beside "(", ")", ",", ";",
// after a line comment or a REM line before the first word (which carry their own line break)
// or at either end. Elsewhere a blank run may change but not vanish or appear, so "- -1" never
// becomes "--1" and "a b" never "ab"; between two string constants a line break may neither
// vanish nor appear. A REM line is compared whole, like a line comment.
bool ValidateSqlFormatting(const QString &Original, const QString &Formatted,
                           const TSqlFormatDialect &Dialect);

// True when the boundaries of the literals differ between reading a backslash in '...' and
// "..." as an escape or as a plain character. A server setting decides which applies, so
// such a statement must not be laid out.
bool SqlLiteralBoundariesAmbiguous(const QString &Text, const TSqlFormatDialect &Dialect);
