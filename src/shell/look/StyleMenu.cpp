/*
 * Translates between theme names and style names by their position in two lists, and builds the
 * menu that switches between them. A click leads from the theme name stored in the item to the
 * wanted style, on to the handler, and then back to the ticks, which follow what the handler
 * reported. The active style is not stored here but read from the application manager each time.
 */
#include "StyleMenu.h"

#include "foundation/settings/App.h"
#include "foundation/settings/KorvaneAppManager.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {

// One handler serves the whole process: a later CreateStyleMenu call replaces it for menus built
// earlier too.
TKVStyleSimpleMenu::TStyleClickedEvent &StyleClickedHandler()
{
    static TKVStyleSimpleMenu::TStyleClickedEvent handler;
    return handler;
}

void StyleMenuItemClick(QAction *Item)
{
    bool wasChanged = false;
    const QString wanted = TKVStyleSimpleMenu::GetStyleNameFromThemeName(Item->data().toString());
    // Picking the active style again does not call the handler; wasChanged stays false and the
    // loop below ticks the active item.
    if (wanted != TKVStyleSimpleMenu::ActiveStyleName() && StyleClickedHandler())
        StyleClickedHandler()(wanted, wasChanged);
    // The group moved the tick on the click already: it stays only when the switch was made.
    QActionGroup *group = Item->actionGroup();
    if (!group)
        return;
    for (QAction *a : group->actions()) {
        const bool active = TKVStyleSimpleMenu::GetStyleNameFromThemeName(a->data().toString()) ==
                            TKVStyleSimpleMenu::ActiveStyleName();
        // If Light is active and the handler turns down Dark, the tick goes back from Dark to
        // Light. setChecked does not emit triggered, so this does not run again from here.
        a->setChecked(wasChanged ? a == Item : active);
    }
}

} // namespace

const QStringList &TKVStyleSimpleMenu::ThemeNames()
{
    // Entry i here belongs to entry i of StyleNames(): "Dark Theme" and "Charcoal Dark Slate" are
    // both 2. The ThemeIs... checks use these positions as well, so a change of order or length
    // must be made in both lists.
    static const QStringList names{QStringLiteral("Windows Default"), QStringLiteral("Light Theme"),
                                   QStringLiteral("Dark Theme")};
    return names;
}

const QStringList &TKVStyleSimpleMenu::StyleNames()
{
    static const QStringList names{QStringLiteral("Windows"), QStringLiteral("Luna"),
                                   QStringLiteral("Charcoal Dark Slate")};
    return names;
}

QString TKVStyleSimpleMenu::GetStyleNameFromThemeName(const QString &ThemeName)
{
    const qsizetype i = ThemeNames().indexOf(ThemeName);
    return i >= 0 ? StyleNames()[i] : StyleNames()[0];
}

QString TKVStyleSimpleMenu::GetThemeNameFromStyleName(const QString &StyleName)
{
    const qsizetype i = StyleNames().indexOf(StyleName);
    return i >= 0 ? ThemeNames()[i] : ThemeNames()[0];
}

QString TKVStyleSimpleMenu::ActiveStyleName()
{
    return GetAppManager().StyleName();
}

bool TKVStyleSimpleMenu::ThemeIsNone()
{
    // Unlike the name lookups this has no fallback: with a style outside the list all three
    // ThemeIs... checks are false.
    return ActiveStyleName() == StyleNames()[0];
}

bool TKVStyleSimpleMenu::ThemeIsLight()
{
    return ActiveStyleName() == StyleNames()[1];
}

bool TKVStyleSimpleMenu::ThemeIsDark()
{
    return ActiveStyleName() == StyleNames()[2];
}

void TKVStyleSimpleMenu::CreateStyleMenu(QMenu *StyleMenuItem, TStyleClickedEvent StyleClickedProc)
{
    StyleMenuItem->clear();
    StyleClickedHandler() = std::move(StyleClickedProc);
    auto *group = new QActionGroup(StyleMenuItem);
    group->setObjectName(QStringLiteral("StyleGroup"));
    group->setExclusive(true);
    for (const QString &theme : ThemeNames()) {
        // The first letter is the item's access key; the theme's name goes with the item.
        QAction *item = StyleMenuItem->addAction(QLatin1Char('&') + theme);
        item->setData(theme);
        // "Light Theme" gives the object name "StyleLightThemeItem".
        item->setObjectName(QStringLiteral("Style") + QString(theme).remove(QLatin1Char(' ')) +
                            QStringLiteral("Item"));
        item->setCheckable(true);
        group->addAction(item);
        item->setChecked(GetStyleNameFromThemeName(theme) == ActiveStyleName());
        QObject::connect(item, &QAction::triggered, item, [item] { StyleMenuItemClick(item); });
    }
}
