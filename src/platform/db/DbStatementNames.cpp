#include "platform/db/DbStatementNames.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>

namespace {

enum class TokenKind
{
    Name,   // a plain or quoted name
    Word,   // a keyword that ends no expression
    Value,  // a literal or a closing parenthesis: an expression ends here
    Symbol, // anything else
};

struct Token
{
    TokenKind Kind;
    QString Text; // names without their quotes
};

// Keywords after which a name is a column or table, never an alias.
bool IsKeyword(const QString &Word)
{
    static const char *const words[] = {
        "select", "distinct", "all", "from", "join", "inner", "left", "right", "full", "outer",
        "cross", "natural", "on", "using", "where", "and", "or", "not", "group", "order", "by",
        "having", "limit", "offset", "union", "intersect", "except", "as", "case", "when",
        "then", "else", "end", "in", "is", "null", "like", "between", "exists", "first", "skip",
        "top", "with", "recursive", "lateral", "asc", "desc", "fetch", "rows", "only", "next",
        "values", "set", "into", "for", "update", "of", "escape", "collate", "window", "over",
        "partition", "filter", "within", "ilike", "similar", "to", "any", "some", "straight_join"};
    for (const char *w : words)
        if (Word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<Token> Tokens(const QString &Sql)
{
    QList<Token> out;
    const qsizetype n = Sql.size();
    qsizetype i = 0;
    auto quoted = [&](QChar close) {
        QString text;
        ++i;
        while (i < n) {
            if (Sql.at(i) == close) {
                if (i + 1 < n && Sql.at(i + 1) == close && close != u']') {
                    text += close;
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            text += Sql.at(i++);
        }
        return text;
    };
    while (i < n) {
        const QChar c = Sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && Sql.at(i + 1) == u'-') {
            while (i < n && Sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && Sql.at(i + 1) == u'*') {
            const qsizetype end = Sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'') {
            quoted(u'\'');
            out.append({TokenKind::Value, {}});
        } else if (c == u'"' || c == u'`' || c == u'[') {
            out.append({TokenKind::Name, quoted(c == u'[' ? u']' : c)});
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = i;
            while (i < n &&
                   (Sql.at(i).isLetterOrNumber() || Sql.at(i) == u'_' || Sql.at(i) == u'$'))
                ++i;
            const QString word = Sql.mid(start, i - start);
            out.append({IsKeyword(word) ? TokenKind::Word : TokenKind::Name, word});
        } else if (c.isDigit()) {
            while (i < n && (Sql.at(i).isLetterOrNumber() || Sql.at(i) == u'.'))
                ++i;
            out.append({TokenKind::Value, {}});
        } else {
            out.append({c == u')' ? TokenKind::Value : TokenKind::Symbol, QString(c)});
            ++i;
        }
    }
    return out;
}

bool Same(const Token &t, const QString &Name)
{
    return t.Kind == TokenKind::Name && t.Text.compare(Name, Qt::CaseInsensitive) == 0;
}

} // namespace

int TDbStatementNames::TableMentions(const QString &Sql, const QString &Table)
{
    const QList<Token> tokens = Tokens(Sql);
    int count = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const bool named = (tokens[i].Kind == TokenKind::Name ||
                            tokens[i].Kind == TokenKind::Word) &&
                           tokens[i].Text.compare(Table, Qt::CaseInsensitive) == 0;
        if (!named)
            continue;
        // (a quoted name "." is an alias, not a dot)
        const bool qualifier = i + 1 < tokens.size() && tokens[i + 1].Kind == TokenKind::Symbol &&
                               tokens[i + 1].Text == QLatin1String(".");
        if (!qualifier)
            ++count;
    }
    return count;
}

namespace {

// A character that continues a name in any of our dialects (letters, digits, "_", "$", and
// every character past ASCII). "#" is none: MariaDB starts a comment with it.
bool InName(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80;
}

// Where Word stands in Sql as a whole name (case-insensitive), strings and comments included.
QList<qsizetype> WholeWords(const QString &Sql, const QString &Word)
{
    QList<qsizetype> out;
    if (Word.isEmpty())
        return out;
    const qsizetype n = Sql.size();
    for (qsizetype at = Sql.indexOf(Word, 0, Qt::CaseInsensitive); at >= 0;
         at = Sql.indexOf(Word, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + Word.size();
        if ((at > 0 && InName(Sql.at(at - 1))) || (end < n && InName(Sql.at(end))))
            continue;
        out.append(at);
    }
    return out;
}

// PostgreSQL cuts a name to its first 63 bytes (at a character's end): a longer name in the
// text stands for the cut one.
constexpr int kCutNameBytes = 63;

QString CutName(const QString &Name)
{
    QString out;
    int bytes = 0;
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const bool pair = Name.at(i).isHighSurrogate() && i + 1 < Name.size();
        const uint code =
            pair ? QChar::surrogateToUcs4(Name.at(i), Name.at(i + 1)) : Name.at(i).unicode();
        const int size = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (bytes + size > kCutNameBytes)
            break;
        bytes += size;
        out += Name.mid(i, pair ? 2 : 1);
        i += pair ? 1 : 0;
    }
    return out;
}

// Where Name stands in Sql as a whole name, other than as a qualifier (a name followed by a
// dot, after its own closing quote and blanks). A name near PostgreSQL's cut also stands
// where a longer one begins with it.
QList<qsizetype> RawPlaces(const QString &Sql, const QString &Name)
{
    QList<qsizetype> out;
    const qsizetype n = Sql.size();
    const QString cut = CutName(Name);
    if (cut.isEmpty())
        return out;
    const bool mayBeCut = cut.toUtf8().size() > kCutNameBytes - 4;
    for (qsizetype at = Sql.indexOf(cut, 0, Qt::CaseInsensitive); at >= 0;
         at = Sql.indexOf(cut, at + 1, Qt::CaseInsensitive)) {
        qsizetype next = at + cut.size();
        if (at > 0 && InName(Sql.at(at - 1)))
            continue;
        bool whole = next >= n || !InName(Sql.at(next));
        if (!whole && !mayBeCut)
            continue;
        // Only the quote that opened the name closes it (in t"." the quoted "." is an alias),
        // and a name whose quote is still open goes on ("t.x" is one name).
        const QChar open = at > 0 ? Sql.at(at - 1) : QChar();
        const QChar close = open == u'[' ? QChar(u']') : open;
        const bool quoted = open == u'"' || open == u'`' || open == u'[';
        if (whole && quoted && next < n && Sql.at(next) == close)
            ++next;
        else if (quoted)
            whole = false;
        while (whole && next < n && Sql.at(next).isSpace())
            ++next;
        if (whole && next < n && Sql.at(next) == u'.')
            continue;
        out.append(at);
    }
    return out;
}

// True when the word just before At (blanks and opening quotes passed over) is OVER, and no
// line comment ("--", "#") on its line may have hidden it from the server.
bool AfterOver(const QString &Sql, qsizetype At)
{
    qsizetype i = At;
    while (i > 0 && (Sql.at(i - 1).isSpace() || Sql.at(i - 1) == u'"' || Sql.at(i - 1) == u'`' ||
                     Sql.at(i - 1) == u'['))
        --i;
    const qsizetype end = i;
    while (i > 0 && InName(Sql.at(i - 1)))
        --i;
    if (QStringView(Sql).mid(i, end - i).compare(QLatin1String("over"), Qt::CaseInsensitive) != 0)
        return false;
    const qsizetype lineStart = i > 0 ? Sql.lastIndexOf(u'\n', i - 1) + 1 : 0;
    const QStringView line = QStringView(Sql).mid(lineStart, i - lineStart);
    return !line.contains(QLatin1String("--")) && !line.contains(u'#');
}

bool WordAt(const QString &Sql, qsizetype At, QLatin1String Word)
{
    const qsizetype end = At + Word.size();
    return end <= Sql.size() &&
           QStringView(Sql).mid(At, Word.size()).compare(Word, Qt::CaseInsensitive) == 0 &&
           (end == Sql.size() || !InName(Sql.at(end)));
}

// The places the text may go on at after the blanks and comments at From, as any of our
// dialects reads them: a comment ends at its first "*/" or, nested as PostgreSQL nests it, at
// its matching one; MariaDB runs what /*! and /*M! hold; "--" and "#" run to the line's end.
QList<qsizetype> PastGap(const QString &Sql, qsizetype From)
{
    const qsizetype n = Sql.size();
    if (From >= n || !(Sql.at(From).isSpace() || Sql.at(From) == u'/' || Sql.at(From) == u'*' ||
                       Sql.at(From) == u'-' || Sql.at(From) == u'#'))
        return {From};
    QList<qsizetype> out, todo{From};
    QSet<qsizetype> seen;
    while (!todo.isEmpty()) {
        const qsizetype p = todo.takeLast();
        if (seen.contains(p))
            continue;
        seen.insert(p);
        out.append(p);
        if (p >= n)
            continue;
        const QStringView rest = QStringView(Sql).mid(p);
        if (Sql.at(p).isSpace()) {
            todo.append(p + 1);
        } else if (rest.startsWith(QLatin1String("/*"))) {
            const qsizetype first = Sql.indexOf(QLatin1String("*/"), p + 2);
            todo.append(first < 0 ? n : first + 2);
            qsizetype q = p + 2;
            for (int depth = 1; q < n && depth > 0; ++q) {
                if (Sql.at(q) == u'/' && q + 1 < n && Sql.at(q + 1) == u'*')
                    ++depth, ++q;
                else if (Sql.at(q) == u'*' && q + 1 < n && Sql.at(q + 1) == u'/')
                    --depth, ++q;
            }
            todo.append(q);
            q = p + 2;
            if (q < n && Sql.at(q) == u'M')
                ++q;
            if (q < n && Sql.at(q) == u'!') {
                for (++q; q < n && Sql.at(q).isDigit();)
                    ++q;
                todo.append(q);
            }
        } else if (rest.startsWith(QLatin1String("*/"))) {
            todo.append(p + 2);
        } else if (rest.startsWith(QLatin1String("--")) || Sql.at(p) == u'#') {
            const qsizetype eol = Sql.indexOf(u'\n', p);
            todo.append(eol < 0 ? n : eol + 1);
        }
    }
    return out;
}

// True when the name ending at End may be defined there as a WITH query (or a named window):
// "name [(columns)] AS [[NOT] MATERIALIZED] (", with blanks and comments between.
bool DefinedAt(const QString &Sql, qsizetype End)
{
    const qsizetype n = Sql.size();
    for (const qsizetype p : PastGap(Sql, End)) {
        QList<qsizetype> ends{p};
        if (p < n && Sql.at(p) == u'(') {
            // A column list ends at any ")" up to the one that closes it (a quoted name or a
            // comment in it may hold one), or within the next few thousand characters.
            qsizetype closing = p + 1;
            for (int depth = 1; closing < n && closing < p + 65536 && depth > 0; ++closing)
                depth += Sql.at(closing) == u'(' ? 1 : Sql.at(closing) == u')' ? -1 : 0;
            const qsizetype limit = qMax(closing, p + 4096);
            for (qsizetype k = Sql.indexOf(u')', p + 1); k >= 0 && k < limit;
                 k = Sql.indexOf(u')', k + 1))
                ends.append(k + 1);
        }
        for (const qsizetype e : ends)
            for (const qsizetype a : PastGap(Sql, e)) {
                if (!WordAt(Sql, a, QLatin1String("as")))
                    continue;
                for (const qsizetype b : PastGap(Sql, a + 2))
                    if (b < n && (Sql.at(b) == u'(' || WordAt(Sql, b, QLatin1String("not")) ||
                                  WordAt(Sql, b, QLatin1String("materialized"))))
                        return true;
            }
    }
    return false;
}

} // namespace

int TDbStatementNames::TextMentions(const QString &Sql, const QString &Table)
{
    // A name written with Unicode escapes (PostgreSQL's U&"...") cannot be found by its text.
    static const QRegularExpression escaped(QStringLiteral("[Uu]&[\"']"));
    if (escaped.match(Sql).hasMatch())
        return -1;
    return int(RawPlaces(Sql, Table).size());
}

QString TDbStatementNames::RepeatedWithQuery(const QString &Sql)
{
    if (WholeWords(Sql, QStringLiteral("with")).isEmpty())
        return {};
    // Every name that may be defined as a WITH query, bare or in any quotes (and every name in
    // a string, which another dialect may read as code), read in the raw text so that no
    // dialect's quoting or comments hide one. A named window ("WINDOW w AS (") is read where
    // OVER names it, which reads no rows.
    const qsizetype n = Sql.size();
    QSet<QString> defined;
    for (qsizetype i = 0; i < n;) {
        QString name;
        qsizetype end = 0;
        const QChar c = Sql.at(i);
        if (InName(c)) {
            const qsizetype start = i;
            while (i < n && InName(Sql.at(i)))
                ++i;
            name = Sql.mid(start, i - start);
            end = i;
        } else if (c == u'"' || c == u'`' || c == u'[' || c == u'\'') {
            const qsizetype close = Sql.indexOf(c == u'[' ? QChar(u']') : c, i + 1);
            ++i;
            if (close < 0)
                continue;
            name = Sql.mid(i, close - i);
            end = close + 1;
        } else {
            ++i;
            continue;
        }
        if (name.isEmpty() || defined.contains(name.toCaseFolded()) || !DefinedAt(Sql, end))
            continue;
        defined.insert(name.toCaseFolded());
        // A name holding a quote may be written another way elsewhere ([a"b] and "a""b").
        for (const QChar q : {u'"', u'`', u'[', u']', u'\''})
            if (name.contains(q))
                return name;
        int readings = 0;
        for (const qsizetype at : RawPlaces(Sql, name))
            if (!AfterOver(Sql, at))
                ++readings;
        if (readings > 2)
            return name;
    }
    return {};
}

bool TDbStatementNames::IsCompound(const QString &Sql)
{
    // In the raw text: a dialect's string (Firebird's q'{'}') may hide the word from our tokens.
    for (const char *word : {"union", "intersect", "except"})
        if (!WholeWords(Sql, QLatin1String(word)).isEmpty())
            return true;
    return false;
}
