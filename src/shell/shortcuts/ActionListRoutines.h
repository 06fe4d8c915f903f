#pragma once

#include <QString>

class QAction;
class TMainActionList;

// The shortcut routines of the main window's action list. Each action carries its shortcut
// in the stored 16-bit form (ShortCutKeys.h); only the first action in list order holding a
// shortcut also gets it as its QAction key, since Qt fires neither of two actions sharing one.
namespace ActionListRoutines {

// The built-in shortcut of an action (the command table's key).
quint16 DefaultShortCut(const TMainActionList &list, const QAction *action);
// The action's shortcut: the one given last, else the built-in one.
quint16 ShortCut(const TMainActionList &list, const QAction *action);
// Gives the action a shortcut without touching the keys (ApplyShortCutKeys does that).
void SetShortCut(QAction *action, quint16 shortCut);
// Puts each shortcut on the QAction of its first holder in list order, none on the others.
void ApplyShortCutKeys(const TMainActionList &list);

// "Category | Caption" with the caption's access-key marker removed; empty for no action.
QString ActionDisplayText(const TMainActionList &list, const QAction *action);
// The first action in list order holding the shortcut; null for 0 or when none holds it.
QAction *FindActionByShortCut(const TMainActionList &list, quint16 shortCut);
// 0 and any shortcut with Shift, Ctrl or Alt; without a modifier only F1 to F24. A value
// whose key is not in the key table is refused too.
bool IsValidShortCut(quint16 shortCut);
// Takes the shortcut from every action holding it, gives it to Action and applies the keys.
void AssignShortCut(const TMainActionList &list, QAction *action, quint16 shortCut);

} // namespace ActionListRoutines
