/*
 * Adapts the locale's own patterns by rewriting runs of one format letter, leaving quoted literals
 * as they are.
 */
#include "DbLocalePatterns.h"

namespace DbLocalePatterns {

namespace {
// Each run of the letter c outside quoted text, replaced by Replace (the run's length).
template <class F> QString ReplaceRuns(const QString &pattern, QChar c, F replace)
{
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar ch = pattern.at(i);
        if (ch == QLatin1Char('\'')) {
            // An unclosed quote runs to the end. A doubled quote needs no case of its own:
            // 'o''clock' is copied as two quoted pieces.
            qsizetype end = pattern.indexOf(QLatin1Char('\''), i + 1);
            end = end < 0 ? pattern.size() : end + 1;
            out += pattern.mid(i, end - i);
            i = end;
            continue;
        }
        if (ch != c) {
            out += ch;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run) == c)
            ++run;
        // The whole run goes at once: "d.M.yy" becomes "d.M.yyyy", and "yyyy" stays the same.
        out += replace(run);
        i += run;
    }
    return out;
}
} // namespace

QString Date(const QLocale &locale)
{
    return ReplaceRuns(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('y'),
                       [](qsizetype) { return QStringLiteral("yyyy"); });
}

QString Time(const QLocale &locale)
{
    // Dropping the zone from "h:mm:ss AP t" leaves a blank at the end, hence the trim.
    return ReplaceRuns(locale.timeFormat(QLocale::LongFormat), QLatin1Char('t'),
                       [](qsizetype) { return QString(); })
        .trimmed();
}

} // namespace DbLocalePatterns
