/*
 * Turns one key press into a new current cell and top-left without touching a widget. NavigateGrid
 * copies both from its input, moves them in one of two switches, with Ctrl or without, and clamps
 * them only at the end, so the branches may step outside the grid freely. NormalizeGridKey is
 * separate and rewrites a Qt key and its modifiers in place.
 */
#include "resultgrid/gridbase/GridNavigation.h"

#include <algorithm>

namespace {

bool IsTabStop(const GridNavigationInput &in, int col)
{
    // Columns outside the grid count as stops, which ends the arrow loops once they have run off
    // an edge, and the callback only ever gets a valid column.
    if (col < 0 || col >= in.ColCount || !in.TabStop)
        return true;
    return in.TabStop(col);
}

} // namespace

GridNavigationResult NavigateGrid(const GridNavigationInput &in, GridNavKey key, bool shift,
                                  bool ctrl, bool alt)
{
    GridNavigationResult out;
    const int factor = in.RightToLeft ? -1 : 1;
    TGridCoord cur = in.Current;
    TGridCoord tl = in.TopLeft;
    // The distance to the last fully visible column, so a page keeps one column in view: 5..14
    // gives 9 and the next page starts at 14. The minimum of 1 keeps paging moving when a single
    // cell fills the view.
    const int pageWidth = std::max(1, in.LastFullVisibleCol - in.TopLeft.X);
    const int pageHeight = std::max(1, in.LastFullVisibleRow - in.TopLeft.Y);
    const bool rowSelect = in.Options.testFlag(goRowSelect);

    if (ctrl) {
        switch (key) {
        case GridNavKey::PageUp:
            cur.Y = in.TopLeft.Y;
            break;
        case GridNavKey::PageDown:
            cur.Y = in.LastFullVisibleRow;
            break;
        case GridNavKey::Home:
            cur = {in.FixedCols, in.FixedRows};
            out.RepaintAll = in.RightToLeft;
            break;
        case GridNavKey::End:
            cur = {in.ColCount - 1, in.RowCount - 1};
            out.RepaintAll = in.RightToLeft;
            break;
        case GridNavKey::Left:
            if (!rowSelect) {
                cur.X -= pageWidth * factor;
                tl.X -= pageWidth * factor;
            }
            break;
        case GridNavKey::Right:
            if (!rowSelect) {
                cur.X += pageWidth * factor;
                tl.X += pageWidth * factor;
            }
            break;
        case GridNavKey::Up:
            // Scrolls the view alone; the current cell stays where it is.
            tl.Y -= 1;
            break;
        case GridNavKey::Down:
            tl.Y += 1;
            break;
        default:
            break;
        }
    } else {
        switch (key) {
        case GridNavKey::Tab:
            if (alt)
                break;
            // Searches for the next tab stop, wrapping over row ends and from the last row to the
            // first. Coming back to the starting column also ends it, so a grid without another
            // stop moves on by one row instead of looping.
            do {
                if (shift) {
                    cur.X -= 1;
                    if (cur.X < in.FixedCols) {
                        cur.X = in.ColCount - 1;
                        cur.Y -= 1;
                        if (cur.Y < in.FixedRows)
                            cur.Y = in.RowCount - 1;
                    }
                } else {
                    cur.X += 1;
                    if (cur.X >= in.ColCount) {
                        cur.X = in.FixedCols;
                        cur.Y += 1;
                        if (cur.Y >= in.RowCount)
                            cur.Y = in.FixedRows;
                    }
                }
            } while (!IsTabStop(in, cur.X) && cur.X != in.Current.X);
            // Shift only chose the direction here; clearing it lets Shift+Tab move the anchor too.
            shift = false;
            break;
        case GridNavKey::PageUp:
            cur.Y -= pageHeight;
            tl.Y -= pageHeight;
            break;
        case GridNavKey::PageDown:
            cur.Y += pageHeight;
            tl.Y += pageHeight;
            break;
        case GridNavKey::Home:
            if (rowSelect)
                cur.Y = in.FixedRows;
            else
                cur.X = in.FixedCols;
            break;
        case GridNavKey::End:
            if (rowSelect)
                cur.Y = in.RowCount - 1;
            else
                cur.X = in.ColCount - 1;
            break;
        case GridNavKey::Left:
            if (rowSelect) {
                // With whole rows selected the arrow becomes a row move, and factor mirrors it:
                // Left goes up, or down in right-to-left mode.
                cur.Y -= factor;
                break;
            }
            do {
                cur.X -= 1;
                // In the first scrolling row there is no wrap; the column runs below FixedCols and
                // the final clamp brings it back.
                if (cur.X < in.FixedCols && cur.Y > in.FixedRows) {
                    cur.X = in.ColCount - 1;
                    cur.Y -= 1;
                }
            } while (!IsTabStop(in, cur.X) && cur.X != in.Current.X);
            break;
        case GridNavKey::Right:
            if (rowSelect) {
                cur.Y += factor;
                break;
            }
            do {
                cur.X += 1;
                if (cur.X >= in.ColCount && cur.Y < in.RowCount - 1) {
                    cur.X = in.FixedCols;
                    cur.Y += 1;
                }
            } while (!IsTabStop(in, cur.X) && cur.X != in.Current.X);
            break;
        case GridNavKey::Up:
            cur.Y -= 1;
            break;
        case GridNavKey::Down:
            cur.Y += 1;
            break;
        case GridNavKey::F2:
            out.EditorMode = true;
            break;
        default:
            break;
        }
    }

    // MaxTopLeft may lie below the fixed count, and std::clamp needs its lower bound not to exceed
    // the upper one.
    tl.X = std::clamp(tl.X, in.FixedCols, std::max(in.FixedCols, in.MaxTopLeft.X));
    tl.Y = std::clamp(tl.Y, in.FixedRows, std::max(in.FixedRows, in.MaxTopLeft.Y));
    // Needs at least one scrolling column and row, or the bounds would be reversed.
    cur.X = std::clamp(cur.X, in.FixedCols, in.ColCount - 1);
    cur.Y = std::clamp(cur.Y, in.FixedRows, in.RowCount - 1);
    out.Current = cur;
    out.TopLeft = tl;
    out.MoveAnchor = !shift;
    return out;
}

void NormalizeGridKey(int &key, Qt::KeyboardModifiers &modifiers)
{
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
}
