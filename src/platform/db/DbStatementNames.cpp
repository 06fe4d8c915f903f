#include "platform/db/DbStatementNames.h"

#include <QList>
#include <QRegularExpression>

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
            while (i < n && (Sql.at(i).isLetterOrNumber() || Sql.at(i) == u'_' ||
                             Sql.at(i) == u'$' || Sql.at(i) == u'#'))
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
        const bool qualifier = i + 1 < tokens.size() && tokens[i + 1].Text == QLatin1String(".");
        if (!qualifier)
            ++count;
    }
    return count;
}

namespace {

// A character that continues a name in any of our dialects (letters, digits, "_", "$", "#",
// and every character past ASCII).
bool InName(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c.unicode() >= 0x80;
}

// Where Name stands in Sql as a whole name (case-insensitive), strings and comments included,
// other than as a qualifier (a name followed by a dot, after its closing quote and blanks).
// Before is told the word just before each place.
QList<qsizetype> RawPlaces(const QString &Sql, const QString &Name)
{
    QList<qsizetype> out;
    if (Name.isEmpty())
        return out;
    const qsizetype n = Sql.size();
    for (qsizetype at = Sql.indexOf(Name, 0, Qt::CaseInsensitive); at >= 0;
         at = Sql.indexOf(Name, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + Name.size();
        if ((at > 0 && InName(Sql.at(at - 1))) || (end < n && InName(Sql.at(end))))
            continue;
        qsizetype next = end;
        while (next < n && (Sql.at(next) == u'"' || Sql.at(next) == u'`' || Sql.at(next) == u']'))
            ++next;
        while (next < n && Sql.at(next).isSpace())
            ++next;
        if (next < n && Sql.at(next) == u'.')
            continue;
        out.append(at);
    }
    return out;
}

// The word that ends just before position At (blanks and opening quotes passed over).
QString WordBefore(const QString &Sql, qsizetype At)
{
    qsizetype i = At;
    while (i > 0 && (Sql.at(i - 1).isSpace() || Sql.at(i - 1) == u'"' || Sql.at(i - 1) == u'`' ||
                     Sql.at(i - 1) == u'['))
        --i;
    const qsizetype end = i;
    while (i > 0 && InName(Sql.at(i - 1)))
        --i;
    return Sql.mid(i, end - i);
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
    static const QRegularExpression withWord(QStringLiteral("(?<![\\w$#])with(?![\\w$#])"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (!withWord.match(Sql).hasMatch())
        return {};
    // Every name defined as "name [(columns)] AS [[NOT] MATERIALIZED] (", read in the raw text
    // so that no dialect's quoting hides one; a named window ("WINDOW w AS (") is read where
    // OVER names it, which reads no rows.
    static const QRegularExpression defined(
        QStringLiteral("([^\\s(),;.]+)\\s*(?:\\([^()]*\\)\\s*)?as\\s*"
                       "(?:(?:not\\s+)?materialized\\s*)?\\("),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = defined.globalMatch(Sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString name = m.captured(1);
        for (const QChar q : {u'"', u'`', u'[', u']'})
            name.remove(q);
        if (name.isEmpty())
            continue;
        int readings = 0;
        for (const qsizetype at : RawPlaces(Sql, name))
            if (WordBefore(Sql, at).compare(QLatin1String("over"), Qt::CaseInsensitive) != 0)
                ++readings;
        if (readings > 2)
            return name;
    }
    return {};
}

bool TDbStatementNames::IsCompound(const QString &Sql)
{
    for (const Token &t : Tokens(Sql))
        if (t.Kind == TokenKind::Word &&
            (t.Text.compare(QLatin1String("union"), Qt::CaseInsensitive) == 0 ||
             t.Text.compare(QLatin1String("intersect"), Qt::CaseInsensitive) == 0 ||
             t.Text.compare(QLatin1String("except"), Qt::CaseInsensitive) == 0))
            return true;
    return false;
}
