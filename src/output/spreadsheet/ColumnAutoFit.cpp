#include "output/spreadsheet/ColumnAutoFit.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <cmath>

namespace {
// A column is this many pixels wider than its text (the cell's margins).
constexpr double Padding = 7;
constexpr double MaxWidth = 255;
// 96 dots per inch.
constexpr int DotsPerMeter = 3780;
// 11 points at 96 dots per inch.
constexpr double PixelsPerEm = 11.0 * 96 / 72;

// Carlito's advance widths, read once: they never change while the program runs.
const TTrueTypeAdvances &CarlitoAdvances()
{
    static const TTrueTypeAdvances advances = [] {
        TTrueTypeAdvances a;
        const QString path = FindFontFile(QStringLiteral("Carlito-Regular.ttf"));
        if (!path.isEmpty())
            a.Load(path);
        return a;
    }();
    return advances;
}
} // namespace

TColumnAutoFit::TColumnAutoFit(int Columns) : FDevice(1, 1, QImage::Format_RGB32)
{
    FWidest.fill(0, qMax(Columns, 0));
    FAdvances = CarlitoAdvances();
    if (FAdvances.IsLoaded()) {
        FDigit = 0;
        for (char16_t d = u'0'; d <= u'9'; ++d)
            FDigit = qMax(FDigit, FAdvances.Width(QStringView(&d, 1), PixelsPerEm));
        FDigit = qMax(1.0, std::round(FDigit));
        return;
    }
    // Fonts need the GUI application; without one a character counts as one digit.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    FDevice.setDotsPerMeterX(DotsPerMeter);
    FDevice.setDotsPerMeterY(DotsPerMeter);
    FFont = QFont(QStringLiteral("Carlito"));
    FFont.setPointSizeF(11);
    FMetrics = std::make_unique<QFontMetricsF>(FFont, &FDevice);
    FDigit = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d)
        FDigit = qMax(FDigit, FMetrics->horizontalAdvance(QChar(d)));
    // Whole pixels, as the spreadsheet programs count the digit.
    FDigit = qMax(1.0, std::round(FDigit));
}

TColumnAutoFit::~TColumnAutoFit() = default;

QString TColumnAutoFit::FontFamily() const
{
    if (FAdvances.IsLoaded())
        return QStringLiteral("Carlito");
    return FMetrics ? QFontInfo(FFont).family() : QString();
}

double TColumnAutoFit::Pixels(const QString &Text) const
{
    double widest = 0;
    for (const QStringView line : QStringView(Text).split(u'\n'))
        widest = qMax(widest, FAdvances.IsLoaded() ? FAdvances.Width(line, PixelsPerEm)
                              : FMetrics           ? FMetrics->horizontalAdvance(line.toString())
                                                   : double(line.size()) * FDigit);
    return widest;
}

void TColumnAutoFit::Measure(int Index, const QString &Text)
{
    if (Index < 0 || Index >= FWidest.size() || Text.isEmpty())
        return;
    FWidest[Index] = qMax(FWidest[Index], Pixels(Text));
}

double TColumnAutoFit::WidthOf(const QString &Text) const
{
    if (Text.isEmpty())
        return 0;
    // In characters, rounded up to the 1/256 the file format stores.
    const double chars = (Pixels(Text) + Padding) / FDigit;
    return qMin(MaxWidth, std::ceil(chars * 256) / 256);
}

double TColumnAutoFit::Width(int Index) const
{
    if (Index < 0 || Index >= FWidest.size() || FWidest.at(Index) <= 0)
        return 0;
    const double chars = (FWidest.at(Index) + Padding) / FDigit;
    return qMin(MaxWidth, std::ceil(chars * 256) / 256);
}
