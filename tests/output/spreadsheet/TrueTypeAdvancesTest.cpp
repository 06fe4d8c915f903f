#include "output/spreadsheet/TrueTypeAdvances.h"

#include <QFile>
#include <QRawFont>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QByteArray Be16(quint16 v)
{
    QByteArray b(2, '\0');
    qToBigEndian(v, b.data());
    return b;
}

QByteArray Be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// A font file with only the tables the reader needs: 1,000 units an em, glyph g as wide as
// 100 * (g + 1) units (the last two share the last width), and a basic-plane map: 'A'..'C'
// by delta to glyphs 1..3, 'x'..'y' through the glyph array to glyphs 5 and 6. WithFullMap
// adds a full map, which must win: 'A'..'C' as before, 'x' to glyph 2, U+1F600 to glyph 4.
QByteArray TinyFont(bool WithFullMap = false)
{
    QByteArray head(54, '\0');
    qToBigEndian<quint16>(1000, head.data() + 18);
    QByteArray hhea(36, '\0');
    qToBigEndian<quint16>(6, hhea.data() + 34);
    QByteArray hmtx;
    for (quint16 g = 0; g < 6; ++g)
        hmtx += Be16(100 * (g + 1)) + Be16(0);
    hmtx += Be16(0); // a side bearing of glyph 6, which shares the last width
    // Segments: A-C (delta), x-y (range offset), the closing 0xFFFF.
    QByteArray sub = Be16(4) + Be16(0) + Be16(0) + Be16(6) + Be16(0) + Be16(0) + Be16(0);
    sub += Be16('C') + Be16('y') + Be16(0xFFFF) + Be16(0);
    sub += Be16('A') + Be16('x') + Be16(0xFFFF);
    sub += Be16(quint16(1 - 'A')) + Be16(0) + Be16(1);
    sub += Be16(0) + Be16(4) + Be16(0); // the second's array starts 4 bytes on
    sub += Be16(5) + Be16(6);           // 'x' -> 5, 'y' -> 6
    qToBigEndian<quint16>(quint16(sub.size()), sub.data() + 2);
    QByteArray cmap = Be16(0) + Be16(1) + Be16(3) + Be16(1) + Be32(12) + sub;
    if (WithFullMap) {
        QByteArray full = Be16(12) + Be16(0) + Be32(16 + 3 * 12) + Be32(0) + Be32(3);
        full += Be32('A') + Be32('C') + Be32(1);
        full += Be32('x') + Be32('x') + Be32(2);
        full += Be32(0x1F600) + Be32(0x1F600) + Be32(4);
        cmap = Be16(0) + Be16(2) + Be16(3) + Be16(1) + Be32(20) + Be16(3) + Be16(10) +
               Be32(20 + quint32(sub.size())) + sub + full;
    }

    const QList<QPair<QByteArray, QByteArray>> tables = {
        {"cmap", cmap}, {"head", head}, {"hhea", hhea}, {"hmtx", hmtx}};
    QByteArray font = Be32(0x00010000) + Be16(quint16(tables.size())) + QByteArray(6, '\0');
    quint32 at = quint32(12 + 16 * tables.size());
    QByteArray body;
    for (const auto &t : tables) {
        font +=
            t.first + Be32(0) + Be32(at + quint32(body.size())) + Be32(quint32(t.second.size()));
        body += t.second;
    }
    return font + body;
}

QString Write(QTemporaryDir &Dir, const QString &Name, const QByteArray &Data)
{
    const QString path = Dir.filePath(Name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Data);
    return path;
}

TEST(TrueTypeAdvances, ReadsWidthsThroughEveryKindOfMap)
{
    QTemporaryDir dir;
    const struct
    {
        char32_t Char;
        quint16 Basic, Full; // units through the basic-plane map alone, and with the full map
    } cases[] = {{U'A', 200, 200},      {U'C', 400, 400},         {U'x', 600, 300},
                 {U'y', 600, 100},      {U'B', 300, 300},         {U'z', 100, 100},
                 {U'\u0416', 100, 100}, {U'\U0001F600', 100, 500}};
    for (const bool full : {false, true}) {
        TTrueTypeAdvances a;
        ASSERT_TRUE(a.Load(Write(dir, "tiny.ttf", TinyFont(full))));
        for (const auto &c : cases)
            EXPECT_EQ(a.Advance(c.Char), full ? c.Full : c.Basic)
                << unsigned(c.Char) << (full ? " full map" : " basic map");
    }
    // 200 + 300 + 600 units at 20 pixels an em, a surrogate pair counted once.
    TTrueTypeAdvances a;
    ASSERT_TRUE(a.Load(Write(dir, "tiny.ttf", TinyFont())));
    EXPECT_DOUBLE_EQ(a.Width(u"ABx", 20), 22);
    EXPECT_DOUBLE_EQ(a.Width(u"A\U0001F600", 20), 6);
}

TEST(TrueTypeAdvances, ABrokenFileIsRefused)
{
    QTemporaryDir dir;
    const QByteArray good = TinyFont();
    const struct
    {
        const char *What;
        QByteArray Data;
    } cases[] = {
        {"empty", {}},
        {"header only", good.left(12)},
        {"cut inside the tables", good.left(good.size() - 20)},
        {"garbage", QByteArray(4096, '\x7f')},
    };
    for (const auto &c : cases) {
        TTrueTypeAdvances a;
        EXPECT_FALSE(a.Load(Write(dir, "broken.ttf", c.Data))) << c.What;
        EXPECT_EQ(a.Width(u"ABC", 20), 0) << c.What;
    }
    TTrueTypeAdvances missing;
    EXPECT_FALSE(missing.Load(dir.filePath("none.ttf")));
}

TEST(TrueTypeAdvances, CarlitoWidthsMatchTheFontEnginesDesignWidths)
{
    const QString path = FindFontFile(QStringLiteral("Carlito-Regular.ttf"));
    if (path.isEmpty())
        GTEST_SKIP() << "fonts-crosextra-carlito is not installed";
    TTrueTypeAdvances a;
    ASSERT_TRUE(a.Load(path));
    QRawFont raw(path, 2048, QFont::PreferNoHinting);
    ASSERT_TRUE(raw.isValid());
    int compared = 0;
    for (char32_t c = 0x20; c < 0x2200; ++c) {
        if (c == 0xA0)
            continue; // counted as a space on purpose
        const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
        if (glyphs.size() != 1 || glyphs[0] == 0)
            continue;
        const QList<QPointF> advances =
            raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
        ASSERT_EQ(a.Advance(c), std::lround(advances[0].x() * raw.unitsPerEm() / 2048))
            << "U+" << std::hex << unsigned(c);
        ++compared;
    }
    EXPECT_GT(compared, 1000);
    EXPECT_EQ(a.Advance(0xA0), a.Advance(0x20));
    // At 11 points and 96 dots per inch the widest digit is 7 pixels, as the spreadsheet
    // programs count a character of Calibri 11.
    double digit = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d)
        digit = std::max(digit, a.Width(QStringView(&d, 1), 11.0 * 96 / 72));
    EXPECT_EQ(std::lround(digit), 7);
}

} // namespace
