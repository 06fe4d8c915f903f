#pragma once

#include <QString>

// The text rules of the options dialog's edits and of applying the date and time options.
// Widget-free so the tests drive them directly.
namespace OptionTexts {

// "*.sql; *.txt" -> "SQL,TXT": wildcard patterns separated by semicolons become the comma
// text of bare upper-case extensions; a text that cannot be read gives "".
QString NormaliseFavouritesFilters(const QString &Text);
// ".hwf" -> "HWF": every "," and "." removed, then upper case.
QString FileExtensionText(const QString &Text);
// The filter memo as one filter text: trimmed, each line break replaced by "|".
QString FileFilterText(const QString &MemoText);
// A whole number stays; anything else becomes Fallback.
QString WholeNumberOr(const QString &Text, const QString &Fallback);
// A date (IsDate) or time format is valid when it is empty (the locale's format) or when every
// quote is closed and it holds at least one specifier of its kind: d, m or y for a date;
// h, n or s for a time.
bool IsValidDateTimeFormat(const QString &Format, bool IsDate);
// The first punctuation character outside single and double quotes; a null QChar when none.
QChar FirstFormatSeparator(const QString &Format);

// Tab shapes the tab bar paints for the option "TabStyle".
enum class TTabShape
{
    RoundCorners,
    CutCorner,
    DoubleSlant
};
TTabShape TabShapeFromStyle(const QString &Style);

} // namespace OptionTexts
