/*
 * Turns menu layouts, which are plain data, into Qt menus and toolbars. The menu bar, popups and
 * toolbars all go through Fill, which walks a list of nodes. A submenu node leads to Submenu,
 * which calls Fill again for the children, so menus can nest. Action nodes are looked up by name
 * in the action list, which is held by reference and must outlive the builder.
 */
#include "shell/actions/MainMenuBuilder.h"

#include "shell/actions/MainActionList.h"
#include "shell/actions/MainMenuLayout.h"
#include "shell/actions/MenuItemProxy.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

TMainMenuBuilder::TMainMenuBuilder(const TMainActionList &actions) : FActions(actions) {}

QMenuBar *TMainMenuBuilder::BuildMenuBar(QWidget *parent) const
{
    auto *bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("MainMenuToolbar"));
    for (const TMenuLayout &layout : MainMenuLayouts()) {
        // The bar as parent owns the menu, which addMenu does not arrange, and lets the findChild
        // below reach it.
        QMenu *menu = BuildPopup(layout, bar);
        menu->setTitle(layout.Caption);
        bar->addMenu(menu);
    }
    // Hidden until a favourites folder is chosen.
    if (QMenu *favorites = bar->findChild<QMenu *>(QStringLiteral("FavoritesMenu")))
        favorites->menuAction()->setVisible(false);
    return bar;
}

QList<QToolBar *> TMainMenuBuilder::BuildToolBars(QWidget *parent) const
{
    QList<QToolBar *> toolbars;
    for (const TMenuLayout &layout : MainToolbarLayouts()) {
        auto *toolbar = new QToolBar(layout.Caption, parent);
        toolbar->setObjectName(layout.ObjectName);
        toolbar->setIconSize(QSize(24, 24));
        Fill(toolbar, layout.Items, true);
        toolbars.append(toolbar);
    }
    return toolbars;
}

QMenu *TMainMenuBuilder::BuildPopup(const TMenuLayout &layout, QWidget *parent) const
{
    auto *menu = new QMenu(layout.Caption, parent);
    menu->setObjectName(layout.ObjectName);
    menu->setToolTipsVisible(false);
    Fill(menu, layout.Items, false);
    return menu;
}

void TMainMenuBuilder::Fill(QWidget *target, const std::vector<TMenuNode> &items,
                            bool toolbar) const
{
    for (const TMenuNode &node : items) {
        switch (node.Kind) {
        case TMenuNode::TKind::Separator: {
            auto *separator = new QAction(target);
            separator->setSeparator(true);
            target->addAction(separator);
            break;
        }
        case TMenuNode::TKind::Submenu: {
            QMenu *menu = Submenu(node, target);
            target->addAction(menu->menuAction());
            if (toolbar) {
                // The toolbar creates its button in addAction, so it can be asked for only now.
                // InstantPopup opens the menu on a plain click. The cast relies on callers passing
                // true only with a QToolBar.
                auto *button = qobject_cast<QToolButton *>(
                    static_cast<QToolBar *>(target)->widgetForAction(menu->menuAction()));
                if (button)
                    button->setPopupMode(QToolButton::InstantPopup);
            }
            break;
        }
        case TMenuNode::TKind::Action: {
            QAction *action = FActions.Action(node.Name);
            Q_ASSERT_X(action, "TMainMenuBuilder", qPrintable(node.Name));
            // Where asserts are compiled out, an unknown name just leaves the item out.
            if (!action)
                break;
            // The caption goes on a proxy, so the shared action keeps its own text elsewhere.
            if (!node.Caption.isEmpty())
                action = new TMenuItemProxy(action, node.Caption, target);
            target->addAction(action);
            break;
        }
        }
    }
}

QMenu *TMainMenuBuilder::Submenu(const TMenuNode &node, QWidget *parent) const
{
    auto *menu = new QMenu(node.Caption, parent);
    menu->setObjectName(node.Name);
    // "RecentFilesSubmenu" gives "RecentFilesSubmenuItem", which tells the menu from its entry in
    // a search by name.
    menu->menuAction()->setObjectName(node.Name + QStringLiteral("Item"));
    if (!node.Hint.isEmpty()) {
        menu->menuAction()->setToolTip(node.Hint);
        menu->menuAction()->setStatusTip(node.Hint);
    }
    // False even below a toolbar, because the target here is a QMenu.
    Fill(menu, node.Children, false);
    return menu;
}
