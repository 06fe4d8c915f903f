// Text that keeps the bytes it was read from goes out as those bytes: a stray byte wherever it
// stands (the encoder looks at plain ASCII several units at a time), and a well-formed
// character whose low half looks like a kept byte stays that character.
#include "platform/KeptBytesUtf8.h"

#include <gtest/gtest.h>

namespace {

TEST(KeptBytesUtf8Test, BytesGoOutAsTheyCameAtEveryPosition)
{
    const QByteArray pieces[] = {
        "\x80",             // a stray continuation byte
        "\xff",             // a byte no UTF-8 holds
        "\xc3\xa9",         // é
        "\xf0\x90\x80\x80", // U+10000: its low half is U+DC00, the first kept-byte unit
        "\xed\xa0\x80",     // an encoded surrogate: three stray bytes
    };
    for (const QByteArray &piece : pieces) {
        for (int before = 0; before <= 9; ++before) {
            const QByteArray bytes = QByteArray(before, 'a') + piece + QByteArray(5, 'z');
            SCOPED_TRACE(bytes.toHex().toStdString());
            EXPECT_EQ(KeptBytesUtf8::Encode(KeptBytesUtf8::Decode(bytes)).toHex(), bytes.toHex());
        }
    }
    for (int n = 0; n <= 9; ++n) {
        const QByteArray ascii(n, 'q');
        EXPECT_EQ(KeptBytesUtf8::Encode(QString::fromLatin1(ascii)), ascii);
    }
    EXPECT_EQ(KeptBytesUtf8::Encode(QStringLiteral("abcdefgh") + QChar(0xDC80)),
              QByteArray("abcdefgh\x80"));
}

} // namespace
