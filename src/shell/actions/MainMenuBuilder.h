#pragma once

#include "shell/actions/MenuNode.h"

#include <QList>

class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;
class TMainActionList;

// Builds the main window's menu bar, toolbars and context menus from their layouts; every item
// is one of the list's actions. Submenus carry their layout's object name, so the window finds
// the ones it fills at run time (findChild<QMenu *>("RecentFilesSubmenu")).
class TMainMenuBuilder
{
public:
    explicit TMainMenuBuilder(const TMainActionList &actions);

    QMenuBar *BuildMenuBar(QWidget *parent) const;
    QList<QToolBar *> BuildToolBars(QWidget *parent) const;
    QMenu *BuildPopup(const TMenuLayout &layout, QWidget *parent) const;

private:
    void Fill(QWidget *target, const std::vector<TMenuNode> &items, bool toolbar) const;
    QMenu *Submenu(const TMenuNode &node, QWidget *parent) const;

    const TMainActionList &FActions;
};
