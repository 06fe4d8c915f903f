/*
 * Trims, pads, quotes and unescapes short texts, returning new strings and leaving the arguments
 * alone. Both dequoting functions check the opening quote themselves and then share one scanner,
 * which stops at the first quote that is not doubled. They differ in what they demand of the end
 * of the text.
 */
#include "LiteralRoutines.h"

namespace {

bool isBlank(QChar c)
{
    // Control characters count as blanks, but the no-break space U+00A0 does not.
    return c.unicode() <= 0x20;
}

// The literal opened by Quote at the start of Text (which must start with it): its content
// with doubled quotes made single. AtEnd tells whether the walk ran to the end of Text
// (the literal was unclosed or closed by the last character).
QString extractQuoted(const QString &Text, QChar Quote, bool &AtEnd)
{
    QString content;
    qsizetype i = 1;
    const qsizetype n = Text.size();
    while (i < n) {
        if (Text[i] == Quote) {
            // The pair is tested before the closing quote, so 'a''b' yields a'b instead of ending
            // after a.
            if (i + 1 < n && Text[i + 1] == Quote) {
                content.append(Quote);
                i += 2;
                continue;
            }
            ++i; // the closing quote
            AtEnd = i >= n;
            return content;
        }
        content.append(Text[i]);
        ++i;
    }
    AtEnd = true;
    return content;
}

} // namespace

QString TrimBlanks(const QString &Text)
{
    return TrimLeftBlanks(TrimRightBlanks(Text));
}

QString TrimLeftBlanks(const QString &Text)
{
    qsizetype i = 0;
    while (i < Text.size() && isBlank(Text[i]))
        ++i;
    return Text.mid(i);
}

QString TrimRightBlanks(const QString &Text)
{
    qsizetype n = Text.size();
    while (n > 0 && isBlank(Text[n - 1]))
        --n;
    return Text.left(n);
}

QString TrimTrailingSemicolon(const QString &Text)
{
    // Blanks before the semicolon survive, and only one semicolon goes: "x ;; " becomes "x ;".
    QString result = TrimRightBlanks(Text);
    if (result.endsWith(u';'))
        result.chop(1);
    return result;
}

QString TrimChars(const QString &Text, const TSysCharSet &Chars, int Mode)
{
    qsizetype start = 0;
    // The range start to end only shrinks; when every character is a member, start meets end and
    // the result is empty. A Mode other than 0, 1 or 2 trims nothing.
    qsizetype end = Text.size();
    if (Mode == 0 || Mode == 2) {
        while (start < end && Chars.contains(Text[start]))
            ++start;
    }
    if (Mode == 1 || Mode == 2) {
        while (end > start && Chars.contains(Text[end - 1]))
            --end;
    }
    return Text.mid(start, end - start);
}

QString DeleteChars(const QString &Text, const TSysCharSet &Chars)
{
    QString result;
    result.reserve(Text.size());
    for (QChar c : Text) {
        // Characters above U+00FF are kept, since the set cannot hold them.
        if (!Chars.contains(c))
            result.append(c);
    }
    return result;
}

QString StripOuterChar(const QString &Text, QChar C)
{
    QString result = Text;
    if (result.startsWith(C))
        result.remove(0, 1);
    // Tested on the already shortened text, so a text that is just C is removed once and becomes
    // empty.
    if (result.endsWith(C))
        result.chop(1);
    return result;
}

QString DequoteString(const QString &Text)
{
    if (Text.isEmpty())
        return Text;
    const QChar quote = Text.front();
    if ((quote != u'\'' && quote != u'"') || Text.back() != quote)
        return Text;
    bool atEnd = false;
    // Text after the first closing quote is dropped: 'a'b' gives a, although the last character is
    // a quote too.
    return extractQuoted(Text, quote, atEnd);
}

QString DequoteWith(const QString &Text, QChar Quote)
{
    if (Text.isEmpty() || Text.front() != Quote)
        return Text;
    bool atEnd = false;
    const QString content = extractQuoted(Text, Quote, atEnd);
    // With a single quote as Quote, 'abc and '' x come back unchanged, while 'abc' x gives abc
    // because its literal closes before the end.
    if ((content.isEmpty() || atEnd) && Text.back() != Quote)
        return Text;
    return content;
}

QString UnescapeControlChars(const QString &Text)
{
    QString result;
    result.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        // A backslash that ends the text has nothing to escape and is copied.
        if (c != u'\\' || i + 1 >= Text.size()) {
            result.append(c);
            continue;
        }
        // Consumes the escaped character as well, so in \\n the second backslash cannot start a
        // new escape and the text stays \\n.
        const QChar next = Text[++i];
        switch (next.unicode()) {
        case u'n':
        case u'N':
            result.append(u'\n');
            break;
        case u'r':
        case u'R':
            result.append(u'\r');
            break;
        case u't':
        case u'T':
            result.append(u'\t');
            break;
        default:
            result.append(c);
            result.append(next);
        }
    }
    return result;
}

QString RightPad(const QString &Text, int Width)
{
    // Text already at or beyond Width is returned whole, never cut.
    return Text.size() >= Width ? Text : Text + QString(Width - Text.size(), u' ');
}

QString LeftPad(const QString &Text, int Width, QChar C)
{
    return Text.size() >= Width ? Text : QString(Width - Text.size(), C) + Text;
}

QString BoolToDigit(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

QString BoolToTrueFalse(bool Value)
{
    return Value ? QStringLiteral("True") : QStringLiteral("False");
}

QString BytesToHex(const QByteArray &Bytes)
{
    return QString::fromLatin1(Bytes.toHex().toUpper());
}
