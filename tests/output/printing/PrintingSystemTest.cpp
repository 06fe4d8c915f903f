#include "PrintTestSupport.h"

#include "output/printing/PageOptions.h"
#include "output/printing/PrinterInfo.h"
#include "output/printing/PrintingSystem.h"

#include "foundation/dialogs/ScriptedDialogProvider.h"

#include <QDialog>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PrintingSystemTest : public ::testing::Test
{
protected:
    std::unique_ptr<QPrinter> printer = MakePdfPrinter();
    TKorvanePageOptions options{QString(), true, *printer};
    TKorvanePrintingSystem bps{options};
};

TEST_F(PrintingSystemTest, ExpandsTagsStepByStep)
{
    bps.PrintTitle = QStringLiteral("Query1");
    bps.CurrPage = 2;
    bps.NumPages = 5;
    bps.FWorkspaceName = QStringLiteral("work.ws");
    struct Case
    {
        const char *title, *text, *expected;
    } cases[] = {
        {"Query1", "{title} - {account}", "Query1 - "},
        {"Query1", "Page {page} of {totalpages}", "Page 2 of 5"},
        {"Query1", "{workspace}/{username}", "work.ws/"},
        // A later tag inside an earlier value is expanded too; an earlier one is not.
        {"Report {page}", "{title}", "Report 2"},
        {"Q", "{TITLE}", "{TITLE}"},
    };
    for (const Case &c : cases) {
        bps.PrintTitle = QString::fromUtf8(c.title);
        EXPECT_EQ(bps.ExpandTags(QString::fromUtf8(c.text)).toStdString(), c.expected) << c.text;
    }
    bps.PrintUsername = QStringLiteral("{title}");
    EXPECT_EQ(bps.ExpandTags(QStringLiteral("{account}")), QStringLiteral("{title}"));
    bps.CurrPageText = QStringLiteral("ii");
    bps.NumPagesText = QStringLiteral("v");
    EXPECT_EQ(bps.ExpandTags(QStringLiteral("{page}/{totalpages}")), QStringLiteral("ii/v"));
    bps.FPrintDateTime = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
    TLocaleScope scope{QLocale(QStringLiteral("de_DE"))};
    EXPECT_EQ(bps.ExpandTags(QStringLiteral("{date}|{time}")), QStringLiteral("04.03.26|05:06"));
    EXPECT_EQ(bps.ExpandTags(QStringLiteral("{datetime}")), QStringLiteral("04.03.26 05:06:07"));
}

TEST_F(PrintingSystemTest, BandsSitInsideTheGuttersOrBelowTheEdge)
{
    TKorvanePrinterInfo &info = GetPrinterInfo();
    const TKorvanePrinterInfo saved = info;
    // No gutters (PDF): header two text heights below the top, footer three above the bottom.
    info.SetMeasures(100, 100, 850, 1100, 0, 0, 850, 1100);
    EXPECT_EQ(bps.GetHeaderRect(10), QRect(QPoint(100, 20), QPoint(750, 40)));
    EXPECT_EQ(bps.GetFooterRect(10), QRect(QPoint(100, 1070), QPoint(750, 1100)));
    // Gutters of 25 at the top and 30 at the bottom: one text height inside them.
    info.SetMeasures(100, 100, 850, 1100, 25, 25, 800, 1045);
    EXPECT_EQ(bps.GetHeaderRect(10), QRect(QPoint(100, 35), QPoint(750, 55)));
    EXPECT_EQ(bps.GetFooterRect(10), QRect(QPoint(100, 1050), QPoint(750, 1070)));
    info = saved;
}

TEST_F(PrintingSystemTest, NothingToPrintStartsNoJob)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    printer->setOutputFileName(pdf);
    int drawn = 0;
    bps.OnDrawPage = [&](QPainter &, int, bool) { ++drawn; };

    // The client finds nothing: a warning, no print dialog, no file.
    bps.OnBeforeDrawing = [&](QPaintDevice &, bool) { bps.NumPages = 0; };
    TScriptedDialogProvider dialogs;
    {
        TDialogProviderScope scope(dialogs);
        EXPECT_FALSE(bps.Print());
    }
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("No data to print")});
    EXPECT_TRUE(dialogs.ModalDialogs().isEmpty());

    // A range beyond the pages the document has once it is paginated again: nothing printed.
    bps.OnBeforeDrawing = [&](QPaintDevice &, bool) { bps.NumPages = 3; };
    TScriptedDialogProvider ranged;
    ranged.AnswerModal([&](QDialog &) {
        printer->setPrintRange(QPrinter::PageRange);
        printer->setFromTo(4, 5);
        return int(QDialog::Accepted);
    });
    {
        TDialogProviderScope scope(ranged);
        EXPECT_FALSE(bps.Print());
    }
    EXPECT_EQ(drawn, 0);
    EXPECT_FALSE(QFile::exists(pdf));

    // Without a page drawer nothing happens at all.
    bps.OnDrawPage = nullptr;
    TScriptedDialogProvider silent;
    TDialogProviderScope scope(silent);
    EXPECT_FALSE(bps.Print());
    EXPECT_EQ(silent.Unscripted(), 0);
}

} // namespace
