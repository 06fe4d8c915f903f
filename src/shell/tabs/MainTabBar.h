#pragma once

#include <QColor>
#include <QTabBar>

#include <functional>
#include <optional>

// The tab bar of the main window: paints each tab in a colour of its own (the saved login's
// tab colour) and reports double clicks on its empty part and middle and right clicks on tabs.
class TMainTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit TMainTabBar(QWidget *parent = nullptr);

    // Fill and text colour of a tab; none: the style's.
    std::function<std::optional<QColor>(int Index)> TabBackground;
    std::function<std::optional<QColor>(int Index)> TabTextColor;

signals:
    void emptyAreaDoubleClicked();
    void tabMiddleClicked(int Index);
    void tabRightClicked(int Index, QPoint GlobalPos);

protected:
    // Room for the current tab's caption, which shows in bold.
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
