#pragma once

#include "SqlLiteralRules.h"

#include <QChar>
#include <QString>
#include <QtGlobal>

// The one scanner over SQL text and its wrappers. Text runs from its start pointer up to
// TextEnd (exclusive); a U+0000 inside it is an ordinary character. A null result means the
// scan reached the end of the text, or an open line comment or REM line ran to the end.
//
// Line comments and REM lines end at CR or LF. Which literal, quoted-name and comment forms
// there are besides the common ones (dollar quotes, E'...', backslash escapes, `name`, [name],
// "#" comments, nested block comments, "/*!...*/" as code) the literal rules say; the default rules know dollar-quoted literals ($$...$$
// or $tag$...$tag$ where the "$" starts a token) and Q'x...x'.

using ScanOptions = quint16;

enum : ScanOptions
{
    sqComments = 0x0001,          // step over block and line comments
    sqStringLiterals = 0x0002,    // step over string literals
    sqQuotedIdentifiers = 0x0004, // step over quoted identifiers ("...", and `...` or [...])
    sqRemLines = 0x0008,          // step over REM lines
    sqWholeWordBefore = 0x0020,   // reject a match preceded by a word character
    sqWholeWordAfter = 0x0040,    // reject a match followed by a word character
    sqCaseSensitive = 0x0080,     // compare the pattern exactly (else ASCII letters fold)
    sqStatementEnd = 0x0100,      // find a ";" that ends a statement (ignores the pattern)
    sqFirstNonBlank = 0x0200,     // no pattern: stop at the first non-blank character
    sqStopAtParen = 0x0400,       // no pattern, no sqFirstNonBlank: stop at "(" as well
};

// Pattern null: no pattern (sqFirstNonBlank / identifier-start rules). A pattern of length 0
// is never found.
const QChar *ScanSQLText(const QChar *Text, const QChar *TextEnd, const QChar *Pattern,
                         int PatternLength, ScanOptions Options,
                         const TSqlLiteralRules &Rules = {});

// True when a REM line starts at P: REM (any case) followed by a blank, or REMARK followed by
// a space, a tab or a line break. The line runs to its line break.
bool IsRemLineAt(const QChar *P, const QChar *TextEnd);

// First character that is neither blank nor inside a comment or REM line.
const QChar *SkipToFirstToken(const QChar *Text, const QChar *TextEnd,
                              const TSqlLiteralRules &Rules = {});
// First identifier character outside comments.
const QChar *SkipToWordStart(const QChar *Text, const QChar *TextEnd,
                             const TSqlLiteralRules &Rules = {});
// The token starting at P: a whole string literal, or the run of identifier characters in
// which a double quote takes everything through the next double quote. Empty for none.
QString GetTokenAt(const QChar *P, const QChar *TextEnd, const TSqlLiteralRules &Rules = {});

// First occurrence of Delimiter outside comments, string literals and quoted identifiers
// (a "..." name only unless the delimiter begins with a double quote), or null. The pointer form
// compares DelimiterLength characters; an empty delimiter is never found. Dollar quotes are not
// literals to a search for a delimiter that begins with "$".
const QChar *FindSQLDelimiter(const QChar *Text, const QChar *TextEnd, const QChar *Delimiter,
                              int DelimiterLength, bool CaseSensitive = false,
                              bool WholeWordBefore = false, bool WholeWordAfter = false,
                              const TSqlLiteralRules &Rules = {});
const QChar *FindSQLDelimiter(const QChar *Text, const QChar *TextEnd, const QString &Delimiter,
                              bool CaseSensitive = false, bool WholeWordBefore = false,
                              bool WholeWordAfter = false, const TSqlLiteralRules &Rules = {});

// True when nothing but blanks and comments follow P on its line (a block comment that
// spans a line break carries the line end with it).
bool IsRestOfLineBlank(const QChar *P, const QChar *TextEnd, const TSqlLiteralRules &Rules = {});

namespace SqlLexDetail {

enum ScanExtra : unsigned
{
    seNone = 0,         // the plain forms only: no rule of any server
    seLineBreak = 0x1,  // no pattern: stop at the first CR or LF
    seNoFastPath = 0x2, // look at every character (the reference for checks)
    seParenDepth = 0x4, // with a pattern: no match inside parentheses
};

// The Extra flags of literal rules (above the flags of ScanExtra).
unsigned LiteralExtra(const TSqlLiteralRules &Rules);

// The scanner proper. Matches must start before Stop; everything is read up to TextEnd.
const QChar *Scan(const QChar *Text, const QChar *Stop, const QChar *TextEnd, const QChar *Pattern,
                  int PatternLength, ScanOptions Options, unsigned Extra);

} // namespace SqlLexDetail
