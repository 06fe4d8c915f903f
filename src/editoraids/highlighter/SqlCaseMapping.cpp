/*
 * Maps text one code point at a time into a buffer of the same length, so an offset in the result
 * is valid in the source too. The public functions differ only in the mapping passed and in who
 * owns the buffer.
 */
#include "SqlCaseMapping.h"

#include <QChar>

namespace {

template <typename Map> void mapInto(QStringView text, QString &out, Map map)
{
    // The resize may move the buffer, so text must not be a view into out.
    out.resize(text.size());
    QChar *dst = out.data();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            dst[i] = QChar(map(char32_t(c)));
            continue;
        }
        // An unpaired surrogate fails this test and is mapped below as a single unit.
        if (QChar::isHighSurrogate(c) && i + 1 < n &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            const char32_t cp = QChar::surrogateToUcs4(c, text[i + 1].unicode());
            const char32_t mapped = map(cp);
            if (QChar::requiresSurrogates(mapped)) {
                dst[i] = QChar(QChar::highSurrogate(mapped));
                dst[i + 1] = QChar(QChar::lowSurrogate(mapped));
            } else {
                dst[i] = QChar(c);
                dst[i + 1] = text[i + 1];
            }
            ++i;
            continue;
        }
        const char32_t mapped = map(char32_t(c));
        dst[i] = QChar::requiresSurrogates(mapped) ? QChar(c) : QChar(char16_t(mapped));
    }
}

// QChar::toLower is overloaded; this wrapper gives mapInto one definite function.
char32_t lower(char32_t c)
{
    return QChar::toLower(c);
}
char32_t upper(char32_t c)
{
    return QChar::toUpper(c);
}

} // namespace

void CharwiseLowerCaseInto(QStringView text, QString &out)
{
    mapInto(text, out, lower);
}

QString CharwiseLowerCase(QStringView text)
{
    QString out;
    mapInto(text, out, lower);
    return out;
}

QString CharwiseUpperCase(QStringView text)
{
    QString out;
    mapInto(text, out, upper);
    return out;
}
