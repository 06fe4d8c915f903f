#pragma once

#include "SqlLiteralRules.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// Comment stripping, words of a statement and abbreviated keywords.

// One word of a statement with its 0-based character offset in the text that was scanned.
struct TSqlWord
{
    QString Text;
    int Offset = 0;

    bool operator==(const TSqlWord &Other) const = default;
};
using TSqlWordList = QList<TSqlWord>;

// The text without its comments: each run of blanks and comments becomes one space, the
// result is trimmed. TrimSemicolon also drops one final ";"; BlankLiterals puts a space in
// place of each string literal; StripRemLines drops REM / REMARK lines. Rules say which
// literal forms there are.
QString StripSQLComments(const QString &Text, bool TrimSemicolon, bool BlankLiterals = false,
                         bool StripRemLines = false, const TSqlLiteralRules &Rules = {});

// Appends (without clearing) up to Count tokens read from Text; offsets are from Text. With
// Pad, empty items with offset 0 are appended until List holds Count items.
void ListLeadingWords(const QChar *Text, const QChar *TextEnd, int Count, TSqlWordList &List,
                      bool Pad);

// Clears List and fills it with the words of Text: runs of characters above U+0020, or a
// quoted text ('...' or "...", taken without its quotes, doubled quotes as one). Under Rules a
// backslash escapes the next character inside the quotes, and a dollar-quoted text, an E'...'
// string, a `name` or a [name] is one word as written. Past the first TextCount words (all
// when negative) each word is read as ever but listed with an empty text.
void GetWordsWithPositions(const QString &Text, TSqlWordList &List,
                           const TSqlLiteralRules &Rules = {}, qsizetype TextCount = -1);

// The words of a statement, comments stripped first unless KeepComments; empty items are
// appended until List holds MinCount items.
void GetStatementWordList(const QString &Text, TSqlWordList &List, int MinCount, bool KeepComments,
                          const TSqlLiteralRules &Rules = {});
// The same words as texts; a Count above 0 gives exactly Count items (cut or padded).
QStringList GetStatementWordArray(const QString &Text, int Count, bool KeepComments,
                                  const TSqlLiteralRules &Rules = {});
// The words of a statement, comments stripped, every one counted and the whole text read (an
// unclosed literal raises), but only the first TextCount with their texts: the rest are empty,
// so that a statement of megabytes is not cut into words to look at two.
QStringList GetStatementLeadingWords(const QString &Text, int TextCount,
                                     const TSqlLiteralRules &Rules = {});

// Whether Word is a leading part of Keyword at least MinLength characters long (ASCII
// letters fold). A MinLength below 1 means the keyword's whole length.
bool IsKeywordAbbreviation(const QString &Word, const QString &Keyword, int MinLength);

// Index of the first item that is an abbreviation of Keyword (as IsKeywordAbbreviation), or
// -1 when there is none.
int IndexOfAbbreviation(const QString &Keyword, int MinLength, const QStringList &List);
int IndexOfAbbreviation(const QString &Keyword, int MinLength, const TSqlWordList &List);

// The texts of a word list.
QStringList WordTexts(const TSqlWordList &List);

namespace SqlLexDetail {

// StripSQLComments over a part of a text.
QString StripComments(const QChar *Begin, const QChar *End, bool TrimSemicolon, bool BlankLiterals,
                      bool StripRemLines, const TSqlLiteralRules &Rules);

} // namespace SqlLexDetail
