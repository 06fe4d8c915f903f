#include "resultgrid/gridbase/GridColors.h"

#include <algorithm>

namespace GridColors {

namespace {

QColor ShiftLuminance(const QColor &color, int amount)
{
    // Qt's HSL lightness runs 0..255; the shift is given on a 0..240 scale.
    QColor hsl = color.toHsl();
    const int saturation240 = hsl.hslSaturation() * 240 / 255;
    const int lum240 = hsl.lightness() * 240 / 255;
    const int shifted = lum240 + amount;
    if (saturation240 < 160 || shifted < 0 || shifted > 240) {
        // Luma adjustment: move each channel by the same share of the scale.
        const int delta = amount * 255 / 240;
        return QColor(std::clamp(color.red() + delta, 0, 255),
                      std::clamp(color.green() + delta, 0, 255),
                      std::clamp(color.blue() + delta, 0, 255));
    }
    hsl.setHsl(hsl.hslHue(), hsl.hslSaturation(), std::clamp(shifted * 255 / 240, 0, 255));
    return hsl.toRgb();
}

} // namespace

QColor Shadow(const QColor &color, int amount)
{
    return ShiftLuminance(color, amount);
}

QColor Highlight(const QColor &color, int amount)
{
    return ShiftLuminance(color, amount);
}

} // namespace GridColors
