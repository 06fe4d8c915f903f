#pragma once

#include "FormatSettings.h"

#include <QString>

// Number display formats: up to three sections "positive;negative;zero", "0" and "#" digit
// placeholders, "." (the decimal separator), "," (thousand grouping), "E+"/"E-" exponents and
// quoted literal text. Rounding is half away from zero on the shortest exact decimal digits,
// so 1.005 with "0.00" shows 1.01. An empty format gives the general form (15 digits).
QString FormatFloat(const QString &format, double value,
                    const TFormatSettings &fs = TFormatSettings::Current());

// The same for a number given as exact decimal text in the C notation ("-12345678901234.5678",
// "1e-3"); digits beyond a double's precision are kept. Text that is no number is returned as
// it is.
QString FormatDecimalText(const QString &format, const QString &decimalText,
                          const TFormatSettings &fs = TFormatSettings::Current());

// True when some section of the format holds a digit placeholder ("0" or "#" outside quoted
// text). A format without one ("a12", "yyyy") would show every number as the same text.
bool HoldsDigitPlaceholder(const QString &format);
