/*
 * Turns numbers, byte sizes and time spans into display text, and adapts or inspects date and time
 * format strings. Span texts and the names of their layouts both start from the same split into
 * hours, minutes, seconds and milliseconds, and pick the layout by the largest unit that is not
 * zero. The format routines share one walker that passes over quoted literals, so just the
 * characters outside quotes are examined. Numbers with grouping or decimals follow the default
 * QLocale.
 */
#include "TimeTexts.h"

#include <QLocale>

#include <cmath>
#include <cstdlib>

QString FormatThousands(int Value)
{
    QLocale locale;
    // Changes this local copy, so groups appear even when the default locale is set to omit them.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(qlonglong(Value));
}

namespace {

// Value in the format "#.##": at most two decimals, no trailing zeros, no leading zero.
QString hashFormat(double value)
{
    // Rounding to whole hundredths first lets a carry reach the integer part: 1.999 becomes 200
    // and prints as "2".
    const qint64 hundredths = qint64(std::llround(value * 100.0));
    const qint64 whole = hundredths / 100;
    int fraction = int(hundredths % 100);
    QString text = whole == 0 ? QString() : QString::number(whole);
    if (fraction != 0) {
        // Two digits keep the place value: 1.05 has fraction 5, padded to "05"; unpadded it would
        // read as 1.5. For 1.5 the fraction 50 loses its zero below.
        QString digits = QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
        if (digits.endsWith(u'0'))
            digits.chop(1);
        text += QLocale().decimalPoint() + digits;
    }
    // A size that rounds to nothing still shows a digit rather than a bare unit.
    return text.isEmpty() ? QStringLiteral("0") : text;
}

// A span split into magnitudes, with the sign held apart so that a negative span is laid out like
// a positive one.
struct SpanParts
{
    bool negative;
    // Not reduced to days: 25 hours stay 25.
    qint64 hours;
    int minutes;
    int seconds;
    int milliseconds;
};

SpanParts parts(TTimeSpan span)
{
    const qint64 count = span.count();
    // Negating in unsigned arithmetic also works for the smallest qint64, whose magnitude does not
    // fit the signed type. For 3725004 ms the parts are 1 h, 2 min, 5 s and 4 ms.
    const quint64 ms = count < 0 ? quint64(0) - quint64(count) : quint64(count);
    return {count < 0, qint64(ms / 3600000u), int(ms / 60000u % 60u), int(ms / 1000u % 60u),
            int(ms % 1000u)};
}

QString pad(qint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

QString SizeToText(qint64 Bytes, bool ForceKB)
{
    constexpr qint64 KiB = 1024;
    constexpr qint64 MiB = KiB * 1024;
    constexpr qint64 GiB = MiB * 1024;
    if (ForceKB)
        return hashFormat(double(Bytes) / KiB) + QStringLiteral(" KB");
    // The limits are exclusive: exactly 1048576 bytes are shown as "1024 KB", one step below MB.
    if (Bytes > GiB)
        return hashFormat(double(Bytes) / GiB) + QStringLiteral(" GB");
    if (Bytes > MiB)
        return hashFormat(double(Bytes) / MiB) + QStringLiteral(" MB");
    // Small sizes, 0 included, show as a full "1 KB"; with ForceKB they are computed instead, so
    // 512 bytes give ".5 KB" with a point as decimal sign.
    if (Bytes <= KiB)
        return QStringLiteral("1 KB");
    return hashFormat(double(Bytes) / KiB) + QStringLiteral(" KB");
}

QString FormatTimeSpan(TTimeSpan Span, bool Long)
{
    const SpanParts p = parts(Span);
    QString text;
    // From one hour on the milliseconds are cut off, not rounded: 3725004 ms give "1h 2m 5s" or
    // "01:02:05". Below that they stay, so 65004 ms give "1m 5.004s" or "01:05.004".
    if (p.hours > 0) {
        text = Long ? QStringLiteral("%1h %2m %3s").arg(p.hours).arg(p.minutes).arg(p.seconds)
                    : QStringLiteral("%1:%2:%3")
                          .arg(pad(p.hours, 2), pad(p.minutes, 2), pad(p.seconds, 2));
    } else if (p.minutes > 0) {
        text = Long ? QStringLiteral("%1m %2.%3s")
                          .arg(QString::number(p.minutes), QString::number(p.seconds),
                               pad(p.milliseconds, 3))
                    : QStringLiteral("%1:%2.%3")
                          .arg(pad(p.minutes, 2), pad(p.seconds, 2), pad(p.milliseconds, 3));
    } else {
        text = QStringLiteral("%1.%2").arg(QString::number(p.seconds), pad(p.milliseconds, 3));
        if (Long)
            text += u's';
    }
    return p.negative ? u'-' + text : text;
}

QString FormatElapsedMs(quint64 Milliseconds, bool Long)
{
    return FormatTimeSpan(TTimeSpan(qint64(Milliseconds)), Long);
}

QString GetTimeSpanFormatName(TTimeSpan Span)
{
    // The tests must match those of FormatTimeSpan, or the name would describe another layout than
    // the text shown. The names follow its short forms.
    const SpanParts p = parts(Span);
    if (p.hours > 0)
        return QStringLiteral("Hours:Minutes:Seconds");
    if (p.minutes > 0)
        return QStringLiteral("Minutes:Seconds.Milliseconds");
    return QStringLiteral("Seconds.Milliseconds");
}

QString GetElapsedFormatName(quint64 Milliseconds)
{
    return GetTimeSpanFormatName(TTimeSpan(qint64(Milliseconds)));
}

namespace {

// Walks a format keeping the two quote states: a single quote toggles its state unless
// inside double quotes, a double quote its own unless inside single quotes. Visit is called
// for every character outside quotes (quote characters excluded) and returns false to stop.
template <typename Visit> void walkOutsideQuotes(const QString &format, Visit visit)
{
    // A doubled quote toggles its state twice and so changes nothing; an unclosed one hides the
    // rest of the format.
    bool inSingle = false;
    bool inDouble = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'' && !inDouble) {
            inSingle = !inSingle;
            continue;
        }
        if (c == u'"' && !inSingle) {
            inDouble = !inDouble;
            continue;
        }
        if (inSingle || inDouble)
            continue;
        if (!visit(i))
            return;
    }
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace

QString FixTimeFormatMinutes(const QString &Format)
{
    QString result = Format;
    QChar lastLetter;
    walkOutsideQuotes(Format, [&](qsizetype i) {
        const QChar c = Format[i];
        if (!isAsciiLetter(c))
            return true;
        // A replaced letter does not become lastLetter, so the second "m" of "hh:mm" still sees
        // the "h" and the result is "hh:nn". In "dd/mm" the "m" follows a "d" and stays, as does
        // the "M" of "AM" after its "A".
        if ((c == u'M' || c == u'm') && (lastLetter == u'H' || lastLetter == u'h'))
            result[i] = c == u'M' ? QChar(u'N') : QChar(u'n');
        else
            lastLetter = c;
        return true;
    });
    return result;
}

QChar GetFormatSeparator(const QString &Format)
{
    // Stays the null character when no punctuation stands outside quotes; blanks and symbols such
    // as "+" do not count.
    QChar found(0);
    walkOutsideQuotes(Format, [&](qsizetype i) {
        const QChar c = Format[i];
        switch (c.category()) {
        case QChar::Punctuation_Connector:
        case QChar::Punctuation_Dash:
        case QChar::Punctuation_Open:
        case QChar::Punctuation_Close:
        case QChar::Punctuation_InitialQuote:
        case QChar::Punctuation_FinalQuote:
        case QChar::Punctuation_Other:
            found = c;
            return false;
        default:
            // The soft hyphen belongs to Unicode's format characters, not to punctuation, so the
            // cases above miss it.
            if (c.unicode() == 0x00AD) {
                found = c;
                return false;
            }
            return true;
        }
    });
    return found;
}
