#include "LangLiteral.h"

namespace LangLiteral {

namespace {

const QString CrLf = QStringLiteral("\r\n");

bool IsBlankOrControl(QChar c)
{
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

} // namespace

QStringList SplitLines(const QString &Text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << Text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && Text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << Text.mid(start);
    return lines;
}

QString EscapeLine(const QString &Line, const QString &Delim, TEscaping Escaping)
{
    QString s = Line;
    switch (Escaping) {
    case lceDouble:
        if (!Delim.isEmpty())
            s.replace(Delim, Delim + Delim);
        break;
    case lceCStyle:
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
    return Delim + Escaped + QLatin1Char(' ') + Delim + Continuation;
}

QString CopyText(const QString &Sql, const TLangOptions &Lang)
{
    const QStringList lines = SplitLines(Sql);
    QString out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString escaped = EscapeLine(TrimRight(lines.at(i)), Lang.StringDelim, Lang.Escaping);
        out += WrapLine(escaped, Lang.StringDelim, Lang.LineContinuation, i == lines.size() - 1);
        out += CrLf;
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
        if (c == u'\\' && i + 1 < n) {
            if (Text.at(i + 1) == u'\\') {
                out += u'\\';
                ++i;
                continue;
            }
            if (!Delim.isEmpty() && QStringView(Text).mid(i + 1).startsWith(Delim)) {
                out += Delim;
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
    for (const QString &raw : SplitLines(Source)) {
        QString line = Trim(raw);
        // The delimiters go first: unescaping first would merge an escaped delimiter with
        // the closing one (a line of only delimiters).
        if (d.size() == 1 && line.startsWith(d))
            line.remove(0, 1);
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
        out += TrimRight(line) + CrLf;
    }
    return out;
}

} // namespace LangLiteral
