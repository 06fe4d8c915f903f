#include "MysqlStoredCalls.h"

#include <QHash>

#include <initializer_list>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace {

struct TBuiltinName
{
    const char *Name;
    bool AfterBlank;
    // The argument counts the server builds the name in at (POINT at 2 only: at others it
    // calls a stored function); -1: any.
    int LeastArgs = 0;
    int MostArgs = -1;
};

// The words before "(" that never call a stored function, and whether that still holds with
// a blank or a comment before the "(": built-in functions, reserved words, type names. Asked
// of the server by scripts/mysql-builtin-names.py.
const QHash<QString, TBuiltinName> &BuiltinNames()
{
    static const QHash<QString, TBuiltinName> names = [] {
        static const TBuiltinName list[] = {
#include "MysqlBuiltinNames.inc"
        };
        QHash<QString, TBuiltinName> h;
        h.reserve(qsizetype(std::size(list)));
        for (const TBuiltinName &n : list)
            h.insert(QString::fromLatin1(n.Name), n);
        return h;
    }();
    return names;
}

bool IsNameChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'$' || c >= 0x80;
}

// Whether [b, e) is Word (upper case) in any case.
bool IsKeyword(const QChar *b, const QChar *e, const char *word)
{
    for (; b < e && *word; ++b, ++word) {
        char16_t c = b->unicode();
        if (c >= u'a' && c <= u'z')
            c -= 32;
        if (c != char16_t(*word))
            return false;
    }
    return b == e && !*word;
}

bool IsAnyKeyword(const QChar *b, const QChar *e, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (IsKeyword(b, e, w))
            return true;
    return false;
}

// Just past the quote that closes the one at p, or null when none does.
const QChar *PastQuoted(const QChar *p, const QChar *e, bool escapes)
{
    const char16_t quote = p->unicode();
    for (++p; p < e; ++p) {
        const char16_t c = p->unicode();
        if (c == u'\\' && escapes && quote != u'`')
            ++p;
        else if (c == quote) {
            if (p + 1 < e && p[1] == quote)
                ++p;
            else
                return p + 1;
        }
    }
    return nullptr;
}

enum class TToken
{
    None,
    Word,    // a name or a keyword as written
    Quoted,  // `name`, or "..." (a name under ANSI_QUOTES, else a string)
    Literal, // '...'
    Close,   // ")"
    Dot,
    Other, // a number, an operator, "(", ","
};

// What a "(" opened: a word before its "(" is a type after CAST's AS or CONVERT's ",".
enum class TParen
{
    Plain,
    Cast,
    Convert,
    Type,
};

// An open "(", and after a name the server builds in at some argument counts only, the
// arguments read so far at its own level.
struct TOpen
{
    TParen Kind = TParen::Plain;
    const TBuiltinName *Counted = nullptr;
    int Commas = 0;
    bool Empty = true;
};

// The reading of MayCall with a backslash escaping in literals or not: whether it finds a
// call, nothing where the text cannot be read so (the server would refuse it).
std::optional<bool> ReadsACall(const QChar *const begin, const QChar *const e, bool escapes)
{
    const QChar *p = begin;
    TToken prev = TToken::None, beforePrev = TToken::None;
    const QChar *word = nullptr, *wordEnd = nullptr;     // the last word
    const QChar *before = nullptr, *beforeEnd = nullptr; // the word just before it, if any
    bool calls = false;
    bool gap = false;       // blanks or comments since the last token
    bool qualified = false; // the last word or quoted name came after "."
    bool tableNext = false; // a table's name comes next (after INTO, INSERT, REPLACE, WITH)
    bool table = false;     // the last word or quoted name names a table, whose "(" lists columns
    int executable = 0;     // open /*! ... */ comments, whose text the server runs
    std::vector<TOpen> parens;
    const auto token = [&](TToken kind) {
        beforePrev = prev;
        prev = kind;
        gap = false;
        if (!parens.empty())
            parens.back().Empty = false;
    };
    while (p < e) {
        const char16_t c = p->unicode();
        const char16_t next = p + 1 < e ? p[1].unicode() : 0;
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v') {
            ++p;
            gap = true;
        } else if (c == u'*' && next == u'/' && executable > 0) {
            p += 2;
            --executable;
            gap = true;
        } else if (c == u'/' && next == u'*') {
            const QChar *q = p + 2;
            if (q < e && *q == u'M')
                ++q;
            if (q < e && *q == u'!') {
                for (++q; q < e && q->isDigit(); ++q) {
                }
                ++executable;
                p = q;
            } else {
                const qsizetype at = QStringView(p + 2, e).indexOf(u"*/");
                if (at < 0)
                    return std::nullopt;
                p += 2 + at + 2;
            }
            gap = true;
        } else if (c == u'#' ||
                   (c == u'-' && next == u'-' && (p + 2 == e || p[2].unicode() <= 0x20))) {
            while (p < e && *p != u'\n')
                ++p;
            gap = true;
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            const QChar *q = PastQuoted(p, e, escapes);
            if (!q)
                return std::nullopt;
            p = q;
            if (c != u'\'') {
                qualified = prev == TToken::Dot;
                table = std::exchange(tableNext, false) || (qualified && table);
            } else {
                table = tableNext = false;
            }
            token(c == u'\'' ? TToken::Literal : TToken::Quoted);
        } else if (IsNameChar(c)) {
            const QChar *q = p;
            bool digits = true;
            for (; q < e && IsNameChar(q->unicode()); ++q)
                digits = digits && q->isDigit();
            if (digits) { // a number; a name may begin with digits
                p = q;
                table = tableNext = false;
                token(TToken::Other);
                continue;
            }
            before = prev == TToken::Word ? word : nullptr;
            beforeEnd = wordEnd;
            word = p;
            wordEnd = p = q;
            qualified = prev == TToken::Dot;
            if (tableNext && !IsAnyKeyword(word, wordEnd,
                                           {"INTO", "IGNORE", "LOW_PRIORITY", "DELAYED",
                                            "HIGH_PRIORITY", "RECURSIVE"})) {
                table = true;
                tableNext = false;
            } else {
                table = qualified && table;
            }
            if (!qualified && IsAnyKeyword(word, wordEnd, {"INTO", "INSERT", "REPLACE", "WITH"}))
                tableNext = true;
            if (!parens.empty() && parens.back().Kind == TParen::Cast &&
                IsKeyword(word, wordEnd, "AS"))
                parens.back().Kind = TParen::Type;
            token(TToken::Word);
        } else if (c == u'(') {
            TOpen opened;
            if (prev == TToken::Quoted && !table)
                calls = true;
            if (prev == TToken::Word && !table && !qualified &&
                !(!parens.empty() && parens.back().Kind == TParen::Type) &&
                beforePrev != TToken::Literal && beforePrev != TToken::Quoted &&
                beforePrev != TToken::Close) {
                const QString name = QString(word, wordEnd - word).toUpper();
                const auto it = BuiltinNames().constFind(name);
                const bool keyword =
                    (name == u"OF" && before && IsKeyword(before, beforeEnd, "MEMBER")) ||
                    (name == u"JSON_TABLE" && before &&
                     IsAnyKeyword(before, beforeEnd, {"FROM", "JOIN"}));
                if (!keyword && (it == BuiltinNames().cend() || (gap && !it->AfterBlank)))
                    calls = true;
                else if (!keyword && (it->LeastArgs > 0 || it->MostArgs >= 0))
                    opened.Counted = &*it;
                opened.Kind = name == u"CAST"      ? TParen::Cast
                              : name == u"CONVERT" ? TParen::Convert
                                                   : TParen::Plain;
            } else if (prev == TToken::Word && qualified && !table) {
                calls = true;
            }
            ++p;
            table = tableNext = false;
            token(TToken::Other);
            parens.push_back(opened);
        } else {
            if (c == u')' && !parens.empty()) {
                const TOpen &open = parens.back();
                const int args = open.Empty ? 0 : open.Commas + 1;
                if (open.Counted &&
                    (args < open.Counted->LeastArgs ||
                     (open.Counted->MostArgs >= 0 && args > open.Counted->MostArgs)))
                    calls = true;
                parens.pop_back();
            }
            if (c == u',' && !parens.empty()) {
                ++parens.back().Commas;
                if (parens.back().Kind == TParen::Convert)
                    parens.back().Kind = TParen::Type;
            }
            if (c != u'.')
                table = tableNext = false;
            ++p;
            token(c == u')' ? TToken::Close : c == u'.' ? TToken::Dot : TToken::Other);
        }
    }
    // A counted call left open is one the server refuses: it counts as a call.
    for (const TOpen &open : parens)
        if (open.Counted)
            calls = true;
    return calls;
}

} // namespace

bool MysqlStoredCalls::MayCall(const QString &sql, bool readWhole)
{
    // Reading costs 2-4 ms a megabyte, twice that with backslashes, on every statement of a
    // script: a dump's long INSERT is not read.
    if (!readWhole && sql.size() > 64 * 1024)
        return true;
    const QChar *begin = sql.constData();
    const QChar *end = begin + sql.size();
    // Whether a backslash escapes in a literal the session's sql_mode says, which a script may
    // change unseen: a call either reading shows counts, and so does a text neither can read.
    const std::optional<bool> escaped = ReadsACall(begin, end, true);
    if (!sql.contains(u'\\'))
        return escaped.value_or(true);
    const std::optional<bool> plain = ReadsACall(begin, end, false);
    return escaped.value_or(false) || plain.value_or(false) || (!escaped && !plain);
}
