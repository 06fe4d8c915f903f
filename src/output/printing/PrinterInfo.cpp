#include "PrinterInfo.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <cfenv>
#include <cmath>

int RoundHalfEven(double Value)
{
    // nearbyint follows the current rounding mode, which is to-nearest-even unless changed.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(Value);
    std::fesetround(previous);
    return int(r);
}

void TKorvanePrinterInfo::SetMeasures(int ppix, int ppiy, int pageWidth, int pageHeight,
                                      int offsetX, int offsetY, int horzRes, int vertRes)
{
    // A resolution of 0 would turn every length into infinity; no device reports it, but a
    // printer that cannot be measured must not bring the program down.
    PPIX = ppix > 0 ? ppix : 72;
    PPIY = ppiy > 0 ? ppiy : 72;
    PageWidthPixels = pageWidth;
    PageHeightPixels = pageHeight;
    PrinterOffsetXPix = offsetX;
    PrinterOffsetYPix = offsetY;
    PrinterHorzRes = horzRes;
    PrinterVertRes = vertRes;
    LeftGutterPixels = PrinterOffsetXPix;
    RightGutterPixels = PageWidthPixels - PrinterHorzRes - PrinterOffsetXPix;
    TopGutterPixels = PrinterOffsetYPix;
    BottomGutterPixels = PageHeightPixels - PrinterVertRes - PrinterOffsetYPix;
    PageWidthInches = double(PageWidthPixels) / PPIX;
    PageHeightInches = double(PageHeightPixels) / PPIY;
    PrinterOffsetXInches = double(PrinterOffsetXPix) / PPIX;
    PrinterOffsetYInches = double(PrinterOffsetYPix) / PPIY;
    PrinterHorzResInches = double(PrinterHorzRes) / PPIX;
    PrinterVertResInches = double(PrinterVertRes) / PPIY;
    LeftGutterInches = double(PrinterOffsetXPix) / PPIX;
    RightGutterInches = PageWidthInches - PrinterHorzResInches - LeftGutterInches;
    TopGutterInches = double(PrinterOffsetYPix) / PPIY;
    BottomGutterInches = PageHeightInches - PrinterVertResInches - TopGutterInches;
    GuttersInches =
        FloatRect(LeftGutterInches, TopGutterInches, LeftGutterInches + PrinterHorzResInches,
                  TopGutterInches + PrinterVertResInches);
}

void TKorvanePrinterInfo::Setup(const QPrinter &Printer)
{
    const int dpi = Printer.resolution();
    const QPageLayout layout = Printer.pageLayout();
    const QRect sheet = layout.fullRectPixels(dpi);
    // The minimum margins are where the device cannot print: a PDF has none.
    const QMarginsF mm =
        Printer.outputFormat() == QPrinter::PdfFormat ? QMarginsF() : layout.minimumMargins();
    // minimumMargins() are in the layout's units; convert through points.
    const double unitToPoint = [&] {
        switch (layout.units()) {
        case QPageLayout::Millimeter:
            return 72.0 / 25.4;
        case QPageLayout::Point:
            return 1.0;
        case QPageLayout::Inch:
            return 72.0;
        case QPageLayout::Pica:
            return 12.0;
        case QPageLayout::Didot:
            return 1.07;
        case QPageLayout::Cicero:
            return 12.84;
        }
        return 1.0;
    }();
    auto px = [&](double v) { return int(std::lround(v * unitToPoint * dpi / 72.0)); };
    const int left = px(mm.left()), top = px(mm.top());
    const int horz = sheet.width() - left - px(mm.right());
    const int vert = sheet.height() - top - px(mm.bottom());
    SetMeasures(dpi, dpi, sheet.width(), sheet.height(), left, top, horz, vert);
}

int TKorvanePrinterInfo::ItoPX(double AInches) const
{
    return RoundHalfEven(AInches * PPIX);
}
int TKorvanePrinterInfo::ItoPY(double AInches) const
{
    return RoundHalfEven(AInches * PPIY);
}
double TKorvanePrinterInfo::PtoIX(int APixels) const
{
    return double(APixels) / PPIX;
}
double TKorvanePrinterInfo::PtoIY(int APixels) const
{
    return double(APixels) / PPIY;
}

QPrinter &GetPrinter()
{
    static QPrinter *printer = [] {
        auto *p = new QPrinter(QPrinter::HighResolution);
        p->setFullPage(true);
        // Without an installed printer everything prints to a PDF file, so the metrics are
        // the PDF device's and never zero.
        if (QPrinterInfo::availablePrinters().isEmpty())
            p->setOutputFormat(QPrinter::PdfFormat);
        return p;
    }();
    return *printer;
}

TKorvanePrinterInfo &GetPrinterInfo()
{
    static TKorvanePrinterInfo *info = [] {
        auto *i = new TKorvanePrinterInfo;
        i->Setup(GetPrinter());
        return i;
    }();
    return *info;
}
