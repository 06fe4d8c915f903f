/*
 * Takes a document from layout to paper or preview: it measures the printer, lets the client's
 * OnBeforeDrawing handler lay the document out, then has OnDrawPage draw the pages and adds the
 * header and footer bands. Printing runs AskPrintRange and then PrintPages, while the preview
 * window draws single pages through RenderPage. The metrics are shared by the whole process and
 * refreshed in DoBeforeDrawing, so a layout must come before page sizes, margins in pixels or
 * NumPages are relied on. The time stamp is taken once when a print or preview starts, so its
 * pages agree.
 */
#include "PrintingSystem.h"

#include "PageOptions.h"
#include "PrintPreviewForm.h"
#include "PrinterInfo.h"

#include "foundation/dialogs/DialogProvider.h"
#include "foundation/dialogs/Dialogs.h"
#include "platform/files/ReplacingFile.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>

#include <atomic>
#include <optional>

// The single pixel is never meant to be seen: the image only carries a resolution for measuring
// fonts. QImage stores dots per metre, so 600 dpi becomes 600 / 0.0254, rounded to 23622, which
// reads back as 600 dpi.
QImage MeasureDevice(int ppix, int ppiy)
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(ppix / 0.0254));
    image.setDotsPerMeterY(qRound(ppiy / 0.0254));
    return image;
}

TKorvanePrintingSystem::TKorvanePrintingSystem(TKorvanePageOptions &Options, QObject *Parent)
    : QObject(Parent), FOptions(Options)
{
    // Liberation Sans stands in for Arial with the same metrics.
    FHeaderFooterFont = QFont(QStringLiteral("Liberation Sans"), 8);
    // If the named font is not installed, the hint steers Qt to another sans-serif face.
    FHeaderFooterFont.setStyleHint(QFont::SansSerif);
}

// These metrics are process-wide, while the printer itself comes from the options. DoBeforeDrawing
// brings the two together by measuring Printer() into this object.
TKorvanePrinterInfo &TKorvanePrintingSystem::PrnInfo() const
{
    return GetPrinterInfo();
}
QPrinter &TKorvanePrintingSystem::Printer() const
{
    return FOptions.Printer();
}

double TKorvanePrintingSystem::LeftMarginInches() const
{
    return FOptions.LeftMarginInches();
}
double TKorvanePrintingSystem::RightMarginInches() const
{
    return FOptions.RightMarginInches();
}
double TKorvanePrintingSystem::TopMarginInches() const
{
    return FOptions.TopMarginInches();
}
double TKorvanePrintingSystem::BottomMarginInches() const
{
    return FOptions.BottomMarginInches();
}
// Pixel margins are worked out anew on each call, so they follow both the options and the last
// measured resolution: 0.75 inch at 600 dpi is 450 pixels.
int TKorvanePrintingSystem::LeftMarginPixels() const
{
    return PrnInfo().ItoPX(LeftMarginInches());
}
int TKorvanePrintingSystem::RightMarginPixels() const
{
    return PrnInfo().ItoPX(RightMarginInches());
}
int TKorvanePrintingSystem::TopMarginPixels() const
{
    return PrnInfo().ItoPY(TopMarginInches());
}
int TKorvanePrintingSystem::BottomMarginPixels() const
{
    return PrnInfo().ItoPY(BottomMarginInches());
}
// Measured from the full sheet, not from the printable area: 5100 pixels less two margins of 450
// leave 4200.
int TKorvanePrintingSystem::InMarginsPageWidthPixels() const
{
    return PrnInfo().PageWidthPixels - LeftMarginPixels() - RightMarginPixels();
}
int TKorvanePrintingSystem::InMarginsPageHeightPixels() const
{
    return PrnInfo().PageHeightPixels - TopMarginPixels() - BottomMarginPixels();
}

void TKorvanePrintingSystem::DoBeforeDrawing(bool isPreview)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // Measured before the handler runs, because the device built below and the client's layout
    // depend on the current resolution and sheet.
    PrnInfo().Setup(Printer());
    // The preview always shows the whole document, also after printing a selection from it.
    if (isPreview)
        PrtDlgPrintSelection = false;
    // Cleared before the handler runs, so that what callers test afterwards belongs to this layout
    // and not to an earlier one.
    LayoutStopped = false;
    // The client may lay out beside the window: meanwhile no other command prints.
    const bool printing = FPrinting;
    FPrinting = true;
    // Puts back the earlier value instead of false, so a layout run while the flag is already set
    // does not clear it.
    auto done = qScopeGuard([this, printing] { FPrinting = printing; });
    if (OnBeforeDrawing) {
        // The device exists only during the call; a handler must not keep a pointer to it.
        QImage device = MeasureDevice(PrnInfo().PPIX, PrnInfo().PPIY);
        OnBeforeDrawing(device, isPreview);
    }
}

QString TKorvanePrintingSystem::ExpandTags(const QString &Text) const
{
    return ExpandTags(Text, CurrPage);
}

// The page is a parameter so that PrintPages can expand tags for the sheet being drawn without
// touching CurrPage. The order of the steps counts: a title of "Report {page}" becomes "Report 3"
// on page 3, but a {title} inside the workspace name stays as it is.
QString TKorvanePrintingSystem::ExpandTags(const QString &Text, int Page) const
{
    const QLocale locale;
    QString s = Text;
    // One step after the other, so a value holding a later tag is expanded too.
    s.replace(QStringLiteral("{title}"), PrintTitle);
    s.replace(QStringLiteral("{username}"), PrintUsername);
    s.replace(QStringLiteral("{account}"), PrintUsername);
    s.replace(QStringLiteral("{workspace}"), FWorkspaceName);
    s.replace(QStringLiteral("{page}"),
              CurrPageText.isEmpty() ? QString::number(Page) : CurrPageText);
    s.replace(QStringLiteral("{totalpages}"),
              NumPagesText.isEmpty() ? QString::number(NumPages) : NumPagesText);
    // The long time format names the time zone as well; the stamp shows the clock only.
    const QString longTime = locale.timeFormat(QLocale::LongFormat).remove(u't').simplified();
    s.replace(QStringLiteral("{datetime}"),
              locale.toString(FPrintDateTime.date(), QLocale::ShortFormat) + u' ' +
                  locale.toString(FPrintDateTime.time(), longTime));
    s.replace(QStringLiteral("{date}"),
              locale.toString(FPrintDateTime.date(), QLocale::ShortFormat));
    s.replace(QStringLiteral("{time}"),
              locale.toString(FPrintDateTime.time(), QLocale::ShortFormat));
    return s;
}

// h is the height of one text line. With a line of 80 and a top gutter of 100 the band runs from
// 180 to 340. Without a gutter, as for PDF output, it starts two lines down, at 160, to keep the
// text off the sheet's edge.
QRect TKorvanePrintingSystem::GetHeaderRect(int h) const
{
    const TKorvanePrinterInfo &p = PrnInfo();
    const int top = p.TopGutterPixels > 0 ? p.TopGutterPixels + h : p.TopGutterPixels + 2 * h;
    return QRect(QPoint(LeftMarginPixels(), top),
                 QPoint(p.PageWidthPixels - RightMarginPixels(), top + 2 * h));
}

// The text sits at the top of its band, so the extra height is space beneath it. On a sheet 6600
// high with lines of 80, a gutter of 100 gives a band from 6340 to 6500; no gutter gives 6360 to
// 6600.
QRect TKorvanePrintingSystem::GetFooterRect(int h) const
{
    const TKorvanePrinterInfo &p = PrnInfo();
    const int bottom = p.PageHeightPixels - p.BottomGutterPixels;
    const int top = p.BottomGutterPixels > 0 ? bottom - 2 * h : bottom - 3 * h;
    return QRect(QPoint(LeftMarginPixels(), top),
                 QPoint(p.PageWidthPixels - RightMarginPixels(), bottom));
}

void TKorvanePrintingSystem::DrawBands(QPainter &Painter, int Page) const
{
    Painter.save();
    Painter.setFont(FHeaderFooterFont);
    Painter.setPen(Qt::black);
    Painter.setBackgroundMode(Qt::TransparentMode);
    // Measured against the painter's own device, so the line height is in the same pixels as the
    // page. It is rounded up because the band rectangles use whole numbers.
    const int h = qCeil(QFontMetricsF(FHeaderFooterFont, Painter.device()).height());
    auto band = [&](const QRect &r, const QString &l, const QString &c, const QString &rt) {
        const int flags = Qt::AlignTop | Qt::TextSingleLine;
        Painter.drawText(r, flags | Qt::AlignLeft, ExpandTags(l, Page));
        Painter.drawText(r, flags | Qt::AlignHCenter, ExpandTags(c, Page));
        Painter.drawText(r, flags | Qt::AlignRight, ExpandTags(rt, Page));
    };
    if (PrintHeader)
        band(GetHeaderRect(h), FOptions.FHeaderLeftText, FOptions.FHeaderCenterText,
             FOptions.FHeaderRightText);
    if (PrintFooter)
        band(GetFooterRect(h), FOptions.FFooterLeftText, FOptions.FFooterCenterText,
             FOptions.FFooterRightText);
    Painter.restore();
}

// Used by the preview. The caller must have checked that OnDrawPage is set. CurrPage is updated
// before the handler runs, and the painter is restored before the bands, so the document's
// transforms and clipping do not reach them.
void TKorvanePrintingSystem::RenderPage(QPainter &Painter, int Page, bool isPreview)
{
    CurrPage = Page;
    Painter.save();
    OnDrawPage(Painter, Page, isPreview);
    Painter.restore();
    DrawBands(Painter, Page);
}

// The printing counterpart of RenderPage. It is const and takes the handler as an argument,
// leaving CurrPage and OnDrawPage alone, because it may run beside the window. If Draw throws, the
// painter is restored and the bands are skipped.
void TKorvanePrintingSystem::DrawSheet(QPainter &Painter, int Page,
                                       const std::function<void(QPainter &, int, bool)> &Draw) const
{
    {
        // A stopped page leaves the painter as it found it, for the job's end.
        Painter.save();
        const auto restore = qScopeGuard([&] { Painter.restore(); });
        Draw(Painter, Page, false);
    }
    DrawBands(Painter, Page);
}

bool TKorvanePrintingSystem::Print(QWidget *Parent)
{
    const auto range = AskPrintRange(Parent);
    return range && PrintPages(range->first, range->second);
}

// Lays the document out twice: first to give the dialog a page count, then again because the
// dialog may have changed the printer, the paper or the choice of a selection. An empty result
// means that nothing should be printed.
std::optional<std::pair<int, int>> TKorvanePrintingSystem::AskPrintRange(QWidget *Parent)
{
    if (!OnDrawPage)
        return std::nullopt;
    FPrintDateTime = QDateTime::currentDateTime();
    QPrinter &printer = Printer();
    printer.setDocName(PrintJobName);
    PrtDlgPrintSelection = false;
    DoBeforeDrawing(false);
    if (LayoutStopped)
        return std::nullopt;
    if (NumPages < 1) {
        ShowMessageDialog(tr("No data to print"), mtWarning, {mbOK});
        return std::nullopt;
    }
    QPrintDialog dialog(&printer, Parent);
    KeepFullyVisible(&dialog);
    // Qt's own choices stay, printing to a PDF file among them: without an installed printer
    // it is the only one.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, PrtDlgAllowSelection);
    dialog.setMinMax(1, NumPages);
    // The printer object outlives the dialog, so a range from an earlier print is reset to the
    // whole document first.
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(1, NumPages);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    // Set before the second layout, so that the client can see that only the selection is wanted.
    PrtDlgPrintSelection = printer.printRange() == QPrinter::Selection;
    DoBeforeDrawing(false);
    if (LayoutStopped)
        return std::nullopt;
    int first = 1, last = NumPages;
    // The end is cut to the new page count. If 3 to 10 was chosen and the second layout gives 6
    // pages, 3 to 6 is printed; a start of 8 leaves first above last and starts no job.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage();
        last = qMin(printer.toPage() > 0 ? printer.toPage() : NumPages, NumPages);
    }
    // An empty range starts no job: a blank sheet helps nobody.
    if (NumPages < 1 || first > last)
        return std::nullopt;
    return std::pair{first, last};
}

// Expects a range from AskPrintRange, whose layout is still current. Returns true only when the
// pages ran to the end and, for a file, the result was committed.
bool TKorvanePrintingSystem::PrintPages(int First, int Last)
{
    QPrinter &printer = Printer();
    FPrinting = true;
    auto done = qScopeGuard([this] { FPrinting = false; });
    // A file is written beside its old content and takes its place only once whole: a stopped
    // or failed print leaves the old file as it was, and no part of a new one.
    const QString target = printer.outputFileName();
    std::optional<TReplacingFile> file;
    // Returns false so that a failing path can show the message and leave in one statement.
    const auto cannotWrite = [&](const QString &reason) {
        ShowMessageDialog(target.isEmpty() ? tr("The printer could not be opened.")
                                           : tr("The file \"%1\" could not be written.").arg(target) +
                                                 (reason.isEmpty() ? QString() : u' ' + reason),
                          mtError, {mbOK});
        return false;
    };
    if (!target.isEmpty()) {
        const QString final = TReplacingFile::FinalTarget(target);
        file.emplace(final, TReplacingFile::ModeFor(final));
        QString error;
        if (!file->Open(&error))
            return cannotWrite(file->Reason());
        // QPrinter takes a file name, not an open handle, so the descriptor is passed as a path:
        // handle 12 becomes /proc/self/fd/12. The file therefore has to stay open until the
        // painter has ended.
        printer.setOutputFileName(QStringLiteral("/proc/self/fd/%1").arg(file->Handle()));
    }
    // The printer object is used again later, so the user's file name is put back on every way
    // out.
    auto keepName = qScopeGuard([&] {
        if (!target.isEmpty())
            printer.setOutputFileName(target);
    });
    // The pages may be drawn beside the window, which may set other handlers meanwhile.
    const auto draw = OnDrawPage;
    // Atomic because the pages and the progress text may run on different threads. Relaxed order
    // is enough, since the number is only displayed and guards no other data.
    std::atomic<int> printed{0};
    bool opened = true;
    bool committed = true;
    const auto pages = [&] {
        {
            // The inner block ends the painter, and with it the document's output, before Commit.
            // If drawing is stopped by an exception, endJob still closes the job and Commit is not
            // reached.
            QPainter painter;
            if (!painter.begin(&printer)) {
                opened = false;
                return;
            }
            auto endJob = qScopeGuard([&] { painter.end(); });
            for (int i = First; i <= Last; ++i) {
                DrawSheet(painter, i, draw);
                printed.store(i - First + 1, std::memory_order_relaxed);
                // Called only between pages; one more call after the last would add a blank sheet.
                if (i < Last)
                    printer.newPage();
            }
        }
        // Whole: the file takes the old one's place, its flush to disk also beside the window.
        QString error;
        committed = !file || file->Commit(&error);
    };
    const int total = Last - First + 1;
    const auto progress = [&printed, total] {
        return tr("Printing... page %1 of %2").arg(printed.load(std::memory_order_relaxed)).arg(total);
    };
    bool finished = true;
    // The runner may execute the pages elsewhere, but both callables refer to locals of this
    // function, so it must not return while either can still be called. Without a runner the pages
    // are drawn right here.
    if (RunPages)
        finished = RunPages(pages, progress);
    else
        pages();
    // DrawSheet does not set CurrPage, so it is brought up to date here: starting at page 3 with 2
    // pages printed gives 4, and with none printed it stays at 3.
    CurrPage = First + qMax(0, printed.load() - 1);
    // Tested before the final return because committed is still true when the painter could not
    // start.
    if (!opened)
        return cannotWrite(QString());
    if (!finished) {
        // Paper already on its way cannot be called back: the user learns how much.
        if (target.isEmpty() && printed.load() > 0)
            ShowMessageDialog(tr("Printing stopped after %1 of %2 pages; those pages went to the "
                                 "printer.")
                                  .arg(printed.load())
                                  .arg(total),
                              mtInformation, {mbOK});
        return false;
    }
    return committed || cannotWrite(file->Reason());
}

// Stops before opening a window when the layout was stopped or produced no pages.
void TKorvanePrintingSystem::ShowPreviewModal(QWidget *Parent)
{
    FPrintDateTime = QDateTime::currentDateTime();
    Printer().setDocName(PrintJobName);
    CurrPage = 1;
    DoBeforeDrawing(true);
    if (LayoutStopped)
        return;
    if (NumPages < 1) {
        ShowMessageDialog(tr("No data to print"), mtWarning, {mbOK});
        return;
    }
    std::optional<std::pair<int, int>> print;
    {
        FPreviewOpen = true;
        auto closed = qScopeGuard([this] { FPreviewOpen = false; });
        TKorvanePViewForm form(*this, Parent);
        // The page and scale are set before the dialog runs, so its first paint already has a
        // valid page to render.
        form.GoToPage(1);
        form.ApplyScale();
        ExecDialog(form);
        // Copied out while the form still exists. The form is destroyed at the end of this block,
        // storing its scale, and only then is FPreviewOpen cleared.
        print = form.PrintRange();
    }
    // The modal preview would hide the window's progress and Stop: the pages print once it
    // has closed, as a print started from the window does.
    if (print)
        PrintPages(print->first, print->second);
}

// Runs no layout itself: changed options reach the pages at the next DoBeforeDrawing, which the
// preview triggers through RefreshPreview.
bool TKorvanePrintingSystem::ShowPageOptionsModal(QWidget *Parent)
{
    return FOptions.ShowPageOptionsModal(Parent);
}
