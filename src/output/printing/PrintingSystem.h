#pragma once

#include <QDateTime>
#include <QFont>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>

class QPaintDevice;
class QPainter;
class QPrinter;
class QWidget;
class TKorvanePageOptions;
class TKorvanePrinterInfo;

// Prints and previews a document whose content comes from its client: the client paginates
// in OnBeforeDrawing (setting NumPages) and draws one page in OnDrawPage, in printer pixels
// from the sheet's top-left corner. This class adds the header and footer bands with their
// tags, runs the print dialog and opens the preview.
class TKorvanePrintingSystem : public QObject
{
    Q_OBJECT
public:
    explicit TKorvanePrintingSystem(TKorvanePageOptions &Options, QObject *Parent = nullptr);

    // Pagination: the device has the printer's resolution, for measuring only.
    std::function<void(QPaintDevice &Device, bool isPreview)> OnBeforeDrawing;
    std::function<void(QPainter &Painter, int CurrentPage, bool isPreview)> OnDrawPage;

    bool PrintHeader = true, PrintFooter = true;
    QString PrintJobName = QStringLiteral("Printing System Job");
    QString PrintTitle;
    QString PrintUsername;
    QString RegistryBasePath, RegistrySection;
    int NumPages = 0;
    int CurrPage = 0;
    QString NumPagesText, CurrPageText;
    QDateTime FPrintDateTime = QDateTime::currentDateTime();
    QString FWorkspaceName;
    bool PrtDlgAllowSelection = false;
    bool PrtDlgPrintSelection = false;
    QFont FHeaderFooterFont;

    // Paginates, asks for the pages and prints them; false when nothing was printed.
    bool Print(QWidget *Parent = nullptr);
    // Opens the preview window modally.
    void ShowPreviewModal(QWidget *Parent = nullptr);
    bool ShowPageOptionsModal(QWidget *Parent = nullptr);

    // Runs the client's pagination on the printer's metrics.
    void DoBeforeDrawing(bool isPreview);
    // Draws page Page (client content, then bands) onto a painter in sheet pixels.
    void RenderPage(QPainter &Painter, int Page, bool isPreview);
    QString ExpandTags(const QString &Text) const;
    // Bands in printer pixels for a text height of h pixels.
    QRect GetHeaderRect(int h) const;
    QRect GetFooterRect(int h) const;

    TKorvanePageOptions &PageOptions() const { return FOptions; }
    TKorvanePrinterInfo &PrnInfo() const;
    QPrinter &Printer() const;

    double LeftMarginInches() const;
    double RightMarginInches() const;
    double TopMarginInches() const;
    double BottomMarginInches() const;
    int LeftMarginPixels() const;
    int RightMarginPixels() const;
    int TopMarginPixels() const;
    int BottomMarginPixels() const;
    int InMarginsPageWidthPixels() const;
    int InMarginsPageHeightPixels() const;

private:
    void DrawBands(QPainter &Painter);
    TKorvanePageOptions &FOptions;
};

// A device of the printer's resolution for measuring text without starting a print job.
class QImage;
QImage MeasureDevice(int ppix, int ppiy);
