#pragma once

#include <QColor>
#include <QString>

#include <optional>

// How a tab of the tab bar is coloured: the saved login's tab colour (inactive tabs lighter),
// else under a dark style the button face, else the style's own paint.
struct TTabPaintInput
{
    QString LoginTabColor; // the saved login's colour name; empty without a login
    bool DarkTheme = false;
    QColor ButtonFace; // the dark style's button face
    bool Active = false;
    bool Dirty = false;
    bool Busy = false;
    bool ShowTabIcons = true;
};

class TTabPaintRule
{
public:
    // Hue-lightness-saturation lightening with lightness counted 0 to 240; the result never
    // goes past 240 (white).
    static QColor Lighten(const QColor &Color, int Points);
    // The fill; none: the style paints the tab.
    static std::optional<QColor> Background(const TTabPaintInput &In);
    // The text colour; none: the style's.
    static std::optional<QColor> TextColor(const TTabPaintInput &In);
};
