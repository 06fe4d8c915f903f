#pragma once

#include "output/spreadsheet/TrueTypeAdvances.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>

class QFontMetricsF;

// Column widths for a workbook, measured by us as a spreadsheet program would fit them: the
// widest text shown in a column, in Carlito 11 pt (the metric twin of the workbooks' default
// Calibri) at 96 dots per inch, counted in widths of its widest digit. The widths come from
// Carlito's file alone when it is found (design widths, no font face loaded), else from Qt's
// font metrics.
class TColumnAutoFit
{
public:
    explicit TColumnAutoFit(int Columns);
    ~TColumnAutoFit();
    TColumnAutoFit(const TColumnAutoFit &) = delete;
    TColumnAutoFit &operator=(const TColumnAutoFit &) = delete;

    // Widens column Index (0-based) to Text's longest line.
    void Measure(int Index, const QString &Text);
    // The width in characters (0: nothing was measured, leave the column as it is).
    double Width(int Index) const;
    // The width of one text on its own.
    double WidthOf(const QString &Text) const;
    // The family used (Carlito when it is installed).
    QString FontFamily() const;

private:
    double Pixels(const QString &Text) const;

    TTrueTypeAdvances FAdvances;
    QImage FDevice;
    QFont FFont;
    std::unique_ptr<QFontMetricsF> FMetrics; // none without a GUI application
    double FDigit = 7;
    QList<double> FWidest;
};
