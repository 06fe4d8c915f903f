/*
 * Checks how sheet size, resolution and gutters are worked out for a printer, once from a real
 * QPrinter passed to Setup and otherwise from plain numbers given to SetMeasures, which needs no
 * device. The inch and pixel conversions use the measures last set, so a test that makes its own
 * info object fills it before reading from it.
 */
#include "PrintTestSupport.h"

#include "output/printing/PrinterInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(PrinterMetricsTest, PdfLetterAt1200DpiHasNoGutters)
{
    auto printer = MakePdfPrinter();
    TKorvanePrinterInfo info;
    info.Setup(*printer);
    EXPECT_EQ(info.PPIX, 1200);
    EXPECT_EQ(info.PPIY, 1200);
    // 8.5 inches x 1200 dpi = 10200, and 11 x 1200 = 13200.
    EXPECT_EQ(info.PageWidthPixels, 10200);
    EXPECT_EQ(info.PageHeightPixels, 13200);
    EXPECT_EQ(info.PrinterHorzRes, 10200);
    EXPECT_EQ(info.PrinterVertRes, 13200);
    EXPECT_EQ(info.LeftGutterPixels + info.RightGutterPixels + info.TopGutterPixels +
                  info.BottomGutterPixels,
              0);
    EXPECT_DOUBLE_EQ(info.PageWidthInches, 8.5);
    EXPECT_DOUBLE_EQ(info.PageHeightInches, 11.0);

    printer->setPageOrientation(QPageLayout::Landscape);
    // The info holds figures taken at the last Setup, so the turned page shows only after a second
    // call.
    info.Setup(*printer);
    EXPECT_EQ(info.PageWidthPixels, 13200);
    EXPECT_EQ(info.PageHeightPixels, 10200);
}

TEST(PrinterMetricsTest, GuttersFollowFromOffsetsAndPrintableArea)
{
    TKorvanePrinterInfo info;
    // 600 dpi, 5100 x 6600 sheet, printable area starting at (100, 150), 4900 x 6200 pixels.
    info.SetMeasures(600, 300, 5100, 6600, 100, 150, 4900, 6200);
    EXPECT_EQ(info.LeftGutterPixels, 100);
    EXPECT_EQ(info.RightGutterPixels, 100);
    EXPECT_EQ(info.TopGutterPixels, 150);
    // 6600 - 150 - 6200 = 250.
    EXPECT_EQ(info.BottomGutterPixels, 250);
    EXPECT_DOUBLE_EQ(info.PageHeightInches, 22.0);
    EXPECT_DOUBLE_EQ(info.GuttersInches.Left, 100.0 / 600);
    // GuttersInches.Right and Bottom are positions of the printable area's far edges, (100 + 4900)
    // / 600 here, while BottomGutterInches is the width of the strip left below it, 250 / 300.
    EXPECT_DOUBLE_EQ(info.GuttersInches.Right, 5000.0 / 600);
    EXPECT_DOUBLE_EQ(info.GuttersInches.Top, 0.5);
    EXPECT_DOUBLE_EQ(info.GuttersInches.Bottom, 0.5 + 6200.0 / 300);
    EXPECT_DOUBLE_EQ(info.BottomGutterInches, 22.0 - 6200.0 / 300 - 0.5);
}

TEST(PrinterMetricsTest, InchesToPixelsRoundHalvesToEven)
{
    TKorvanePrinterInfo info;
    info.SetMeasures(2, 4, 17, 22, 0, 0, 17, 22);
    // At 2 dpi 1.25 inches is 2.5 pixels and gives 2, while 0.75 inches is 1.5 and also gives 2.
    struct Case
    {
        double inches;
        int x, y;
    } cases[] = {{0.25, 0, 1}, {0.75, 2, 3}, {1.25, 2, 5}, {0.125, 0, 0}, {1.0, 2, 4}, {0.3, 1, 1}};
    for (const Case &c : cases) {
        EXPECT_EQ(info.ItoPX(c.inches), c.x) << c.inches;
        EXPECT_EQ(info.ItoPY(c.inches), c.y) << c.inches;
    }
    EXPECT_DOUBLE_EQ(info.PtoIX(3), 1.5);
    EXPECT_DOUBLE_EQ(info.PtoIY(3), 0.75);
}

TEST(PrinterMetricsTest, TheProcessPrinterAlwaysHasAResolution)
{
    EXPECT_GT(GetPrinterInfo().PPIX, 0);
    EXPECT_GT(GetPrinterInfo().PageWidthPixels, 0);
}

} // namespace
