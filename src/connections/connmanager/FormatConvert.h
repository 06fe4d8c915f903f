#pragma once

#include <QString>

// A date/time format in the program's option notation (d, m, y, h, n, s, z, am/pm, quoted
// literals) as a Qt format string (QDate::toString). Month letters right after an hour have
// already been turned into minutes (FixTimeFormatMinutes).
QString DateTimeFormatToQt(const QString &Format);
