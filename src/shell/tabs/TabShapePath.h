#pragma once

#include "shell/options/OptionTexts.h"

#include <QPainterPath>
#include <QRectF>

// The outline of one tab of the main tab bar in the shape the option "TabStyle" asks for,
// drawn inside the tab's own rectangle (Qt's tab bar lays tabs side by side, so neighbours do
// not overlap as stacked cards would): the top-right corner cut off ("Notched Right Side"),
// both sides slanted inwards towards the top ("Slanted sides"), or rounded top corners. A tab
// bar at the bottom (Bottom) gets the same shape upside down.
class TTabShapePath
{
public:
    static QPainterPath Outline(const QRectF &Rect, OptionTexts::TTabShape Shape, bool Bottom);
    // Width a tab adds to its caption's so the caption stays clear of a slant or the notch.
    static int ExtraWidth(OptionTexts::TTabShape Shape, int Height);
    // How far a slant or the notch reaches into the tab at its top.
    static qreal Inset(OptionTexts::TTabShape Shape, qreal Height);
};
