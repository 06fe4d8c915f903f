/*
 * Checks the print preview window: paging, reuse of drawn pages, scaling and the remembered scale.
 * RefreshPreview has the printing system paginate, which runs OnBeforeDrawing to learn the number
 * of pages; painting the view then calls OnDrawPage once for a page and replays it after that. The
 * fixture answers both callbacks from its own page count and log, so paging can be tested without
 * a document. The scale is read from the registry when a window is constructed and is back there
 * once it is destroyed, which is why the scale tests put the window in a block of its own.
 */
#include "PrintTestSupport.h"

#include "output/printing/GridPrinter.h"
#include "output/printing/PageOptions.h"
#include "output/printing/PrintPreviewForm.h"
#include "output/printing/PrinterInfo.h"
#include "output/printing/PrintingSystem.h"

#include "foundation/dialogs/ScriptedDialogProvider.h"
#include "platform/registry/Registry.h"
#include "support/RegistryEditedElsewhere.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

const QString Base = QStringLiteral("\\Software\\Test\\Preview");

class PreviewFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TRegistry reg;
        reg.DeleteKey(Base);
        bps.RegistryBasePath = Base;
        bps.RegistrySection = QStringLiteral("PagePrintSettings");
        // Reads the page count when called, so a test can change pages and refresh to get a
        // document of another length.
        bps.OnBeforeDrawing = [&](QPaintDevice &, bool) { bps.NumPages = pages; };
        bps.OnDrawPage = [&](QPainter &, int page, bool) { drawn << page; };
        bps.CurrPage = 1;
    }
    QString StoredScale()
    {
        TRegistry reg;
        reg.OpenKeyReadOnly(Base + QStringLiteral("\\PagePrintSettings"));
        return reg.ReadString(QStringLiteral("PreviewScale"));
    }

    int pages = 5;
    QList<int> drawn;
    std::unique_ptr<QPrinter> printer = MakePdfPrinter({}, 300);
    // Without a base path the page options stay out of the registry; the preview scale has its own
    // path in the printing system.
    TKorvanePageOptions options{QString(), true, *printer};
    TKorvanePrintingSystem bps{options};
};

TEST_F(PreviewFormTest, ButtonsMoveWithinThePages)
{
    TKorvanePViewForm form(bps);
    form.resize(800, 600);
    form.RefreshPreview();
    struct Step
    {
        QPushButton *button;
        // Both ends are tried: Previous on page 1 stays there and so does Next on page 5, giving
        // 1, 2, 5, 5, 4, 1.
        int page;
    } steps[] = {{form.PrevPageButton, 1}, {form.NextPageButton, 2}, {form.LastPageButton, 5},
                 {form.NextPageButton, 5}, {form.PrevPageButton, 4}, {form.FirstPageButton, 1}};
    for (const Step &s : steps) {
        s.button->click();
        EXPECT_EQ(bps.CurrPage, s.page) << s.button->toolTip().toStdString();
        EXPECT_EQ(form.CurrPageButton->text(), QStringLiteral("Page %1 of 5").arg(s.page));
    }
}

TEST_F(PreviewFormTest, APageIsDrawnOnceAndReplayed)
{
    TKorvanePViewForm form(bps);
    form.resize(800, 600);
    form.RefreshPreview();
    form.ViewPanel->grab();
    form.ViewPanel->grab();
    EXPECT_EQ(drawn, QList<int>{1});
    form.NextPageButton->click();
    form.ViewPanel->grab();
    form.ViewPanel->grab();
    EXPECT_EQ(drawn, (QList<int>{1, 2}));
    // Four repaints, two renderings: moving to page 2 needs a new one, repainting the same page
    // does not.
    EXPECT_EQ(form.Renderings(), 2);
}

TEST_F(PreviewFormTest, RefreshClampsToTheNewLastPage)
{
    TKorvanePViewForm form(bps);
    form.RefreshPreview();
    form.LastPageButton->click();
    pages = 3;
    form.RefreshPreview();
    EXPECT_EQ(bps.CurrPage, 3);
    EXPECT_EQ(form.CurrPageButton->text(), QStringLiteral("Page 3 of 3"));
    // No pages at all shows no page, and never "Page 1 of 0".
    pages = 0;
    form.RefreshPreview();
    EXPECT_EQ(bps.CurrPage, 0);
    EXPECT_FALSE(form.CurrPageButton->text().contains(QStringLiteral("of 0")));
    drawn.clear();
    form.ViewPanel->grab();
    EXPECT_TRUE(drawn.isEmpty());
}

TEST_F(PreviewFormTest, ThePreviewShowsTheWholeDocumentAfterASelectionWasPrinted)
{
    QList<bool> selectionSeen;
    // Replaces the fixture's callback to record the selection flag at pagination time and to give
    // one page for a selection, five for the whole.
    bps.OnBeforeDrawing = [&](QPaintDevice &, bool) {
        selectionSeen << bps.PrtDlgPrintSelection;
        bps.NumPages = bps.PrtDlgPrintSelection ? 1 : 5;
    };
    TKorvanePViewForm form(bps);
    bps.PrtDlgPrintSelection = true; // as a print of the selection leaves it
    form.RefreshPreview();
    EXPECT_EQ(selectionSeen, QList<bool>{false});
    EXPECT_EQ(form.CurrPageButton->text(), QStringLiteral("Page 1 of 5"));
}

TEST_F(PreviewFormTest, PageSetupRefreshesEvenWhenCancelled)
{
    TKorvanePViewForm form(bps);
    form.RefreshPreview();
    form.LastPageButton->click();
    pages = 2;
    TScriptedDialogProvider dialogs; // the page options dialog is cancelled
    TDialogProviderScope scope(dialogs);
    // Five pages became two while the window showed the last; without the refresh after the
    // cancelled dialog the page would stay at 5.
    form.PageSetupButton->click();
    EXPECT_EQ(dialogs.ModalDialogs(), QStringList{QStringLiteral("PageOptionsForm")});
    EXPECT_EQ(bps.CurrPage, 2);
}

TEST_F(PreviewFormTest, StoredScaleIsRestoredAndAnUnknownOneFallsBack)
{
    // 33% is not among the choices, so like an empty value it gives Page Width.
    struct Case
    {
        const char *stored, *shown;
    } cases[] = {
        {"75%", "75%"}, {"33%", "Page Width"}, {"", "Page Width"}, {"Full Page", "Full Page"}};
    for (const Case &c : cases) {
        {
            TRegistry reg;
            reg.OpenKey(Base + QStringLiteral("\\PagePrintSettings"), true);
            reg.WriteString(QStringLiteral("PreviewScale"), QString::fromLatin1(c.stored));
        }
        {
            // The window is gone before the store is read, so the fallback shown is also what was
            // written back.
            TKorvanePViewForm form(bps);
            EXPECT_EQ(form.ScaleComboBox->currentText().toStdString(), c.shown) << c.stored;
        }
        EXPECT_EQ(StoredScale().toStdString(), c.shown) << c.stored;
    }
    // A choice is kept for the next preview, and the status bar shows the scale.
    {
        TKorvanePViewForm form(bps);
        form.ScaleComboBox->setCurrentText(QStringLiteral("150%"));
        EXPECT_EQ(form.CurrScale(), 150);
        EXPECT_EQ(form.StatusBar1->text(), QStringLiteral("150%"));
    }
    EXPECT_EQ(StoredScale(), QStringLiteral("150%"));
}

// Another running copy stores its scale while this copy's preview is open, over none stored
// before or one this preview could not show: this preview, closed as it opened, leaves it.
TEST_F(PreviewFormTest, AScaleLeftAsItOpenedNeverReplacesOneAnotherCopyStored)
{
    for (const char *before : {"", "33%"}) {
        {
            TRegistry reg;
            reg.DeleteKey(Base);
            reg.OpenKey(Base + QStringLiteral("\\PagePrintSettings"), true);
            // Gives the other copy's edit a line to add its scale after, also when no scale is
            // stored before.
            reg.WriteString(QStringLiteral("Marker"), QStringLiteral("m"));
            if (*before)
                reg.WriteString(QStringLiteral("PreviewScale"), QString::fromLatin1(before));
        }
        {
            TKorvanePViewForm form(bps);
            // Declared after the window and so destroyed first: the other copy's scale is in place
            // when the window closes.
            RegistryEditedElsewhere other(
                [before](QByteArray &text) {
                    // Removes the old line so that one scale remains; with none stored before, it
                    // matches nothing.
                    text.replace("\"PreviewScale\"=\"" + QByteArray(before) + "\"\n", "");
                    text.replace("\"Marker\"=\"m\"\n", "\"Marker\"=\"m\"\n\"PreviewScale\"=\"75%\"\n");
                },
                0);
        }
        EXPECT_EQ(StoredScale(), QStringLiteral("75%")) << before;
    }
}

TEST_F(PreviewFormTest, OneHundredPercentIsTheSheetsSizeOnScreenForTheCurrentPrinter)
{
    // The metrics still describe another printer when the window opens; pagination measures
    // this one (300 dpi) and the scale must follow it.
    GetPrinterInfo().SetMeasures(1200, 1200, 10200, 13200, 0, 0, 10200, 13200);
    TKorvanePViewForm form(bps);
    form.ScaleComboBox->setCurrentText(QStringLiteral("100%"));
    form.RefreshPreview();
    const double dpi = form.screen()->logicalDotsPerInch();
    // Letter is 8.5 by 11 inches: at 96 dots per inch the view is 816 by 1056 pixels.
    EXPECT_EQ(form.ViewPanel->width(), qRound(8.5 * dpi));
    EXPECT_EQ(form.ViewPanel->height(), qRound(11 * dpi));
}

TEST(PreviewScaleTest, FitsWidthOrWholePage)
{
    // Items such as 200 and 50 are percentages and returned as they are. Item 1 fits the width:
    // 408 of 816 gives 50. Item 2 takes the smaller of the two fits: a view of 816 by 528 allows
    // 100 across but 528 of 1056 down, so 50. Item 3 keeps the current scale, 7 here, and a view
    // without size gives 1, not 0.
    struct Case
    {
        int item, w, h;
        double pw, ph;
        int current, expected;
    } cases[] = {
        {200, 100, 100, 816, 1056, 7, 200}, {50, 100, 100, 816, 1056, 7, 50},
        {1, 816, 500, 816, 1056, 7, 100},   {1, 408, 500, 816, 1056, 7, 50},
        {2, 816, 528, 816, 1056, 7, 50},    {2, 408, 5000, 816, 1056, 7, 50},
        {3, 408, 5000, 816, 1056, 7, 7},    {2, 0, 0, 816, 1056, 7, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CalcPreviewScale(c.item, c.w, c.h, c.pw, c.ph, c.current), c.expected)
            << c.item << " " << c.w << "x" << c.h;
}

TEST_F(PreviewFormTest, GridPreviewReadsOnlyThePageCells)
{
    TFakeGrid grid(1000000, 4);
    TKorvaneGridPrinter gp;
    bps.OnBeforeDrawing = [&](QPaintDevice &d, bool) { gp.Setup(grid, d, bps); };
    bps.OnDrawPage = [&](QPainter &p, int page, bool) { gp.DrawPage(p, page); };
    TKorvanePViewForm form(bps);
    form.resize(800, 600);
    form.RefreshPreview();
    form.LastPageButton->click();
    form.ViewPanel->grab();
    const TGridPrintLayout &l = gp.Layout();
    // Four columns for each record on the last page: neither the setup nor the pages skipped by
    // the button may read a cell.
    EXPECT_EQ(grid.CellReads, l.FNumRecsOnLastPage * 4);
    EXPECT_EQ(form.CurrPageButton->text(), QStringLiteral("Page %1 of %1").arg(l.NumPages));
}

} // namespace
