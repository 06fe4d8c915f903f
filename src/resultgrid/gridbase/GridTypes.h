/*
 * Shared vocabulary of the grid: cell coordinates and rectangles, flag sets for options and draw
 * state, enums for states, styles and scroll input, the grid's exception with its messages, and a
 * rounding multiply-divide. The flag enums are combined through QFlags. The scoped enums are each
 * followed by using enum, so their values can be written without the type name.
 */
#pragma once

#include "platform/Exception.h"

#include <QFlags>
#include <QString>

#include <cstdint>

// Cell coordinate: X is the column, Y the row, both from 0 (fixed cells included).
struct TGridCoord
{
    int X = 0;
    int Y = 0;
    friend bool operator==(const TGridCoord &, const TGridCoord &) = default;
};

// Inclusive cell rectangle.
struct TGridRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    TGridCoord TopLeft() const { return {Left, Top}; }
    TGridCoord BottomRight() const { return {Right, Bottom}; }
    // Both edges count as inside, so a default rectangle contains cell (0, 0).
    bool Contains(int col, int row) const
    {
        return col >= Left && col <= Right && row >= Top && row <= Bottom;
    }
    friend bool operator==(const TGridRect &, const TGridRect &) = default;
};

// Orders the corners on each axis, so they can come in any order: (5, 2) and (3, 7) give columns
// 3..5 and rows 2..7.
inline TGridRect GridRect(TGridCoord a, TGridCoord b)
{
    TGridRect r;
    r.Left = a.X < b.X ? a.X : b.X;
    r.Right = a.X < b.X ? b.X : a.X;
    r.Top = a.Y < b.Y ? a.Y : b.Y;
    r.Bottom = a.Y < b.Y ? b.Y : a.Y;
    return r;
}

// Each option must keep a bit of its own, because they are joined in one TGridOptions value and
// tested singly.
enum TGridOption : uint32_t
{
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goDrawFocusSelected = 1u << 5,
    goRowSizing = 1u << 6,
    goColSizing = 1u << 7,
    goRowMoving = 1u << 8,
    goColMoving = 1u << 9,
    goEditing = 1u << 10,
    goTabs = 1u << 11,
    // Under this option NavigateGrid makes Left, Right, Home and End move by rows and ignores
    // Ctrl+Left and Ctrl+Right.
    goRowSelect = 1u << 12,
    goAlwaysShowEditor = 1u << 13,
    goThumbTracking = 1u << 14,
    goFixedColClick = 1u << 15,
    goFixedRowClick = 1u << 16,
    goFixedHotTrack = 1u << 17,
    goFixedColDefAlign = 1u << 18,
    goFixedRowDefAlign = 1u << 19,
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

enum TGridDrawStateItem : uint32_t
{
    gdSelected = 1u << 0,
    gdFocused = 1u << 1,
    gdFixed = 1u << 2,
    gdRowSelected = 1u << 3,
    gdHotTrack = 1u << 4,
    gdPressed = 1u << 5,
    gdEditing = 1u << 6,
};
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

enum class TGridState
{
    gsNormal,
    gsSelecting,
    gsRowSizing,
    gsColSizing,
    gsRowMoving,
    gsColMoving
};
using enum TGridState;

enum class TGridDrawingStyle
{
    gdsClassic,
    gdsThemed,
    gdsGradient
};
using enum TGridDrawingStyle;

enum class TAlignment
{
    taLeftJustify,
    taRightJustify,
    taCenter
};
using enum TAlignment;

enum class TEditStyle
{
    esSimple,
    esEllipsis,
    esPickList,
    esPickListForce
};
using enum TEditStyle;

enum class TScrollStyle
{
    ssNone,
    ssHorizontal,
    ssVertical,
    ssBoth
};
using enum TScrollStyle;

enum class TBorderStyle
{
    bsNone,
    bsSingle
};
using enum TBorderStyle;

// Scroll-bar input codes.
enum class TScrollCode
{
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    // ApplyScrollCode moves on this code whatever thumbTracking says, but on scTrack only when it
    // is set.
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll
};
using enum TScrollCode;

enum class TScrollBarKind
{
    sbHorizontal,
    sbVertical
};
using enum TScrollBarKind;

// The fixed cell (range) under the mouse; Rect all -1 when none.
struct THotTrackCellInfo
{
    bool Pressed = false;
    int Button = 0;
    // With edges of -1 Contains is false for every real cell, as those start at 0.
    TGridRect Rect{-1, -1, -1, -1};
};

TAVRIMOOR_EXCEPTION(EInvalidGridOperation, Exception);

namespace GridMessages {
inline const char *const IndexOutOfRange = "Grid index out of range";
inline const char *const TooManyDeleted = "Too many rows or columns deleted";
inline const char *const GridTooLarge = "Grid too large for operation";
inline const char *const FixedColTooBig = "Fixed column count must be less than column count";
inline const char *const FixedRowTooBig = "Fixed row count must be less than row count";
} // namespace GridMessages

// Does not return, so callers use it as a guard with no return after it. The message is read as
// Latin-1.
[[noreturn]] inline void InvalidGridOperation(const char *message)
{
    throw EInvalidGridOperation(QString::fromLatin1(message));
}

// Timer identifiers: 1 is the base grid's selection/move scrolling; derived grids use others.
inline constexpr int GridSelectionTimerId = 1;
inline constexpr int GridSelectionTimerInterval = 60;

// Multiply-divide with a 64-bit intermediate, rounded half away from zero.
inline int MulDivRound(int64_t value, int64_t mul, int64_t div)
{
    if (div == 0)
        return -1;
    // The product must fit 64 bits and the quotient an int, since neither is checked.
    int64_t p = value * mul;
    bool negative = (p < 0) != (div < 0);
    int64_t ap = p < 0 ? -p : p;
    int64_t ad = div < 0 ? -div : div;
    // Works on absolute values and restores the sign afterwards: -7 * 1 / 2 gives (7 + 1) / 2 = 4,
    // then -4.
    int64_t q = (ap + ad / 2) / ad;
    return int(negative ? -q : q);
}
