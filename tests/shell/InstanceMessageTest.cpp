// The bytes of a hand-over: what Encode writes Decode reads back, a cut-short request asks for
// more, and anything else is refused.
#include "platform/KeptBytesUtf8.h"
#include "shell/instance/InstanceMessage.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using namespace InstanceMessage;

// The cases cover a request with no arguments, blanks inside a path, an empty string between two
// other arguments, and an emoji that takes two UTF-16 units in QString but four bytes in UTF-8. A
// length counted in the wrong unit, or a skipped empty argument, would make the comparison fail.
TEST(InstanceMessage, RoundTripKeepsFolderAndArgumentsExactly)
{
    const QList<TInstanceHandOver> cases = {
        {QStringLiteral("/home/u"), {}},
        {QStringLiteral("/tmp/a b"), {QStringLiteral("/tmp/a b/x y.sql"), QStringLiteral("-x")}},
        {QStringLiteral("/tmp/ünï"),
         {QStringLiteral("/tmp/ünï/€.sql"), QString(), QStringLiteral("-a:/t/😀.sql")}},
    };
    for (const TInstanceHandOver &handOver : cases) {
        TInstanceHandOver read;
        EXPECT_EQ(Decode(Encode(handOver), read), dsComplete);
        EXPECT_EQ(read, handOver);
    }
}

TEST(InstanceMessage, EveryCutShortRequestAsksForMore)
{
    const QByteArray whole =
        Encode({QStringLiteral("/w"), {QStringLiteral("/w/a.sql"), QStringLiteral("-a:/w/b")}});
    // The loop stops one byte short because the whole request reads as dsComplete. It starts at 0,
    // so an empty buffer has to ask for more as well.
    for (qsizetype n = 0; n < whole.size(); ++n) {
        TInstanceHandOver read;
        EXPECT_EQ(Decode(whole.left(n), read), dsIncomplete) << n;
    }
}

// A file name that is not UTF-8 reaches the running copy with its bytes, never as the name of
// its UTF-8 twin.
TEST(InstanceMessage, NamesKeepTheirBytes)
{
    // The byte 0xFF never occurs in UTF-8, and a plain QString conversion would replace it for
    // good. The check therefore compares the bytes after encoding the name again.
    const QString stray = KeptBytesUtf8::Decode(QByteArrayView("/w/bad\xFF.sql"));
    TInstanceHandOver read;
    ASSERT_EQ(Decode(Encode({QStringLiteral("/w"), {stray}}), read), dsComplete);
    ASSERT_EQ(read.Arguments.size(), 1);
    EXPECT_EQ(KeptBytesUtf8::Encode(read.Arguments.at(0)), QByteArray("/w/bad\xFF.sql"));
}

TEST(InstanceMessage, ForeignOrDamagedBytesAreRefused)
{
    const QByteArray good = Encode({QStringLiteral("/w"), {QStringLiteral("/w/a.sql")}});
    QByteArray otherVersion = good;
    otherVersion[7] = char(99);
    QByteArray hugeCount = Encode({QStringLiteral("/w"), {}});
    // With no arguments the request ends in its count, so the last four bytes can be overwritten.
    // Decode has to answer dsInvalid here; dsIncomplete would keep a reader waiting for arguments
    // that never come.
    qToBigEndian<quint32>(0x7fffffff, hugeCount.data() + hugeCount.size() - 4);
    const struct
    {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"text", QByteArray("GET / HTTP/1.0\r\n\r\n")},
        {"other version", otherVersion},
        {"trailing bytes", good + "x"},
        {"argument count past any request", hugeCount},
        {"too long", QByteArray("TVHO") + QByteArray(MaxRequestBytes, 'a')},
    };
    // The last case holds MaxRequestBytes plus four bytes, so it is just over the limit.
    for (const auto &c : cases) {
        TInstanceHandOver read;
        EXPECT_EQ(Decode(c.data, read), dsInvalid) << c.name;
    }
}

} // namespace
