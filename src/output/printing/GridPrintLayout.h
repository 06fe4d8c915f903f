#pragma once

#include <QList>

// One display column on paper: width and edges in inches from the sheet's left edge.
struct TPrnColInfo
{
    double Width = 0;
    int HorizPageNumber = 1;
    double LeftPosition = 0, RightPosition = 0;
};

// One horizontal page: its first and last display columns (1-based, inclusive).
struct TPrnPageInfo
{
    int FirstColIndex = 1, LastColIndex = 0;
};

// The closed-form pagination of a result grid: rows down vertical pages, columns across
// horizontal pages; page p shows horizontal page (p - 1) mod NumHPages + 1 of vertical page
// (p - 1) div NumHPages + 1. All lengths in inches, font sizes in points.
class TGridPrintLayout
{
public:
    static constexpr double FHorizGap = 0.05;
    static constexpr double FVertGap = 0.075;

    // Inputs.
    double TopMargin = 1, BottomMargin = 1, LeftMargin = 1, RightMargin = 1;
    double PageWidth = 8.5, PageHeight = 11;
    double FontPoints = 9;
    double TitleFontPoints = 13;
    bool TitleShown = true; // a title is shown and not empty
    int RowCount = 0;
    QList<double> ColWidths; // screen width of each display column in inches

    // Results.
    double FTitleGap = 0, FTitleHeight = 0, FHeadingHeight = 0, FRecSize = 0, FRecHeight = 0;
    int FNumRecsOnFirstPage = 0, FNumRecsPerPage = 0, FNumRecsOnLastPage = 0;
    int NumVPages = 0, NumHPages = 0, NumPages = 0;
    QList<TPrnColInfo> ColList;
    QList<TPrnPageInfo> PageList;

    void Layout();

    int VertPageOf(int Page) const { return (Page - 1) / NumHPages + 1; }
    int HorizPageOf(int Page) const { return (Page - 1) % NumHPages + 1; }
    // The first row (1-based) and the number of rows printed on a vertical page.
    int FirstRowOf(int VertPage) const;
    int RowsOn(int VertPage) const;

private:
    void LayoutColumns();
};
