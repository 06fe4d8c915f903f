/*
 * Assembles the miscellaneous part of the diagnostics report as a list of lines, from values
 * passed in by the caller and the given locale.
 */
#include "DiagnosticsReport.h"

QStringList DiagnosticsMiscLines(const std::optional<TDiagnosticFonts> &Fonts,
                                 const QString &DateOption, const QString &TimeOption,
                                 const QLocale &Locale)
{
    // The empty second entry leaves a blank line under the heading.
    QStringList lines{QStringLiteral("Miscellaneous Information:"), QString()};
    if (Fonts)
        lines << QStringLiteral("  Default font: ") + Fonts->DefaultFont
              << QStringLiteral("  Editor font: ") + Fonts->EditorFont
              << QStringLiteral("  DataGrid font: ") + Fonts->GridFont;
    // An empty option means the locale's format applies, and the label changes with it, so the
    // report shows which source is in force.
    lines << (DateOption.isEmpty() ? QStringLiteral("  Default Regional Date Format: ") +
                                         Locale.dateFormat(QLocale::ShortFormat)
                                   : QStringLiteral("  User Date Format: ") + DateOption);
    lines << (TimeOption.isEmpty() ? QStringLiteral("  Default Regional Time Format: ") +
                                         Locale.timeFormat(QLocale::LongFormat)
                                   : QStringLiteral("  User Time Format: ") + TimeOption);
    // The separators come from the locale even when both format options are set.
    lines << QStringLiteral("  Default Decimal Separator: ") + Locale.decimalPoint()
          << QStringLiteral("  Default Thousands Separator: ") + Locale.groupSeparator();
    return lines;
}
