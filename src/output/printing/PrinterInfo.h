#pragma once

class QPrinter;

// A rectangle in inches.
struct TFloatRect
{
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

inline TFloatRect FloatRect(double Left, double Top, double Right, double Bottom)
{
    return TFloatRect{Left, Top, Right, Bottom};
}

// Metrics of the selected printer: resolution, sheet size and printable area in printer pixels
// and inches, measured from the sheet's top-left corner. A snapshot: it changes only in Setup.
class TKorvanePrinterInfo
{
public:
    int PPIX = 0, PPIY = 0;
    int PageWidthPixels = 0, PageHeightPixels = 0;
    int PrinterOffsetXPix = 0, PrinterOffsetYPix = 0;
    int PrinterHorzRes = 0, PrinterVertRes = 0;
    int LeftGutterPixels = 0, RightGutterPixels = 0, TopGutterPixels = 0, BottomGutterPixels = 0;
    double PageWidthInches = 0, PageHeightInches = 0;
    double PrinterOffsetXInches = 0, PrinterOffsetYInches = 0;
    double PrinterHorzResInches = 0, PrinterVertResInches = 0;
    double LeftGutterInches = 0, RightGutterInches = 0, TopGutterInches = 0, BottomGutterInches = 0;
    TFloatRect GuttersInches;

    // Measures the printer: resolution, full sheet and its minimum margins (0 for PDF output).
    void Setup(const QPrinter &Printer);
    // Takes raw device values and computes every derived field.
    void SetMeasures(int ppix, int ppiy, int pageWidth, int pageHeight, int offsetX, int offsetY,
                     int horzRes, int vertRes);

    // Inches to printer pixels, rounded to the nearest with halves to even.
    int ItoPX(double AInches) const;
    int ItoPY(double AInches) const;
    double PtoIX(int APixels) const;
    double PtoIY(int APixels) const;
};

// Rounds to the nearest integer, halves to even.
int RoundHalfEven(double Value);

// The process-wide printer (high resolution, full page; PDF output when no printer is
// installed) and its metrics, measured on first use.
QPrinter &GetPrinter();
TKorvanePrinterInfo &GetPrinterInfo();
