#include "CompletionWordScan.h"

#include <QVector>

#include <algorithm>

bool IsCompletionWordChar(QChar C)
{
    const char16_t u = C.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
        return true;
    switch (u) {
    case '_':
    case '@':
    case '$':
    case '#':
    case '*':
    case '\'':
    case '"':
    case '`':
    case '.':
        return true;
    default:
        return false;
    }
}

namespace {

// For each column of the line (1-based, index 0 unused): whether it lies inside a quoted name
// ("..." or `...`, its quotes included), read from the line's start. A "." there is part of
// the name, not a qualifier. A quote inside a '...' literal opens nothing.
QVector<bool> QuotedNameColumns(const QString &Line)
{
    QVector<bool> inName(Line.size() + 1, false);
    QChar open;
    for (int i = 0; i < Line.size(); ++i) {
        const QChar c = Line.at(i);
        if (open.isNull()) {
            if (c == u'"' || c == u'`' || c == u'\'')
                open = c;
            inName[i + 1] = open == u'"' || open == u'`';
        } else {
            inName[i + 1] = open != u'\'';
            if (c == open)
                open = QChar(); // a doubled quote closes and opens again
        }
    }
    return inName;
}

} // namespace

TCompletionWord ScanCompletionWord(const QString &Line, int CaretColumn)
{
    const int length = int(Line.size());
    const QVector<bool> quoted = QuotedNameColumns(Line);
    const auto inWord = [&](int column) {
        const QChar c = Line.at(column - 1);
        return IsCompletionWordChar(c) && (c != QLatin1Char('.') || quoted[column]);
    };
    int pos = std::min(CaretColumn - 1, length);
    while (pos >= 1 && inWord(pos))
        --pos;
    TCompletionWord word;
    word.AfterDot = pos >= 1 && Line.at(pos - 1) == QLatin1Char('.');
    word.Start = std::max(pos + 1, 1);
    int end = word.Start;
    while (end <= length && inWord(end))
        ++end;
    word.End = end;
    return word;
}
