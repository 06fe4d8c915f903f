/*
 * Keeps a 16-bit shortcut on each action as a dynamic property and turns those values into live Qt
 * keys. Reading falls back from the property to the command table, so an action that was never
 * changed needs no stored value. SetShortCut changes the property alone; the menus follow only
 * after ApplyShortCutKeys, which AssignShortCut runs by itself.
 */
#include "shell/shortcuts/ActionListRoutines.h"

#include "shell/actions/MainActionList.h"
#include "shell/actions/ShortcutOwners.h"
#include "shell/shortcuts/ShortCutKeys.h"

#include <QAction>

namespace ActionListRoutines {

namespace {

const char *const ShortCutProperty = "tavrimoorShortCut";

QString StripAccessMarker(const QString &caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            // A doubled ampersand stands for a literal one: "Save && E&xit" becomes "Save & Exit".
            // A single one is dropped, also at the end of the text.
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&'))
                text += caption[++i];
            continue;
        }
        text += caption[i];
    }
    return text;
}

} // namespace

quint16 DefaultShortCut(const TMainActionList &list, const QAction *action)
{
    const QKeySequence key = QKeySequence::fromString(
        QString::fromLatin1(list.Definition(action).Shortcut), QKeySequence::PortableText);
    return ShortCutKeys::FromKeySequence(key).value_or(0);
}

quint16 ShortCut(const TMainActionList &list, const QAction *action)
{
    const QVariant v = action->property(ShortCutProperty);
    // A stored 0 is still a valid QVariant, so a cleared shortcut stays cleared and does not fall
    // back to the built-in key.
    return v.isValid() ? quint16(v.toUInt()) : DefaultShortCut(list, action);
}

void SetShortCut(QAction *action, quint16 shortCut)
{
    action->setProperty(ShortCutProperty, uint(shortCut));
}

void ApplyShortCutKeys(const TMainActionList &list)
{
    std::vector<QKeySequence> keys;
    keys.reserve(size_t(list.Actions().size()));
    for (const QAction *a : list.Actions())
        keys.push_back(ShortCutKeys::ToKeySequence(ShortCut(list, a)));
    // The result runs parallel to keys and to Actions(), so the loop below reads all three with
    // one index.
    const std::vector<bool> owners = ShortcutOwners(keys);
    for (qsizetype i = 0; i < list.Actions().size(); ++i)
        list.Actions()[i]->setShortcut(owners[size_t(i)] ? keys[size_t(i)] : QKeySequence());
}

QString ActionDisplayText(const TMainActionList &list, const QAction *action)
{
    if (!action)
        return QString();
    return list.Category(action) + QStringLiteral(" | ") + StripAccessMarker(action->text());
}

QAction *FindActionByShortCut(const TMainActionList &list, quint16 shortCut)
{
    if (shortCut == 0)
        return nullptr;
    for (QAction *a : list.Actions())
        if (ShortCut(list, a) == shortCut)
            return a;
    return nullptr;
}

bool IsValidShortCut(quint16 shortCut)
{
    if (shortCut == 0)
        return true;
    if (!ShortCutKeys::IsKnown(shortCut))
        return false;
    return (shortCut & ShortCutKeys::scModifiers) != 0 || ShortCutKeys::IsFunctionKey(shortCut);
}

void AssignShortCut(const TMainActionList &list, QAction *action, quint16 shortCut)
{
    // For 0 there is nothing to take away. The action itself may lose the shortcut in this loop
    // when it already holds it; the call after the loop gives it back, so the order matters.
    if (shortCut != 0)
        for (QAction *a : list.Actions())
            if (ShortCut(list, a) == shortCut)
                SetShortCut(a, 0);
    SetShortCut(action, shortCut);
    ApplyShortCutKeys(list);
}

} // namespace ActionListRoutines
