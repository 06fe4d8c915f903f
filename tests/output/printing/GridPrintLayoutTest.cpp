#include "output/printing/GridPrintLayout.h"

#include <gtest/gtest.h>

namespace {

// Letter with one-inch margins, 9-point font: rows 0.2" apart, 9" of body.
TGridPrintLayout Letter(int Rows, QList<double> Cols, bool Title = true)
{
    TGridPrintLayout l;
    l.RowCount = Rows;
    l.ColWidths = Cols;
    l.TitleShown = Title;
    l.Layout();
    return l;
}

TEST(GridPrintLayoutTest, PitchesFollowTheFontSize)
{
    const TGridPrintLayout l = Letter(10, {1.0});
    EXPECT_DOUBLE_EQ(l.FRecHeight, 0.2);
    EXPECT_DOUBLE_EQ(l.FHeadingHeight, 0.2);
    EXPECT_DOUBLE_EQ(l.FTitleHeight, 13.0 / 72 + 0.25);
    // (9 - 0.2) / 0.2 is an exact fit of 44 rows.
    EXPECT_EQ(l.FNumRecsPerPage, 44);
    EXPECT_EQ(l.FNumRecsOnFirstPage, 41);
    // No title (empty or switched off): page 1 holds as many rows as the others.
    const TGridPrintLayout untitled = Letter(10, {1.0}, false);
    EXPECT_EQ(untitled.FTitleHeight, 0);
    EXPECT_EQ(untitled.FNumRecsOnFirstPage, 44);
}

TEST(GridPrintLayoutTest, VerticalPagesNeverEndEmpty)
{
    struct Case
    {
        int rows, vpages, lastRows;
    } cases[] = {
        {0, 1, 0},            // headings only
        {41, 1, 41},          // page 1 exactly full
        {42, 2, 1},           // one row spills
        {41 + 44, 2, 44},     // exactly one more full page
        {41 + 2 * 44, 3, 44}, // exactly two more full pages
        {41 + 2 * 44 + 1, 4, 1},
    };
    for (const Case &c : cases) {
        const TGridPrintLayout l = Letter(c.rows, {1.0});
        EXPECT_EQ(l.NumVPages, c.vpages) << c.rows;
        EXPECT_EQ(l.FNumRecsOnLastPage, c.lastRows) << c.rows;
        EXPECT_EQ(l.RowsOn(l.NumVPages), c.lastRows) << c.rows;
        int total = 0;
        for (int v = 1; v <= l.NumVPages; ++v) {
            EXPECT_EQ(l.FirstRowOf(v), total + 1) << c.rows << " page " << v;
            total += l.RowsOn(v);
        }
        EXPECT_EQ(total, c.rows);
    }
}

TEST(GridPrintLayoutTest, PagesRunAcrossThenDown)
{
    // Three columns of 5" (5.35" on paper) need one horizontal page each; 50 rows need two
    // vertical pages.
    const TGridPrintLayout l = Letter(50, {5.0, 5.0, 5.0});
    ASSERT_EQ(l.NumHPages, 3);
    ASSERT_EQ(l.NumVPages, 2);
    ASSERT_EQ(l.NumPages, 6);
    const std::pair<int, int> order[] = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}};
    for (int p = 1; p <= 6; ++p) {
        EXPECT_EQ(l.VertPageOf(p), order[p - 1].first) << p;
        EXPECT_EQ(l.HorizPageOf(p), order[p - 1].second) << p;
    }
    for (int h = 0; h < 3; ++h) {
        EXPECT_EQ(l.PageList[h].FirstColIndex, h + 1);
        EXPECT_EQ(l.PageList[h].LastColIndex, h + 1);
        EXPECT_EQ(l.ColList[h].HorizPageNumber, h + 1);
        EXPECT_DOUBLE_EQ(l.ColList[h].LeftPosition, 1.0);
    }
}

TEST(GridPrintLayoutTest, ColumnsPackAndAWideOneIsCut)
{
    // 1" on screen is 1 + 0.05 + 0.1 = 1.15" on paper; 6.5" of room take five such columns.
    const TGridPrintLayout packed = Letter(1, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0});
    EXPECT_DOUBLE_EQ(packed.ColList[0].Width, 1.15);
    EXPECT_EQ(packed.NumHPages, 2);
    EXPECT_EQ(packed.PageList[0].LastColIndex, 5);
    EXPECT_EQ(packed.PageList[1].FirstColIndex, 6);
    EXPECT_DOUBLE_EQ(packed.ColList[4].RightPosition, 1.0 + 5 * 1.15);

    // A column wider than the printable width stays on one page, cut at the right margin,
    // whether it comes first or later.
    const TGridPrintLayout wide = Letter(1, {1.0, 20.0});
    EXPECT_EQ(wide.NumHPages, 2);
    EXPECT_DOUBLE_EQ(wide.ColList[1].LeftPosition, 1.0);
    EXPECT_DOUBLE_EQ(wide.ColList[1].RightPosition, 7.5);
    const TGridPrintLayout first = Letter(1, {20.0});
    EXPECT_EQ(first.NumPages, 1);
    EXPECT_DOUBLE_EQ(first.ColList[0].RightPosition, 7.5);
}

TEST(GridPrintLayoutTest, DegenerateSheetsAndGridsStayPrintable)
{
    // No display column: nothing to print.
    EXPECT_EQ(Letter(10, {}).NumPages, 0);

    // A font too large for one row below the heading still prints one row a page, and a title
    // that leaves no room on page 1 gives it no rows rather than a negative count.
    TGridPrintLayout huge;
    huge.FontPoints = 400;
    huge.TitleFontPoints = 404;
    huge.RowCount = 3;
    huge.ColWidths = {1.0};
    huge.Layout();
    EXPECT_EQ(huge.FNumRecsPerPage, 1);
    EXPECT_EQ(huge.FNumRecsOnFirstPage, 0);
    EXPECT_EQ(huge.NumVPages, 4);
    EXPECT_EQ(huge.RowsOn(1), 0);
    EXPECT_EQ(huge.FirstRowOf(2), 1);
    EXPECT_EQ(huge.FirstRowOf(4), 3);
}

} // namespace
