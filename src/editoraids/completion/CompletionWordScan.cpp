#include "CompletionWordScan.h"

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

TCompletionWord ScanCompletionWord(const QString &Line, int CaretColumn)
{
    const int length = int(Line.size());
    const auto inWord = [&](int column) {
        const QChar c = Line.at(column - 1);
        return IsCompletionWordChar(c) && c != QLatin1Char('.');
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
