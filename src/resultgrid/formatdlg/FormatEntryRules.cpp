/*
 * Supplies the list lines, samples and result formats of the date and time format dialog, computed
 * from the arguments with no state kept. Line joins a format and its example with a TAB and
 * FormatOfLine cuts them apart again, so a format in these lists must not hold a TAB. "None" is a
 * marker for a part left out, which Sample and TimestampFormat recognise through IsNone.
 */
#include "resultgrid/formatdlg/FormatEntryRules.h"

#include "resultgrid/gridmgr/DateTimeFormat.h"

namespace {

QString Line(const QString &format, const QString &example)
{
    return format + QLatin1Char('\t') + example;
}

} // namespace

TFormatEntryOptions TFormatEntryRules::EffectiveOptions(TFormatEntryType Type,
                                                        TFormatEntryOptions Options)
{
    // For a plain date, both options (0x3) come back as feoShowUseInFuture alone (0x2).
    if (Type != fetTimestamp)
        Options &= ~TFormatEntryOptions(feoAllowNones);
    return Options;
}

QStringList TFormatEntryRules::CommonDateFormats(bool AllowNones, const TFormatSettings &fs)
{
    QStringList lines;
    if (AllowNones)
        lines << Line(QStringLiteral("None"), QStringLiteral("No date part"));
    // Only this first format follows the settings; the examples on the right are fixed texts, so a
    // changed format needs its example changed by hand.
    lines << Line(fs.ShortDateFormat, QStringLiteral("Regional"))
          << Line(QStringLiteral("YYYY-MM-DD"), QStringLiteral("2021-12-31"))
          << Line(QStringLiteral("DD/MM/YYYY"), QStringLiteral("31/12/2021"))
          << Line(QStringLiteral("MM/DD/YYYY"), QStringLiteral("12/31/2021"))
          << Line(QStringLiteral("DD-MMM-YYYY"), QStringLiteral("31-DEC-2021"));
    return lines;
}

QStringList TFormatEntryRules::CommonTimeFormats(bool AllowNones, const TFormatSettings &fs)
{
    QStringList lines;
    if (AllowNones)
        lines << Line(QStringLiteral("None"), QStringLiteral("No time part"));
    lines << Line(fs.LongTimeFormat, QStringLiteral("Regional"))
          << Line(QStringLiteral("HH:NN"), QStringLiteral("23:59"))
          << Line(QStringLiteral("HH:NN AMPM"), QStringLiteral("11:59 PM"))
          << Line(QStringLiteral("HH:NN:SS"), QStringLiteral("23:59:32"))
          << Line(QStringLiteral("HH:NN:SS AMPM"), QStringLiteral("11:59:32 PM"))
          << Line(QStringLiteral("HH:NN:SS.ZZZ"), QStringLiteral("23:59:32.123"))
          << Line(QStringLiteral("HH:NN:SS.ZZZ AMPM"), QStringLiteral("11:59:32.123 PM"));
    return lines;
}

QString TFormatEntryRules::FormatOfLine(const QString &Line)
{
    // "HH:NN", TAB, "23:59" gives "HH:NN".
    return Line.section(QLatin1Char('\t'), 0, 0);
}

bool TFormatEntryRules::IsNone(const QString &Format)
{
    return Format.trimmed().compare(QLatin1String("None"), Qt::CaseInsensitive) == 0;
}

QString TFormatEntryRules::Sample(const QString &Format, bool IsDate, const QDateTime &Now,
                                  const TFormatSettings &fs)
{
    // Tested before any formatting, as the marker is not a format to apply.
    if (IsNone(Format))
        return QString();
    // For a date box the time is set to midnight, so the present time of day does not reach the
    // sample.
    if (Format.trimmed().isEmpty())
        return IsDate ? FormatDateTime(QStringLiteral("c"), QDateTime(Now.date(), QTime(0, 0)), fs)
                      : FormatDateTime(QStringLiteral("tt"), Now, fs);
    return FormatDateTime(Format, Now, fs);
}

QString TFormatEntryRules::TimestampFormat(const QString &DateFormat, const QString &TimeFormat)
{
    const QString date = IsNone(DateFormat) ? QString() : DateFormat.trimmed();
    const QString time = IsNone(TimeFormat) ? QString() : TimeFormat.trimmed();
    // The outer trim removes the blank next to a missing part: "None" with "HH:NN" gives "HH:NN",
    // and two missing parts give an empty text.
    return (date + QLatin1Char(' ') + time).trimmed();
}
