/*
 * Opens the grid's context menu with only the items that suit the place clicked. The event filter
 * turns a mouse or keyboard request into a viewport position, and Popup classifies it, may select
 * the column under it, sets the items' visibility, shows the menu and puts the visibility back.
 */
#include "querytab/tabform/GridContextPopup.h"

#include "querytab/tabform/GridPopupRule.h"
#include "resultgrid/grid/DataGrid.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

TGridContextPopup::TGridContextPopup(TDataGrid &Grid, std::function<QMenu *()> Menu)
    : QObject(&Grid), FGrid(Grid), FMenu(std::move(Menu))
{
    // ShowMenu must not return before the menu closes, as exec does, because Popup restores the
    // actions right after it.
    ShowMenu = [](QMenu *menu, QPoint at) { menu->exec(at); };
    Grid.installEventFilter(this);
    Grid.viewport()->installEventFilter(this);
}

bool TGridContextPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ContextMenu)
        return QObject::eventFilter(watched, event);
    auto *e = static_cast<QContextMenuEvent *>(event);
    // (-1, -1) marks a keyboard request; Popup then opens the menu at (50, 50) in the grid.
    QPoint pos(-1, -1);
    if (e->reason() != QContextMenuEvent::Keyboard)
        pos = FGrid.viewport()->mapFrom(static_cast<QWidget *>(watched), e->pos());
    Popup(pos);
    // The event ends here even when Popup shows nothing.
    return true;
}

void TGridContextPopup::Popup(QPoint MousePos)
{
    QMenu *menu = FMenu ? FMenu() : nullptr;
    if (!menu || FGrid.GridMode() != gmBrowse)
        return;
    const TGridClickKind kind = TGridPopupRule::Classify(MousePos, FGrid.RowHeights(0),
                                                         FGrid.ColWidths(0), FGrid.Transposed());
    const QPoint at = MousePos == QPoint(-1, -1) ? FGrid.mapToGlobal(QPoint(50, 50))
                                                 : FGrid.viewport()->mapToGlobal(MousePos);
    if (kind != TGridClickKind::General) {
        int col = 0, row = 0;
        FGrid.MouseToCell(MousePos.x(), MousePos.y(), col, row);
        // A column already in a column selection is left alone, so the menu can act on several
        // selected columns.
        if (col > 0 && !(FGrid.GetSelectionType() == stCols && FGrid.IsColSelected(col)))
            FGrid.SelectCols(col, false, true, false);
    }
    // The actions are shared with the main menus: their visibility comes back after the menu.
    QList<QPair<QAction *, bool>> saved;
    for (QAction *a : menu->actions()) {
        // Separators and submenus keep their visibility, so they need no saving.
        if (a->isSeparator() || a->menu())
            continue;
        saved.append({a, a->isVisible()});
        a->setVisible(TGridPopupRule::ItemVisible(TGridPopupRule::TagOf(a->objectName()), kind));
    }
    ShowMenu(menu, at);
    for (const auto &[a, visible] : saved)
        a->setVisible(visible);
}
