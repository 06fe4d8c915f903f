/*
 * Splits DEFINE and UNDEFINE statements into name, value and the offset where the command ends. It
 * finds the words of the statement, then scans the characters of the name's line for the "=" and
 * takes the value from behind it. Nothing is stored here: TVarManager applies the result and
 * removes the quotes that are kept in the value.
 */
#include "DefineCommand.h"

#include "VarManager.h"

#include "foundation/sqllex/CommandWords.h"
#include "foundation/sqllex/SqlLiterals.h"
#include "foundation/sqllex/SqlWords.h"

#include <algorithm>

TDefineCommand ParseDefineCommand(const QString &Statement)
{
    const TCommandWordList words = CommandWords(Statement);
    TDefineCommand result;
    if (words.isEmpty())
        return result;
    result.End = words.front().End;
    // A name on a later line does not belong to the command, which then counts as DEFINE alone.
    if (!WordOnLineOf(Statement, words, 1, words.front().Offset))
        return result;

    const QChar *begin = Statement.constData();
    const QChar *end = begin + Statement.size();
    const QChar *nameStart = begin + words.at(1).Offset;
    const QChar *lineEnd = SqlLexDetail::FindLineBreak(nameStart, end);
    if (!lineEnd)
        lineEnd = end;
    // The "=" after the name on its line, outside quotes.
    const QChar *p = nameStart;
    // A quoted part is skipped as a whole, so an "=" inside it does not end the name. The skip may
    // pass lineEnd, hence the test with >= below.
    while (p < lineEnd && *p != u'=') {
        if (*p == u'\'' || *p == u'"')
            p = SkipQuotedPtr(p, end, *p);
        else
            ++p;
    }
    if (p >= lineEnd) { // DEFINE name
        result.Name = words.at(1).Text;
        result.End = words.at(1).End;
        return result;
    }
    result.Name = StripSQLComments(QString(nameStart, p - nameStart), false);
    if (result.Name.isEmpty())
        throw EVarParseError(QStringLiteral("Badly formed define statement."));
    // Only the name stands before the "=": a second word there ends the command.
    if (result.Name.contains(u' ')) {
        result.Name = words.at(1).Text;
        result.End = words.at(1).End;
        return result;
    }
    ++p;
    while (p < lineEnd && (*p == u' ' || *p == u'\t'))
        ++p;
    // Set even when nothing follows the "=": the variable is then defined as empty.
    result.HasValue = true;
    if (p < lineEnd && (*p == u'"' || *p == u'\'')) {
        // The search for the closing quote runs to the end of the statement, not of the line, so a
        // quoted value may span lines. Text behind that quote is left out.
        const QChar *after = SkipQuotedPtr(p, end, *p);
        result.Value = QString(p, after - p);
        result.End = after - begin;
        return result;
    }
    result.Value = StripSQLComments(QString(p, lineEnd - p), true);
    // Where the value's text ends on its line (a comment after it is passed over).
    result.End = p - begin;
    // Only words that overlap the value's part of the line move End, each up to its own end.
    for (const TCommandWord &w : words)
        if (w.End > p - begin && w.Offset < lineEnd - begin)
            result.End = std::max(result.End, w.End);
    return result;
}

TUndefineCommand ParseUndefineCommand(const QString &Statement)
{
    const TCommandWordList words = CommandWords(Statement);
    TUndefineCommand result;
    if (words.isEmpty())
        return result;
    result.End = words.front().End;
    if (WordOnLineOf(Statement, words, 1, words.front().Offset)) {
        result.Name = words.at(1).Text;
        result.End = words.at(1).End;
    }
    return result;
}
