/*
 * Computes the tab outline and the extra width it needs, both from the same inset, so a change to
 * Inset moves the drawing and the layout together. Outline builds one upright path at the origin
 * and a single transform places it.
 */
#include "TabShapePath.h"

#include <QTransform>

#include <cmath>

using OptionTexts::TTabShape;

qreal TTabShapePath::Inset(TTabShape Shape, qreal Height)
{
    switch (Shape) {
    case TTabShape::CutCorner:
        // Height 30 gives a notch of 12, and a slant of 9 below.
        return std::round(Height * 0.4);
    case TTabShape::DoubleSlant:
        return std::round(Height * 0.3);
    case TTabShape::RoundCorners:
        break;
    }
    return 4; // corner radius
}

int TTabShapePath::ExtraWidth(TTabShape Shape, int Height)
{
    switch (Shape) {
    case TTabShape::CutCorner:
        // Half the notch is enough, as it narrows just one corner: 12 adds 6.
        return int(Inset(Shape, Height) / 2);
    case TTabShape::DoubleSlant:
        return int(Inset(Shape, Height));
    case TTabShape::RoundCorners:
        break;
    }
    return 0;
}

QPainterPath TTabShapePath::Outline(const QRectF &Rect, TTabShape Shape, bool Bottom)
{
    // Built for a bar at the top in a rectangle at the origin, then placed (and mirrored).
    const qreal w = Rect.width();
    const qreal h = Rect.height();
    // The limit leaves at least a third of the width as top edge: at width 24 and height 30 the
    // notch shrinks from 12 to 8.
    const qreal inset = std::min(Inset(Shape, h), w / 3);
    QPainterPath p;
    switch (Shape) {
    case TTabShape::CutCorner:
        p.moveTo(0, h);
        p.lineTo(0, 0);
        p.lineTo(w - inset, 0);
        p.lineTo(w, inset);
        p.lineTo(w, h);
        break;
    case TTabShape::DoubleSlant:
        p.moveTo(0, h);
        p.lineTo(inset, 0);
        p.lineTo(w - inset, 0);
        p.lineTo(w, h);
        break;
    case TTabShape::RoundCorners:
        p.moveTo(0, h);
        p.lineTo(0, inset);
        p.quadTo(0, 0, inset, 0);
        p.lineTo(w - inset, 0);
        p.quadTo(w, 0, w, inset);
        p.lineTo(w, h);
        break;
    }
    p.closeSubpath();
    QTransform t;
    // Points are scaled first, then moved, so for a bottom bar y becomes bottom - y: the base at h
    // lands on the rectangle's top edge.
    t.translate(Rect.left(), Bottom ? Rect.bottom() : Rect.top());
    if (Bottom)
        t.scale(1, -1);
    return t.map(p);
}
