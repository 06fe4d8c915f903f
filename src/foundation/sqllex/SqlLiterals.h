#pragma once

#include "SqlLiteralRules.h"

#include <QChar>
#include <QString>

// Literal, quoted-identifier, comment and line primitives of the SQL lexical routines.
//
// Every pointer routine reads the text from P up to TextEnd (exclusive) and never beyond.
// A routine whose name begins with Skip returns the pointer just past the item; one whose
// name begins with Extract moves P past the item and returns its text. Unterminated items
// raise ESqlLexError with the routine's fixed message.

// A literal enclosed in QuoteChar in which a doubled QuoteChar stands for one. When P is null,
// at the end, or not at QuoteChar, P is returned unchanged.
const QChar *SkipQuotedPtr(const QChar *P, const QChar *TextEnd, QChar QuoteChar);
// The same, where a backslash also escapes the character after it (so \' does not close).
const QChar *SkipEscapedQuotedPtr(const QChar *P, const QChar *TextEnd, QChar QuoteChar);
// The literal's value: without the enclosing quotes, each doubled quote taken as one. Empty
// (P unchanged) when P is not at QuoteChar.
QString ExtractQuoted(const QChar *&P, const QChar *TextEnd, QChar QuoteChar);

// A string literal '...', N'...', and Q'x...x' or NQ'x...x' where Rules have them (prefix
// letters in either case), and E'...' when Rules has escape strings; with backslash escapes a
// backslash escapes the next character in '...' and N'...'. Dollar quotes are not looked at.
// When none starts at P, P is returned unchanged.
const QChar *SkipStringLiteralPtr(const QChar *P, const QChar *TextEnd,
                                  const TSqlLiteralRules &Rules = {});
// The literal as written (prefix and quotes included); empty when none starts at P.
QString ExtractStringLiteral(const QChar *&P, const QChar *TextEnd,
                             const TSqlLiteralRules &Rules = {});

// P at the Q of an alternative-quoting literal Q'x...x'.
const QChar *SkipOracleQLiteralPtr(const QChar *P, const QChar *TextEnd);
// The closing delimiter of an alternative-quoting literal opened with Opening: the partner of
// "(", "<", "[" or "{", else Opening itself.
QChar QLiteralClosingChar(QChar Opening);

// A block comment "/* ... */" starting at P; the text returned includes both marks. Where
// Rules nest comments, each "/*" inside needs its own "*/".
const QChar *SkipBlockCommentPtr(const QChar *P, const QChar *TextEnd,
                                 const TSqlLiteralRules &Rules = {});
QString ExtractBlockComment(const QChar *&P, const QChar *TextEnd,
                            const TSqlLiteralRules &Rules = {});

// The rest of the line through its line break (CR LF, LF or CR), or to the end of the text
// when there is none; the text returned includes the line break.
const QChar *SkipLinePtr(const QChar *P, const QChar *TextEnd);
QString ExtractLine(const QChar *&P, const QChar *TextEnd);

// Position forms (1-based). Text empty: Pos is left alone.
// Pos becomes the position just after the next line break at or after Pos, or 0 when none.
void SkipLineAtPos(const QString &Text, int &Pos);
// Pos is at an opening "/*"; it becomes the position just after the first "*/" that starts
// two or more characters after Pos (the one that closes it, where Rules nest comments).
void SkipBlockCommentAtPos(const QString &Text, int &Pos, const TSqlLiteralRules &Rules = {});

namespace SqlLexDetail {

// First CR or LF at or after P, or null.
const QChar *FindLineBreak(const QChar *P, const QChar *TextEnd);
// The line break that ends a line comment whose text goes on at P, as the server's own
// client ends it under Rules (LF only, or CR too), or null.
const QChar *FindLineCommentEnd(const QChar *P, const QChar *TextEnd,
                                const TSqlLiteralRules &Rules);
// Just past that line break, or TextEnd.
const QChar *SkipLineCommentPtr(const QChar *P, const QChar *TextEnd,
                                const TSqlLiteralRules &Rules);
// Just past the first "*/" at or after P, or null.
const QChar *FindCommentClose(const QChar *P, const QChar *TextEnd);
// Just past the "*/" that closes a block comment opened just before P: with Nested, each "/*"
// inside opens a comment that needs its own "*/" first. Null when it is not closed.
const QChar *FindCommentClose(const QChar *P, const QChar *TextEnd, bool Nested);
// True when a block comment starts at P under Rules: "/*", unless it is a versioned comment
// ("/*!" or "/*M!") that Rules make code.
bool IsBlockCommentAt(const QChar *P, const QChar *TextEnd, const TSqlLiteralRules &Rules);
// Just past the line break at P (CR LF counts as one break); P must be at CR or LF.
const QChar *PastLineBreak(const QChar *P, const QChar *TextEnd);
// Just past a dollar-quoted literal ($$...$$ or $tag$...$tag$) at P, or P when none starts
// there. Begin is where the text starts: the "$" must not follow a word character.
const QChar *SkipDollarQuoted(const QChar *Begin, const QChar *P, const QChar *TextEnd);
// Just past any string literal at P under Rules, or P. Begin is where the text starts: an E
// prefix or a dollar quote must not follow a word character.
const QChar *SkipLiteralAt(const QChar *Begin, const QChar *P, const QChar *TextEnd,
                           const TSqlLiteralRules &Rules);
// True when a line comment starts at P under Rules: "--" (before a blank, a control character
// or the end where the rules ask for it) or "#" where the rules have hash comments.
bool IsLineCommentAt(const QChar *P, const QChar *TextEnd, const TSqlLiteralRules &Rules);
// Just past a quoted name other than "..." that Rules know (`name` or [name]) at P, or P when
// none starts there. Raises "Unterminated qualified string" for an open one.
const QChar *SkipQuotedNameAt(const QChar *P, const QChar *TextEnd, const TSqlLiteralRules &Rules);
// Just past a double-quoted text at P ("" inside stands for one; a backslash escapes the next
// character where "..." is a string with backslash escapes), or P when none starts there.
const QChar *SkipDoubleQuotedAt(const QChar *P, const QChar *TextEnd,
                                const TSqlLiteralRules &Rules);

} // namespace SqlLexDetail
