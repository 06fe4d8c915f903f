/*
 * Draws a result grid page by page onto a painter. Setup must run first: it takes fonts, margins
 * and column widths, lets the layout compute the pagination in inches and hands the page count to
 * the printing system. DrawPage then maps one page number to a strip of columns and a run of rows,
 * and converts inches to device pixels only when it draws. The grid and the printing system are
 * kept as pointers, so both must outlive the drawing.
 */
#include "GridPrinter.h"

#include "PageOptions.h"
#include "PrinterInfo.h"
#include "PrintingSystem.h"

#include "resultgrid/gridmgr/DataGridInterface.h"
#include "resultgrid/grid/DataGrid.h"

#include <QFontMetrics>
#include <QPainter>

double FontPoints(const QFont &Font, double Dpi)
{
    // Qt reports a point size of -1 for a font set in pixels. Such a font of 12 pixels at 96 dpi
    // gives 12 * 72 / 96 = 9 points.
    if (Font.pointSizeF() > 0)
        return Font.pointSizeF();
    return Font.pixelSize() > 0 ? Font.pixelSize() * 72.0 / Dpi : 9.0;
}

void TKorvaneGridPrinter::Setup(IKVGridInterface &Grid, QPaintDevice &, TKorvanePrintingSystem &BPS)
{
    FGrid = &Grid;
    FBPS = &BPS;
    const double points = FontPoints(Grid.GetGridFont(), ScreenDpi);
    FGridFont = Grid.GetGridFont();
    // A size in points lets the printed text follow the resolution of the device; a pixel size
    // would shrink on a printer.
    FGridFont.setPointSizeF(points);
    FTitleFont = FGridFont;
    FTitleFont.setPointSizeF(points + 4);
    FTitleFont.setBold(true);

    const TKorvanePrinterInfo &info = BPS.PrnInfo();
    FLayout.TopMargin = BPS.TopMarginInches();
    FLayout.BottomMargin = BPS.BottomMarginInches();
    FLayout.LeftMargin = BPS.LeftMarginInches();
    FLayout.RightMargin = BPS.RightMarginInches();
    FLayout.PageWidth = info.PageWidthInches;
    FLayout.PageHeight = info.PageHeightInches;
    FLayout.FontPoints = points;
    // Must stay equal to the size given to FTitleFont, as the layout reserves the title's height
    // from it.
    FLayout.TitleFontPoints = points + 4;
    FLayout.TitleShown = ShowTitle && !Title.isEmpty();
    FLayout.RowCount = Grid.GetRowCount();
    FLayout.ColWidths.clear();
    const int cols = Grid.GetColCount();
    // Grid columns count from 1 while the list counts from 0; 144 pixels at 96 dpi become 1.5
    // inches.
    for (int c = 1; c <= cols; ++c)
        FLayout.ColWidths.append(Grid.GetColWidths(c) / ScreenDpi);
    FLayout.Layout();
    BPS.NumPages = FLayout.NumPages;
}

void TKorvaneGridPrinter::DrawPage(QPainter &Painter, int CurrentPage)
{
    // Also keeps the page arithmetic below from dividing by zero: without columns NumPages is 0,
    // so no page gets past this test.
    if (!FGrid || CurrentPage < 1 || CurrentPage > FLayout.NumPages)
        return;
    const TKorvanePrinterInfo &info = FBPS->PrnInfo();
    auto X = [&](double in) { return info.ItoPX(in); };
    auto Y = [&](double in) { return info.ItoPY(in); };
    // QRect includes both corner points, so the right and bottom edges step back by one pixel.
    auto rect = [&](double l, double t, double r, double b) {
        return QRect(QPoint(X(l), Y(t)), QPoint(X(r) - 1, Y(b) - 1));
    };
    auto line = [&](double x1, double y1, double x2, double y2) {
        Painter.drawLine(QPoint(X(x1), Y(y1)), QPoint(X(x2), Y(y2)));
    };
    auto text = [&](const QString &s, const QRect &r, int align) {
        // Control characters are drawn as the grid draws them (a TAB as an arrow): a TAB
        // expanded to a tab stop was measured apart from how it was drawn, and a cut text lost
        // its mark and ran past its cell.
        QString shown = s;
        TDataGrid::MakeControlCharsVisible(shown);
        // Measured with the painter's current font, so the font must be set before each group of
        // text calls.
        if (ShowEllipsis)
            shown = QFontMetrics(Painter.font(), Painter.device())
                        .elidedText(shown, Qt::ElideRight, r.width());
        Painter.drawText(r, align | Qt::TextSingleLine | Qt::AlignTop, shown);
    };
    auto alignOf = [](TAlignment a) {
        return a == taRightJustify ? Qt::AlignRight
               : a == taCenter     ? Qt::AlignHCenter
                                   : Qt::AlignLeft;
    };
    const TGridPrintLayout &L = FLayout;
    const int v = L.VertPageOf(CurrentPage);
    const TPrnPageInfo &hp = L.PageList[L.HorizPageOf(CurrentPage) - 1];
    // Lines stop at the last column of this page, which may lie short of the right margin.
    const double rightEdge = L.ColList[hp.LastColIndex - 1].RightPosition;
    Painter.setPen(QPen(Qt::black, 0)); // cosmetic: one device pixel
    Painter.setFont(FGridFont);

    // Rows.
    double top =
        v == 1 ? L.TopMargin + L.FTitleHeight + L.FHeadingHeight : L.TopMargin + L.FHeadingHeight;
    const int first = L.FirstRowOf(v), count = L.RowsOn(v);
    for (int row = first; row < first + count; ++row) {
        for (int c = hp.FirstColIndex; c <= hp.LastColIndex; ++c) {
            const TPrnColInfo &col = L.ColList[c - 1];
            // At 9 points the text box is 0.15 inch high within a row pitch of 0.2, which leaves
            // room for descenders above the row line at 0.1625.
            text(FGrid->GetCellText(c, row),
                 rect(col.LeftPosition + L.FHorizGap, top, col.RightPosition - L.FHorizGap,
                      top + 1.2 * L.FRecSize),
                 alignOf(FGrid->GetColAlignment(c)));
        }
        if (FRowLines)
            line(L.LeftMargin, top + L.FRecSize + L.FVertGap / 2, rightEdge,
                 top + L.FRecSize + L.FVertGap / 2);
        top += L.FRecSize + L.FVertGap;
    }

    // Heading.
    QFont bold = FGridFont;
    bold.setBold(true);
    Painter.setFont(bold);
    const double htop = v == 1 ? L.TopMargin + L.FTitleHeight : L.TopMargin;
    // The heading line lies half a gap below the heading text; the other half separates it from
    // the first row.
    const double b = htop + L.FontPoints / 72 + L.FVertGap / 2;
    for (int c = hp.FirstColIndex; c <= hp.LastColIndex; ++c) {
        const TPrnColInfo &col = L.ColList[c - 1];
        text(FGrid->GetHeading(c),
             rect(col.LeftPosition + L.FHorizGap, htop, col.RightPosition - L.FHorizGap,
                  b + 0.2 * (b - htop)),
             alignOf(FGrid->GetHeadingAlignment(c)));
    }
    if (FHeadingLine)
        line(L.LeftMargin, b, rightEdge, b);
    // Measured from b, this length ends on the last row's line, since both lie half a gap below
    // their text.
    const double down = L.RowsOn(v) * L.FRecHeight;
    // Draws the left edge of each column; the right edge of the last one has its own flag.
    if (FColLines)
        for (int c = hp.FirstColIndex; c <= hp.LastColIndex; ++c)
            line(L.ColList[c - 1].LeftPosition, b, L.ColList[c - 1].LeftPosition, b + down);
    if (FLastColLine)
        line(rightEdge, b, rightEdge, b + down);

    // Title, on page 1 only (its space stays free on the other pages of the first row strip).
    if (CurrentPage == 1 && L.FTitleHeight > 0) {
        Painter.setFont(FTitleFont);
        const QRect r = rect(L.LeftMargin, L.TopMargin, L.PageWidth - L.RightMargin,
                             L.TopMargin + L.FTitleHeight);
        text(Title, r, Qt::AlignHCenter);
    }
    Painter.setFont(FGridFont);
}
