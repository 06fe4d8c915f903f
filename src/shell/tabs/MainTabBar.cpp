/*
 * Draws the tabs itself so that fill, text colour and outline can differ from the style's. The
 * owner supplies colours through two callbacks and the shape through a dynamic property, which is
 * read afresh for each size hint and paint. Size hints and painting must agree on the shape and
 * the bold caption, so a change of the property lays the tabs out again. Mouse events are turned
 * into signals or passed on to QTabBar.
 */
#include "MainTabBar.h"

#include "TabShapePath.h"

#include <QDynamicPropertyChangeEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QStylePainter>

TMainTabBar::TMainTabBar(QWidget *parent) : QTabBar(parent)
{
    setMovable(true);
    setTabsClosable(true);
    setDocumentMode(true);
    setExpanding(false);
}

OptionTexts::TTabShape TMainTabBar::TabShape() const
{
    bool ok = false;
    const int v = property("TabShape").toInt(&ok);
    // An unset property or one that is no number becomes -1 and, like an unknown value, falls to
    // the rounded shape.
    switch (ok ? v : -1) {
    case int(OptionTexts::TTabShape::CutCorner):
        return OptionTexts::TTabShape::CutCorner;
    case int(OptionTexts::TTabShape::DoubleSlant):
        return OptionTexts::TTabShape::DoubleSlant;
    default:
        return OptionTexts::TTabShape::RoundCorners;
    }
}

QSize TMainTabBar::tabSizeHint(int index) const
{
    QSize size = QTabBar::tabSizeHint(index);
    size.rwidth() += TTabShapePath::ExtraWidth(TabShape(), size.height());
    QFont bold = font();
    bold.setBold(true);
    const QString text = tabText(index);
    // The base hint measures the normal font. The difference to bold is added to every tab, not
    // just the current one, so widths stay put when the selection changes: a caption 50 wide, 54
    // in bold, adds 4.
    size.rwidth() +=
        QFontMetrics(bold).horizontalAdvance(text) - QFontMetrics(font()).horizontalAdvance(text);
    return size;
}

void TMainTabBar::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QStylePainter painter(this);
    QFont bold = font();
    bold.setBold(true);
    const int current = currentIndex();
    const OptionTexts::TTabShape shape = TabShape();
    // The current tab last, so its frame lies over its neighbours'.
    QList<int> order;
    for (int i = 0; i < count(); ++i)
        if (i != current)
            order << i;
    if (current >= 0)
        order << current;
    for (int i : order) {
        QStyleOptionTab opt;
        initStyleOption(&opt, i);
        // Calling an empty std::function throws, so a callback that is not set counts as no
        // colour.
        const std::optional<QColor> fill = TabBackground ? TabBackground(i) : std::nullopt;
        const std::optional<QColor> text = TabTextColor ? TabTextColor(i) : std::nullopt;
        if (shape != OptionTexts::TTabShape::RoundCorners) {
            // The notched and slanted shapes are ours; the rounded one is the style's.
            const bool bottom =
                opt.shape == QTabBar::RoundedSouth || opt.shape == QTabBar::TriangularSouth;
            // The half pixels centre the 1 pixel pen on whole pixels. Tabs other than the current
            // one start 2 pixels lower: at height 30 they span 2.5 to 29.5. In a bottom bar they
            // are shifted up by 2, to 0.5 to 27.5, so the gap lies on the outer side there too.
            const QRectF r = QRectF(opt.rect).adjusted(0.5, i == current ? 0.5 : 2.5, -0.5,
                                                       i == current ? 0 : -0.5);
            const QPainterPath path = TTabShapePath::Outline(
                bottom ? r.translated(0, i == current ? 0 : -2) : r, shape, bottom);
            // Keeps this pen, brush and antialiasing away from the label and the tabs painted
            // after it.
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(opt.palette.color(QPalette::Dark), 1));
            painter.setBrush(
                fill ? QBrush(*fill)
                     : opt.palette.brush(i == current ? QPalette::Window : QPalette::Button));
            painter.drawPath(path);
            painter.restore();
        } else if (fill) {
            opt.palette.setColor(QPalette::Button, *fill);
            opt.palette.setColor(QPalette::Window, *fill);
            painter.drawControl(QStyle::CE_TabBarTabShape, opt);
            // Styles shade the shape; the fill itself is the tab's colour.
            const QRect r = opt.rect.adjusted(2, 2, -2, current == i ? 0 : -1);
            painter.fillRect(r, *fill);
        } else {
            painter.drawControl(QStyle::CE_TabBarTabShape, opt);
        }
        if (text)
            opt.palette.setColor(QPalette::WindowText, *text);
        // Set for every tab, as the painter would otherwise keep the font of the tab before.
        painter.setFont(i == current ? bold : font());
        painter.drawControl(QStyle::CE_TabBarTabLabel, opt);
    }
}

bool TMainTabBar::event(QEvent *event)
{
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == "TabShape") {
        // QTabBar rebuilds its layout on a font change, so the base handler is given one although
        // the font is the same; update() then repaints tabs whose size did not change.
        QEvent relayout(QEvent::FontChange);
        QTabBar::changeEvent(&relayout);
        update();
    }
    return QTabBar::event(event);
}

void TMainTabBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && tabAt(event->position().toPoint()) < 0) {
        emit emptyAreaDoubleClicked();
        return;
    }
    QTabBar::mouseDoubleClickEvent(event);
}

void TMainTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = tabAt(event->position().toPoint());
    if (index >= 0 && event->button() == Qt::MiddleButton) {
        // Handled releases stop here. Left releases must reach QTabBar, which ends a tab drag with
        // them.
        emit tabMiddleClicked(index);
        return;
    }
    if (index >= 0 && event->button() == Qt::RightButton) {
        emit tabRightClicked(index, event->globalPosition().toPoint());
        return;
    }
    QTabBar::mouseReleaseEvent(event);
}
