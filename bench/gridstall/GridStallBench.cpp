// Loads the rows of the query given on the command line from PostgreSQL into an offscreen
// result grid, then runs a long job as the tab does (the rows read through the export view on
// another thread while the main thread serves its events): "find <text>" (Find in Results,
// case ignored, by rows), "copy" (Copy All with titles), "selcopy" (Ctrl+C of every row but
// the last), "sort" (a click on the second column's sort button), "print <pdf> [first
// last|last N]" (Print to a PDF file, all pages or a range) or "preview <pdf> [...]" (the same
// from the preview's Print button, the preview built first), and prints the job's time beside
// the longest gap of a 10 ms timer on the main thread.
#include "../BenchStall.h"

#include "../BenchPgGrid.h"
#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "output/printing/GridPrinter.h"
#include "output/printing/PageOptions.h"
#include "output/printing/PrinterInfo.h"
#include "output/printing/PrintPreviewForm.h"
#include "output/printing/PrintingSystem.h"
#include "platform/sync/OffThreadCall.h"
#include "querytab/tabform/ExportGridView.h"
#include "resultgrid/findgrid/GridFindWalk.h"
#include "resultgrid/findgrid/GridTextMatch.h"
#include "resultgrid/grid/GridCopyFormatter.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QPrinter>
#include <QPushButton>

#include <cstdio>
#include <optional>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString pg = qEnvironmentVariable("TAVRIMOOR_TEST_PG");
    const QString job = argc > 2 ? QString::fromUtf8(argv[2]) : QString();
    const bool printing = job == u"print" || job == u"preview";
    if (pg.isEmpty() || !(job == u"copy" || job == u"selcopy" || job == u"sort" ||
                          ((job == u"find" || printing) && argc > 3))) {
        std::fprintf(stderr, "usage: TAVRIMOOR_TEST_PG=... bench_gridstall <query> find "
                             "<text>|copy|selcopy|sort|print|preview <pdf> [first last|last N]\n");
        return 2;
    }
    TBenchPgGrid loaded(pg, QString::fromUtf8(argv[1]));
    TDataGrid &grid = loaded.Grid;
    TGridMgr &mgr = loaded.Mgr;
    const int rows = loaded.Rows(), cols = loaded.Cols();

    TGridFindWalk::TArea area;
    area.LastCol = cols;
    area.LastRow = rows;
    const TGridTextMatch match(job == u"find" ? QString::fromUtf8(argv[3]) : QString(), false,
                               false);
    std::unique_ptr<TExportGridView> view =
        TExportGridView::Capture(mgr, std::make_shared<TManualResetEvent>());
    if (!view) {
        std::fprintf(stderr, "the grid cannot be read through the view\n");
        return 1;
    }
    if (job == u"selcopy")
        grid.SetSelection(TGridRect{1, 1, cols, rows - 1});
    else
        grid.SelectAllCells();
    TCopySource source = grid.CopySource();
    source.CellText = [&view](int c, int r) { return view->GetCopyText(c, r); };
    source.Caption = [&view](int c) { return view->GetHeading(c); };
    std::optional<QPoint> found;
    QString copied;
    // The tab's sort: the ordering beside the window, never stopped here.
    mgr.RunSort = [](const TDbDataSet::TSortWork &work) {
        RunOffMainThreadServingInput([&] { work([] { return false; }); });
        return true;
    };
    // Print to PDF as the main window runs it: laid out on the grid, the pages printed beside
    // the window by a printer laid out alike on the view.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    if (printing)
        printer.setOutputFileName(QString::fromUtf8(argv[3]));
    TKorvanePageOptions pageOptions(QString(), true, printer);
    TKorvanePrintingSystem bps(pageOptions);
    TKorvaneGridPrinter shown;
    std::optional<TKorvaneGridPrinter> pages;
    bps.OnBeforeDrawing = [&](QPaintDevice &d, bool) { shown.Setup(mgr, d, bps); };
    bps.OnDrawPage = [&](QPainter &p, int page, bool) { (pages ? *pages : shown).DrawPage(p, page); };
    // The main thread's longest stall before the pages (the dialog made and the layout), while
    // they print, and after.
    std::optional<TBenchStallProbe> probe;
    double stallBefore = 0, stallPages = 0;
    bool pagesRan = false;
    bps.RunPages = [&](const std::function<void()> &Pages, const std::function<QString()> &) {
        pages = shown;
        QImage device = MeasureDevice(bps.PrnInfo().PPIX, bps.PrnInfo().PPIY);
        pages->Setup(*view, device, bps);
        stallBefore = probe->Restart();
        RunOffMainThreadServingInput(Pages);
        stallPages = probe->Restart();
        pagesRan = true;
        return true;
    };
    TScriptedDialogProvider dialogs;
    const auto choosePages = [&](QDialog &) {
        if (argc > 5) {
            // "last N": the document's last N pages.
            const int n = QString::fromUtf8(argv[5]).toInt();
            const bool last = QString::fromUtf8(argv[4]) == u"last";
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(last ? bps.NumPages - n + 1 : QString::fromUtf8(argv[4]).toInt(),
                              last ? bps.NumPages : n);
        }
        return int(QDialog::Accepted);
    };
    // The preview: the stall of building it, then its Print button.
    double stallPreview = 0;
    if (job == u"preview")
        dialogs.AnswerModal([&](QDialog &d) {
            stallPreview = probe->Restart();
            dialogs.AnswerModal(choosePages);
            dynamic_cast<TKorvanePViewForm &>(d).PrintButton->click();
            return int(QDialog::Rejected);
        });
    else
        dialogs.AnswerModal(choosePages);
    TDialogProviderScope dialogScope(dialogs);
    probe.emplace();
    bool printed = false;
    if (job == u"print") {
        printed = bps.Print();
    } else if (job == u"preview") {
        bps.ShowPreviewModal();
        printed = pagesRan;
    } else if (job == u"sort") {
        bool clear = false, allow = true;
        mgr.SortButtonClicked(Qt::NoModifier, 2, sdAsc, clear, allow);
    } else {
        RunOffMainThreadServingInput([&] {
            if (job != u"find")
                copied = FormatCopy(source, coData | coTitles);
            else
                found = TGridFindWalk::Find(area, {1, 1}, {0, 0}, figSearchByRows, match,
                                            [&](int c, int r) { return view->GetShownText(c, r); });
        });
    }
    if (job == u"copy" || job == u"selcopy") // as the tab ends the copy, on the main thread
        QApplication::clipboard()->setText(copied);
    const double jobMs = probe->ElapsedMs();
    const double stallLast = probe->Stop();
    const double stallMs = std::max({stallPreview, stallBefore, stallPages, stallLast});
    std::printf("rows=%d cols=%d found_row=%d copied_chars=%lld first=%s\n", rows, cols,
                found ? found->y() : 0, (long long)copied.size(),
                qPrintable(grid.GetCellText(2, 1, false)));
    if (printing)
        std::printf("printed=%d pages=%d stall_preview_ms=%.1f stall_before_ms=%.1f "
                    "stall_pages_ms=%.1f stall_after_ms=%.1f\n",
                    printed ? 1 : 0, bps.NumPages, stallPreview, stallBefore, stallPages,
                    stallLast);
    std::printf("job_ms=%.0f stall_ms=%.1f stall_end_at_ms=%.0f\n", jobMs, stallMs,
                probe->LongestEndMs());
    return 0;
}
