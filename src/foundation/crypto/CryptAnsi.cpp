/*
 * Translates text to single bytes and back through one shared table, which covers only 0x80 to
 * 0x9F, where characters and byte values differ.
 */
#include "CryptAnsi.h"

namespace {

// Characters of the bytes 0x80..0x9F; the others equal their byte value.
constexpr char16_t kHighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char toAnsi(char16_t c)
{
    // U+0080 to U+009F must go through the table: U+0081 sits at index 1 and gives byte 0x81,
    // while U+0080 has no slot and becomes "?".
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (kHighTable[i] == c)
            return char(0x80 + i);
    return '?';
}

} // namespace

QByteArray CryptToAnsi(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character outside the basic plane is one substitute, not two.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        out.append(toAnsi(c.unicode()));
    }
    return out;
}

QString CryptFromAnsi(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        // A plain char may be signed, so the byte is made unsigned before it is compared and used
        // as an index. Byte 0x93 reads slot 19, U+201C.
        const auto u = uint8_t(b);
        out.append(QChar(u >= 0x80 && u < 0xA0 ? kHighTable[u - 0x80] : char16_t(u)));
    }
    return out;
}
