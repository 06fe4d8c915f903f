/*
 * Decides whether a name must be quoted for the connected database and writes it that way.
 * ClassifyIdent sorts a name into a kind by its characters and the keywords, IdentNeedsQuote
 * weighs that kind against how the database stores unquoted names, and QuoteIdentIfNeeded adds the
 * quotes. IdentQuoteWith joins this with the case change, which only unquoted names get. The
 * functions keep no state; what they know of the database comes in through Rules.
 */
#include "IdentRules.h"

#include <QLocale>

#include <algorithm>
#include <array>

namespace {

// IsReservedWord searches this by halves, so the words must stay upper case and in byte order. The
// size must match the number of words: set too large, it leaves null entries at the end, which
// break that order.
constexpr std::array<const char *, 108> kReserved = {
    "ACCESS",    "ADD",     "ALL",        "ALTER",      "AND",        "ANY",       "AS",
    "ASC",       "AUDIT",   "BETWEEN",    "BY",         "CHAR",       "CHECK",     "CLUSTER",
    "COLUMN",    "COMMENT", "COMPRESS",   "CONNECT",    "CREATE",     "CURRENT",   "DATE",
    "DECIMAL",   "DEFAULT", "DELETE",     "DESC",       "DISTINCT",   "DROP",      "ELSE",
    "EXCLUSIVE", "EXISTS",  "FILE",       "FLOAT",      "FOR",        "FROM",      "GRANT",
    "GROUP",     "HAVING",  "IDENTIFIED", "IMMEDIATE",  "IN",         "INCREMENT", "INDEX",
    "INITIAL",   "INSERT",  "INTEGER",    "INTERSECT",  "INTO",       "IS",        "LEVEL",
    "LIKE",      "LOCK",    "LONG",       "MAXEXTENTS", "MINUS",      "MLSLABEL",  "MODE",
    "MODIFY",    "NOAUDIT", "NOCOMPRESS", "NOT",        "NOWAIT",     "NULL",      "NUMBER",
    "OF",        "OFFLINE", "ON",         "ONLINE",     "OPTION",     "OR",        "ORDER",
    "PCTFREE",   "PRIOR",   "PUBLIC",     "RAW",        "RENAME",     "RESOURCE",  "REVOKE",
    "ROW",       "ROWID",   "ROWNUM",     "ROWS",       "SELECT",     "SESSION",   "SET",
    "SHARE",     "SIZE",    "SMALLINT",   "START",      "SUCCESSFUL", "SYNONYM",   "SYSDATE",
    "TABLE",     "THEN",    "TO",         "TRIGGER",    "UID",        "UNION",     "UNIQUE",
    "UPDATE",    "USER",    "VALIDATE",   "VALUES",     "VARCHAR",    "VARCHAR2",  "VIEW",
    "WHENEVER",  "WHERE",   "WITH"};

} // namespace

bool IsReservedWord(const QString &Word)
{
    const QByteArray w = Word.toUtf8();
    return std::binary_search(kReserved.begin(), kReserved.end(), w.constData(),
                              [](const char *a, const char *b) { return qstrcmp(a, b) < 0; });
}

int ClassifyIdent(const QString &Text, bool CheckReserved, const TIdentCaseRules &Rules)
{
    if (Text.isEmpty())
        return 0;
    const char16_t first = Text.at(0).unicode();
    if (first >= u'0' && first <= u'9')
        return 4;
    bool upper = false, lower = false;
    for (const QChar ch : Text) {
        const char16_t c = ch.unicode();
        if (c >= u'A' && c <= u'Z')
            upper = true;
        else if (c >= u'a' && c <= u'z')
            lower = true;
        else if (!((c >= u'0' && c <= u'9') || c == u'_' || c == u'$'))
            return 4;
    }
    // Digits, "_" and "$" do not count towards the case: "AB_1" is 2, "ab" 1, "Ab" 3 and "_1" 0.
    int kind = upper ? (lower ? 3 : 2) : (lower ? 1 : 0);
    // A keyword set from the server decides alone, even an empty one; the built-in list serves
    // only when there is no set.
    if (CheckReserved && kind >= 1 && kind <= 3 && Rules.Keywords) {
        // A server's keyword is a keyword whatever case it is written in.
        if (Rules.Keywords->contains(KeywordKey(Text)))
            kind = 4;
    } else if (CheckReserved && kind >= 1 && kind <= 3) {
        // The word is looked up as the database would store it: with StoresUpper, "select" becomes
        // "SELECT" and is found.
        QString lookUp = Text;
        if (Rules.StoresUpper && kind != 2)
            lookUp = Text.toUpper();
        else if (Rules.StoresLower && kind != 1)
            lookUp = Text.toLower();
        if (IsReservedWord(lookUp))
            kind = 4;
    }
    return kind;
}

bool IdentNeedsQuote(const QString &Text, const TIdentCaseRules &Rules)
{
    // Quotes are needed when the database would change the name's case: with StoresUpper and no
    // CaseSensitive, an unquoted emp would mean EMP, so "emp" is quoted and "EMP" is not. Kind 4
    // is quoted under any rules, kind 0 under none.
    switch (ClassifyIdent(Text, true, Rules)) {
    case 1:
        return !Rules.CaseSensitive && Rules.StoresUpper;
    case 2:
        return !Rules.CaseSensitive && Rules.StoresLower;
    case 3:
        return !Rules.StoresMixed;
    case 4:
        return true;
    default:
        return false;
    }
}

bool IsIdentQuoted(const QString &Text, const QString &QuoteDelim)
{
    // Also keeps front() and back() from being called on an empty string.
    if (Text.isEmpty() || QuoteDelim.isEmpty())
        return false;
    // Serves one-character and paired delimiters alike: with "[]" the text must start with "[" and
    // end with "]".
    return Text.front() == QuoteDelim.front() && Text.back() == QuoteDelim.back();
}

QString QuoteIdentIfNeeded(const QString &Text, const TIdentCaseRules &Rules)
{
    if (!IdentNeedsQuote(Text, Rules))
        return Text;
    const QString &q = Rules.QuoteDelim;
    if (q.size() == 1) {
        QString body = Text;
        // A quote inside the name is doubled, or it would end the name early: a"b becomes "a""b".
        body.replace(q, q + q);
        return q + body + q;
    }
    if (q.size() == 2) {
        QString body;
        // Paired delimiters: with "[]", a]b becomes [a]]b].
        for (const QChar ch : Text) {
            body += ch;
            if (ch == q.at(0) || ch == q.at(1))
                body += ch;
        }
        return q.at(0) + body + q.at(1);
    }
    // Without a delimiter of one or two characters the name stays as it is, even though it needs
    // quotes.
    return Text;
}

QString ChangeCase(const QString &AInput, TCaseChange CaseChange)
{
    switch (CaseChange) {
    case ccUpper:
        // Follows the default locale, unlike the QString::toUpper in ClassifyIdent, which does not
        // depend on it.
        return QLocale().toUpper(AInput);
    case ccLower:
        return QLocale().toLower(AInput);
    default:
        return AInput;
    }
}

QString IdentQuoteWith(const QString &AInput, TCaseChange CaseChange, const TIdentCaseRules &Rules)
{
    // Every caller passes a name as the catalog holds it: one that starts and ends with the
    // quote character is a name of its own (`t` beside t), quoted with its quotes doubled.
    if (IdentNeedsQuote(AInput, Rules))
        return QuoteIdentIfNeeded(AInput, Rules);
    // The case may change here because the database folds an unquoted name anyway: with
    // StoresUpper, EMP written as emp still means EMP. A quoted name has already been returned
    // with its case kept.
    return CaseChange == ccUnchanged ? AInput : ChangeCase(AInput, CaseChange);
}

void ParseIdentName(const QString &AInput, QString &Schema, QString &Table)
{
    // Neither output may be the string passed as AInput, since it would be emptied before it is
    // read. Blank input leaves both empty.
    Schema.clear();
    Table.clear();
    if (AInput.trimmed().isEmpty())
        return;
    QStringList pieces;
    QString piece;
    bool quoted = false;
    for (const QChar ch : AInput) {
        // A doubled quote inside a quoted name flips the flag twice and so changes nothing.
        // "x.y".t gives the schema "x.y" with its quotes and the table t.
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        if (ch == QLatin1Char('.') && !quoted) {
            pieces.append(piece);
            piece.clear();
        } else {
            piece += ch;
        }
    }
    // The last piece has no "." after it; adding it here also means that last() below finds a
    // piece. For a.b.c the schema is b, the table c, and a is dropped.
    pieces.append(piece);
    if (pieces.size() >= 2)
        Schema = pieces.at(pieces.size() - 2).trimmed();
    Table = pieces.last().trimmed();
}
