#include "editoraids/completion/PopupFrame.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

TEST(PopupFrame, StaysInsideItsWindow)
{
    QWidget window;
    window.resize(400, 300);
    TPopupFrame frame(&window, QSize(100, 80), QSize(300, 250));
    frame.resize(150, 120);
    struct Case
    {
        QPoint below;
        int lineTop;
        QRect expected;
    } cases[] = {
        {{10, 40}, 20, {10, 40, 150, 120}},    // room under the line
        {{10, 250}, 230, {10, 110, 150, 120}}, // no room under it: above the line
        {{350, 40}, 20, {250, 40, 150, 120}},  // pushed back from the right edge
        {{-30, 290}, 5, {0, 180, 150, 120}},   // no room above either: kept inside
    };
    for (const Case &c : cases) {
        frame.PlaceAt(c.below, c.lineTop);
        EXPECT_EQ(frame.geometry(), c.expected) << c.below.x() << "," << c.below.y();
    }
    // A window smaller than the pop-up: it shrinks, down to its minimum, at the top left.
    window.resize(90, 70);
    frame.PlaceAt({5, 5}, 0);
    EXPECT_EQ(frame.geometry(), QRect(0, 0, 100, 80));
}

TEST(PopupFrame, ResizedFromItsEdgesWithinItsLimits)
{
    QWidget window;
    window.resize(600, 500);
    TPopupFrame frame(&window, QSize(100, 80), QSize(300, 250));
    frame.setGeometry(100, 100, 150, 120);
    window.show();
    frame.show();
    // Drag the right edge 50 px, then the bottom-right corner far beyond the maximum.
    QTest::mousePress(&frame, Qt::LeftButton, {}, QPoint(148, 60));
    QMouseEvent move(QEvent::MouseMove, QPointF(198, 60), frame.mapToGlobal(QPointF(198, 60)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&frame, &move);
    QTest::mouseRelease(&frame, Qt::LeftButton, {}, QPoint(198, 60));
    EXPECT_EQ(frame.geometry(), QRect(100, 100, 200, 120));
    QTest::mousePress(&frame, Qt::LeftButton, {}, QPoint(198, 118));
    QMouseEvent far(QEvent::MouseMove, QPointF(598, 498), frame.mapToGlobal(QPointF(598, 498)),
                    Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&frame, &far);
    QTest::mouseRelease(&frame, Qt::LeftButton, {}, QPoint(598, 498));
    EXPECT_EQ(frame.geometry(), QRect(100, 100, 300, 250));
    // A press inside (not on an edge) resizes nothing.
    QTest::mousePress(&frame, Qt::LeftButton, {}, QPoint(50, 50));
    QMouseEvent inside(QEvent::MouseMove, QPointF(80, 80), frame.mapToGlobal(QPointF(80, 80)),
                       Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&frame, &inside);
    EXPECT_EQ(frame.geometry(), QRect(100, 100, 300, 250));
}
