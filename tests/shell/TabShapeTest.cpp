// The main tab bar's notched and slanted tabs: the outlines, and what the bar paints with them.
#include "shell/tabs/MainTabBar.h"
#include "shell/tabs/TabShapePath.h"

#include "../support/WindowShot.h"

#include <QImage>

#include <gtest/gtest.h>

using OptionTexts::TTabShape;

namespace {

TEST(TabShapeTest, OutlinesCutAndSlantTheRightCorners)
{
    // A 100 x 30 tab at (10, 5); points near each corner, inside the rectangle.
    const QRectF rect(10, 5, 100, 30);
    // Each probe lies 2 units in from both sides of its corner, so topLeft is (10+2, 5+2). The
    // plain rectangle would hold all four, and a probe drops out only where the shape takes its
    // corner off.
    const QPointF topLeft(12, 7), topRight(108, 7), bottomLeft(12, 33), bottomRight(108, 33),
        middle(60, 20);
    struct Case
    {
        const char *what;
        TTabShape shape;
        bool bottom;
        // What Outline must answer for each probe. On a bottom bar the expected corners are those
        // of the top bar flipped vertically: the notch moves from top right to bottom right, and
        // the slants from the upper pair to the lower pair.
        bool topLeftIn, topRightIn, bottomLeftIn, bottomRightIn;
    };
    const Case cases[] = {
        {"notched, top bar", TTabShape::CutCorner, false, true, false, true, true},
        {"notched, bottom bar", TTabShape::CutCorner, true, true, true, true, false},
        {"slanted, top bar", TTabShape::DoubleSlant, false, false, false, true, true},
        {"slanted, bottom bar", TTabShape::DoubleSlant, true, true, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QPainterPath p = TTabShapePath::Outline(rect, c.shape, c.bottom);
        // Corners may go, but the outline must still reach all four sides of the tab's rectangle.
        EXPECT_EQ(p.boundingRect(), rect);
        EXPECT_TRUE(p.contains(middle));
        EXPECT_EQ(p.contains(topLeft), c.topLeftIn);
        EXPECT_EQ(p.contains(topRight), c.topRightIn);
        EXPECT_EQ(p.contains(bottomLeft), c.bottomLeftIn);
        EXPECT_EQ(p.contains(bottomRight), c.bottomRightIn);
    }
    // A narrow tab keeps a top edge: the slants never cross.
    const QPainterPath narrow =
        TTabShapePath::Outline(QRectF(0, 0, 12, 40), TTabShape::DoubleSlant, false);
    // The probe is the middle of the 12 unit width, 1 unit below the top. It stays inside only if
    // each slant takes less than half the width there.
    EXPECT_TRUE(narrow.contains(QPointF(6, 1)));
}

// The bar's pixels: a red tab in the given shape, or in the style's own rounded shape.
QImage PaintedBar(const QVariant &shape, QRect *firstTab)
{
    TMainTabBar bar;
    bar.TabBackground = [](int) { return std::optional<QColor>(Qt::red); };
    bar.addTab(QStringLiteral("Query 1"));
    bar.addTab(QStringLiteral("Query 2"));
    // Tab 0, the one measured, stays unselected, so its pixels don't come from the look of a
    // current tab.
    bar.setCurrentIndex(1);
    bar.setProperty("TabShape", shape);
    bar.resize(bar.sizeHint());
    *firstTab = bar.tabRect(0);
    // An invalid QVariant stands for the style's own rounded shape, so validity is tested before
    // the number is read.
    SaveWindowShot(bar, shape.isValid()
                            ? (shape.toInt() == int(TTabShape::CutCorner) ? "tabs-notched.png"
                                                                          : "tabs-slanted.png")
                            : "tabs-rounded.png");
    return bar.grab().toImage();
}

bool IsRed(const QImage &img, QPoint p)
{
    const QColor c = img.pixelColor(p);
    // Limits rather than an exact match, because edge smoothing or shading may shift the painted
    // red a little.
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

TEST(TabShapeTest, BarPaintsTheShapeAndWidensSlantedTabs)
{
    QRect round, notched, slanted;
    const QImage roundImg = PaintedBar(QVariant(), &round);
    const QImage notchedImg = PaintedBar(int(TTabShape::CutCorner), &notched);
    const QImage slantedImg = PaintedBar(int(TTabShape::DoubleSlant), &slanted);
    const qreal dpr = notchedImg.devicePixelRatio();
    // tabRect counts logical pixels while the grabbed image holds device pixels. At a ratio of 2,
    // the point (10, 5) is read at (20, 10).
    auto at = [dpr](int x, int y) { return QPoint(int(x * dpr), int(y * dpr)); };

    // The caption keeps its room: slanted tabs are wider than the style's.
    EXPECT_GT(slanted.width(), round.width());
    EXPECT_GE(notched.width(), round.width());

    const QPoint centre = notched.center();
    EXPECT_TRUE(IsRed(notchedImg, at(notched.left() + 4, centre.y() + 4)));
    // The mirrored height at the left edge is checked red two lines on, so a bar painted without
    // red there can't pass for a cut corner.
    EXPECT_FALSE(IsRed(notchedImg, at(notched.right() - 2, notched.top() + 4)))
        << "the top-right corner is cut";
    EXPECT_TRUE(IsRed(notchedImg, at(notched.left() + 4, notched.top() + 5)));

    EXPECT_TRUE(IsRed(slantedImg, at(slanted.center().x(), slanted.center().y() + 4)));
    EXPECT_FALSE(IsRed(slantedImg, at(slanted.left() + 2, slanted.top() + 4)));
    EXPECT_FALSE(IsRed(slantedImg, at(slanted.right() - 2, slanted.top() + 4)));
    // Near the foot the slant has run outwards again: 4 pixels in is red here, while 2 pixels in
    // near the top is not.
    EXPECT_TRUE(IsRed(slantedImg, at(slanted.left() + 4, slanted.bottom() - 3)));
    EXPECT_NE(notchedImg, slantedImg);
}

} // namespace
