// Drawing helpers and automatic sizing of the result grid.
#include "DataGridTestGrid.h"

#include "resultgrid/grid/CellTextCache.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

TEST(DataGridDraw, ControlCharactersMadeVisible)
{
    struct Case
    {
        QString in, out;
    };
    const Case cases[] = {
        {QStringLiteral("a\tb\r\nc"), QString::fromUtf8("a\u2192b\u200B\u00B6c")},
        {QString(QChar(28)) + QChar(31) + QChar(27), QString::fromUtf8("\u25A1\u25A1") + QChar(27)},
        {QStringLiteral("plain"), QStringLiteral("plain")},
    };
    for (const Case &c : cases) {
        QString text = c.in;
        const QString shared = text; // a shared copy keeps its text
        TDataGrid::MakeControlCharsVisible(text);
        EXPECT_EQ(text, c.out);
        EXPECT_EQ(shared, c.in);
    }
}

TEST(DataGridDraw, LaidOutTextsAreReusedAndBounded)
{
    TCellTextCache cache(1000);
    QImage img(200, 40, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const QRect r(0, 0, 200, 20);
    cache.Draw(p, r, QStringLiteral("one"), Qt::AlignLeft, true);
    cache.Draw(p, r, QStringLiteral("one"), Qt::AlignLeft, true);
    EXPECT_EQ(cache.Size(), 1);
    for (int i = 0; i < 20; ++i)
        cache.Draw(p, r, QString::number(i), Qt::AlignRight, true);
    EXPECT_LT(cache.Size(), 21);
    EXPECT_LE(cache.Bytes(), 1000);
    // A text that needs shaping (a combining mark) and one too long for the bound still draw.
    cache.Draw(p, QRect(0, 20, 100, 20), QString::fromUtf8("e\u0301\u0301x"), Qt::AlignLeft, true);
    cache.Draw(p, QRect(0, 20, 100, 20), QString(900, u'w'), Qt::AlignLeft, true);
    EXPECT_LE(cache.Bytes(), 1000);
    p.end();
    // Something was drawn at the right edge for the right-aligned texts.
    bool inked = false;
    for (int x = 190; x < 200 && !inked; ++x)
        for (int y = 0; y < 20 && !inked; ++y)
            inked = qGray(img.pixel(x, y)) < 128;
    EXPECT_TRUE(inked);
}

TEST(DataGridDraw, AutoSizeRowBarLargeObjectsAndCaps)
{
    DataGridTestGrid g(3, 1234);
    g.ShowFocused();
    const QFontMetrics fm(g.font());
    g.AutoSize(astRowbarOnly, asrVisible, -1);
    EXPECT_EQ(g.ColWidths(0), fm.horizontalAdvance(QStringLiteral("123588")) + 6);
    EXPECT_EQ(g.DefaultRowHeight(), fm.height() + 4);

    // A large-object column never grows past 400; a very long text is capped.
    g.GetColInfo(1, citData)->DataType = 15;
    g.OnGetCellData = [](TDataGrid *, int c, int, bool, TCellValue &v) {
        v = QString(c == 3 ? 5000 : 200, u'w');
    };
    g.AutoSize(astBoth, asrVisible, -1);
    EXPECT_EQ(g.ColWidths(1), 400);
    const int F = g.ColWidths(0);
    const int maxW = 18 * fm.horizontalAdvance(QStringLiteral("M"));
    EXPECT_EQ(g.ColWidths(3), std::max(g.viewport()->width() - F - 30, maxW));
    EXPECT_LE(g.ColWidths(2), g.viewport()->width());

    // Without a data callback only the row bar is sized.
    g.OnGetCellData = nullptr;
    g.SetColWidths(2, 77);
    g.AutoSize(astBoth, asrAll, -1);
    EXPECT_EQ(g.ColWidths(2), 77);
}

TEST(DataGridDraw, MarkersFollowTheCurrentRowAndTheRecordInEdit)
{
    DataGridTestGrid g(2, 3, gmEditInsert);
    g.ShowFocused();
    auto markerInked = [&](int row) {
        const QImage img = g.viewport()->grab().toImage();
        const QRect r = g.CellRect(0, row);
        for (int x = r.left(); x < r.left() + r.height(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (qGray(img.pixel(x, y)) < 100)
                    return true;
        return false;
    };
    EXPECT_TRUE(markerInked(1)); // current row
    EXPECT_FALSE(markerInked(2));
    EXPECT_TRUE(markerInked(4)); // the insert row always has its plus
}
