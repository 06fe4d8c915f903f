/*
 * Translates a date and time format into Qt's notation in one pass from left to right. Each turn
 * takes one token, either a quoted text, an am/pm mark, a single non-letter or a run of one
 * letter, and moves i past it. For example, "yyyy-mm-dd hh:nn" becomes "yyyy-MM-dd hh:mm".
 */
#include "FormatConvert.h"

namespace {

QString QuoteLiteral(const QString &text)
{
    // Nothing is written for an empty text, as Qt reads '' as a quote character.
    if (text.isEmpty())
        return QString();
    QString body = text;
    body.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + body + QLatin1Char('\'');
}

} // namespace

QString DateTimeFormatToQt(const QString &Format)
{
    QString out;
    qsizetype i = 0;
    const qsizetype n = Format.size();
    while (i < n) {
        const QChar ch = Format.at(i);
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            const qsizetype end = Format.indexOf(ch, i + 1);
            // An unclosed quote runs to the end of the format; i then becomes n + 1, which ends
            // the loop.
            const qsizetype stop = end < 0 ? n : end;
            out += QuoteLiteral(Format.mid(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        // Must come before the letter runs, where the m would turn into a month.
        if (Format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += QStringLiteral("AP");
            i += 5;
            continue;
        }
        if (Format.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += QStringLiteral("A");
            i += 3;
            continue;
        }
        const QChar lower = ch.toLower();
        if (!ch.isLetter()) {
            out += ch == QLatin1Char('\'') ? QStringLiteral("''") : QString(ch);
            ++i;
            continue;
        }
        qsizetype run = 1;
        // Case is ignored, so "Hh" is one run of two.
        while (i + run < n && Format.at(i + run).toLower() == lower)
            ++run;
        const auto rep = [&](char c, qsizetype count) { return QString(count, QLatin1Char(c)); };
        switch (lower.unicode()) {
        case 'd':
            out += rep('d', qMin<qsizetype>(run, 4));
            break;
        case 'm':
            out += rep('M', qMin<qsizetype>(run, 4));
            break;
        case 'y':
            out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case 'h':
            out += rep('h', qMin<qsizetype>(run, 2));
            break;
        case 'n':
            out += rep('m', qMin<qsizetype>(run, 2));
            break;
        case 's':
            out += rep('s', qMin<qsizetype>(run, 2));
            break;
        case 'z':
            out += run >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
            break;
        default:
            // Letters without a meaning here are quoted, so that Qt does not take them for a
            // pattern: T gives 'T'.
            out += QuoteLiteral(Format.mid(i, run));
            break;
        }
        i += run;
    }
    return out;
}
