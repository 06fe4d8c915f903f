#pragma once

#include "resultgrid/gridmgr/FormatSettings.h"

#include <QString>

// The choices of the number format dialog for a result column and the display format they
// make for the grid's number formatter.
struct TColumnFormatNumeric
{
    static constexpr int MaxDecimalPlaces = 100;

    int DecimalPlaces = 0; // 0 to MaxDecimalPlaces
    bool ThousandSeparator = false;
    bool CurrencySymbol = false;

    // "#,##" with the separator, "0", then "." and one "0" per decimal place; the currency
    // symbol goes where the settings' currency format puts it. A symbol holding characters
    // the formatter reads as placeholders ("kr.") is quoted, so it shows as written.
    QString GetFormatString(const TFormatSettings &fs = TFormatSettings::Current()) const;
};
