// The row-marker icon font: embedded, registered on first use, drawable.
#include "resultgrid/iconfont/KVFontAwesome.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

TEST(GridIconFont, RegisteredUnderItsFamilyAndDrawsInsideTheBox)
{
    TKVFontAwesome &font = GridIconFont();
    EXPECT_EQ(font.Family(), "FontAwesome");
    EXPECT_EQ(&GridIconFont(), &font); // one instance
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("FontAwesome")));

    // The chevron drawn centred into a 14 x 14 box marks pixels inside it and leaves the
    // painter's pen as it was.
    QImage img(40, 40, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::green);
    const QRect box(13, 13, 14, 14);
    font.DrawChar(p, QChar(0xF054), box, 12, Qt::black, KVHCenter, KVVCenter);
    EXPECT_EQ(p.pen().color(), QColor(Qt::green));
    p.end();
    int inside = 0, outside = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (qGray(img.pixel(x, y)) < 128)
                (box.adjusted(-1, -1, 1, 1).contains(x, y) ? inside : outside)++;
        }
    }
    EXPECT_GT(inside, 5);
    EXPECT_EQ(outside, 0);
}
