#include "GridPrintLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// Row counts are floors of length ratios; an exact fit must not lose a row to the rounding
// of the decimal gaps (8.8 / 0.2 is 43.99... in binary).
int Fit(double Length, double Pitch)
{
    return int(std::trunc(Length / Pitch + 1e-9));
}

} // namespace

void TGridPrintLayout::Layout()
{
    FTitleGap = TitleShown ? 0.25 : 0;
    FTitleHeight = TitleShown ? TitleFontPoints / 72 + FTitleGap : 0;
    FHeadingHeight = FontPoints / 72 + FVertGap;
    FRecSize = FontPoints / 72;
    FRecHeight = FRecSize + FVertGap;
    const double body = PageHeight - TopMargin - BottomMargin;
    // A title and heading taller than the sheet leave no row on page 1, never fewer.
    FNumRecsOnFirstPage = std::max(0, Fit(body - FTitleHeight - FHeadingHeight, FRecHeight));
    // A font too large for one row still prints one row a page rather than none.
    FNumRecsPerPage = std::max(1, Fit(body - FHeadingHeight, FRecHeight));
    const int R = std::max(0, RowCount);
    if (R > FNumRecsOnFirstPage) {
        NumVPages = 1 + (R - FNumRecsOnFirstPage + FNumRecsPerPage - 1) / FNumRecsPerPage;
        FNumRecsOnLastPage = R - FNumRecsOnFirstPage - (NumVPages - 2) * FNumRecsPerPage;
    } else {
        NumVPages = 1;
        FNumRecsOnLastPage = R;
    }
    LayoutColumns();
    // Without a display column there is nothing to print at all.
    NumPages = NumHPages == 0 ? 0 : NumVPages * NumHPages;
}

void TGridPrintLayout::LayoutColumns()
{
    ColList.clear();
    PageList.clear();
    NumHPages = 0;
    if (ColWidths.isEmpty())
        return;
    PageList.append(TPrnPageInfo{1, 0});
    double position = LeftMargin;
    for (int j = 1; j <= ColWidths.size(); ++j) {
        const double w = ColWidths[j - 1];
        TPrnColInfo col;
        col.Width = w + 0.05 * w + 2 * FHorizGap;
        const double room = PageWidth - RightMargin - position;
        if (col.Width <= room + 1e-9 || j == 1) {
            col.LeftPosition = position;
            position += std::min(col.Width, room);
            col.RightPosition = position;
        } else {
            PageList.last().LastColIndex = j - 1;
            PageList.append(TPrnPageInfo{j, 0});
            col.LeftPosition = LeftMargin;
            col.RightPosition =
                LeftMargin + std::min(col.Width, PageWidth - RightMargin - LeftMargin);
            position = col.RightPosition;
        }
        col.HorizPageNumber = int(PageList.size());
        ColList.append(col);
    }
    PageList.last().LastColIndex = int(ColWidths.size());
    NumHPages = int(PageList.size());
}

int TGridPrintLayout::FirstRowOf(int VertPage) const
{
    return VertPage <= 1 ? 1 : FNumRecsOnFirstPage + (VertPage - 2) * FNumRecsPerPage + 1;
}

int TGridPrintLayout::RowsOn(int VertPage) const
{
    if (VertPage == NumVPages)
        return FNumRecsOnLastPage;
    return VertPage == 1 ? FNumRecsOnFirstPage : FNumRecsPerPage;
}
