/*
 * Turns the rows of the command table into QActions once, in the constructor, and afterwards only
 * changes their state and hints. FActions holds the actions in row order, FByName finds one by
 * name, and each action carries its row number so that its definition can be read back. Update has
 * ComputeActionStates work out one state per row, and ApplyStates lays them over FActions by
 * position. That pairing needs the table, FActions and the states to keep the same order.
 */
#include "shell/actions/MainActionList.h"

#include "shell/actions/ActionHint.h"
#include "shell/actions/ActionIcons.h"
#include "shell/actions/MainActionRules.h"
#include "shell/actions/MainActionTable.h"
#include "shell/actions/RunIcons.h"
#include "shell/actions/ShortcutOwners.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>
#include <iterator>

namespace {

// Dynamic property holding the action's row in the table; the constructor writes it and Definition
// reads it.
const char *const RowProperty = "tavrimoorActionRow";

} // namespace

TMainActionList::TMainActionList(QObject *parent) : QObject(parent)
{
    const std::vector<TActionDef> &table = MainActionTable();
    std::vector<QKeySequence> keys;
    keys.reserve(table.size());
    for (const TActionDef &def : table)
        keys.push_back(QKeySequence::fromString(QString::fromLatin1(def.Shortcut),
                                                QKeySequence::PortableText));
    // Decided for all rows before any action exists, because Qt runs neither of two enabled
    // actions that share a key in one window.
    const std::vector<bool> owners = ShortcutOwners(keys);
    // Pictures come from the desktop's icon theme; without one, from the theme every desktop
    // installs.
    // (A platform without a desktop theme, such as offscreen, names no theme and no folders.)
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        // New folders are appended, so those already in the search path keep their precedence.
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString &dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                            QStringLiteral("icons"),
                                                            QStandardPaths::LocateDirectory))
            if (!paths.contains(dir))
                paths.append(dir);
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }

    for (size_t row = 0; row < table.size(); ++row) {
        const TActionDef &def = table[row];
        auto *action = new QAction(QString::fromLatin1(def.Caption), this);
        const QString name = QString::fromLatin1(def.Name);
        action->setObjectName(name);
        action->setProperty(RowProperty, static_cast<int>(row));
        action->setData(def.Tag);
        SetHint(action, QString::fromLatin1(def.Hint));
        if (const QIcon drawn = DrawnRunIcon(name); !drawn.isNull())
            action->setIcon(drawn);
        else if (const QString icon = ActionIconName(name); !icon.isEmpty())
            action->setIcon(QIcon::fromTheme(icon));
        if (owners[row])
            action->setShortcut(keys[row]);
        if (def.Check != TActionCheck::None) {
            action->setCheckable(true);
            action->setChecked(def.CheckedAtStart);
        }
        if (def.Check == TActionCheck::RadioGroup) {
            // A reference into the hash: the first row of a group finds null here, and the new
            // QActionGroup is stored through it for the rows that follow.
            QActionGroup *&group = FGroups[def.GroupIndex];
            if (!group) {
                group = new QActionGroup(this);
                group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
            }
            group->addAction(action);
        }
        FActions.append(action);
        FByName.insert(name, action);
    }
}

QAction *TMainActionList::Action(const QString &name) const
{
    return FByName.value(name);
}

// The action must be non-null and come from this list, since a missing row property would read as
// row 0.
const TActionDef &TMainActionList::Definition(const QAction *action) const
{
    return MainActionTable().at(static_cast<size_t>(action->property(RowProperty).toInt()));
}

QString TMainActionList::Category(const QAction *action) const
{
    return QString::fromLatin1(Definition(action).Category);
}

int TMainActionList::Tag(const QAction *action) const
{
    return Definition(action).Tag;
}

void TMainActionList::AttachShortcutsTo(QWidget *window) const
{
    window->addActions(FActions);
}

// Compares with the keys the actions hold now, disabled actions included. The pressed key makes a
// one-step sequence, so a shortcut of several steps does not match.
bool TMainActionList::IsShortcut(QKeyCombination key) const
{
    const QKeySequence pressed(key);
    for (const QAction *action : FActions)
        for (const QKeySequence &shortcut : action->shortcuts())
            if (shortcut == pressed)
                return true;
    return false;
}

void TMainActionList::Update(const TMainActionState &state)
{
    ApplyStates(ComputeActionStates(MainActionTable(), state));
}

void TMainActionList::ApplyStates(const std::vector<TActionState> &states)
{
    // With fewer states than actions, the remaining actions keep what they had.
    const qsizetype count = std::min<qsizetype>(FActions.size(), std::ssize(states));
    for (qsizetype i = 0; i < count; ++i) {
        QAction *action = FActions[i];
        const TActionState &state = states[static_cast<size_t>(i)];
        action->setEnabled(state.Enabled);
        action->setVisible(state.Visible);
        if (state.Checked && action->isCheckable())
            action->setChecked(*state.Checked);
        // Written on every pass, so a replaced hint such as "Read only mode" gives way to the
        // table's text once a state carries none.
        SetHint(action, state.Hint.value_or(QString::fromLatin1(Definition(action).Hint)));
    }
}

void TMainActionList::SetHint(QAction *action, const QString &hint)
{
    // An empty tool tip makes Qt show the caption instead, as a missing hint should.
    action->setToolTip(ShortHint(hint));
    action->setStatusTip(LongHint(hint));
}
