#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class QMenu;
class TDataGrid;

// The result grid's context menu: the main window's grid menu, shown only in browse mode, its
// column items only on a column caption (which it selects first). Installed on the grid, it
// answers the grid's context-menu events; Menu is asked each time (it may not exist yet).
class TGridContextPopup : public QObject
{
public:
    TGridContextPopup(TDataGrid &Grid, std::function<QMenu *()> Menu);
    // MousePos in grid client coordinates, (-1, -1) from the keyboard; the menu shows at the
    // returned screen point (none: nothing shows).
    void Popup(QPoint MousePos);
    // Tests replace how the menu is shown (by default QMenu::exec).
    std::function<void(QMenu *, QPoint ScreenPos)> ShowMenu;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDataGrid &FGrid;
    std::function<QMenu *()> FMenu;
};
