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

// Every style is Fusion; the dark style has a dark palette, the others the light one.
QPalette PaletteForStyle(const QString &styleName);

// Applies the style to the application unless "-notheme" was given or the name is empty.
void ApplyStyle(const QString &styleName, bool noTheme);

} // namespace StartupLook
