// The cell viewers' rules without windows: signatures, the text views, the hex dump, caret
// mapping, line breaks, the viewer choice by field type and the web-address rule.
#include "resultgrid/cellview/CellDetailRule.h"
#include "resultgrid/cellview/FileSignature.h"
#include "resultgrid/cellview/LineBreakChoice.h"
#include "resultgrid/cellview/PicImage.h"
#include "resultgrid/cellview/TextViewRender.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Takes ints because values such as 0xFF do not fit a signed char in a braced list; each is
// narrowed to one byte here.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Copies the code units in the machine's own byte order with no byte order mark. The size is two
// bytes per unit, so a surrogate pair gives four.
QByteArray Utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// Everything a writer hands over, and how many pieces it took.
struct TCollected
{
    QByteArray Text;
    int Pieces = 0;
    // The returned sink holds this object's address, so the object must stay alive and in place
    // until the writer has finished.
    TTextChunkSink Sink()
    {
        return [this](QByteArrayView piece) {
            Text.append(piece);
            ++Pieces;
        };
    }
};

} // namespace

TEST(CellViewRules, SignatureTable)
{
    struct Case
    {
        QByteArray head;
        const char *kind;
        bool image;
    };
    // Pictures are the rows with image set; pdf and the archives have a kind but are no image. The
    // 42 4E row differs from bmp only in its second byte, and plain text checks that an unknown
    // start gives an empty kind.
    const Case cases[] = {
        {Bytes({0xFF, 0xD8, 0xFF}), "", false}, // three bytes are too few
        {Bytes({0xFF, 0xD8, 0xFF, 0xE0}), "jpg", true},
        {Bytes({0x42, 0x4D, 0x00, 0x7F}), "bmp", true},
        {Bytes({0x89, 0x50, 0x4E, 0x47, 0x0D}), "png", true},
        {Bytes({0x47, 0x49, 0x46, 0x38}), "gif", true},
        {Bytes({0x00, 0x00, 0x01, 0x00}), "ico", true},
        {Bytes({0x49, 0x49, 0x2A, 0x00}), "tif", true},
        {Bytes({0x4D, 0x4D, 0x00, 0x2A}), "tif", true},
        {Bytes({0x4D, 0x4D, 0x00, 0x2B}), "tif", true},
        {Bytes({0x49, 0x20, 0x49, 0x01}), "tif", true},
        {Bytes({0x25, 0x50, 0x44, 0x46}), "pdf", false},
        {Bytes({0x50, 0x4B, 0x03, 0x04}), "zip", false},
        {Bytes({0x37, 0x7A, 0xBC, 0xAF}), "7z", false},
        {Bytes({0x1F, 0x8B, 0x08, 0x00}), "gz", false},
        {Bytes({0x42, 0x4E, 0x00, 0x00}), "", false},
        {QByteArray("text"), "", false},
    };
    for (const Case &c : cases) {
        // The value goes on after the signature, except for the too-short one.
        QByteArray data = c.head.size() < 4 ? c.head : c.head + QByteArray("rest");
        QBuffer stream(&data);
        stream.open(QIODevice::ReadOnly);
        // Both calls read the same open stream in turn. If Kind left the position after the
        // signature, IsImageStream would judge the wrong bytes.
        EXPECT_EQ(TFileSignature::Kind(stream), QLatin1String(c.kind)) << c.head.toHex().data();
        EXPECT_EQ(TFileSignature::IsImageStream(stream), c.image) << c.head.toHex().data();
        EXPECT_EQ(stream.pos(), 0) << "the position is kept";
    }
}

TEST(CellViewRules, HexLayoutOf17Bytes)
{
    QByteArray data;
    // The values climb by 15 from 1 to 241, which is 01 to F1 in hex, so each byte in the dump is
    // different and a swap would show.
    for (int i = 0; i < 17; ++i)
        data.append(char(i * 15 + 1));
    TCollected out;
    TTextViewRender::WriteHex(data, out.Sink());
    // Each byte takes three characters, its trailing blank included, and a full line of 16 adds CR
    // LF: 16 x 3 + 2 = 50. The 17th byte brings the length to 53, with no line break after it.
    const QByteArray expected = "01 10 1F 2E 3D 4C 5B 6A 79 88 97 A6 B5 C4 D3 E2 \r\nF1 ";
    EXPECT_EQ(out.Text, expected);
    EXPECT_EQ(TTextViewRender::HexLength(17), expected.size());
    // Caret: byte 16 starts the second line.
    EXPECT_EQ(TTextViewRender::HexCaret(16), 50);
    // Still on the first line, so no line break is counted: 3 x 3 = 9.
    EXPECT_EQ(TTextViewRender::HexCaret(3), 9);
    EXPECT_EQ(TTextViewRender::HexLength(0), 0);
}

TEST(CellViewRules, HexOfALargeValueComesInWholeLinePiecesWithNothingCutOff)
{
    // More than two pieces' worth, and a last line that is not full.
    const qsizetype n = 3 * TTextViewRender::ChunkSize / 3 + 7 * 16 * 1000 + 5;
    QByteArray data(n, Qt::Uninitialized);
    // Fills the whole uninitialised array. The pattern repeats only after 2048 bytes, so
    // neighbouring lines that trade places fail the comparison at the end.
    for (qsizetype i = 0; i < n; ++i)
        data[i] = char((i * 7919) >> 3);
    TCollected out;
    qsizetype largest = 0;
    TTextViewRender::WriteHex(data, [&](QByteArrayView piece) {
        largest = std::max(largest, piece.size());
        // A full line is 50 characters, so each piece must be a multiple of that unless it
        // completes the dump. The sum relies on out.Text not yet holding this piece, so the check
        // has to come before the append.
        EXPECT_EQ(piece.size() % 50 == 0 ||
                      out.Text.size() + piece.size() == TTextViewRender::HexLength(n),
                  true);
        out.Text.append(piece);
        ++out.Pieces;
    });
    // The input is ChunkSize + 112005 bytes and each takes at least three characters, so the dump
    // cannot fit in one piece of the permitted size.
    EXPECT_GT(out.Pieces, 1);
    EXPECT_LE(largest, TTextViewRender::ChunkSize);
    ASSERT_EQ(out.Text.size(), TTextViewRender::HexLength(n));
    // The dump reads back to the same bytes.
    const QByteArray back = QByteArray::fromHex(QByteArray(out.Text).replace("\r\n", ""));
    EXPECT_EQ(back, data);
}

TEST(CellViewRules, TextWithCodesAndItsCaret)
{
    struct Case
    {
        QString text;
        qsizetype sourceCaret;
        QString expected;
        qint64 caret;
    };
    // Carets count UTF-16 units. In the first text the tab grows to four characters, so source
    // caret 2, before B, becomes 1 + 4 = 5. At the end it is 1 + 4 + 1 + 4 + 4 + 2 = 16, as the
    // real CR LF is kept after its codes. A lone CR gets its code but no real line break.
    const Case cases[] = {
        {QStringLiteral("A\tB\r\n"), 0, QStringLiteral("A{>>}B{CR}{LF}\r\n"), 0},
        {QStringLiteral("A\tB\r\n"), 2, QStringLiteral("A{>>}B{CR}{LF}\r\n"), 5},
        {QStringLiteral("A\tB\r\n"), 5, QStringLiteral("A{>>}B{CR}{LF}\r\n"), 16},
        {QString(QChar(0)) + QStringLiteral("x\x7f"), 1, QStringLiteral("\u25A1x\u25A1"), 1},
        {QStringLiteral("a\rb"), 2, QStringLiteral("a{CR}b"), 5},
        {QStringLiteral("\u00e9\U0001F600"), 3, QStringLiteral("\u00e9\U0001F600"), 3},
    };
    for (const Case &c : cases) {
        TCollected out;
        // Starts at a value no row expects, so a caret that is never written fails the comparison.
        qint64 caret = -1;
        const qint64 length =
            TTextViewRender::WriteTextCodes(c.text, c.sourceCaret, &caret, out.Sink());
        EXPECT_EQ(QString::fromUtf8(out.Text), c.expected) << c.text.toStdString();
        // The returned length is in UTF-16 units, not in the bytes written: the last row has 3
        // units but 6 bytes of UTF-8.
        EXPECT_EQ(length, c.expected.size());
        EXPECT_EQ(caret, c.caret) << c.text.toStdString();
    }
}

TEST(CellViewRules, TextWithCodesNeverSplitsASurrogatePair)
{
    // A pair straddling each piece's end: each piece is valid UTF-8 on its own.
    QString text(TTextViewRender::ChunkSize / 2 - 1, u'x');
    // The first pair takes units ChunkSize / 2 - 1 and ChunkSize / 2, so a cut after ChunkSize / 2
    // units would fall between its halves.
    text += QStringLiteral("\U0001F600") + QString(TTextViewRender::ChunkSize / 2, u'y') +
            QStringLiteral("\U0001F600");
    QByteArray all;
    int pieces = 0;
    // The caret pointer may be null when the caller needs no caret.
    TTextViewRender::WriteTextCodes(text, 0, nullptr, [&](QByteArrayView piece) {
        ++pieces;
        // Checked for each piece, because a character cut between two pieces would decode
        // correctly again once they are joined.
        EXPECT_FALSE(QString::fromUtf8(piece).contains(QChar(0xFFFD)));
        all.append(piece);
    });
    EXPECT_GT(pieces, 1);
    EXPECT_EQ(QString::fromUtf8(all), text);
}

TEST(CellViewRules, ViewDecodingsAndUtf8Fallback)
{
    const QString plain = QStringLiteral("Zo\u00eb \u20ac");
    EXPECT_EQ(TTextViewRender::Utf16Text(Utf16(plain)), plain);
    // The preset text shows what the call does with its output: success replaces it, and a failure
    // must leave it untouched.
    QString text = QStringLiteral("kept");
    EXPECT_TRUE(TTextViewRender::Utf8Text(plain.toUtf8(), text));
    EXPECT_EQ(text, plain);
    // Not UTF-8: a lone continuation byte, a cut-off sequence, an over-long form.
    for (const QByteArray &bad : {Bytes({'a', 0x80}), Bytes({'a', 0xE2, 0x82}), Bytes({0xC0, 0xAF}),
                                  Bytes({0x89, 'P', 'N', 'G'})}) {
        // Set again for each input, since the successful call above has overwritten it and every
        // failure is checked against the same start.
        text = QStringLiteral("kept");
        EXPECT_FALSE(TTextViewRender::Utf8Text(bad, text)) << bad.toHex().data();
        EXPECT_EQ(text, QStringLiteral("kept"));
    }
    // A character across the pieces' border is not a fault.
    QByteArray big(TTextViewRender::ChunkSize - 1, 'a');
    // The euro sign is three bytes, E2 82 AC. The first is the last byte of the first ChunkSize
    // bytes and the other two follow the border.
    big += QStringLiteral("\u20ac").toUtf8();
    EXPECT_TRUE(TTextViewRender::Utf8Text(big, text));
    // ChunkSize - 1 letters and one euro sign make ChunkSize characters, though the input is two
    // bytes longer.
    EXPECT_EQ(text.size(), TTextViewRender::ChunkSize);
    // Ansi is Windows-1252: 0x80 is the euro sign.
    EXPECT_EQ(TTextViewRender::AnsiText(Bytes({0x80, 0xE9})), QStringLiteral("\u20ac\u00e9"));
    // The comparison covers the order of the names as well as their spelling.
    EXPECT_EQ(TTextViewRender::ViewNames(),
              QStringList({"Text View", "Text w/ ASCII Codes View", "HEX View", "UTF8 View",
                           "UTF16 View", "Ansi View"}));
}

TEST(CellViewRules, LineBreakDetectionAndJoin)
{
    struct Case
    {
        QString text;
        const char *stored;
        const char *expected;
    };
    // Where the text has a single kind of break, the stored choice differs from the expected one,
    // so returning the stored choice would fail. Text without a break keeps the stored choice.
    const Case cases[] = {
        {QStringLiteral("a\r\nb"), "LF", "CRLF"},    {QStringLiteral("a\rb"), "LF", "CR"},
        {QStringLiteral("a\nb"), "CR", "LF"},        {QStringLiteral("one line"), "CR", "CR"},
        {QStringLiteral("a\nb\rc"), "CRLF", "CRLF"}, // both, apart: the stored choice
        {QStringLiteral("a\n\rb"), "LF", "LF"},      // LF first: not CR LF either
    };
    for (const Case &c : cases)
        EXPECT_EQ(TLineBreakChoice::Detect(c.text, QLatin1String(c.stored)),
                  QLatin1String(c.expected))
            << c.text.toStdString();

    const QStringList lines = {"one", "two", "three"};
    EXPECT_EQ(TLineBreakChoice::Join(lines, "LF"), "one\ntwo\nthree");
    EXPECT_EQ(TLineBreakChoice::Join(lines, "CR"), "one\rtwo\rthree");
    EXPECT_EQ(TLineBreakChoice::Join(lines, "CRLF"), "one\r\ntwo\r\nthree");
    // An unknown name adds no separator, so the lines run together.
    EXPECT_EQ(TLineBreakChoice::Join(lines, "other"), "onetwothree");
}

TEST(CellViewRules, ViewerChoiceByFieldType)
{
    using Choice = TCellDetailRule::TTextViewChoice;
    struct Case
    {
        TFieldType type;
        bool largeObject;
        bool shortText;
        Choice choice;
    };
    // Byte fields open as hex although they are not large objects, blobs open as UTF-8, and the
    // other types here as plain text. No row is both a large object and a short text; numbers and
    // dates are neither.
    const Case cases[] = {
        {ftVarBytes, false, false, {true, tvkHex}},    {ftBytes, false, false, {true, tvkHex}},
        {ftMemo, true, false, {false, tvkText}},       {ftWideMemo, true, false, {false, tvkText}},
        {ftOraClob, true, false, {false, tvkText}},    {ftBlob, true, false, {true, tvkUtf8}},
        {ftOraBlob, true, false, {true, tvkUtf8}},     {ftString, false, true, {false, tvkText}},
        {ftWideString, false, true, {false, tvkText}}, {ftInteger, false, false, {false, tvkText}},
        {ftDateTime, false, false, {false, tvkText}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TCellDetailRule::IsLargeObject(c.type), c.largeObject) << int(c.type);
        EXPECT_EQ(TCellDetailRule::IsShortText(c.type), c.shortText) << int(c.type);
        EXPECT_EQ(TCellDetailRule::TextViewFor(c.type), c.choice) << int(c.type);
    }
}

TEST(CellViewRules, OnlyStrictHttpAddressesWithAHostOpenTheBrowser)
{
    struct Case
    {
        const char *text;
        bool browser;
    };
    const Case cases[] = {
        {"http://example.com", true},
        {"  https://example.com/a?b=c#d  ", true},
        {"HTTP://EXAMPLE.COM/", true},
        {"httpx://example.com", false},
        {"httpx:whatever", false},
        {"http:/no-host", false},
        {"http://", false},
        {"http://exa mple.com", false},
        {"http://example.com/\"; rm -rf ~", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"www.example.com", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TCellDetailRule::IsBrowserUrl(QString::fromUtf8(c.text)), c.browser) << c.text;
}

TEST(CellViewRules, ZoomSizesAndItems)
{
    EXPECT_EQ(TPicImage::ZoomSize(QSize(400, 300), 50), QSize(200, 150));
    // Each side is scaled on its own: 400 x 1.75 = 700 and 300 x 1.75 = 525.
    EXPECT_EQ(TPicImage::ZoomSize(QSize(400, 300), 175), QSize(700, 525));
    // Halves go to the even neighbour: 5 x 0.5 = 2.5 -> 2, 7 x 0.5 = 3.5 -> 4.
    EXPECT_EQ(TPicImage::ZoomSize(QSize(5, 7), 50), QSize(2, 4));
    // 3 x 0.25 = 0.75 rounds to 1 and 1 x 0.25 = 0.25 rounds to 0, so a tiny picture can end up
    // with an empty side; no minimum of one pixel is applied.
    EXPECT_EQ(TPicImage::ZoomSize(QSize(3, 1), 25), QSize(1, 0));
    // Zero means the item holds no percentage, which covers both the fit item and unreadable text
    // such as "x%", so a caller cannot tell the two apart by the result.
    EXPECT_EQ(TPicImage::ZoomPercent("Fit to window"), 0);
    EXPECT_EQ(TPicImage::ZoomPercent("125%"), 125);
    EXPECT_EQ(TPicImage::ZoomPercent("x%"), 0);
    EXPECT_EQ(TPicImage::ZoomItems().size(), 8);
}
