#pragma once

#include <QDialog>
#include <QImage>

#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class TKorvanePrintingSystem;

// The preview's page surface: it shows the rendered page scaled to its size and never asks the
// document again while painting.
class TViewPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TViewPanel(QWidget *Parent = nullptr);
    std::function<void(QPainter &)> OnPaintPanel;

protected:
    void paintEvent(QPaintEvent *Event) override;
};

// The scale in percent for a scale item: 20 or more is a percentage, 1 fits the page width,
// 2 the full page; any other value keeps Current.
int CalcPreviewScale(int Item, int AvailWidth, int AvailHeight, double PageWidthScreen,
                     double PageHeightScreen, int Current);

// "Print Preview": one page at a time at a chosen scale, with page buttons, print and page
// set-up. A page is rendered once (at a page or scale change, or a refresh) and replayed.
class TKorvanePViewForm : public QDialog
{
    Q_OBJECT
public:
    TKorvanePViewForm(TKorvanePrintingSystem &BPS, QWidget *Parent = nullptr);
    ~TKorvanePViewForm() override;

    // Paginates again, stays on the current page (or the new last one) and rescales.
    void RefreshPreview();
    void GoToPage(int Page);
    void ApplyScale();
    int CurrScale() const { return FCurrScale; }
    // How often the document drew a page for this window.
    int Renderings() const { return FRenderings; }
    QImage RenderedPage() const { return FBuffer; }
    // The pages the print dialog chose when Print closed the window; nothing otherwise.
    std::optional<std::pair<int, int>> PrintRange() const { return FPrintRange; }

    QPushButton *PrintButton, *PageSetupButton, *FirstPageButton, *PrevPageButton, *CurrPageButton,
        *NextPageButton, *LastPageButton, *CloseButton;
    QComboBox *ScaleComboBox;
    QScrollArea *ScrollBox1;
    QLabel *StatusBar1;
    TViewPanel *ViewPanel;

protected:
    void resizeEvent(QResizeEvent *Event) override;
    // Fully on the screen it opens on, shrunk to it when the screen is smaller.
    void showEvent(QShowEvent *Event) override;

private:
    void PaintPreview(QPainter &Painter);
    TKorvanePrintingSystem &FBPS;
    int FCurrScale = 100;
    double FScreenDpi = 96;
    double FScaleX = 1, FScaleY = 1; // screen pixels per printer pixel at 100%
    bool FRedrawNeeded = true;
    QImage FBuffer;
    int FRenderings = 0;
    std::optional<std::pair<int, int>> FPrintRange;
};
