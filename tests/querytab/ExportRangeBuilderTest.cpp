/*
 * Checks the row and column ranges BuildExportRange returns for a grid of 20 rows and 5 columns.
 * Rows and Cols flatten the returned range info into lists of pairs. A case therefore compares the
 * order of the ranges as well as their bounds.
 */
#include "querytab/tabform/ExportRangeBuilder.h"

#include <gtest/gtest.h>

namespace {

using Ranges = QList<QPair<int, int>>;

Ranges Rows(const TGridRangeInfo &info)
{
    Ranges out;
    // The range index starts at 1, so the last range has the count itself as its index.
    for (int i = 1; i <= info.GetNumRowRanges(); ++i) {
        int s = 0, e = 0;
        info.GetRowRange(i, s, e);
        out.append({s, e});
    }
    return out;
}

Ranges Cols(const TGridRangeInfo &info)
{
    Ranges out;
    for (int i = 1; i <= info.GetNumColumnRanges(); ++i) {
        int s = 0, e = 0;
        info.GetColumnRange(i, s, e);
        out.append({s, e});
    }
    return out;
}

TEST(ExportRangeBuilderTest, EachChoiceAndSelectionType)
{
    struct Case
    {
        const char *name;
        int choice;
        TExportSelection selection;
        Ranges rows, cols;
    };
    TExportSelection range;
    range.Type = stRange;
    range.Range = {2, 4, 3, 9}; // left, top, right, bottom
    TExportSelection cols;
    cols.Type = stCols;
    // Neighbours join and the order of selection stays: 4 stands alone, then 1 and 2 become one
    // range.
    cols.Cols = {4, 1, 2};
    TExportSelection rows;
    rows.Type = stRows;
    rows.Rows = {7, 3, 4, 5, 10};
    TExportSelection none;
    const Case cases[] = {
        {"all", 0, range, {{1, 20}}, {{1, 5}}},
        {"range", 1, range, {{4, 9}}, {{2, 3}}},
        {"non-adjacent columns", 1, cols, {{1, 20}}, {{4, 4}, {1, 2}}},
        {"rows in selection order", 1, rows, {{7, 7}, {3, 5}, {10, 10}}, {{1, 5}}},
        {"no selection adds nothing", 1, none, {}, {}},
        {"specific", 2, none, {{2, 6}}, {{2, 3}}},
    };
    for (const Case &c : cases) {
        TExportRangeChoice choice;
        choice.DataToExport = c.choice;
        // Set for every case, though only choice 2 may use them; the other cases show they are
        // ignored.
        choice.StartRow = 2;
        choice.EndRow = 6;
        choice.StartColumn = 2;
        choice.EndColumn = 3;
        const auto info = BuildExportRange(choice, c.selection, 20, 5);
        EXPECT_EQ(Rows(*info), c.rows) << c.name;
        EXPECT_EQ(Cols(*info), c.cols) << c.name;
    }
}

} // namespace
