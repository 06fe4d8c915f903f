#pragma once

#include "shell/options/OptionTexts.h"

#include <QColor>
#include <QTabBar>

#include <functional>
#include <optional>

// The tab bar of the main window: paints each tab in a colour of its own (the saved login's
// tab colour) and in the shape the options ask for, and reports double clicks on its empty
// part and middle and right clicks on tabs.
class TMainTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit TMainTabBar(QWidget *parent = nullptr);

    // Fill and text colour of a tab; none: the style's.
    std::function<std::optional<QColor>(int Index)> TabBackground;
    std::function<std::optional<QColor>(int Index)> TabTextColor;
    // The tab shape of the option "TabStyle", from the dynamic property "TabShape" (an
    // OptionTexts::TTabShape value; rounded when unset).
    OptionTexts::TTabShape TabShape() const;

signals:
    void emptyAreaDoubleClicked();
    void tabMiddleClicked(int Index);
    void tabRightClicked(int Index, QPoint GlobalPos);

protected:
    // Room for the current tab's caption, which shows in bold.
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent *event) override;
    // A new "TabShape" lays the tabs out again (their widths depend on it).
    bool event(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
