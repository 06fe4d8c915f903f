#pragma once

#include <QString>

#include <vector>

// One entry of a menu or toolbar layout: an action by name (optionally with a caption of its
// own), a separator, or a submenu with its entries. A submenu without entries is a place other
// parts of the window fill at run time (recent files, themes, favourites).
struct TMenuNode
{
    enum class TKind
    {
        Action,
        Separator,
        Submenu
    };

    TKind Kind = TKind::Action;
    QString Name;    // action name, or the submenu's object name
    QString Caption; // submenu caption, or the item's own caption ("" = the action's)
    QString Hint;    // submenu hint
    std::vector<TMenuNode> Children;
};

// A top-level menu, toolbar or context menu.
struct TMenuLayout
{
    QString ObjectName;
    QString Caption;
    std::vector<TMenuNode> Items;
};
