#pragma once

#include "FormatSettings.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Date-time display formats: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right after an
// hour), yy yyyy, h hh (12-hour when an am/pm marker follows), n nn, s ss, z zzz, t tt, c,
// am/pm a/p ampm, "/" and ":" for the separators, quoted literal text. An empty format is "c".
QString FormatDateTime(const QString &format, const QDateTime &value,
                       const TFormatSettings &fs = TFormatSettings::Current());

// Reads a date with an optional time (or a time alone, on the zero date 1899-12-30) as the
// settings' short date order and separators say; nothing when the text is no such value.
std::optional<QDateTime> TryStrToDateTime(const QString &text, const TFormatSettings &fs);

// The reading of a date typed into a grid cell: eight digits or an ISO-looking text as
// year-month-day first, then the program's current settings, then a lenient reading (ISO
// forms and the locale's own date formats). Throws EConvertError when nothing applies.
QDateTime EditTextToDateTime(const QString &text,
                             const TFormatSettings &current = TFormatSettings::Current(),
                             const QLocale &locale = QLocale());
// The same, also trying the pattern the value was shown with (a Qt format, as the connection's
// formats are), so that a cell's own text reads back. *usecs receives the fraction of a second
// as typed, to the microsecond (0 when none).
QDateTime EditTextToDateTime(const QString &text, const TFormatSettings &current,
                             const QLocale &locale, const QString &shownPattern, int *usecs);

// The date and time format as the invalid-date message names it: the settings' own
// separators in place of "/" and ":".
QString DateTimeFormatHint(const TFormatSettings &fs = TFormatSettings::Current());
