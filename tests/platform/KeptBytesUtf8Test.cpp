// Text that keeps the bytes it was read from goes out as those bytes: a stray byte wherever it
// stands (the encoder looks at plain ASCII several units at a time), and a well-formed
// character whose low half looks like a kept byte stays that character.
#include "platform/KeptBytesUtf8.h"
#include "platform/db/DbCharset.h"
#include "platform/db/mysql/MysqlTypes.h"
#include "platform/files/FileNames.h"

#include "support/KeptByteBoundaries.h"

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
        "\xef\xbb\xbf",     // a byte-order mark, a character at the start as anywhere
        "\xf4\x8f\xbf",     // U+10FFFF cut short: three stray bytes
    };
    // The decoder that writes into a string of the caller's gives Decode's text, and never
    // writes into memory another string shares.
    QString into = QStringLiteral("an earlier window");
    const QString sharer = into;
    for (const QByteArray &piece : pieces) {
        for (int before = 0; before <= 9; ++before) {
            const QByteArray bytes = QByteArray(before, 'a') + piece + QByteArray(5, 'z');
            SCOPED_TRACE(bytes.toHex().toStdString());
            EXPECT_EQ(KeptBytesUtf8::Encode(KeptBytesUtf8::Decode(bytes)).toHex(), bytes.toHex());
            KeptBytesUtf8::DecodeInto(bytes, into);
            EXPECT_EQ(into, KeptBytesUtf8::Decode(bytes));
            EXPECT_EQ(KeptBytesUtf8::BytesHoldKeptBytes(bytes),
                      KeptBytesUtf8::HoldsKeptBytes(KeptBytesUtf8::Decode(bytes)));
        }
    }
    EXPECT_EQ(sharer, QStringLiteral("an earlier window"));
    for (int n = 0; n <= 9; ++n) {
        const QByteArray ascii(n, 'q');
        EXPECT_EQ(KeptBytesUtf8::Encode(QString::fromLatin1(ascii)), ascii);
    }
    EXPECT_EQ(KeptBytesUtf8::Encode(QStringLiteral("abcdefgh") + QChar(0xDC80)),
              QByteArray("abcdefgh\x80"));
}

// Only a real stray byte is one: a character whose low half lies among the kept-byte units
// goes out as its UTF-8 and is a name the settings can hold; both go in a plain MariaDB literal.
TEST(KeptBytesUtf8Test, AHalfOfACharacterIsNoKeptByte)
{
    for (const TKeptByteBoundary &b : KeptByteBoundaries()) {
        SCOPED_TRACE(b.Name);
        const QString text = u'a' + b.Text + u'b';
        const QByteArray bytes = b.KeptByte ? QByteArray("a") + '\xFF' + 'b' : text.toUtf8();
        EXPECT_EQ(KeptBytesUtf8::HoldsKeptBytes(text), b.KeptByte);
        EXPECT_EQ(KeptBytesUtf8::BytesHoldKeptBytes(bytes), b.KeptByte);
        EXPECT_EQ(KeptBytesUtf8::IsKeptByteAt(text, text.size() - 2), b.KeptByte);
        EXPECT_EQ(KeptBytesUtf8::Encode(text).toHex(' '), bytes.toHex(' '));
        EXPECT_EQ(KeptBytesUtf8::Decode(bytes), text);
        QString into;
        KeptBytesUtf8::DecodeInto(bytes, into);
        EXPECT_EQ(into, text);
        EXPECT_EQ(TDbCharset::FromMysql("utf8mb4").Encode(text).toHex(' '), bytes.toHex(' '));
        EXPECT_EQ(FileNames::HoldsStrayBytes(QStringLiteral("/w/") + text + QStringLiteral(".sql")),
                  b.KeptByte);
        EXPECT_EQ(MysqlTypes::TextLiteral(text, TDbCharset::FromMysql("utf8mb4")).toHex(' '),
                  ('\'' + bytes + '\'').toHex(' '));
    }
}

} // namespace
