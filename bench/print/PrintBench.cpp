// Printing benchmark (offscreen):
//  (a) a 1 MB SQL script printed to PDF by our page loop and, in the same run, by the editor
//      library's own printer on the same text, resolution, paper and margins;
//  (b) the preview's last page of a 1,000,000-row grid beside a 100-row grid's;
//  (c) a script of many MB (the first argument, 10 by default) previewed and printed from the
//      preview's Print button as the main window does, its pages beside the window: the
//      longest stall of the main thread while the preview is built and while the pages print.
#include "output/printing/GridPrinter.h"
#include "output/printing/PageOptions.h"
#include "output/printing/PrintPreviewForm.h"
#include "output/printing/PrintingSystem.h"
#include "output/printing/SqlTextPrinter.h"

#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "resultgrid/gridmgr/DataGridInterface.h"

#include "../BenchResult.h"
#include "../BenchStall.h"
#include "platform/sync/OffThreadCall.h"

#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// A grid that keeps nothing but its row count: headings and cells are worked out from the column
// and row numbers when asked for. A million rows therefore cost no more memory than a hundred, and
// no data fetching enters the preview's time.
class TBenchGrid : public IKVGridInterface
{
public:
    explicit TBenchGrid(int Rows) : m_rows(Rows) {}
    bool IsTransposed() const override { return false; }
    QFont GetGridFont() const override { return QFont(QStringLiteral("Liberation Sans"), 9); }
    int GetRowCount() const override { return m_rows; }
    int GetColCount() const override { return 6; }
    int GetColWidths(int) const override { return 90; }
    TAlignment GetColAlignment(int c) const override
    {
        // Column 1 is the one GetCellText fills with the bare row number, hence the right
        // alignment.
        return c == 1 ? taRightJustify : taLeftJustify;
    }
    QString GetHeading(int c) override { return QStringLiteral("COLUMN_%1").arg(c); }
    TAlignment GetHeadingAlignment(int) const override { return taLeftJustify; }
    TKVInterfaceDataType GetColDataType(int) const override { return idtString; }
    int GetColMaxLength(int, int) override { return 12; }
    QVariant GetCellData(int c, int r, bool) override { return GetCellText(c, r); }
    QString GetCellText(int c, int r) override
    {
        // GetCellData and GetInsertStmtText come through here too, so their reads are counted as
        // well. The row goes into the text before the column: column 2 of row 7 reads "value 7.2".
        ++reads;
        return c == 1 ? QString::number(r) : QStringLiteral("value %1.%2").arg(r).arg(c);
    }
    QString GetFieldName(int c) override { return GetHeading(c); }
    QVariant GetInsertStmtText(int c, int r, bool &q) override
    {
        q = true;
        return GetCellText(c, r);
    }
    // Public so that PreviewLastPage can zero it before a move and read it afterwards.
    long reads = 0;

private:
    int m_rows;
};

// Gives both printers of part (a) the same paper and resolution. The 600 here must agree with the
// MeasureDevice call in main, or the page count there would be timed at another resolution.
void SetupPrinter(QPrinter &p, const QString &file)
{
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(file);
    p.setFullPage(true);
    p.setResolution(600);
    p.setPageSize(QPageSize(QPageSize::Letter));
    p.setPageOrientation(QPageLayout::Portrait);
}

// Takes a copy, so sorting leaves the caller's list in measured order. The list must not be empty;
// an odd count has a true middle (index 1 of 3, index 12 of 25), while an even one would give the
// upper of the two middle values.
double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Last page of a grid in the preview: milliseconds to move there and render it.
double PreviewLastPage(int Rows, TKorvanePrintingSystem &bps, long &Reads, int &Pages)
{
    TBenchGrid grid(Rows);
    TKorvaneGridPrinter gp;
    gp.Title = QStringLiteral("Benchmark");
    // The handlers refer to this function's own grid and printer but stay set on bps after it
    // returns, so a caller must set new ones before it lays out or draws with bps again.
    bps.OnBeforeDrawing = [&](QPaintDevice &d, bool) { gp.Setup(grid, d, bps); };
    bps.OnDrawPage = [&](QPainter &p, int page, bool) { gp.DrawPage(p, page); };
    TKorvanePViewForm form(bps);
    form.resize(900, 800);
    // A fixed scale makes both grids render their pages at the same size, whatever the form would
    // choose.
    form.ScaleComboBox->setCurrentText(QStringLiteral("100%"));
    QList<double> times;
    for (int i = 0; i < 25; ++i) {
        // Each round starts from a fresh preview with its first page already painted, outside the
        // timed part.
        form.RefreshPreview();
        form.FirstPageButton->click();
        form.ViewPanel->grab();
        grid.reads = 0;
        QElapsedTimer t;
        t.start();
        form.LastPageButton->click();
        // The form is not shown here, so grab() is what forces the page to be painted before the
        // clock is read.
        form.ViewPanel->grab();
        times << t.nsecsElapsed() / 1e6;
    }
    // The counter is zeroed in each round, so this is the count for the last move alone, not the
    // sum of 25.
    Reads = grid.reads;
    Pages = bps.NumPages;
    return Median(times);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;

    // (a) 1 MB of SQL.
    QString script;
    // Whole statements are added until the length reaches 1,000,000 characters, so the script ends
    // with a line break and part (c) can join copies of it.
    for (int i = 1; script.size() < 1000000; ++i)
        script +=
            QStringLiteral("SELECT o.id, o.customer_id, o.total\tFROM orders o WHERE o.id = %1 "
                           "AND o.status <> 'closed';\n")
                .arg(i);
    QsciScintilla editor;
    editor.setText(script);
    editor.setTabWidth(8);
    editor.setMarginWidth(0, 0);
    editor.setMarginWidth(1, 0);

    QPrinter ours(QPrinter::HighResolution);
    SetupPrinter(ours, dir.filePath(QStringLiteral("ours.pdf")));
    TKorvanePageOptions options(QString(), true, ours);
    TKorvanePrintingSystem bps(options);
    bps.PrintHeader = bps.PrintFooter = false; // the anchor prints no bands either
    TScriptedDialogProvider dialogs;
    TDialogProviderScope scope(dialogs);

    QList<double> oursMs, theirsMs, copyMs;
    int ourPages = 0;
    // Both printers run in every round, so a slow spell of the machine tends to weigh on both
    // figures.
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        TSqlTextPrinter sql;
        sql.Assign(editor);
        // The clock runs on from here, so the copy is a share of our total and not an addition to
        // it.
        const double assigned = t.nsecsElapsed() / 1e6;
        bps.OnBeforeDrawing = [&](QPaintDevice &d, bool) { sql.Setup(d, bps); };
        bps.OnDrawPage = [&](QPainter &p, int page, bool) { sql.DrawPage(p, page); };
        // The answer has to be in place before Print() opens its dialog. Accepting without
        // touching the printer keeps the settings made by SetupPrinter.
        dialogs.AnswerModal([](QDialog &) { return int(QDialog::Accepted); });
        bps.Print();
        oursMs << t.nsecsElapsed() / 1e6;
        ourPages = bps.NumPages;
        copyMs << assigned;

        QsciPrinter theirs(QPrinter::HighResolution);
        SetupPrinter(theirs, dir.filePath(QStringLiteral("theirs.pdf")));
        // Must follow SetupPrinter, which turns full-page mode on; with it off, the one-inch
        // margins bound the area the editor's printer draws in.
        theirs.setFullPage(false);
        theirs.setPageMargins(QMarginsF(1, 1, 1, 1), QPageLayout::Inch);
        t.restart();
        theirs.printRange(&editor);
        theirsMs << t.nsecsElapsed() / 1e6;
    }
    // The share of our time spent counting the pages (a layout without drawing).
    QList<double> countMs;
    for (int round = 0; round < 3; ++round) {
        TSqlTextPrinter sql;
        sql.Assign(editor);
        QImage device = MeasureDevice(600, 600);
        QElapsedTimer t;
        // Started after Assign, so the copy stays out of this figure. The header and footer are
        // still off, as in the prints above.
        t.start();
        sql.Setup(device, bps);
        countMs << t.nsecsElapsed() / 1e6;
    }
    const double a = Median(oursMs), b = Median(theirsMs);
    std::printf("(a) 1 MB SQL to PDF (600 dpi, Letter, 1\" margins), median of 3:\n");
    std::printf("    ours (hidden copy + page loop): %8.0f ms, %d pages (copy %.0f ms)\n", a,
                ourPages, Median(copyMs));
    std::printf("    anchor (editor's printRange):   %8.0f ms\n", b);
    std::printf("    of which counting the pages:    %8.0f ms\n", Median(countMs));
    std::printf("    ratio ours/anchor: %.2f (target <= 1.20)\n", a / b);
    BenchResult("1 MB SQL to PDF vs the editor's printRange", a, b, "ms", "x<=1.2");

    // (b) Preview's last page.
    bps.PrintHeader = bps.PrintFooter = true;
    long bigReads = 0, smallReads = 0;
    int bigPages = 0, smallPages = 0;
    const double big = PreviewLastPage(1000000, bps, bigReads, bigPages);
    const double small = PreviewLastPage(100, bps, smallReads, smallPages);
    std::printf("(b) preview, move to the last page and render it, median of 25:\n");
    std::printf("    1,000,000 rows: %6.1f ms (%d pages, %ld cells read)\n", big, bigPages,
                bigReads);
    std::printf("    100 rows:       %6.1f ms (%d pages, %ld cells read)\n", small, smallPages,
                smallReads);
    std::printf("    ratio big/small: %.2f (target <= 1.20), big under 50 ms: %s\n", big / small,
                big < 50 ? "yes" : "no");
    BenchResult("preview's last page, 1000000 rows vs 100 rows", big, small, "ms", "x<=1.2 <50");

    // (c) A big script printed from the preview.
    const int mb = argc > 1 ? QString::fromUtf8(argv[1]).toInt() : 10;
    QString large;
    large.reserve(mb * 1000000 + 200);
    // Each copy is slightly over 1,000,000 characters, so 10 MB takes ten copies. An argument that
    // is not a number becomes 0 and leaves the text empty.
    while (large.size() < mb * 1000000)
        large += script;
    editor.setText(large);
    QElapsedTimer t;
    // Started after setText but before Assign, so the preview's time includes copying the editor's
    // text.
    t.start();
    TBenchStallProbe probe;
    TSqlTextPrinter sql;
    sql.Assign(editor);
    // As the main window lays a text out: beside the window, unless under the open preview.
    bps.OnBeforeDrawing = [&](QPaintDevice &d, bool) {
        if (bps.PreviewOpen())
            sql.Setup(d, bps);
        else
            RunOffMainThreadServingInput([&] { sql.Setup(d, bps); });
    };
    bps.OnDrawPage = [&](QPainter &p, int page, bool) { sql.DrawPage(p, page); };
    double stallPreview = 0, stallDialog = 0, stallPages = 0, previewMs = 0, pagesMs = 0;
    bps.RunPages = [&](const std::function<void()> &Pages, const std::function<QString()> &) {
        // Restart() hands back the longest stall so far and begins a new period, so this one runs
        // from the opened preview to the start of the pages.
        stallDialog = probe.Restart();
        QElapsedTimer p;
        p.start();
        RunOffMainThreadServingInput(Pages);
        pagesMs = p.nsecsElapsed() / 1e6;
        stallPages = probe.Restart();
        return true;
    };
    const auto namePdf = [&](QDialog &) {
        // The printer is the one from part (a), so without a new name this job would write over
        // ours.pdf.
        ours.setOutputFileName(dir.filePath(QStringLiteral("big.pdf")));
        ours.setPrintRange(QPrinter::AllPages);
        return int(QDialog::Accepted);
    };
    // Called once the preview is built, which ends the first stall period. It plays the user:
    // press Print, then close the preview.
    dialogs.AnswerModal([&](QDialog &d) {
        previewMs = t.nsecsElapsed() / 1e6;
        stallPreview = probe.Restart();
        // Must come before the click, since the print dialog opens while click() is still running.
        dialogs.AnswerModal(namePdf);
        dynamic_cast<TKorvanePViewForm &>(d).PrintButton->click();
        return int(QDialog::Rejected);
    });
    bps.ShowPreviewModal();
    const double stallAfter = probe.Stop();
    std::printf("(c) %d MB of SQL, previewed and printed from the preview (%d pages):\n", mb,
                bps.NumPages);
    std::printf("    preview built: %8.0f ms, longest main-thread stall %8.1f ms\n", previewMs,
                stallPreview);
    std::printf("    print dialog and its pagination: stall %8.1f ms\n", stallDialog);
    std::printf("    pages printed: %8.0f ms, longest main-thread stall %8.1f ms (after: %.1f)\n",
                pagesMs, stallPages, stallAfter);
    BenchResult("longest stall while a big script's pages print from the preview", stallPages,
                "ms", "<100");
    BenchResult("longest stall while a big script's preview is built", stallPreview, "ms",
                "<100");
    return 0;
}
