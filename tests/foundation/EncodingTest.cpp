/*
 * Checks how text is turned into bytes and back, and how an encoding is recognised from a name or
 * from raw bytes. The ANSI tests convert between QString and windows-1252, the name tests query
 * the shared EncodingManager, and the remaining tests judge bytes by whether they form UTF-8 and
 * by a leading mark. Bytes are written as hex digits through hex(). A default TEncoding stands for
 * no encoding and is the expected answer wherever a lookup finds nothing without raising.
 */
#include "FileBytesTestUtil.h"
#include "foundation/encoding/EncodingManager.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

using namespace FileBytesTest;

TEST(EncodingAnsi, CodePageIsWindows1252)
{
    // Every later check needs the converter, so the test stops here with a clear reason when it is
    // absent.
    ASSERT_TRUE(TEncoding::IsAnsiCodePageAvailable())
        << "this Qt build has no windows-1252 converter (ICU missing?)";
    const TEncoding ansi = TEncoding::ANSI();
    EXPECT_EQ(ansi.GetBytes(QString::fromUtf8("€")), hex("80"));
    // The trade mark sign is byte 99 in windows-1252 but has no place in Latin-1, so this tells
    // the two code pages apart.
    EXPECT_EQ(ansi.GetBytes(QString::fromUtf8("aé™")), hex("61e999"));
    EXPECT_EQ(ansi.GetString(hex("80e99f")), QString::fromUtf8("€éŸ"));
    // Characters the code page cannot hold become "?", a non-BMP character one "?".
    EXPECT_EQ(ansi.GetBytes(QString::fromUtf8("a\u4e00b😀c")), QByteArray("a?b?c"));
    EXPECT_TRUE(TEncoding::IsAnsiText(QString::fromUtf8("Größe €5")));
    EXPECT_FALSE(TEncoding::IsAnsiText(QString::fromUtf8("Ā")));
    EXPECT_FALSE(TEncoding::IsAnsiText(QString::fromUtf8("😀")));
    // Every byte survives a round trip through the text.
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    // Windows-1252 assigns no character to 81, 8d, 8f, 90 and 9d. Those bytes must still decode to
    // something that encodes back to them, not to "?".
    EXPECT_EQ(ansi.GetBytes(ansi.GetString(all)), all);
}

TEST(EncodingManagerNames, ListsAndDisplayNames)
{
    // Names containing a space are quoted, as in a CSV line. Auto-Detect is offered for loading
    // only.
    EXPECT_EQ(EncodingManager.GetLoadEncodingsCSVList(),
              QStringLiteral("Auto-Detect,ANSI,UTF-8,\"UTF-8 with BOM\",UTF-16LE,UTF-16BE"));
    EXPECT_EQ(EncodingManager.GetSaveEncodingsCSVList(false),
              QStringLiteral("ANSI,UTF-8,\"UTF-8 with BOM\",UTF-16LE,UTF-16BE"));
    EXPECT_EQ(EncodingManager.GetSaveEncodingsCSVList(true),
              EncodingManager.GetSaveEncodingsCSVList(false));

    struct Case
    {
        TEncoding encoding;
        const char *name;
    };
    // UTF-8 appears twice, with and without the mark, and the comparison below has to keep the two
    // apart.
    const Case cases[] = {
        {TEncoding::BigEndianUnicode(), "UTF-16BE"},
        {UTF8WithoutBOMEncoding, "UTF-8"},
        {TEncoding::UTF8(), "UTF-8 with BOM"},
        {TEncoding::Unicode(), "UTF-16LE"},
        {TEncoding::ANSI(), "ANSI"},
        {TEncoding(), ""},
    };
    for (const Case &c : cases) {
        const QString name = EncodingManager.GetEncodingDisplayName(c.encoding);
        EXPECT_EQ(name, QString::fromLatin1(c.name));
        // A displayed name leads back to its encoding.
        EXPECT_EQ(EncodingManager.GetEncodingFromName(name), c.encoding) << c.name;
    }
}

TEST(EncodingManagerNames, LookupAndAliases)
{
    struct Case
    {
        const char *name;
        TEncoding encoding;
    };
    // Lookup ignores case but knows only some aliases: the "UTF8 ..." spellings give no encoding
    // here, although GetStandardEncodingName accepts them below. Auto-Detect is in the load list,
    // yet it names no encoding either.
    const Case lookups[] = {
        {"unicode", TEncoding::Unicode()},
        {"Unicode Big Endian", TEncoding::BigEndianUnicode()},
        {"utf-8 without bom", UTF8WithoutBOMEncoding},
        {"utf-8 WITH bom", TEncoding::UTF8()},
        {"ansi", TEncoding::ANSI()},
        {"UTF8 NOBOM", TEncoding()},
        {"UTF8 WITH BOM", TEncoding()},
        {"Auto-Detect", TEncoding()},
        {"Latin1", TEncoding()},
    };
    for (const Case &c : lookups)
        EXPECT_EQ(EncodingManager.GetEncodingFromName(QString::fromLatin1(c.name)), c.encoding)
            << c.name;

    TEncoding chosen = TEncoding::ANSI();
    EncodingManager.GetEncodingInfoFromSaveDialogEncodingChoice(QStringLiteral("UTF-16BE"), chosen);
    EXPECT_EQ(chosen, TEncoding::BigEndianUnicode());
    // An unknown choice clears the variable; the previous encoding is not kept.
    EncodingManager.GetEncodingInfoFromSaveDialogEncodingChoice(QStringLiteral("nope"), chosen);
    EXPECT_TRUE(chosen.isNull());

    // Aliases become the displayed name, whereas a name that is already standard comes back as
    // typed, so "utf-16le" keeps its small letters.
    const std::pair<const char *, const char *> standard[] = {
        {"utf8 nobom", "UTF-8"},       {"UTF-8 NOBOM", "UTF-8"},
        {"utf8 without bom", "UTF-8"}, {"Utf8 With Bom", "UTF-8 with BOM"},
        {"UNICODE", "UTF-16LE"},       {"unicode big endian", "UTF-16BE"},
        {"utf-16le", "utf-16le"},      {"ansi", "ansi"},
    };
    for (const auto &[input, expected] : standard)
        EXPECT_EQ(EncodingManager.GetStandardEncodingName(QString::fromLatin1(input)),
                  QString::fromLatin1(expected))
            << input;
    // Unlike GetEncodingFromName, which returns a null encoding, this lookup raises on an unknown
    // name.
    try {
        EncodingManager.GetStandardEncodingName(QStringLiteral("Latin1"));
        FAIL() << "expected an exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Encoding Latin1 not found."));
    }
}

TEST(EncodingContentTest, WellFormedUtf8)
{
    struct Case
    {
        QByteArray bytes;
        TEncodeType type;
    };
    // Bytes below 80 alone give etUSASCII, well-formed multi-byte sequences give etUTF8, and one
    // malformed sequence anywhere makes the whole text etANSI, even after a valid character and
    // ten letters. The upper limit is exact: f48fbfbf is U+10FFFF, while f4908080 would be 110000
    // hex.
    const Case cases[] = {
        {QByteArray(), etUSASCII},
        {QByteArray("plain ascii text, long enough to skip in fours"), etUSASCII},
        {hex("c3a9"), etUTF8},
        {hex("e9"), etANSI},
        {hex("e282"), etANSI},     // truncated at the very end
        {hex("41e282"), etANSI},   // truncated after ASCII
        {hex("c080"), etANSI},     // overlong
        {hex("c1bf"), etANSI},     // overlong
        {hex("e08080"), etANSI},   // overlong three-byte form
        {hex("f08f8080"), etANSI}, // overlong four-byte form
        {hex("f5808080"), etANSI}, // beyond U+10FFFF
        {hex("f4908080"), etANSI}, // beyond U+10FFFF
        {hex("f48fbfbf"), etUTF8}, // U+10FFFF
        {hex("eda080"), etUTF8},   // an encoded surrogate counts as UTF-8
        {hex("80"), etANSI},       // lone continuation byte
        {hex("c341"), etANSI},     // continuation missing
        {hex("e2a8"), etANSI},     // truncated
        {hex("f09f9880"), etUTF8}, // emoji
        {QByteArray("abcdefgh") + hex("c3a9"), etUTF8},
        {hex("c3a9") + QByteArray("abcdefghij") + hex("e9"), etANSI},
        {hex("c3a9") + QByteArray("abcdefghij"), etUTF8},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TEncodingManager::TryDetectEncoding(c.bytes), c.type) << c.bytes.toHex().data();
    // A null pointer counts as empty text whatever length is passed with it.
    EXPECT_EQ(TEncodingManager::TryDetectEncoding(nullptr, 5), etUSASCII);
    // Pure ASCII is treated as UTF-8 without a mark, so both types lead to the same encoding.
    EXPECT_EQ(EncodingForEncodeType(etUSASCII), UTF8WithoutBOMEncoding);
    EXPECT_EQ(EncodingForEncodeType(etUTF8), UTF8WithoutBOMEncoding);
    EXPECT_EQ(EncodingForEncodeType(etANSI), TEncoding::ANSI());
}

TEST(EncodingPreamble, EachMarkNamesItsEncoding)
{
    struct Case
    {
        QByteArray bytes;
        TEncoding encoding;
        qsizetype length;
    };
    // fffe0000 is also how a UTF-32 little-endian mark begins; it is read as UTF-16LE, with a
    // length of 2. An incomplete mark such as efbb counts as none.
    const Case cases[] = {
        {hex("efbbbf41"), TEncoding::UTF8(), 3},
        {hex("fffe4100"), TEncoding::Unicode(), 2},
        {hex("feff0041"), TEncoding::BigEndianUnicode(), 2},
        {hex("fffe0000"), TEncoding::Unicode(), 2},
        {hex("efbb"), TEncoding(), 0},
        {QByteArray("abc"), TEncoding(), 0},
    };
    for (const Case &c : cases) {
        // Starts at -1 to prove that the length is written even when no mark is found, as 0.
        qsizetype length = -1;
        EXPECT_EQ(TEncoding::FromPreamble(c.bytes, &length), c.encoding) << c.bytes.toHex().data();
        EXPECT_EQ(length, c.length);
        if (c.encoding) {
            EXPECT_TRUE(c.bytes.startsWith(c.encoding.GetPreamble()));
        }
    }
    EXPECT_TRUE(UTF8WithoutBOMEncoding.GetPreamble().isEmpty());
    EXPECT_TRUE(TEncoding::ANSI().GetPreamble().isEmpty());
    // Decoding never eats a second mark that belongs to the text.
    EXPECT_EQ(TEncoding::UTF8().GetString(hex("efbbbf41")), QString(QChar(0xFEFF)) + u'A');
}
