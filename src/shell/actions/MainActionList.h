#pragma once

#include "shell/actions/ActionDef.h"
#include "shell/actions/MainActionState.h"

#include <QHash>
#include <QKeyCombination>
#include <QList>
#include <QObject>

#include <vector>

class QAction;
class QActionGroup;
class QWidget;

// Every command of the main window as a QAction, built from MainActionTable(): object name,
// caption, hints, default key, tag and check behaviour. Menus, toolbars and key presses all
// reach the commands through these actions.
class TMainActionList : public QObject
{
    Q_OBJECT

public:
    explicit TMainActionList(QObject *parent = nullptr);

    // In list order.
    const QList<QAction *> &Actions() const { return FActions; }
    // Null for an unknown name.
    QAction *Action(const QString &name) const;
    const TActionDef &Definition(const QAction *action) const;
    QString Category(const QAction *action) const;
    int Tag(const QAction *action) const;

    // Hangs every action on the window, so the keys of actions in no menu work too.
    void AttachShortcutsTo(QWidget *window) const;

    // Whether a key is one of an action's shortcuts.
    bool IsShortcut(QKeyCombination key) const;
    // Computes and applies the actions' states, with the actions of features not built yet
    // disabled.
    void Update(const TMainActionState &state);
    // Applies states computed for this list's table (same order).
    void ApplyStates(const std::vector<TActionState> &states);

private:
    void SetHint(QAction *action, const QString &hint);

    QList<QAction *> FActions;
    QHash<QString, QAction *> FByName;
    QHash<int, QActionGroup *> FGroups;
};
