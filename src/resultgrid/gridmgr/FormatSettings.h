#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// What display formats and typed dates follow: separators, the default date and time patterns
// (in the display-format notation: "dd/mm/yyyy", "hh:nn:ss", where "/" and ":" stand for the
// separators) and the names of months and days.
struct TFormatSettings
{
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    // The currency symbol and where numbers put it: 0 before, 1 after, 2 before with a blank
    // between, 3 after with a blank between.
    QString CurrencyString = QStringLiteral("$");
    int CurrencyFormat = 0;
    QStringList ShortMonthNames; // 12 entries
    QStringList LongMonthNames;
    QStringList ShortDayNames; // 7 entries, Sunday first
    QStringList LongDayNames;
    // Two-digit years fall into the hundred years ending this many years after today.
    int TwoDigitYearCenturyWindow = 50;

    // The settings of a locale (the user's by default).
    static TFormatSettings FromLocale(const QLocale &locale = QLocale());
    // The program's current settings: the user's locale unless replaced.
    static const TFormatSettings &Current();
    static void SetCurrent(const TFormatSettings &settings);

    // A Qt date/time pattern ("dd.MM.yy", "HH:mm:ss") in the display-format notation.
    static QString FromQtPattern(const QString &qtPattern, QChar *separator, bool isDate);
};
