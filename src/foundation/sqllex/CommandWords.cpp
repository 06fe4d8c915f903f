/*
 * Splits a command into words with their offsets, and answers from the same text whether a word
 * stands on a given line and where unread text begins. Offsets count from the start of the text,
 * so WordOnLineOf needs the very string the words were made from.
 */
#include "CommandWords.h"

#include "SqlCharClass.h"
#include "SqlLiterals.h"
#include "SqlScanner.h"

TCommandWordList CommandWords(const QString &Text)
{
    TCommandWordList words;
    const QChar *begin = Text.constData();
    const QChar *end = begin + Text.size();
    const QChar *p = begin;
    while ((p = SkipToFirstToken(p, end)) && p < end) {
        const QChar *start = p;
        while (p < end && !SqlChar::IsBlank(p->unicode())) {
            // Quotes count in the middle of a word too, so a"b c"d is one word.
            if (*p == u'\'' || *p == u'"')
                p = SkipQuotedPtr(p, end, *p);
            else
                ++p;
        }
        words.append({start - begin, p - begin, QString(start, p - start)});
    }
    // A final ";" (the statement's own, where the delimiter is another) is read with the text
    // but belongs to no word.
    if (!words.isEmpty() && words.last().Text.endsWith(u';')) {
        // A lone ";" becomes empty here and is dropped.
        words.last().Text.chop(1);
        if (words.last().Text.isEmpty())
            words.removeLast();
    }
    return words;
}

bool WordOnLineOf(const QString &Text, const TCommandWordList &Words, qsizetype I,
                  qsizetype Offset)
{
    if (I < 0 || I >= Words.size())
        return false;
    const QChar *begin = Text.constData();
    // An Offset at or past the word's start leaves an empty range, which holds no break.
    const QChar *lineBreak =
        SqlLexDetail::FindLineBreak(begin + Offset, begin + Words.at(I).Offset);
    return !lineBreak;
}

qsizetype NextWordAt(const QString &Text, qsizetype From)
{
    const QChar *begin = Text.constData();
    const QChar *end = begin + Text.size();
    const QChar *p = SkipToFirstToken(begin + std::min(From, Text.size()), end);
    // In "; x" the semicolon is not final, so its own offset is returned.
    if (p && p < end && *p == u';') {
        const QChar *rest = SkipToFirstToken(p + 1, end);
        if (!rest || rest >= end)
            return -1; // the statement's own final ";"
    }
    return p && p < end ? p - begin : -1;
}
