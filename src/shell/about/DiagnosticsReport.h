#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// The "Miscellaneous Information:" part of the diagnostics report: the fonts of the current tab
// (left out without one), the date and time formats the options set or the locale's, and the
// locale's separators.
struct TDiagnosticFonts
{
    QString DefaultFont, EditorFont, GridFont;
};

QStringList DiagnosticsMiscLines(const std::optional<TDiagnosticFonts> &Fonts,
                                 const QString &DateOption, const QString &TimeOption,
                                 const QLocale &Locale = QLocale());
