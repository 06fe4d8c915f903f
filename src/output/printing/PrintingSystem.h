#pragma once

#include <QDateTime>
#include <QFont>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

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
    // Runs the pages of a print job (Pages) where the client chooses: a long one beside the
    // window, showing Progress, with a Stop. Unset, they are printed in place. False when the
    // user stopped them.
    std::function<bool(const std::function<void()> &Pages, const std::function<QString()> &Progress)>
        RunPages;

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
    // The first half of Print: paginates and runs the print dialog; the pages chosen, or
    // nothing when the dialog was cancelled or there is nothing to print.
    std::optional<std::pair<int, int>> AskPrintRange(QWidget *Parent = nullptr);
    // The second half: prints pages First to Last on the printer as it stands; false when
    // stopped or refused.
    bool PrintPages(int First, int Last);
    // True while Print runs its pages or the client lays the document out (either may run
    // beside the window); the printer and the page settings stay as they are.
    bool Printing() const { return FPrinting; }
    // True while the preview is open: what it shows must not be laid out anew beside it.
    bool PreviewOpen() const { return FPreviewOpen; }
    // Set by the client's pagination when the user stopped it: nothing is shown or printed,
    // and nothing more is said. Cleared before each pagination.
    bool LayoutStopped = false;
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
    // A sheet of a print job, drawn by Draw; it leaves CurrPage alone (the preview may show
    // another page meanwhile).
    void DrawSheet(QPainter &Painter, int Page,
                   const std::function<void(QPainter &, int, bool)> &Draw) const;
    void DrawBands(QPainter &Painter, int Page) const;
    QString ExpandTags(const QString &Text, int Page) const;
    TKorvanePageOptions &FOptions;
    bool FPrinting = false;
    bool FPreviewOpen = false;
};

// A device of the printer's resolution for measuring text without starting a print job.
class QImage;
QImage MeasureDevice(int ppix, int ppiy);
