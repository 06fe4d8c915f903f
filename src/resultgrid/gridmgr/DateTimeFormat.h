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
