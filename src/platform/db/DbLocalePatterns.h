#pragma once

#include <QLocale>
#include <QString>

// The locale's date and time patterns (Qt format strings) in the form the program shows values
// with when no format is chosen: they keep a value whole.
namespace DbLocalePatterns {

// The short date with a four-digit year: two-digit years make 1850, 1950 and 2050 alike.
QString Date(const QLocale &locale = QLocale());
// The long time without its time zone: the values it shows carry none of their own. Shown
// with it, a value also gets its stored fraction of a second after the seconds.
QString Time(const QLocale &locale = QLocale());

} // namespace DbLocalePatterns
