/*
 * Builds the print preview dialog and draws one page of the document in it. Page and scale changes
 * end in GoToPage or ApplyScale, which mark the buffered page stale and ask the panel to repaint;
 * the panel's paint event then reaches PaintPreview, which renders through the printing system
 * when needed and otherwise copies the buffer. The current page and the page count live in the
 * printing system, so the window and the document's handlers share them. A layout has to run
 * before a page is shown, because it supplies the count and the printer metrics. The chosen scale
 * is read from the registry on creation and written back on destruction.
 */
#include "PrintPreviewForm.h"

#include "PageOptions.h"
#include "PrinterInfo.h"
#include "PrintingSystem.h"

#include "foundation/dialogs/Dialogs.h"
#include "platform/registry/Registry.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

TViewPanel::TViewPanel(QWidget *Parent) : QWidget(Parent)
{
    // The page covers the panel: no background to erase.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The attribute set in the constructor stops Qt from erasing the panel, so the handler has to
// cover the whole rectangle; PaintPreview does so with the page image or with plain white.
void TViewPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (OnPaintPanel)
        OnPaintPanel(painter);
}

int CalcPreviewScale(int Item, int AvailWidth, int AvailHeight, double PageWidthScreen,
                     double PageHeightScreen, int Current)
{
    if (Item >= 20)
        return Item;
    // Guards the divisions below: a page without a size keeps the scale in use.
    if (PageWidthScreen <= 0 || PageHeightScreen <= 0)
        return Current;
    // Truncated, not rounded, so that the scaled page does not come out wider than the space it
    // was fitted to.
    const int byWidth = int(std::trunc(AvailWidth / PageWidthScreen * 100));
    // A very small window can leave a zero or negative width once ApplyScale has taken off its
    // reserves; 1% is the floor.
    if (Item == 1)
        return qMax(1, byWidth);
    if (Item == 2)
        return qMax(1, qMin(byWidth, int(std::trunc(AvailHeight / PageHeightScreen * 100))));
    return Current;
}

namespace {

// The constructor's read, its note of the taken scale and the destructor's write share this path,
// so they stay on the same section.
QString ScaleSectionPath(const TKorvanePrintingSystem &BPS)
{
    return RegistrySectionPath(BPS.RegistryBasePath, BPS.RegistrySection);
}

} // namespace

TKorvanePViewForm::TKorvanePViewForm(TKorvanePrintingSystem &BPS, QWidget *Parent)
    : QDialog(Parent), FBPS(BPS)
{
    setObjectName(QStringLiteral("PrintPreviewForm"));
    setWindowTitle(tr("Print Preview"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    // QDialog buttons are auto-default unless told otherwise, and Enter could then press one of
    // them unasked.
    auto button = [&](const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption);
        b->setToolTip(hint);
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    PrintButton = button(tr("Print"), tr("Print the document"));
    PageSetupButton = button(tr("Page Setup"), tr("Page Setup Options"));
    ScaleComboBox = new QComboBox;
    ScaleComboBox->setToolTip(tr("Preview Scale"));
    // The explicit std::pair in the first entry fixes the list's element type, which the bare
    // braces after it could not do. The number stored with each caption is the Item that
    // CalcPreviewScale takes: a percentage, or 1 and 2 for the fitted sizes.
    for (auto [text, value] : {std::pair{"200%", 200},
                               {"150%", 150},
                               {"100%", 100},
                               {"75%", 75},
                               {"50%", 50},
                               {"Page Width", 1},
                               {"Full Page", 2}})
        ScaleComboBox->addItem(tr(text), value);
    bar->addWidget(ScaleComboBox);
    FirstPageButton = button(QStringLiteral("|<"), tr("First Page"));
    PrevPageButton = button(QStringLiteral("<"), tr("Previous Page"));
    CurrPageButton = button(tr("Page 1 of 1"), tr("Current Page"));
    NextPageButton = button(QStringLiteral(">"), tr("Next Page"));
    LastPageButton = button(QStringLiteral(">|"), tr("Last Page"));
    // The arrows need no standard button width: the bar then fits a small screen.
    for (QPushButton *b : {FirstPageButton, PrevPageButton, NextPageButton, LastPageButton})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 24);
    bar->addStretch(1);
    CloseButton = button(tr("Close"), tr("Close print preview"));
    top->addLayout(bar);
    ScrollBox1 = new QScrollArea;
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    top->addWidget(ScrollBox1, 1);
    StatusBar1 = new QLabel;
    StatusBar1->setContentsMargins(4, 2, 4, 2);
    top->addWidget(StatusBar1);

    const TKorvanePrinterInfo &info = FBPS.PrnInfo();
    // Example: a 96 dpi screen and a 600 dpi printer give a factor of 0.16, so a sheet 5100
    // printer pixels wide takes 816 screen pixels at 100%.
    FScreenDpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    FScaleX = FScreenDpi / info.PPIX;
    FScaleY = FScreenDpi / info.PPIY;
    ViewPanel = new TViewPanel;
    ViewPanel->OnPaintPanel = [this](QPainter &p) { PaintPreview(p); };
    ViewPanel->resize(qRound(info.PageWidthPixels * FScaleX),
                      qRound(info.PageHeightPixels * FScaleY));
    // The scroll area takes ownership of the panel. As it is not widget-resizable, the panel keeps
    // the size set here until ApplyScale changes it.
    ScrollBox1->setWidget(ViewPanel);

    int index = -1;
    if (!FBPS.RegistryBasePath.isEmpty()) {
        try {
            TRegistry reg;
            // Used when a registry path is configured but holds no scale yet. Without a path, or
            // after a failed read, the index stays -1 and Page Width is chosen below.
            QString stored = QStringLiteral("100%");
            if (reg.OpenKeyReadOnly(ScaleSectionPath(FBPS)) &&
                reg.ValueExists(QStringLiteral("PreviewScale")))
                stored = reg.ReadString(QStringLiteral("PreviewScale"));
            // The registry holds the item's caption, not its number, so it is looked up by text; a
            // caption missing from the list gives -1.
            index = ScaleComboBox->findText(stored);
        } catch (const std::exception &) {
            index = -1;
        }
    }
    ScaleComboBox->setCurrentIndex(index >= 0 ? index : ScaleComboBox->findData(1));
    // The scale the preview opens with is what this copy took: closed as it opened, the preview
    // never replaces a scale another running copy stores meanwhile.
    if (!FBPS.RegistryBasePath.isEmpty()) {
        try {
            TRegistry().NoteTakenText(ScaleSectionPath(FBPS), QStringLiteral("PreviewScale"),
                                      ScaleComboBox->currentText());
        } catch (const std::exception &) {
            // Not noted: the scale is stored at the close as before.
        }
    }

    // Connected after the initial index is set, so restoring the scale does not run ApplyScale on
    // a window that is still being built.
    connect(ScaleComboBox, &QComboBox::currentIndexChanged, this, [this] { ApplyScale(); });
    connect(FirstPageButton, &QPushButton::clicked, this, [this] { GoToPage(1); });
    connect(PrevPageButton, &QPushButton::clicked, this, [this] {
        if (FBPS.CurrPage > 1)
            GoToPage(FBPS.CurrPage - 1);
    });
    connect(CurrPageButton, &QPushButton::clicked, this, [this] {
        ScrollBox1->horizontalScrollBar()->setValue(0);
        ScrollBox1->verticalScrollBar()->setValue(0);
        GoToPage(FBPS.CurrPage);
    });
    connect(NextPageButton, &QPushButton::clicked, this, [this] {
        if (FBPS.CurrPage < FBPS.NumPages)
            GoToPage(FBPS.CurrPage + 1);
    });
    connect(LastPageButton, &QPushButton::clicked, this, [this] { GoToPage(FBPS.NumPages); });
    connect(PrintButton, &QPushButton::clicked, this, [this] {
        // Noted before AskPrintRange, which runs the client's layout for the printer and may
        // change the page values.
        const int page = FBPS.CurrPage;
        FPrintRange = FBPS.AskPrintRange(this);
        // Chosen: the window closes and the pages print behind it, with the main window's
        // progress and Stop.
        if (FPrintRange) {
            accept();
            return;
        }
        // Cancelled: the preview stays where it was.
        FBPS.DoBeforeDrawing(true);
        // The inner qMax keeps the upper bound from falling below the lower one when there are no
        // pages; GoToPage then turns the result into page 0. Page 7 of a document that now has 5
        // pages becomes 5.
        GoToPage(qBound(1, page, qMax(1, FBPS.NumPages)));
    });
    connect(PageSetupButton, &QPushButton::clicked, this, [this] {
        FBPS.ShowPageOptionsModal(this);
        RefreshPreview();
    });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    if (parentWidget())
        setGeometry(parentWidget()->window()->geometry());
    else
        resize(900, 800);
}

void TKorvanePViewForm::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    MakeFullyVisible(this);
}

// Runs however the window was closed. The combo box is still alive here, since child widgets are
// deleted later, in the base class destructor. Exceptions are caught because one leaving a
// destructor would end the program.
TKorvanePViewForm::~TKorvanePViewForm()
{
    if (FBPS.RegistryBasePath.isEmpty())
        return;
    try {
        TRegistry reg;
        if (reg.OpenKey(ScaleSectionPath(FBPS), true))
            reg.WriteString(QStringLiteral("PreviewScale"), ScaleComboBox->currentText());
    } catch (const std::exception &) {
        // The scale is a convenience: a registry that cannot be written loses only it.
    }
}

// The layout comes first: it refreshes the printer metrics ApplyScale reads and the count GoToPage
// clamps to. If 9 pages shrink to 4, page 9 becomes page 4.
void TKorvanePViewForm::RefreshPreview()
{
    FBPS.DoBeforeDrawing(true);
    GoToPage(qMin(FBPS.CurrPage, FBPS.NumPages));
    ApplyScale();
}

// Out-of-range pages are clamped: with 5 pages, 0 shows page 1 and 12 shows page 5. Nothing is
// rendered here; update() only schedules a paint, so several calls in a row normally cost one
// rendering.
void TKorvanePViewForm::GoToPage(int Page)
{
    // With no pages there is nothing to show, and never "Page 1 of 0".
    FBPS.CurrPage = FBPS.NumPages < 1 ? 0 : qBound(1, Page, FBPS.NumPages);
    CurrPageButton->setText(FBPS.NumPages < 1
                                ? tr("No pages")
                                : tr("Page %1 of %2").arg(FBPS.CurrPage).arg(FBPS.NumPages));
    FRedrawNeeded = true;
    ViewPanel->update();
}

void TKorvanePViewForm::ApplyScale()
{
    const TKorvanePrinterInfo &info = FBPS.PrnInfo();
    // The printer may have changed since the window opened (page set-up, another printer):
    // screen pixels per printer pixel follow its resolution now.
    FScaleX = FScreenDpi / info.PPIX;
    FScaleY = FScreenDpi / info.PPIY;
    // Setting the index emits the change signal, which runs ApplyScale once more inside this call.
    // The index is valid by then, so the nesting stops there.
    if (ScaleComboBox->currentIndex() < 0)
        ScaleComboBox->setCurrentIndex(ScaleComboBox->findData(1));
    const QSize client = ScrollBox1->viewport()->size();
    int availW = client.width() - 20, availH = client.height() - 20;
    // The viewport already excludes a visible scroll bar, so a hidden one is subtracted by hand.
    // With a 15 pixel bar, a viewport of 1000 without it and one of 985 beside it both leave 965,
    // and the fitted scale does not jump when the bar appears.
    if (!ScrollBox1->verticalScrollBar()->isVisible())
        availW -= ScrollBox1->verticalScrollBar()->sizeHint().width();
    if (!ScrollBox1->horizontalScrollBar()->isVisible())
        availH -= ScrollBox1->horizontalScrollBar()->sizeHint().height();
    FCurrScale = CalcPreviewScale(ScaleComboBox->currentData().toInt(), availW, availH,
                                  info.PageWidthPixels * FScaleX, info.PageHeightPixels * FScaleY,
                                  FCurrScale);
    // Example: 5100 printer pixels at 0.16 and 50% make the panel 408 pixels wide. The minimum of
    // 1 keeps the page buffer from being an empty image, which cannot be painted on.
    ViewPanel->resize(qMax(1, qRound(info.PageWidthPixels * FScaleX * FCurrScale / 100)),
                      qMax(1, qRound(info.PageHeightPixels * FScaleY * FCurrScale / 100)));
    FRedrawNeeded = true;
    ViewPanel->update();
    StatusBar1->setText(QStringLiteral("%1%").arg(FCurrScale));
}

// Page Width and Full Page follow the window's size through this call; a fixed percentage keeps
// its value but is rendered again.
void TKorvanePViewForm::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    ApplyScale();
}

void TKorvanePViewForm::PaintPreview(QPainter &Painter)
{
    // RenderPage calls OnDrawPage without testing it, so a missing handler has to be caught here,
    // as does page 0, which stands for no pages.
    if (!FBPS.OnDrawPage || FBPS.CurrPage < 1) {
        Painter.fillRect(ViewPanel->rect(), Qt::white);
        return;
    }
    const TKorvanePrinterInfo &info = FBPS.PrnInfo();
    if (FRedrawNeeded || FBuffer.size() != ViewPanel->size()) {
        // The page is drawn once at the panel's size with the printer's resolution, so fonts in
        // points land where they land on paper; later paints only copy it.
        FBuffer = MeasureDevice(info.PPIX, info.PPIY).scaled(ViewPanel->size());
        // Point sizes are resolved against this density: at 600 dpi a 12 point font is 100 units
        // high, and the painter's scale below shrinks it together with the page.
        FBuffer.setDotsPerMeterX(qRound(info.PPIX / 0.0254));
        FBuffer.setDotsPerMeterY(qRound(info.PPIY / 0.0254));
        FBuffer.fill(Qt::white);
        QPainter page(&FBuffer);
        page.setRenderHint(QPainter::Antialiasing);
        page.setRenderHint(QPainter::TextAntialiasing);
        // The document draws in printer pixels at every preview scale. For a buffer 816 wide and a
        // page of 5100 the factor is 0.16.
        page.scale(double(FBuffer.width()) / info.PageWidthPixels,
                   double(FBuffer.height()) / info.PageHeightPixels);
        FBPS.RenderPage(page, FBPS.CurrPage, true);
        page.end();
        // ExpandTags prefers these texts to the real numbers, so one left over from this page
        // would show up in the bands of the next.
        FBPS.NumPagesText.clear();
        FBPS.CurrPageText.clear();
        FRedrawNeeded = false;
        ++FRenderings;
    }
    Painter.drawImage(0, 0, FBuffer);
}
