// Number and date-time display formats, and the reading of dates typed into a grid cell.
#include "platform/Exception.h"
#include "resultgrid/gridmgr/DateTimeFormat.h"
#include "resultgrid/gridmgr/FloatFormat.h"

#include <gtest/gtest.h>

namespace {

// Fixed settings, so the tables do not depend on the machine's locale.
TFormatSettings English()
{
    // The locale supplies what is not set below, such as the month and day names the tables expect
    // ("Mar March", "Sun Sunday"). Only separators and patterns are pinned.
    TFormatSettings fs =
        TFormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    fs.DecimalSeparator = QLatin1Char('.');
    fs.ThousandSeparator = QLatin1Char(',');
    fs.DateSeparator = QLatin1Char('/');
    fs.TimeSeparator = QLatin1Char(':');
    // In these patterns "mm" is the month, except right after an hour, and "nn" is always minutes.
    fs.ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    fs.ShortTimeFormat = QStringLiteral("h:nn ampm");
    return fs;
}

// A "/" in a pattern is replaced by DateSeparator, so ShortDateFormat "dd/mm/yyyy" yields
// "05.03.2023" here, and "d/m/yy" yields "5.3.23". A "-" is a plain character and stays in both
// locales.
TFormatSettings German()
{
    TFormatSettings fs = TFormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany));
    fs.DecimalSeparator = QLatin1Char(',');
    fs.ThousandSeparator = QLatin1Char('.');
    fs.DateSeparator = QLatin1Char('.');
    fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    return fs;
}

} // namespace

// The "." and "," inside a format are placeholders, not output. One format therefore serves both
// settings, and only the separators of the result differ.
TEST(FormatFloat, PatternTable)
{
    struct Case
    {
        const char *format;
        double value;
        const char *english;
        const char *german;
    };
    // 1.005 is stored as a double slightly below that value, so "1.01" requires rounding the short
    // decimal text, not the binary value. In "##0.0E+0" the three integer places turn 12345 into
    // 123.45E+2, which rounds to 123.5E+2. Literals may stand between digits: "000-00" spreads
    // 12345 as 123-45. The section is chosen after rounding, so -0.001 becomes 0.00 and takes the
    // third one.
    const Case cases[] = {
        {"0", 1234.5, "1235", "1235"},
        {"0.00", 1234.5, "1234.50", "1234,50"},
        {"#,##0.00", 1234567.891, "1,234,567.89", "1.234.567,89"},
        {"#,##0", 999, "999", "999"},
        {"#,##0", 1000, "1,000", "1.000"},
        {"#.##", 0.5, ".5", ",5"},
        {"0.###", 2, "2", "2"},
        {"0.###", 2.1, "2.1", "2,1"},
        {"00000", 42, "00042", "00042"},
        {"#", 0, "", ""},
        {"0.00", 1.005, "1.01", "1,01"}, // half away from zero on the decimal digits
        {"0.00", 0.125, "0.13", "0,13"},
        {"0.00", -0.125, "-0.13", "-0,13"},
        {"0", -0.4, "0", "0"}, // rounds to zero: no minus sign
        {"0.00E+00", 12345, "1.23E+04", "1,23E+04"},
        {"0.00E-00", 12345, "1.23E04", "1,23E04"},
        {"0.00E-00", 0.00012345, "1.23E-04", "1,23E-04"},
        {"##0.0E+0", 12345, "123.5E+2", "123,5E+2"},
        {"000-00", 12345, "123-45", "123-45"},
        {"\"$\"#,##0.00", 1234.5, "$1,234.50", "$1.234,50"},
        {"0.00 'kg'", 3, "3.00 kg", "3,00 kg"},
        {"'a;b' 0", 7, "a;b 7", "a;b 7"}, // ";" inside quotes is no section break
        {"0.00;(0.00)", -12.5, "(12.50)", "(12,50)"},
        {"0.00;(0.00);\"zero\"", 0, "zero", "zero"},
        {"0.00;(0.00);\"zero\"", -0.001, "zero", "zero"},
        {"0.00;;\"zero\"", -3, "-3.00", "-3,00"}, // empty negative section: positive with sign
        {"#,##0", -1234567, "-1,234,567", "-1.234.567"},
        {"", 1234.5, "1234.5", "1234,5"},
        {"", 0.1 + 0.2, "0.3", "0,3"},
        {"", 1e20, "1E+20", "1E+20"},
        {"", -2.5e-7, "-2.5E-07", "-2,5E-07"},
    };
    for (const Case &c : cases) {
        // The table is UTF-8 text and is decoded here. The format and value are added to the
        // message because the same line checks all rows.
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value, English()),
                  QString::fromUtf8(c.english))
            << c.format << " " << c.value;
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value, German()),
                  QString::fromUtf8(c.german))
            << c.format << " " << c.value;
    }
}

TEST(FormatFloat, ExactDecimalTextKeepsItsDigits)
{
    const TFormatSettings fs = English();
    // This number has 21 significant digits, more than a double can hold, so the text must be
    // formatted without a detour through floating point.
    EXPECT_EQ(FormatDecimalText(QStringLiteral("#,##0.0000"),
                                QStringLiteral("-12345678901234567.8912"), fs),
              QStringLiteral("-12,345,678,901,234,567.8912"));
    // Rounding carries through all the nines and adds an integer digit: 99.995 becomes 100.00.
    EXPECT_EQ(FormatDecimalText(QStringLiteral("0.00"), QStringLiteral("99.995"), fs),
              QStringLiteral("100.00"));
    // Exponent notation is accepted: 1e-3 is 0.001, which rounds to 0.00.
    EXPECT_EQ(FormatDecimalText(QStringLiteral("0.00"), QStringLiteral("1e-3"), fs),
              QStringLiteral("0.00"));
    // Text that is not a number comes back unchanged instead of being forced into the pattern.
    EXPECT_EQ(FormatDecimalText(QStringLiteral("0.00"), QStringLiteral("NaN"), fs),
              QStringLiteral("NaN"));
}

TEST(FormatFloat, LocaleSeparatorsFromTheUsersLocale)
{
    // Nothing is overridden here, so this checks what FromLocale itself delivers.
    const TFormatSettings de =
        TFormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5, de), QStringLiteral("1.234,50"));
    EXPECT_EQ(de.DateSeparator, QLatin1Char('.'));
    const QDateTime dt(QDate(2023, 12, 31), QTime(10, 5, 7));
    // "ddddd" stands for ShortDateFormat, so the result also shows that the pattern taken from the
    // locale has a four-digit year.
    EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd"), dt, de), QStringLiteral("31.12.2023"));
}

TEST(FormatDateTime, PatternTable)
{
    // Day 5, month 3, minute 7 and second 9 are all different single digits, so a mixed-up field
    // or a missing leading zero shows. 45 milliseconds give "045" for "zzz" but "45" for "z".
    const QDateTime dt(QDate(2023, 3, 5), QTime(14, 7, 9, 45));
    // Midnight is the edge of two rules: the 12-hour clock writes hour 0 as 12, and "c" leaves the
    // time out.
    const QDateTime midnight(QDate(2023, 3, 5), QTime(0, 0));
    struct Case
    {
        const char *format;
        QDateTime value;
        const char *english;
        const char *german;
    };
    // An am/pm marker anywhere in the format switches the hour to the 12-hour clock, even when it
    // follows the hour: "HH:NN:SS.ZZZ AMPM" turns 14 into 02. "c" is ShortDateFormat, a blank and
    // LongTimeFormat, and an empty format gives the same.
    const Case cases[] = {
        {"yyyy-mm-dd hh:nn:ss.zzz", dt, "2023-03-05 14:07:09.045", "2023-03-05 14:07:09.045"},
        {"d/m/yy", dt, "5/3/23", "5.3.23"},
        {"hh:mm", dt, "14:07", "14:07"},           // minutes right after an hour
        {"hh\" h \"mm", dt, "14 h 07", "14 h 07"}, // literal between keeps the minute rule
        {"mm/yyyy", dt, "03/2023", "03.2023"},
        {"ddd dddd", dt, "Sun Sunday", "So. Sonntag"},
        {"mmm mmmm", dt, "Mar March", "März März"},
        {"h:nn am/pm", dt, "2:07 pm", "2:07 pm"},
        {"h:nn AM/PM", midnight, "12:00 AM", "12:00 AM"},
        {"h:nn a/p", dt, "2:07 p", "2:07 p"},
        {"ddddd", dt, "03/05/2023", "05.03.2023"},
        {"c", dt, "03/05/2023 14:07:09", "05.03.2023 14:07:09"},
        {"c", midnight, "03/05/2023", "05.03.2023"}, // no time at midnight
        {"", dt, "03/05/2023 14:07:09", "05.03.2023 14:07:09"},
        {"tt", dt, "14:07:09", "14:07:09"},
        {"'yyyy' yyyy", dt, "yyyy 2023", "yyyy 2023"},
        {"s z", dt, "9 45", "9 45"},
        // The date dialog's common formats are upper case; markers keep the case written.
        {"DD-MMM-YYYY", dt, "05-Mar-2023", "05-M\xc3\xa4rz-2023"},
        {"HH:NN:SS.ZZZ AMPM", dt, "02:07:09.045 PM", "02:07:09.045 PM"},
        {"Hh:Nn Am/Pm", dt, "02:07 Pm", "02:07 Pm"},
        {"h A/P", midnight, "12 A", "12 A"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), c.value, English()),
                  QString::fromUtf8(c.english))
            << c.format;
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), c.value, German()),
                  QString::fromUtf8(c.german))
            << c.format;
    }
}

TEST(FormatDateTime, SelfNamingDefaultPatternEnds)
{
    // "c" expands to ShortDateFormat, which is "c" again here, so expansion without a limit would
    // never end. Only the return without an exception is checked, not the text produced.
    TFormatSettings fs = English();
    fs.ShortDateFormat = QStringLiteral("c");
    EXPECT_NO_THROW(
        FormatDateTime(QStringLiteral("c"), QDateTime(QDate(2023, 1, 1), QTime(1, 0)), fs));
}

