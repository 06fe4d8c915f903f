#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QMenu;

// The three themes the user picks from and the visual styles behind them; builds the
// "Theme Choices" menu and answers which theme is active (the application manager's style
// name). Every style is Fusion; the dark one has a dark palette.
class TKVStyleSimpleMenu
{
public:
    // StyleName is the wanted style; the handler sets WasChanged when the switch was made.
    using TStyleClickedEvent = std::function<void(const QString &StyleName, bool &WasChanged)>;

    static const QStringList &ThemeNames();
    static const QStringList &StyleNames();

    // Names compare exactly (case and blanks count); no match gives "Windows" and
    // "Windows Default".
    static QString GetStyleNameFromThemeName(const QString &ThemeName);
    static QString GetThemeNameFromStyleName(const QString &StyleName);

    static QString ActiveStyleName();
    static bool ThemeIsNone();
    static bool ThemeIsLight();
    static bool ThemeIsDark();

    // Fills StyleMenuItem with one checkable item per theme (one exclusive group), the active
    // one ticked, and remembers the handler for the whole process.
    static void CreateStyleMenu(QMenu *StyleMenuItem, TStyleClickedEvent StyleClickedProc);
};
