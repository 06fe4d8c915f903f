/*
 * Turns SQL into lines of string literals and back, using one profile's delimiter, continuation
 * and escaping. Both directions go line by line and carry a small scanner state from one line to
 * the next, which tells whether a line break falls inside a quoted part of the SQL. That state
 * decides whether trailing blanks and the original break are kept or normalised. It is computed on
 * the plain SQL, before escaping on the way out and after unescaping on the way in, so that both
 * directions judge the same text.
 */
#include "LangLiteral.h"

#include "foundation/strings/StringSearch.h"

namespace LangLiteral {

namespace {

const QString CrLf = QStringLiteral("\r\n");

bool IsBlankOrControl(QChar c)
{
    // Covers the space, tabs and control characters up to U+0020; a no-break space (U+00A0) counts
    // as text and is kept.
    return c.unicode() <= 0x20;
}

QString TrimRight(const QString &Text)
{
    qsizetype n = Text.size();
    while (n > 0 && IsBlankOrControl(Text.at(n - 1)))
        --n;
    return Text.left(n);
}

QString Trim(const QString &Text)
{
    qsizetype from = 0;
    while (from < Text.size() && IsBlankOrControl(Text.at(from)))
        ++from;
    return TrimRight(Text.mid(from));
}

// Where a line of SQL leaves the reader: in plain text, inside a quoted literal or name, or
// inside a block comment. A literal's blanks and line break are its own.
enum class TQuoted
{
    None,
    Single,
    Double,
    Backtick,
    Comment
};

// Returns the state at the end of Line, given the state at its start; feed lines in order. For
// example, "WHERE a = 'x" entered with None gives Single, and a following "y'" gives None again.
TQuoted AfterLine(TQuoted State, const QString &Line)
{
    const qsizetype n = Line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Line.at(i);
        const QChar next = i + 1 < n ? Line.at(i + 1) : QChar();
        switch (State) {
        case TQuoted::None:
            if (c == u'\'')
                State = TQuoted::Single;
            else if (c == u'"')
                State = TQuoted::Double;
            else if (c == u'`')
                State = TQuoted::Backtick;
            else if (c == u'-' && next == u'-')
                return TQuoted::None; // a line comment ends with its line
            else if (c == u'/' && next == u'*') {
                State = TQuoted::Comment;
                ++i;
            }
            break;
        case TQuoted::Comment:
            if (c == u'*' && next == u'/') {
                State = TQuoted::None;
                ++i;
            }
            break;
        default: {
            const QChar close = State == TQuoted::Single   ? u'\''
                                : State == TQuoted::Double ? u'"'
                                                           : u'`';
            if (c != close)
                break;
            if (next == close)
                ++i; // a doubled quote stands for itself
            else
                State = TQuoted::None;
            break;
        }
        }
    }
    return State;
}

bool InQuotes(TQuoted State)
{
    return State != TQuoted::None && State != TQuoted::Comment;
}

// A line ends with CR LF, unless it ends inside a literal: then with its own break, which is
// part of the literal.
QString LineEnd(TQuoted State, const QString &OwnBreak)
{
    // The last line of a text may have no break of its own; it gets CR LF even inside a literal.
    return InQuotes(State) && !OwnBreak.isEmpty() ? OwnBreak : CrLf;
}

} // namespace

QStringList SplitLines(const QString &Text)
{
    QStringList lines;
    for (const auto &line : SplitLinesWithBreaks(Text))
        lines << line.first;
    return lines;
}

QString EscapeLine(const QString &Line, const QString &Delim, TEscaping Escaping)
{
    QString s = Line;
    switch (Escaping) {
    case lceDouble:
        // An empty search string would match between all characters, and replace would then change
        // the whole line.
        if (!Delim.isEmpty())
            s.replace(Delim, Delim + Delim);
        break;
    case lceCStyle:
        // Backslashes go first. In the other order, the backslash put before a delimiter would
        // itself be doubled: \" has to become \\\" here.
        s.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
        if (!Delim.isEmpty())
            s.replace(Delim, QLatin1Char('\\') + Delim);
        break;
    case lceNone:
        break;
    }
    return s;
}

QString WrapLine(const QString &Escaped, const QString &Delim, const QString &Continuation,
                 bool Last)
{
    if (Last)
        return Delim + Escaped + Delim;
    // With delimiter " and continuation " +", the line SELECT a becomes "SELECT a " + and a last
    // line FROM t becomes "FROM t".
    return Delim + Escaped + QLatin1Char(' ') + Delim + Continuation;
}

QString CopyText(const QString &Sql, const TLangOptions &Lang)
{
    const auto lines = SplitLinesWithBreaks(Sql);
    QString out;
    TQuoted state = TQuoted::None;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto &[line, own] = lines.at(i);
        // The state after this line is what counts: it tells whether the break that follows
        // belongs to a literal.
        state = AfterLine(state, line);
        const bool last = i == lines.size() - 1;
        if (InQuotes(state) && !last) {
            // The literal goes on: its blanks stay, and no blank of ours joins it.
            out += Lang.StringDelim + EscapeLine(line, Lang.StringDelim, Lang.Escaping) +
                   Lang.StringDelim + Lang.LineContinuation;
        } else {
            const QString escaped = EscapeLine(TrimRight(line), Lang.StringDelim, Lang.Escaping);
            out += WrapLine(escaped, Lang.StringDelim, Lang.LineContinuation, last);
        }
        out += LineEnd(state, own);
    }
    return out;
}

QString UnescapeCStyle(const QString &Text, const QString &Delim)
{
    QString out;
    out.reserve(Text.size());
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text.at(i);
        // A backslash at the very end has nothing to escape and is copied as it stands.
        if (c == u'\\' && i + 1 < n) {
            if (Text.at(i + 1) == u'\\') {
                // Both characters are consumed together, so the second backslash cannot start
                // another escape: \\\" gives \" in one pass, first the backslash pair and then the
                // delimiter.
                out += u'\\';
                ++i;
                continue;
            }
            if (!Delim.isEmpty() && QStringView(Text).mid(i + 1).startsWith(Delim)) {
                out += Delim;
                // Moves to the delimiter's last character; the loop's own step then passes it.
                i += Delim.size();
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString PasteText(const QString &Source, const TLangOptions &Lang)
{
    const QString &d = Lang.StringDelim;
    QString out;
    TQuoted state = TQuoted::None;
    for (const auto &[raw, own] : SplitLinesWithBreaks(Source)) {
        QString line = Trim(raw);
        // The delimiters go first: unescaping first would merge an escaped delimiter with
        // the closing one (a line of only delimiters).
        if (d.size() == 1 && line.startsWith(d))
            line.remove(0, 1);
        // Cutting at the last delimiter character removes the closing delimiter and the
        // continuation together, without comparing the continuation with the profile's. A line
        // with no delimiter character stays whole. For example, SELECT \"a\" " . is cut to SELECT
        // \"a\" and a blank.
        if (!d.isEmpty()) {
            qsizetype last = -1;
            for (const QChar c : d)
                last = std::max(last, line.lastIndexOf(c));
            if (last >= 0)
                line.truncate(last);
        }
        switch (Lang.Escaping) {
        case lceCStyle:
            line = UnescapeCStyle(line, d);
            break;
        case lceDouble:
            if (!d.isEmpty())
                line.replace(d + d, d);
            break;
        case lceNone:
            break;
        }
        state = AfterLine(state, line);
        // Outside quotes, the right trim takes away the separating blank that WrapLine put before
        // the closing delimiter.
        out += (InQuotes(state) ? line : TrimRight(line)) + LineEnd(state, own);
    }
    return out;
}

} // namespace LangLiteral
