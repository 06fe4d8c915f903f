#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// UTF-8 that keeps every byte: a byte that is not part of a well-formed sequence becomes the
// lone surrogate U+DC80..U+DCFF (one UTF-16 unit, as the editor counts it) and turns back into
// the same byte on the way out. Well-formed UTF-8 can never produce a lone surrogate, so a file,
// an editor text and a statement sent to a server keep the bytes they were given.
namespace KeptBytesUtf8 {

QString Decode(QByteArrayView bytes);
QByteArray Encode(QStringView text);

// True for the unit a stray byte decodes to. A byte below 0x80 is kept so (U+DC00..U+DC7F)
// only where it is part of a character of a multi-byte set (TDbCharset::KeptByCharacters):
// there it is no quote or backslash, and it goes out as that byte all the same.
constexpr bool IsKeptByte(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDCFF;
}

// Length of the well-formed sequence at bytes[0] (1 to 4), 0 when the byte starts none.
int SequenceLength(const unsigned char *bytes, qsizetype available);

// True when bytes hold at least one well-formed sequence of two bytes or more.
bool HoldsMultiByteSequence(QByteArrayView bytes);

} // namespace KeptBytesUtf8
