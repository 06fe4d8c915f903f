#pragma once

#include "shell/actions/MenuNode.h"

#include <vector>

// The main window's menus, in menu-bar order.
const std::vector<TMenuLayout> &MainMenuLayouts();
// Its toolbars, in dock order.
const std::vector<TMenuLayout> &MainToolbarLayouts();
// The result grid's context menu.
const TMenuLayout &GridPopupLayout();
// The editor's context menu, which mirrors the Edit menu.
const TMenuLayout &EditorPopupLayout();
