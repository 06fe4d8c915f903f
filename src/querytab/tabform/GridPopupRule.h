#pragma once

#include <QPoint>
#include <QString>

// Where the grid's context menu was asked for.
enum class TGridClickKind
{
    General, // a data cell, the keyboard, or any click on a transposed grid
    Caption, // a column caption
    Corner   // the caption of the row-number column
};

// Which items of the grid's context menu show: general items (tag 0) always, column items
// (tag 1: alignment, sorting and column formats) only on a column caption, other tags never;
// nothing at all outside browse mode.
class TGridPopupRule
{
public:
    // MousePos in grid client coordinates; (-1, -1) comes from the keyboard.
    static TGridClickKind Classify(QPoint MousePos, int CaptionHeight, int RowNumberWidth,
                                   bool Transposed);
    static int TagOf(const QString &ActionName);
    static bool ItemVisible(int Tag, TGridClickKind Kind);
};
