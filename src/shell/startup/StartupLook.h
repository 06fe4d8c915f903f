#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

// The look set at start-up: the default font and the visual style.
namespace StartupLook {

// The system font, its point size capped at 10 (a smaller one keeps its size).
QFont CappedDefaultFont(const QFont &systemFont);

// The style behind a stored theme name ("LocalSettings" "ThemeName"): "Windows Default" gives
// "Windows", "Light Theme" "Luna", "Dark Theme" "Charcoal Dark Slate"; names compare exactly
// (case and blanks count) and any other gives "Windows".
QString StyleNameFromThemeName(const QString &themeName);

// "Luna" a light blue palette, "Charcoal Dark Slate" a dark one, "Windows" (and any other)
// the platform's own palette.
QPalette PaletteForStyle(const QString &styleName);

// Applies the style to the application unless "-notheme" was given or the name is empty:
// "Luna" and "Charcoal Dark Slate" are Fusion with their palettes; "Windows" is the
// platform's own style and palette, left alone at start and restored after another theme.
void ApplyStyle(const QString &styleName, bool noTheme);

} // namespace StartupLook
