#include "BinaryLiteralBytes.h"

#include "foundation/encoding/Encoding.h"

namespace {

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The end of the literal, name or comment opened at i (just past it); -1 when none opens there.
qsizetype OpaqueEnd(const QString &s, qsizetype i, const TSqlLiteralRules &Rules)
{
    const qsizetype n = s.size();
    const QChar c = s[i];
    const QChar next = i + 1 < n ? s[i + 1] : QChar();
    if (c == u'\'' || c == u'"' || c == u'`') {
        const bool backslash = Rules.BackslashEscapes && c != u'`' &&
                               (c == u'\'' || Rules.DoubleQuotedStrings);
        qsizetype j = i + 1;
        while (j < n) {
            if (backslash && s[j] == u'\\') {
                j += 2;
                continue;
            }
            if (s[j] == c) {
                if (j + 1 < n && s[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    const bool dash = c == u'-' && next == u'-' &&
                      (!Rules.DashCommentNeedsBlank || i + 2 >= n || s[i + 2].unicode() <= 0x20);
    if (dash || (c == u'#' && Rules.HashComments)) {
        const qsizetype e = s.indexOf(u'\n', i);
        return e < 0 ? n : e;
    }
    if (c == u'/' && next == u'*' && !(Rules.VersionedComments && i + 2 < n && s[i + 2] == u'!')) {
        const qsizetype e = s.indexOf(QLatin1String("*/"), i + 2);
        return e < 0 ? n : e + 2;
    }
    return -1;
}

} // namespace

namespace {

// The introducer written before the literal at Quote (lower case, "_binary"), "n", "x" or "b"
// for the national, hexadecimal and bit forms; empty for a plain literal.
QString LiteralPrefix(const QString &s, qsizetype Quote)
{
    if (Quote > 0 && IsWordChar(s[Quote - 1])) {
        qsizetype w = Quote - 1;
        while (w > 0 && IsWordChar(s[w - 1]))
            --w;
        return s.mid(w, Quote - w).toLower();
    }
    qsizetype k = Quote;
    while (k > 0 && s[k - 1].isSpace())
        --k;
    qsizetype w = k;
    while (w > 0 && IsWordChar(s[w - 1]))
        --w;
    return w < k && s[w] == u'_' ? s.mid(w, k - w).toLower() : QString();
}

// Where the word starting at From ends (From itself when the text there is not Word).
qsizetype WordEnd(const QString &s, qsizetype From, QLatin1String Word)
{
    qsizetype i = From;
    while (i < s.size() && s[i].isSpace())
        ++i;
    const bool found = s.mid(i, Word.size()).compare(Word, Qt::CaseInsensitive) == 0 &&
                       (i + Word.size() >= s.size() || !IsWordChar(s[i + Word.size()]));
    return found ? i + Word.size() : From;
}

// Statements whose every literal may take an introducer and whose literals are data: the
// rows an INSERT or REPLACE writes, an UPDATE's or DELETE's values and conditions, a CALL's
// arguments and a user variable's value (SET @v = ...). Names (users, files) and definitions
// elsewhere take none.
bool LiteralsAreData(const QString &s)
{
    for (const char *word : {"insert", "replace", "update", "delete", "call"})
        if (WordEnd(s, 0, QLatin1String(word)) > 0)
            return true;
    qsizetype i = WordEnd(s, 0, QLatin1String("set"));
    if (i == 0)
        return false;
    while (i < s.size() && s[i].isSpace())
        ++i;
    return i < s.size() && s[i] == u'@' && (i + 1 >= s.size() || s[i + 1] != u'@');
}

} // namespace

QString BinaryLiteralsAsAnsiBytes(const QString &Sql, const TSqlLiteralRules &Rules)
{
    const TEncoding ansi = TEncoding::ANSI();
    const bool dataLiterals = LiteralsAreData(Sql);
    QString out;
    out.reserve(Sql.size());
    const qsizetype n = Sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = Sql[i];
        const bool literal = c == u'\'' || (c == u'"' && Rules.DoubleQuotedStrings);
        const qsizetype end = OpaqueEnd(Sql, i, Rules);
        if (end < 0) {
            out += c;
            ++i;
            continue;
        }
        QString text = Sql.mid(i, end - i);
        if (literal) {
            const QString prefix = LiteralPrefix(Sql, i);
            bool beyondAscii = false;
            for (qsizetype k = 1; k < text.size() - 1; ++k)
                beyondAscii = beyondAscii || text[k].unicode() >= 0x80;
            const bool plain = prefix.isEmpty() && dataLiterals && beyondAscii;
            if (prefix == QLatin1String("_binary") || plain) {
                for (qsizetype k = 1; k < text.size() - 1; ++k) {
                    if (text[k].unicode() < 0x80 || text[k].isSurrogate())
                        continue;
                    const QByteArray b = ansi.GetBytes(QStringView(text).sliced(k, 1));
                    if (b.size() == 1 && b != "?")
                        text[k] = QChar(char16_t(0xDC00 + uchar(b[0])));
                }
                if (plain)
                    out += QLatin1String("_latin1 ");
            }
        }
        out += text;
        i = end;
    }
    return out;
}
