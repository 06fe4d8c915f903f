#pragma once

#include <QChar>
#include <QString>

// Margin texts: a number in the user locale's decimal separator followed by its unit, the
// inch mark (") or "mm".

// The locale's decimal separator (a single character).
QChar MarginDecimalSeparator();
// True when the locale measures in US units; every other locale (en_GB too) is metric.
bool LocaleUsesInches();
// One inch in the chosen unit: 1" or 25.4mm with the locale's separator.
QString DefaultMarginText(bool UseInches);
// Converts a typed margin into the chosen unit; a text without a readable number becomes the
// default margin. mm and cm convert, an unknown unit keeps the number as typed.
QString NormalizeMarginText(const QString &Text, bool UseInches);
// The margin in inches: millimetres when the text contains "mm", else inches; an unreadable
// number counts as one inch.
double MarginTextToInches(const QString &Text);
