#pragma once

#include <QColor>

// Colour shifts on the 0..240 luminance scale used for grid lines, gradients and highlights.
namespace GridColors {

// The colour with its luminance shifted by amount (negative darkens); weakly saturated
// colours, or shifts that would leave the scale, adjust the luma instead.
QColor Shadow(const QColor &color, int amount);
QColor Highlight(const QColor &color, int amount);

} // namespace GridColors
