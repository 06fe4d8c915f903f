#pragma once

#include "resultgrid/gridbase/GridTypes.h"

#include <QRect>

// Small integer and rectangle routines the result grid shares.

inline TGridRect MakeGridRect(int Left, int Top, int Right, int Bottom)
{
    return TGridRect{Left, Top, Right, Bottom};
}

// Inclusive on both bounds.
inline bool IsBetween(int Value, int Low, int High)
{
    return Value >= Low && Value <= High;
}

inline bool IsCellInRect(int ACol, int ARow, const TGridRect &R)
{
    return IsBetween(ACol, R.Left, R.Right) && IsBetween(ARow, R.Top, R.Bottom);
}

enum class TBoxHAlign
{
    Left,
    Right,
    Center
};

// Places a W x H box inside R: vertically centred (rounded up) when H is below R's height,
// else at R's top; horizontally at the left edge, the right edge or centred.
QRect PlaceBoxInRect(const QRect &R, int W, int H, TBoxHAlign HAlign);
