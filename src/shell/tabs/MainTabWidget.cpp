/*
 * Installs the custom bar, translates captions to and from Qt's shortcut notation, and steps
 * through the pages; double clicks on an empty control are sent out as the bar's own signal.
 */
#include "MainTabWidget.h"

#include "MainTabBar.h"

#include <QMouseEvent>

TMainTabWidget::TMainTabWidget(QWidget *parent) : QTabWidget(parent)
{
    FBar = new TMainTabBar(this);
    // The bar is replaced before any page exists, as Qt requires, and before the settings below,
    // which act on the bar in place.
    setTabBar(FBar);
    setDocumentMode(true);
    setMovable(true);
    setTabsClosable(true);
}

void TMainTabWidget::SetCaption(int Index, const QString &Caption)
{
    QString shown = Caption;
    setTabText(Index, shown.replace(QLatin1Char('&'), QLatin1String("&&")));
}

QString TMainTabWidget::Caption(int Index) const
{
    QString shown = tabText(Index);
    return shown.replace(QLatin1String("&&"), QLatin1String("&"));
}

void TMainTabWidget::SelectNextPage(bool Forward)
{
    const int n = count();
    if (n < 2)
        return;
    // Adding n - 1 steps back without going negative: from page 0 of 3, (0 + 2) % 3 is 2.
    setCurrentIndex((currentIndex() + (Forward ? 1 : n - 1)) % n);
}

void TMainTabWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Without tabs the bar has no width; the empty area of the control counts as the bar.
    if (count() == 0 && event->button() == Qt::LeftButton) {
        emit FBar->emptyAreaDoubleClicked();
        return;
    }
    QTabWidget::mouseDoubleClickEvent(event);
}
