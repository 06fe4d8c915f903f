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

QString BinaryLiteralsAsAnsiBytes(const QString &Sql, const TSqlLiteralRules &Rules)
{
    static const QLatin1String kIntroducer("_binary");
    const TEncoding ansi = TEncoding::ANSI();
    QString out = Sql;
    const qsizetype n = out.size();
    qsizetype i = 0;
    while (i < n) {
        if (const qsizetype end = OpaqueEnd(out, i, Rules); end >= 0) {
            i = end;
            continue;
        }
        const bool introducer =
            out.mid(i, kIntroducer.size()).compare(kIntroducer, Qt::CaseInsensitive) == 0 &&
            (i == 0 || !IsWordChar(out[i - 1])) &&
            (i + kIntroducer.size() >= n || !IsWordChar(out[i + kIntroducer.size()]));
        if (!introducer) {
            ++i;
            continue;
        }
        qsizetype q = i + kIntroducer.size();
        while (q < n && out[q].isSpace())
            ++q;
        if (q >= n || (out[q] != u'\'' && (out[q] != u'"' || !Rules.DoubleQuotedStrings))) {
            i = q;
            continue;
        }
        const qsizetype end = OpaqueEnd(out, q, Rules);
        for (qsizetype k = q + 1; k < end - 1; ++k) {
            if (out[k].unicode() < 0x80 || out[k].isSurrogate())
                continue;
            const QByteArray b = ansi.GetBytes(QStringView(out).sliced(k, 1));
            if (b.size() == 1 && b != "?")
                out[k] = QChar(char16_t(0xDC00 + uchar(b[0])));
        }
        i = end;
    }
    return out;
}
