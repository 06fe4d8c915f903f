#include "shell/shortcuts/ShortcutStore.h"

#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"
#include "platform/mutex/NamedMutex.h"
#include "platform/registry/RegistryBatch.h"
#include "shell/actions/MainActionList.h"
#include "shell/shortcuts/ActionListRoutines.h"

#include <QAction>

#include <charconv>
#include <functional>
#include <optional>

namespace ShortcutStore {

namespace {

QString SectionName(const QString &section)
{
    return section.isEmpty() ? QStringLiteral("ShortCuts") : section;
}

// A whole decimal number (optional minus sign, nothing else); none otherwise.
std::optional<qint64> WholeNumber(const QString &text)
{
    const QByteArray latin = text.toLatin1();
    qint64 value = 0;
    const char *first = latin.constData();
    const char *last = first + latin.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || latin.isEmpty())
        return std::nullopt;
    return value;
}

// Runs work on the section while other running copies are kept out: a time-out goes on
// without the lock, a failed wait skips the work.
void WithSectionLock(const QString &section, const std::function<void(const QString &name)> &work)
{
    const QString name = SectionName(section);
    TNamedMutex mutex(QStringLiteral("Korvane") + name);
    TNamedMutexLocker locker(mutex, MutexTimeoutMs);
    if (locker.Result() != wrError)
        work(name);
}

void LoadLocked(const TMainActionList &list, const QString &name)
{
    TKorvaneAppManager &app = GetAppManager();
    for (QAction *action : list.Actions()) {
        const QString value = app.ReadString(name, action->objectName(), QStringLiteral("-1"));
        if (value == QLatin1String("-1"))
            continue;
        if (value.isEmpty()) {
            ActionListRoutines::SetShortCut(action, 0);
            continue;
        }
        const std::optional<qint64> number = WholeNumber(value);
        if (!number)
            continue;
        const quint16 shortCut = quint16(*number & 0xFFFF);
        if (ActionListRoutines::IsValidShortCut(shortCut))
            ActionListRoutines::SetShortCut(action, shortCut);
    }
}

void SaveLocked(const TMainActionList &list, const QString &name)
{
    TKorvaneAppManager &app = GetAppManager();
    // Value by value, in one rewrite of the settings file: a shortcut this copy's user left as
    // it was loaded is no change of this copy's, so another running copy's entry stored
    // meanwhile stands (the section was once rewritten whole, which dropped it). Entries of
    // actions this version does not have are left.
    TRegistryBatch batch;
    for (const QAction *action : list.Actions()) {
        if (action->objectName().isEmpty())
            continue;
        const quint16 current = ActionListRoutines::ShortCut(list, action);
        if (current != ActionListRoutines::DefaultShortCut(list, action))
            app.WriteString(name, action->objectName(), QString::number(current));
        else
            app.DeleteValue(name, action->objectName());
    }
}

} // namespace

void LoadShortcuts(const TMainActionList &list, const QString &section)
{
    WithSectionLock(section, [&](const QString &name) { LoadLocked(list, name); });
    ActionListRoutines::ApplyShortCutKeys(list);
}

void SaveShortcuts(const TMainActionList &list, const QString &section)
{
    WithSectionLock(section, [&](const QString &name) { SaveLocked(list, name); });
}

void ResetShortcuts(const TMainActionList &list)
{
    for (QAction *action : list.Actions())
        ActionListRoutines::SetShortCut(action, ActionListRoutines::DefaultShortCut(list, action));
    ActionListRoutines::ApplyShortCutKeys(list);
}

} // namespace ShortcutStore
