/*
 * Builds new strings from a text by a forward scan: one routine replaces a pattern from a given
 * position, the other breaks a long line at chosen characters. Both append finished stretches of
 * the input to a result and leave the input unchanged. The small integer helpers stand apart from
 * them, and no state is kept between calls.
 */
#include "StringRoutines.h"

#include "StringCase.h"

#include <algorithm>
#include <limits>

QString StringReplaceFrom(const QString &Text, int StartPos, const QString &OldPattern,
                          const QString &NewPattern, TReplaceFlags Flags)
{
    if (Text.isEmpty())
        return {};
    if (OldPattern.isEmpty())
        return Text;
    // Character-by-character case mapping keeps the copies the length of the originals, so
    // a position found in them is a position in Text.
    const bool ignoreCase = Flags.testFlag(rfIgnoreCase);
    const QString searchText = ignoreCase ? UpperCasePositional(Text) : Text;
    const QString pattern = ignoreCase ? UpperCasePositional(OldPattern) : OldPattern;

    QString result;
    // Copying starts at 0 whatever StartPos is, so the text before it is kept: "abab" from 2 with
    // "a" replaced by "x" gives "abxb".
    qsizetype rest = 0;
    qsizetype from = std::max(StartPos, 1) - 1;
    for (;;) {
        const qsizetype at = searchText.indexOf(pattern, from);
        if (at < 0)
            break;
        result += QStringView(Text).mid(rest, at - rest);
        result += NewPattern;
        rest = at + pattern.size();
        // The search goes on behind the match in the original, so inserted text is not searched
        // again and replacing "a" by "aa" ends.
        from = rest;
        if (!Flags.testFlag(rfReplaceAll))
            break;
    }
    result += QStringView(Text).mid(rest);
    return result;
}

QString WrapTextPlain(const QString &Line, const QString &BreakStr, const TSysCharSet &BreakChars,
                      int MaxCol)
{
    // Positions are 1-based, as the rules are written.
    const qsizetype length = Line.size();
    auto at = [&Line](qsizetype pos) { return Line[pos - 1]; };
    QString result;
    qsizetype col = 1;
    qsizetype pos = 1;
    qsizetype lineStart = 1;
    qsizetype breakPos = 0;
    while (pos <= length) {
        const QChar current = at(pos);
        bool existingBreak = false;
        if (current.isHighSurrogate() && pos < length && at(pos + 1).isLowSurrogate()) {
            // Never cut between the halves of one character.
            ++pos;
            // A surrogate pair takes two columns.
            ++col;
        } else if (!BreakStr.isEmpty() && current == BreakStr.front() &&
                   SameTextAscii(QStringView(Line).mid(pos - 1, BreakStr.size()), BreakStr)) {
            existingBreak = true;
            pos += BreakStr.size() - 1;
            breakPos = pos;
        } else if (BreakChars.contains(current)) {
            breakPos = pos;
        }
        ++pos;
        ++col;
        // A word longer than MaxCol stays whole until a break character follows, since breakPos
        // must lie past lineStart.
        if (existingBreak || (col > MaxCol && breakPos > lineStart)) {
            // Counts what the new line already holds: "aaa bbb" with MaxCol 5 overflows at pos 6
            // with breakPos 4, so col restarts at 2.
            col = pos - breakPos;
            result += QStringView(Line).mid(lineStart - 1, breakPos - lineStart + 1);
            // This moves the scan alone; the characters passed are still copied, because the next
            // line starts right after breakPos.
            while (pos <= length &&
                   (BreakChars.contains(at(pos)) || at(pos) == u'\r' || at(pos) == u'\n'))
                ++pos;
            if (!existingBreak && pos <= length)
                result += BreakStr;
            ++breakPos;
            lineStart = breakPos;
        }
    }
    if (lineStart <= length)
        result += QStringView(Line).mid(lineStart - 1);
    return result;
}

int IntMin(int A, int B)
{
    return A < B ? A : B;
}

int IntMax(int A, int B)
{
    return A > B ? A : B;
}

int NextGreaterValue(int Value, const QList<int> &Values)
{
    int result = std::numeric_limits<int>::max();
    for (int v : Values) {
        if (v > Value && v < result)
            result = v;
    }
    return result;
}
