/*
 * Prints SQL text and grids through the printing system into PDF files and reads them back as text
 * with poppler, so the checks are on what a reader of the page would see. A test hooks a text or
 * grid printer to the system's two callbacks: OnBeforeDrawing lays the document out on the device,
 * OnDrawPage draws one page. PrintPages then runs Print with a scripted answer to the print dialog
 * and returns one string per page. The callbacks refer to objects local to the test, which have to
 * live until the printing is over.
 */
#include "PrintTestSupport.h"

#include "output/printing/GridPrinter.h"
#include "output/printing/PageOptions.h"
#include "output/printing/PrintingSystem.h"
#include "output/printing/SqlTextPrinter.h"

#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "output/printing/PrintPreviewForm.h"

#include "../../support/WindowShot.h"

#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The text of each page of a PDF file, as poppler reads it.
QStringList PdfPages(const QString &pdf)
{
    // When the tool fails its output is empty, the pattern does not match, and the result is an
    // empty list, not an error.
    const QString info = RunPoppler(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    const int pages = m.hasMatch() ? m.captured(1).toInt() : 0;
    QStringList texts;
    // First and last page are both p, so each run gives the text of one page; -layout keeps the
    // cells of a row on one line and the final dash sends the text to standard output.
    for (int p = 1; p <= pages; ++p)
        texts << RunPoppler(QStringLiteral("pdftotext"),
                            {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(p),
                             QStringLiteral("-l"), QString::number(p), pdf, QStringLiteral("-")});
    return texts;
}

class PrintToPdfTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "poppler-utils is not installed";
        printer->setOutputFileName(pdf);
        bps.PrintTitle = QStringLiteral("Query1");
    }

    // Prints with the print dialog answered by `choose`, then returns the PDF's pages as text.
    QStringList PrintPages(std::function<void(QPrinter &)> choose = {})
    {
        TScriptedDialogProvider dialogs;
        dialogs.AnswerModal([&](QDialog &) {
            // The choice is made on the printer itself while the dialog counts as open, as a user
            // would set a range before pressing OK.
            if (choose)
                choose(*printer);
            return int(QDialog::Accepted);
        });
        TDialogProviderScope scope(dialogs);
        // An empty list stands for a print that was not carried out, which the size checks in the
        // tests catch.
        if (!bps.Print())
            return {};
        return PdfPages(pdf);
    }

    void PrintWith(TSqlTextPrinter &Sql)
    {
        bps.PrtDlgAllowSelection = Sql.HasSelection();
        // The callbacks stay in the printing system after this returns, so they hold a pointer to
        // the caller's object, which must outlive the print.
        TSqlTextPrinter *sql = &Sql;
        bps.OnBeforeDrawing = [this, sql](QPaintDevice &d, bool) { sql->Setup(d, bps); };
        bps.OnDrawPage = [sql](QPainter &p, int page, bool) { sql->DrawPage(p, page); };
    }

    QTemporaryDir dir;
    // Inside the temporary directory, which is removed with its files at the end of the test; dir
    // is declared first because the path comes from it.
    QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    std::unique_ptr<QPrinter> printer = MakePdfPrinter({}, 600);
    TKorvanePageOptions options{QString(), true, *printer};
    TKorvanePrintingSystem bps{options};
};

QString Script(int Lines)
{
    QString s;
    for (int i = 1; i <= Lines; ++i)
        s += QStringLiteral("SELECT col%1 FROM table%1;\n").arg(i);
    return s;
}

TEST_F(PrintToPdfTest, SqlTextPrintsEveryPageWithItsFooter)
{
    QsciScintilla editor;
    editor.setText(Script(150));
    TSqlTextPrinter sql;
    sql.Assign(editor);
    PrintWith(sql);
    const QStringList pages = PrintPages();
    ASSERT_GE(pages.size(), 2);
    EXPECT_EQ(pages.size(), bps.NumPages);
    const QString total = QString::number(pages.size());
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Page 2 of ") + total)) << pages[1].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("SELECT col1 FROM table1;")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("SELECT col150 FROM table150;")));
    // Every line is printed once, in order, across the pages.
    const QString all = pages.join(QString());
    // A line lost at a page break would lower the count and one repeated would raise it.
    EXPECT_EQ(all.count(QStringLiteral("SELECT col")), 150);
    EXPECT_LT(all.indexOf(QStringLiteral("table99;")), all.indexOf(QStringLiteral("table100;")));
    // Line numbers are off by default.
    EXPECT_FALSE(
        QRegularExpression(QStringLiteral("(?m)^\\s*7\\s+SELECT col7 ")).match(all).hasMatch());
}

TEST_F(PrintToPdfTest, SelectionAndLineNumbers)
{
    QsciScintilla editor;
    editor.setText(Script(150));
    editor.setSelection(4, 0, 7, 0); // lines 5 to 7
    TSqlTextPrinter sql;
    sql.Assign(editor);
    ASSERT_TRUE(sql.HasSelection());
    sql.PrintLineNumbers = true;
    PrintWith(sql);
    const QStringList pages = PrintPages([](QPrinter &p) { p.setPrintRange(QPrinter::Selection); });
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(bps.PrtDlgPrintSelection);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Page 1 of 1")));
    // The printed numbers are those of the whole script, so the first line of the selection shows
    // 5 and not 1.
    for (int line : {5, 6, 7})
        EXPECT_TRUE(QRegularExpression(QStringLiteral("(?m)^\\s*%1\\s+SELECT col%1 FROM").arg(line))
                        .match(pages[0])
                        .hasMatch())
            << line << pages[0].toStdString();
    for (const char *absent : {"table4;", "table8;", "table150;"})
        EXPECT_FALSE(pages[0].contains(QLatin1String(absent))) << absent;
}

TEST_F(PrintToPdfTest, PageRangePrintsOnlyThosePages)
{
    QsciScintilla editor;
    editor.setText(Script(300));
    TSqlTextPrinter sql;
    sql.Assign(editor);
    PrintWith(sql);
    const QStringList pages = PrintPages([](QPrinter &p) {
        p.setPrintRange(QPrinter::PageRange);
        p.setFromTo(2, 3);
    });
    ASSERT_EQ(pages.size(), 2);
    // The pages keep their numbers in the whole document, so the first page of the file is
    // labelled 2.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Page 2 of ")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Page 3 of ")));
}

TEST_F(PrintToPdfTest, GridPrintsTitleOnFirstPageAndHeadingsOnEach)
{
    TFakeGrid grid(120, 3);
    TKorvaneGridPrinter printerObj;
    // The grid's own title, apart from the Query1 of the printing system that fills {title} in the
    // header.
    printerObj.Title = QStringLiteral("Sales Report");
    bps.OnBeforeDrawing = [&](QPaintDevice &d, bool) { printerObj.Setup(grid, d, bps); };
    bps.OnDrawPage = [&](QPainter &p, int page, bool) { printerObj.DrawPage(p, page); };
    options.FHeaderCenterText = QStringLiteral("{title} - {account}");
    const QStringList pages = PrintPages();
    // The title takes room on page 1, which holds 41 rows where the full second page holds 44; 35
    // remain for the last, 120 in all.
    ASSERT_EQ(pages.size(), 3); // 41 + 44 + 35 rows
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Sales Report")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Sales Report")));
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Head3"))) << p;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Query1 -"))) << p;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1 of 3").arg(p + 1))) << p;
    }
    EXPECT_TRUE(pages[0].contains(QStringLiteral("r41c3")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("r42c1")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("r42c1")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("r120c2")));
}

// A cell too wide for its column is cut with the mark, one with a TAB too (drawn as the grid
// shows it, an arrow); a TAB in a cell that fits is that arrow between its words.
TEST_F(PrintToPdfTest, ACutCellShowsTheMarkAlsoWithATab)
{
    struct TTabGrid : TFakeGrid
    {
        using TFakeGrid::TFakeGrid;
        QString GetCellText(int Col, int Row) override
        {
            // Column 2 holds a short text with a TAB; column 1 holds one with a TAB in row 1 and a
            // longer one without in row 2.
            return Col == 2 ? QStringLiteral("r%1\tok").arg(Row)
                   : Row == 1 ? QStringLiteral("r1 \u00e9\"\tQ")
                              : QStringLiteral("lead plain text TailPlain");
        }
    } grid(2, 2, 60);
    // These override the 60 pixels: column 1 is too narrow for its texts, column 2 wide enough.
    grid.Widths = {30, 120};
    TKorvaneGridPrinter printerObj;
    printerObj.ShowEllipsis = true;
    bps.OnBeforeDrawing = [&](QPaintDevice &d, bool) { printerObj.Setup(grid, d, bps); };
    bps.OnDrawPage = [&](QPainter &p, int page, bool) { printerObj.DrawPage(p, page); };
    const QStringList pages = PrintPages();
    ASSERT_EQ(pages.size(), 1);
    const QString page = pages[0];
    // Q follows the TAB in the cut cell. The letter must come from nowhere else on the page, so
    // the header is not given the title Query1 here.
    EXPECT_FALSE(page.contains(u'Q')) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("TailPlain"))) << page.toStdString();
    // Both cells of column 1 and its heading carry the mark, none in column 2.
    EXPECT_EQ(page.count(QChar(0x2026)), 3) << page.toStdString(); // a heading is cut too
    EXPECT_TRUE(page.contains(QStringLiteral("r1\u2192ok"))) << page.toStdString();
}

// A wide result's cell holding a TAB after its text (2,000 x 301 columns, r1980c296 as first
// seen), across columns of many widths: each cell shows its text with the TAB as the grid's arrow, or
// is cut with the mark; never cut at the TAB without it, with the rest drawn past the cell.
TEST_F(PrintToPdfTest, ATabInAWideResultIsDrawnAsABlankOrCutWithTheMark)
{
    constexpr int kRow = 1980;
    struct TTabGrid : TFakeGrid
    {
        using TFakeGrid::TFakeGrid;
        QString GetCellText(int Col, int Row) override
        {
            return Row == kRow ? QStringLiteral("r%1c%2 \u00e9\"\tx").arg(Row).arg(Col)
                               : TFakeGrid::GetCellText(Col, Row);
        }
    } grid(2000, 301);
    for (int c = 1; c <= 301; ++c)
        grid.Widths << 70 + 2 * (c % 22); // 70 to 112 screen pixels
    TKorvaneGridPrinter printerObj;
    printerObj.ShowEllipsis = true;
    bps.OnBeforeDrawing = [&](QPaintDevice &d, bool) { printerObj.Setup(grid, d, bps); };
    bps.OnDrawPage = [&](QPainter &p, int page, bool) { printerObj.DrawPage(p, page); };
    // The pages of the row's strip, every column on one of them.
    const QStringList pages = PrintPages([&](QPrinter &p) {
        // Finds the strip of pages v that holds the row, stepping on while a strip's last row lies
        // before it. Pages are numbered across one strip before the next starts: with 30 pages
        // across, strip 3 is pages 61 to 90. The layout has to be complete when the dialog opens,
        // since it is read here.
        const TGridPrintLayout &L = printerObj.Layout();
        int v = 1;
        while (L.FirstRowOf(v) + L.RowsOn(v) <= kRow)
            ++v;
        p.setPrintRange(QPrinter::PageRange);
        p.setFromTo((v - 1) * L.NumHPages + 1, v * L.NumHPages);
    });
    ASSERT_GT(pages.size(), 10);
    const QString text = pages.join(u'\n');
    int cut = 0;
    for (int c = 1; c <= 301; ++c) {
        const QString cell = QStringLiteral("r%1c%2").arg(kRow).arg(c);
        // The lookahead stops r1980c2 from being found in r1980c29.
        const qsizetype at = text.indexOf(QRegularExpression(cell + QStringLiteral("(?!\\d)")));
        ASSERT_GE(at, 0) << cell.toStdString();
        const qsizetype from = at + cell.size();
        // The cell's shown text runs to the end of the line or to the row's next cell, whichever
        // comes first, since several cells share a line.
        qsizetype end = text.indexOf(u'\n', from);
        const qsizetype next = text.indexOf(QStringLiteral("r%1c").arg(kRow), from);
        if (next >= 0 && next < end)
            end = next;
        const QString shown = text.mid(from, end - from).trimmed();
        // Either a cut cell, which ends with the mark and has lost the x, or the whole text with
        // its arrow; nothing in between passes.
        if (shown.endsWith(QChar(0x2026)) && !shown.contains(u'x'))
            ++cut;
        else
            EXPECT_EQ(shown, QStringLiteral("\u00e9\"\u2192x")) << cell.toStdString();
    }
    EXPECT_GT(cut, 0) << "the narrow columns cut the text";
    EXPECT_LT(cut, 301) << "the wide columns show it whole";
}

// Without an installed printer the printer is a PDF one without a file: Qt's print dialog
// offers the file, the user names it, and the PDF is written, from the Print command and from
// the preview's Print button alike.
TEST_F(PrintToPdfTest, WithoutAPrinterTheDialogPrintsToTheNamedPdfFile)
{
    // Undoes the file name set in SetUp, so the printer has none when the dialog opens.
    printer->setOutputFileName(QString());
    options.FHeaderCenterText = QStringLiteral("{title} - {account}");
    const auto nameTheFile = [](const QString &file, const char *shot) {
        // Copies the file and picture names, because the provider runs this after nameTheFile has
        // returned.
        return [file, shot](QDialog &d) {
            d.show(); // as exec shows it: Qt fills in its choices then
            QCoreApplication::processEvents();
            auto *printers = d.findChild<QComboBox *>(QStringLiteral("printers"));
            auto *name = d.findChild<QLineEdit *>(QStringLiteral("filename"));
            auto *buttons = d.findChild<QDialogButtonBox *>();
            EXPECT_TRUE(qobject_cast<QPrintDialog *>(&d));
            // The dialog's inner widgets are looked up in Qt's own dialog; if one is absent the
            // dialog is rejected, so the null pointers are not used and Print can return.
            if (!printers || !name || !buttons || !buttons->button(QDialogButtonBox::Ok)) {
                ADD_FAILURE() << "no printer list, file name or OK button in the print dialog";
                return int(QDialog::Rejected);
            }
            EXPECT_EQ(printers->currentText(), QStringLiteral("Print to File (PDF)"));
            EXPECT_TRUE(name->isEnabled());
            name->setText(file);
            SaveWindowShot(d, shot);
            buttons->button(QDialogButtonBox::Ok)->click();
            return d.result();
        };
    };

    QsciScintilla editor;
    editor.setText(Script(150));
    TSqlTextPrinter sql;
    sql.Assign(editor);
    PrintWith(sql);
    const QString sqlPdf = dir.filePath(QStringLiteral("script.pdf"));
    {
        TScriptedDialogProvider dialogs;
        dialogs.AnswerModal(nameTheFile(sqlPdf, "print-dialog.png"));
        TDialogProviderScope scope(dialogs);
        EXPECT_TRUE(bps.Print());
        EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.MessageTexts().join("\n").toStdString();
    }
    const QStringList sqlPages = PdfPages(sqlPdf);
    ASSERT_GE(sqlPages.size(), 2);
    EXPECT_EQ(sqlPages.size(), bps.NumPages);
    EXPECT_TRUE(sqlPages[0].contains(QStringLiteral("Query1 -"))) << sqlPages[0].toStdString();
    EXPECT_TRUE(sqlPages[0].contains(QStringLiteral("SELECT col1 FROM table1;")));
    EXPECT_TRUE(sqlPages.last().contains(
        QStringLiteral("Page %1 of %1").arg(sqlPages.size())));

    // The results, printed from the preview.
    TFakeGrid grid(120, 3);
    TKorvaneGridPrinter gridPrinter;
    bps.OnBeforeDrawing = [&](QPaintDevice &d, bool) { gridPrinter.Setup(grid, d, bps); };
    bps.OnDrawPage = [&](QPainter &p, int page, bool) { gridPrinter.DrawPage(p, page); };
    const QString gridPdf = dir.filePath(QStringLiteral("results.pdf"));
    {
        TScriptedDialogProvider dialogs;
        // Answers are used in the order the dialogs open. The click opens the print dialog while
        // this answer is still running, so the one for it is queued second.
        dialogs.AnswerModal([](QDialog &d) {
            auto *preview = qobject_cast<TKorvanePViewForm *>(&d);
            EXPECT_TRUE(preview);
            if (preview)
                preview->PrintButton->click();
            return int(QDialog::Accepted);
        });
        dialogs.AnswerModal(nameTheFile(gridPdf, "print-dialog-from-preview.png"));
        TDialogProviderScope scope(dialogs);
        bps.ShowPreviewModal();
        // A remaining answer would mean that the preview or its print dialog did not open.
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_TRUE(dialogs.Messages().isEmpty()) << dialogs.MessageTexts().join("\n").toStdString();
    }
    const QStringList gridPages = PdfPages(gridPdf);
    ASSERT_EQ(gridPages.size(), 3);
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(gridPages[p].contains(QStringLiteral("Head3"))) << p;
        EXPECT_TRUE(gridPages[p].contains(QStringLiteral("Query1 -"))) << p;
        EXPECT_TRUE(gridPages[p].contains(QStringLiteral("Page %1 of 3").arg(p + 1))) << p;
    }
    EXPECT_TRUE(gridPages[2].contains(QStringLiteral("r120c2")));
}

} // namespace
