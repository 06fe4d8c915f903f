#pragma once

#include "GridPrintLayout.h"

#include <QFont>
#include <QString>

class IKVGridInterface;
class QPaintDevice;
class QPainter;
class TKorvanePrintingSystem;

// Prints a result grid read through its grid interface: a title on page 1, bold headings on
// every page, optional lines, wide tables across and long ones down several pages. Only the
// cells of the page being drawn are read.
class TKorvaneGridPrinter
{
public:
    QString Title;
    bool ShowTitle = true;
    bool ShowEllipsis = false;
    bool FHeadingLine = true, FRowLines = true, FColLines = true, FLastColLine = true;
    // Screen pixels per inch of the grid's column widths (and of a font sized in pixels).
    double ScreenDpi = 96;

    // Lays the grid out for the printer's metrics and stores the page count.
    void Setup(IKVGridInterface &Grid, QPaintDevice &Device, TKorvanePrintingSystem &BPS);
    void DrawPage(QPainter &Painter, int CurrentPage);

    const TGridPrintLayout &Layout() const { return FLayout; }
    QFont GridFont() const { return FGridFont; }

private:
    IKVGridInterface *FGrid = nullptr;
    TKorvanePrintingSystem *FBPS = nullptr;
    TGridPrintLayout FLayout;
    QFont FGridFont, FTitleFont;
};

// The grid font's size in points; a font sized in pixels converts at Dpi.
double FontPoints(const QFont &Font, double Dpi);
