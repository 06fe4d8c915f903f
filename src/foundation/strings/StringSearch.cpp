/*
 * Finds substrings, cuts delimited text and lines into pieces, and classifies words and letters.
 * Positions handed to or returned to callers count from 1, with 0 for "none", while the code
 * inside works with QString's indexes from 0. Splitting into a list runs on the token routine,
 * whose cursor belongs to the caller, so nothing is remembered here between calls. The case-blind
 * search reuses the exact one on upper-cased copies.
 */
#include "StringSearch.h"

#include "LiteralRoutines.h"
#include "StringCase.h"
#include "platform/Exception.h"

int PosFrom(const QString &Sub, const QString &Text, int Offset)
{
    if (Sub.isEmpty() || Text.isEmpty() || Offset < 1)
        return 0;
    // The last possible start still passes: "bc" in "abc" at Offset 2 gives 1 + 2 = 3, while
    // Offset 3 gives 4 and is refused.
    if (qsizetype(Offset) - 1 + Sub.size() > Text.size())
        return 0;
    // A failed search returns -1, which the added 1 turns into the 0 for "not found".
    return int(Text.indexOf(Sub, Offset - 1)) + 1;
}

int PosTextFrom(const QString &Sub, const QString &Text, int Offset)
{
    // Both strings are converted in full on each call, which counts when this runs in a loop over
    // a long text.
    return PosFrom(UpperCasePositional(Sub), UpperCasePositional(Text), Offset);
}

const QChar *FindSubStrPtr(const QChar *Text, const QChar *Sub)
{
    if (!Text || !Sub || Text->isNull() || Sub->isNull())
        return nullptr;
    const QStringView text(reinterpret_cast<const char16_t *>(Text));
    const QStringView sub(reinterpret_cast<const char16_t *>(Sub));
    const qsizetype at = text.indexOf(sub);
    // The result points into the caller's Text and is valid as long as that buffer is.
    return at < 0 ? nullptr : Text + at;
}

int CountChar(const QString &Text, QChar C)
{
    return int(Text.count(C));
}

QString GetDelimitedField(const QString &Text, const QString &Separator, int N)
{
    if (N < 1)
        return {};
    if (Separator.isEmpty())
        return N == 1 ? Text : QString();
    qsizetype start = 0;
    // Each pass drops one leading field: for N = 2 in "a,b,c" start becomes 2, the next separator
    // is at 3, and the field is "b". Running out of separators here means the field does not
    // exist.
    for (int field = 1; field < N; ++field) {
        const qsizetype at = Text.indexOf(Separator, start);
        if (at < 0)
            return {};
        start = at + Separator.size();
    }
    const qsizetype end = Text.indexOf(Separator, start);
    return end < 0 ? Text.mid(start) : Text.mid(start, end - start);
}

// Start with Cursor 1 and loop on the return value, not on Cursor: the last token comes back with
// true and Cursor already 0. "a,b," gives "a" (Cursor 3), "b" (Cursor 5), then an empty token
// (Cursor 0); the call after that returns false.
bool NextDelimitedToken(const QString &Text, const QString &Separator, int &Cursor, QString &Token)
{
    Token.clear();
    if (Cursor <= 0)
        return false;
    if (Text.isEmpty()) {
        Cursor = 0;
        return false;
    }
    const qsizetype start = Cursor - 1;
    // An empty separator is never found: the token runs to the end instead of looping.
    const qsizetype at = Separator.isEmpty() ? -1 : Text.indexOf(Separator, start);
    if (at < 0) {
        Token = Text.mid(start);
        Cursor = 0;
    } else {
        Token = Text.mid(start, at - start);
        Cursor = int(at + Separator.size()) + 1;
    }
    return true;
}

void SplitToStrings(const QString &Text, QChar Separator, QStringList &List)
{
    List.clear();
    int cursor = 1;
    QString token;
    const QString separator(Separator);
    while (NextDelimitedToken(Text, separator, cursor, token))
        List.append(TrimBlanks(token));
}

QStringList TextToStringArray(const QString &Text)
{
    QStringList lines;
    if (Text.isEmpty())
        return lines;
    qsizetype start = 0;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(Text.mid(start, i - start));
        // CR LF is one break; without this step the LF would add an empty line.
        if (c == u'\r' && i + 1 < n && Text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A text ending with a line break gets its empty last line here too.
    lines.append(Text.mid(start));
    return lines;
}

QList<std::pair<QString, QString>> SplitLinesWithBreaks(const QString &Text)
{
    QList<std::pair<QString, QString>> lines;
    qsizetype start = 0;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        // Remembers where the break begins before i moves on to the LF of a CR LF, so the pair's
        // second part gets both characters. Joining all parts in order gives Text back.
        const qsizetype end = i;
        if (c == u'\r' && i + 1 < n && Text.at(i + 1) == u'\n')
            ++i;
        lines.append({Text.mid(start, end - start), Text.mid(end, i + 1 - end)});
        start = i + 1;
    }
    if (start < n)
        lines.append({Text.mid(start), QString()});
    return lines;
}

QString GetListItemOrEmpty(const QStringList &List, int Index)
{
    return (Index >= 0 && Index < List.size()) ? List.at(Index) : QString();
}

QString GetTextAfter(const QString &Text, const QString &Delimiter, int Mode)
{
    const qsizetype at = Text.indexOf(Delimiter);
    // An empty Delimiter is found at index 0, so it has to be ruled out here to count as missing.
    if (at >= 0 && !Delimiter.isEmpty())
        return Text.mid(at + Delimiter.size());
    if (Mode == 2)
        throw Exception(QStringLiteral("No Delimiter Found."));
    return Mode == 1 ? QString() : Text;
}

QString GetFirstWord(const QString &Text)
{
    qsizetype i = 0;
    // Leading blanks are not skipped: " go" gives an empty word.
    while (i < Text.size() && Text[i].unicode() > 0x20)
        ++i;
    return Text.left(i);
}

namespace {

bool isBareWordStop(QChar c)
{
    switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case u'\r':
    case u' ':
    case u'"':
    case u'\'':
    case u'(':
    case u')':
    case u';':
        return true;
    default:
        return false;
    }
}

} // namespace

QString GetFirstBareWord(const QChar *Text)
{
    if (!Text)
        return {};
    const QChar *p = Text;
    // NUL is not among the stop characters, so both loops test for it themselves to stay inside
    // the text.
    while (!p->isNull() && isBareWordStop(*p))
        ++p;
    const QChar *start = p;
    while (!p->isNull() && !isBareWordStop(*p))
        ++p;
    return QString(start, p - start);
}

QString GetTextAfterFirstWord(const QString &Text)
{
    // Trimming first keeps a leading blank from passing for the end of the first word. Just one
    // separator is dropped afterwards: "run  x" gives " x".
    const QString trimmed = TrimBlanks(Text);
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        if (trimmed[i] == u' ' || trimmed[i] == u'\t')
            return trimmed.mid(i + 1);
    }
    return {};
}

bool IsAllDigits(const QString &Text)
{
    if (Text.isEmpty())
        return false;
    for (QChar c : Text) {
        // Signs, blanks and the digits of other scripts fail as well.
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

int GetLetterCase(const QString &Text, int Mode)
{
    bool upper = false;
    bool lower = false;
    for (QChar c : Text) {
        if (c >= u'A' && c <= u'Z') {
            upper = true;
            // An early stop leaves the rest unread: with Mode 2 "Cab" gives 3 although lower-case
            // letters follow, and "abC" gives 1. The answer 2 still means that no upper-case
            // letter occurs; Mode 3 mirrors this for the answer 3.
            if (Mode == 2)
                break;
        } else if (c >= u'a' && c <= u'z') {
            lower = true;
            if (Mode == 3)
                break;
        }
        if (upper && lower)
            break;
    }
    if (upper && lower)
        return 1;
    if (lower)
        return 2;
    if (upper)
        return 3;
    return 0;
}
