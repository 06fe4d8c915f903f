/*
 * Computes where a box of a given size goes inside a rectangle.
 */
#include "GridRangeRoutines.h"

QRect PlaceBoxInRect(const QRect &R, int W, int H, TBoxHAlign HAlign)
{
    const int height = R.height();
    int top = R.top();
    // The odd pixel goes above: height 10 and H 5 give an offset of 3.
    if (H < height)
        top += (height - H + 1) / 2;
    int left = R.left();
    switch (HAlign) {
    case TBoxHAlign::Left:
        break;
    case TBoxHAlign::Right:
        left = R.left() + R.width() - W;
        break;
    case TBoxHAlign::Center:
        left = R.left() + (R.width() - W) / 2;
        break;
    }
    return QRect(left, top, W, H);
}
