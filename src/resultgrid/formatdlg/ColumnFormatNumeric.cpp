/*
 * Builds a number format from the dialog's choices: first the digits, then the currency text from
 * the format settings before or after them.
 */
#include "resultgrid/formatdlg/ColumnFormatNumeric.h"

#include <algorithm>

namespace {

// The currency symbol as literal text of a number format.
QString CurrencyLiteral(const QString &symbol)
{
    static const QString special = QStringLiteral("0#.,;Ee\"'");
    if (std::none_of(symbol.begin(), symbol.end(), [](QChar c) { return special.contains(c); }))
        return symbol;
    // A symbol that itself holds a double quote is wrapped in single quotes, so its own quote does
    // not end the literal.
    const QChar quote = symbol.contains(QLatin1Char('"')) ? QLatin1Char('\'') : QLatin1Char('"');
    return quote + symbol + quote;
}

} // namespace

QString TColumnFormatNumeric::GetFormatString(const TFormatSettings &fs) const
{
    QString format;
    if (ThousandSeparator)
        format += QStringLiteral("#,##");
    format += QLatin1Char('0');
    // Out-of-range values are pulled in: -1 gives 0 places and no point.
    const int places = std::clamp(DecimalPlaces, 0, MaxDecimalPlaces);
    if (places > 0)
        format += QLatin1Char('.') + QString(places, QLatin1Char('0'));
    if (!CurrencySymbol)
        return format;
    const QString currency = CurrencyLiteral(fs.CurrencyString);
    // With the separator, two places and the symbol "kr", format 3 gives "#,##0.00 kr".
    switch (fs.CurrencyFormat) {
    case 0:
        return currency + format;
    case 1:
        return format + currency;
    case 2:
        return currency + QLatin1Char(' ') + format;
    case 3:
        return format + QLatin1Char(' ') + currency;
    default:
        return format;
    }
}
