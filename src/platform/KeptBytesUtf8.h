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
// Decode's text, written into out: its memory serves again where no other string shares it
// and it is large enough, so that a long text read in windows takes no new pages for each.
void DecodeInto(QByteArrayView bytes, QString &out);
QByteArray Encode(QStringView text);

// True when text[i] is the unit a stray byte decodes to: U+DC80..U+DCFF, or U+DC00..U+DC7F,
// a byte below 0x80 kept so only where it is part of a character of a multi-byte set
// (TDbCharset::KeptByCharacters: there it is no quote or backslash, and it goes out as that byte
// all the same). A low surrogate right after a high surrogate is half of a character (the
// second unit of U+1F44D is U+DC4D), never a kept byte: the unit alone cannot tell, so every
// path asks here with the text around it.
inline bool IsKeptByteAt(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    return c >= 0xDC00 && c <= 0xDCFF && (i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode()));
}

// True when text holds at least one kept byte.
bool HoldsKeptBytes(QStringView text);
// The same for the bytes Encode gave (HoldsKeptBytes(Decode(bytes))): they hold a byte that is
// part of no well-formed sequence.
bool BytesHoldKeptBytes(QByteArrayView bytes);

// Length of the well-formed sequence at bytes[0] (1 to 4), 0 when the byte starts none.
int SequenceLength(const unsigned char *bytes, qsizetype available);

// Length of the well-formed sequence that ends right before bytes[end] (1 to 4), 0 when none
// does.
int SequenceLengthBefore(const unsigned char *bytes, qsizetype end);

// True when bytes hold at least one well-formed sequence of two bytes or more.
bool HoldsMultiByteSequence(QByteArrayView bytes);

} // namespace KeptBytesUtf8
