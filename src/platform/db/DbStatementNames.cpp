#include "platform/db/DbStatementNames.h"

#include <QList>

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
    QString Text; // names without their quotes; a string's text
    bool String = false;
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
            out.append({TokenKind::Value, quoted(u'\''), true});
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

int TDbStatementNames::TableMentions(const QString &Sql, const QString &Table,
                                     bool StringsNameTables)
{
    const QList<Token> tokens = Tokens(Sql);
    int count = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const bool named = Same(tokens[i], Table) ||
                           (StringsNameTables && tokens[i].String &&
                            tokens[i].Text.compare(Table, Qt::CaseInsensitive) == 0);
        if (!named)
            continue;
        const bool qualifier = i + 1 < tokens.size() && tokens[i + 1].Text == QLatin1String(".");
        if (!qualifier)
            ++count;
    }
    return count;
}

QString TDbStatementNames::RepeatedWithQuery(const QString &Sql)
{
    const QList<Token> tokens = Tokens(Sql);
    auto isWord = [&](qsizetype i, const char *word) {
        return i < tokens.size() && tokens[i].Kind == TokenKind::Word &&
               tokens[i].Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    auto isSymbol = [&](qsizetype i, const char *symbol) {
        return i < tokens.size() && tokens[i].Kind != TokenKind::Name &&
               tokens[i].Text == QLatin1String(symbol);
    };
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].Kind != TokenKind::Name)
            continue;
        // A WITH query is defined as: name [ ( columns ) ] AS [ [NOT] MATERIALIZED ] ( ... )
        qsizetype j = i + 1;
        if (isSymbol(j, "(")) {
            while (j < tokens.size() && !isSymbol(j, ")"))
                ++j;
            ++j;
        }
        if (!isWord(j, "as"))
            continue;
        ++j;
        if (isWord(j, "not"))
            ++j;
        if (j < tokens.size() && tokens[j].Kind == TokenKind::Name &&
            tokens[j].Text.compare(QLatin1String("materialized"), Qt::CaseInsensitive) == 0)
            ++j;
        if (!isSymbol(j, "("))
            continue;
        if (TableMentions(Sql, tokens[i].Text) > 2)
            return tokens[i].Text;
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
