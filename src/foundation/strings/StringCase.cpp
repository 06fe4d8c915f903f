/*
 * Changes case one UTF-16 unit or surrogate pair at a time, so results keep the length of the
 * input and offsets into one text fit the other. The ASCII functions leave letters such as é
 * alone.
 */
#include "StringCase.h"

namespace {

template <typename Map> QString mapPositional(QStringView text, Map map)
{
    // The buffer starts uninitialized, so each pass must write every unit it steps over; the pair
    // branch writes two and skips one.
    QString out(text.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text[i + 1]);
            char32_t mapped = map(code);
            // A mapping that would leave the pair range is discarded, since it would need one unit
            // instead of two.
            if (!QChar::requiresSurrogates(mapped))
                mapped = code;
            d[i] = QChar(QChar::highSurrogate(mapped));
            d[i + 1] = QChar(QChar::lowSurrogate(mapped));
            ++i;
            continue;
        }
        const char32_t mapped = map(char32_t(c.unicode()));
        d[i] = QChar::requiresSurrogates(mapped) ? c : QChar(char16_t(mapped));
    }
    return out;
}

} // namespace

QString UpperCasePositional(QStringView text)
{
    return mapPositional(text, [](char32_t c) { return QChar::toUpper(c); });
}

QString LowerCasePositional(QStringView text)
{
    return mapPositional(text, [](char32_t c) { return QChar::toLower(c); });
}

QChar AsciiUpperChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c;
}

QString UpperCaseAscii(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out)
        c = AsciiUpperChar(c);
    return out;
}

bool SameTextAscii(QStringView a, QStringView b)
{
    // Folding never changes the length, so texts of different sizes cannot match.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (AsciiUpperChar(a[i]) != AsciiUpperChar(b[i]))
            return false;
    }
    return true;
}
