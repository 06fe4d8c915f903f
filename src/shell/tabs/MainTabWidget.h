#pragma once

#include <QTabWidget>

class TMainTabBar;

// The main window's tab control: one page per query tab, with the colour-painting tab bar.
// Double clicks on the empty part of the bar (next to the tabs or below them when there are
// none) are reported by the bar.
class TMainTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit TMainTabWidget(QWidget *parent = nullptr);
    TMainTabBar *Bar() const { return FBar; }

    // A page's caption as the user reads it: an "&" in a file or tab name is shown as it is,
    // never as the underline of a shortcut letter.
    void SetCaption(int Index, const QString &Caption);
    QString Caption(int Index) const;

    // Next or previous page, wrapping around (also the mouse X buttons).
    void SelectNextPage(bool Forward);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    TMainTabBar *FBar;
};
