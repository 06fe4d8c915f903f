/*
 * Turns a Qt locale into the settings that number and date formats follow, and keeps one
 * program-wide copy. FromLocale asks the locale for its marks, names and patterns; each date or
 * time pattern goes through FromQtPattern, which rewrites it and reports the separator it met.
 * Current and SetCurrent reach the same function-local object.
 */
#include "FormatSettings.h"

namespace {
TFormatSettings &CurrentSettings()
{
    // Built on first use from the default QLocale of that moment; a default locale set later is
    // not followed unless SetCurrent is called.
    static TFormatSettings settings = TFormatSettings::FromLocale();
    return settings;
}

bool IsPatternLetter(QChar c)
{
    // A letter beyond ASCII is literal text, so it takes the path for punctuation instead of being
    // read as a pattern code.
    return c.isLetter() && c.unicode() < 128;
}

// Where the locale writes its currency symbol around an amount, read from its own currency
// text for 1 (a blank is any space, the no-break ones included).
int CurrencyFormatOf(const QLocale &locale, const QString &symbol)
{
    const QString sample = locale.toCurrencyString(1.0, symbol);
    const qsizetype at = symbol.isEmpty() ? -1 : sample.indexOf(symbol);
    const qsizetype number = sample.indexOf(locale.toString(1));
    // With no symbol, or a sample that lacks the symbol or the digit, the position is unknown and
    // the plain "before" form is used.
    if (at < 0 || number < 0)
        return 0;
    // "$1.00" has the symbol at 0 and the digit at 1 with no blank between, giving 0; "1,00 €" has
    // the symbol at 5 after a blank, giving 3.
    if (at < number) {
        const qsizetype next = at + symbol.size();
        return next < sample.size() && sample.at(next).isSpace() ? 2 : 0;
    }
    return at > 0 && sample.at(at - 1).isSpace() ? 3 : 1;
}
} // namespace

// Walks the pattern once, taking quoted text, runs of one letter and single marks in turn.
// "dd.MM.yy" as a date becomes "dd/mm/yyyy" and sets *separator to ".".
QString TFormatSettings::FromQtPattern(const QString &qtPattern, QChar *separator, bool isDate)
{
    QString out;
    bool seenSeparator = false;
    for (qsizetype i = 0; i < qtPattern.size(); ++i) {
        const QChar c = qtPattern.at(i);
        if (c == QLatin1Char('\'')) { // quoted literal: kept quoted
            // A quote that is never closed runs to the end of the pattern.
            const qsizetype end = qtPattern.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype stop = end < 0 ? qtPattern.size() : end;
            out += QLatin1Char('"') + qtPattern.mid(i + 1, stop - i - 1) + QLatin1Char('"');
            i = stop;
            continue;
        }
        if (IsPatternLetter(c)) {
            qsizetype n = 1;
            while (i + n < qtPattern.size() && qtPattern.at(i + n) == c)
                ++n;
            const QString run(n, c);
            switch (c.unicode()) {
            case 'M':
                out += QString(n, QLatin1Char('m'));
                break;
            case 'y':
                // A two-digit year in a default pattern would make typed dates ambiguous.
                out += isDate ? QStringLiteral("yyyy") : run;
                break;
            case 'H':
                out += QString(n, QLatin1Char('h'));
                break;
            case 'A':
            case 'a':
                out += QStringLiteral("ampm");
                break;
            case 't': // time zone: not part of our times
                // The blank before the zone goes with it, or it would stay behind in the middle of
                // the pattern.
                while (out.endsWith(QLatin1Char(' ')))
                    out.chop(1);
                break;
            default:
                out += run;
            }
            // The loop's own step moves past the last letter of the run.
            i += n - 1;
            continue;
        }
        const bool isSep = !c.isSpace() && c != QLatin1Char(',');
        if (isSep && !seenSeparator) {
            seenSeparator = true;
            if (separator)
                *separator = c;
        }
        // Marks equal to the first one found become the placeholder; other marks are quoted.
        // Without a separator pointer, as for the long date, all marks are quoted.
        if (separator && isSep && c == *separator)
            out += isDate ? QLatin1Char('/') : QLatin1Char(':');
        else if (c.isSpace() || c == QLatin1Char(','))
            out += c;
        else
            out += QLatin1Char('"') + c + QLatin1Char('"');
    }
    return out.trimmed();
}

TFormatSettings TFormatSettings::FromLocale(const QLocale &locale)
{
    TFormatSettings s;
    s.DecimalSeparator =
        locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().at(0);
    s.ThousandSeparator =
        locale.groupSeparator().isEmpty() ? QLatin1Char(',') : locale.groupSeparator().at(0);
    s.ShortDateFormat =
        FromQtPattern(locale.dateFormat(QLocale::ShortFormat), &s.DateSeparator, true);
    s.LongDateFormat = FromQtPattern(locale.dateFormat(QLocale::LongFormat), nullptr, true);
    QChar timeSep = QLatin1Char(':');
    s.ShortTimeFormat = FromQtPattern(locale.timeFormat(QLocale::ShortFormat), &timeSep, false);
    // Stored before the long pattern reuses timeSep, so a different mark there cannot change it.
    s.TimeSeparator = timeSep;
    s.LongTimeFormat = FromQtPattern(locale.timeFormat(QLocale::LongFormat), &timeSep, false);
    s.TimeAMString = locale.amText();
    s.TimePMString = locale.pmText();
    s.CurrencyString = locale.currencySymbol(QLocale::CurrencySymbol);
    s.CurrencyFormat = CurrencyFormatOf(locale, s.CurrencyString);
    for (int m = 1; m <= 12; ++m) {
        s.ShortMonthNames << locale.monthName(m, QLocale::ShortFormat);
        s.LongMonthNames << locale.monthName(m, QLocale::LongFormat);
    }
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d; // Qt counts Monday as 1
        s.ShortDayNames << locale.dayName(qtDay, QLocale::ShortFormat);
        s.LongDayNames << locale.dayName(qtDay, QLocale::LongFormat);
    }
    return s;
}

const TFormatSettings &TFormatSettings::Current()
{
    return CurrentSettings();
}

void TFormatSettings::SetCurrent(const TFormatSettings &settings)
{
    // Assigned in place: references already handed out by Current stay valid and show the new
    // values.
    CurrentSettings() = settings;
}
