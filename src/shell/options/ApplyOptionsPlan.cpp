/*
 * Works out what follows from the options: which parts need rebuilding, the sorted extra keywords
 * and the date and time formats. The three functions share no state and only read what they are
 * given.
 */
#include "ApplyOptionsPlan.h"

#include "OptionTexts.h"

#include "foundation/options/BaseOptionHandler.h"
#include "foundation/strings/TimeTexts.h"
#include "resultgrid/gridmgr/FormatSettings.h"

#include <algorithm>

TApplyOptionsPlan TApplyOptionsPlan::Make(const TBaseOptionHandler &Options, bool Initial)
{
    auto any = [&](std::initializer_list<const char *> names) {
        return std::any_of(names.begin(), names.end(), [&](const char *n) {
            return Options.GetOptionModifiedFlag(QLatin1String(n));
        });
    };
    TApplyOptionsPlan plan;
    // At start-up the post-start-up step scans the favourites once.
    plan.Favourites = !Initial && any({"FavAsDefault", "FavoritesRoot", "FavoritesFilters",
                                       "WorkspaceExtension"});
    plan.Formats = Initial || any({"DefaultDataDateFormat", "DefaultDataTimeFormat"});
    plan.RecentFiles = Initial || any({"MaxMRUFiles"});
    return plan;
}

QStringList AddedKeywordsForHighlighter(const TBaseOptionHandler &Options)
{
    QStringList words;
    Options.FillListOption(QStringLiteral("AddedKeywords"), words);
    // std::unique drops only neighbouring duplicates, so the sort must come first and use the same
    // case-insensitive comparison. Being stable, it keeps the spelling listed first: Foo, bar, FOO
    // gives bar, Foo.
    std::stable_sort(words.begin(), words.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    words.erase(std::unique(words.begin(), words.end(),
                            [](const QString &a, const QString &b) {
                                return QString::compare(a, b, Qt::CaseInsensitive) == 0;
                            }),
                words.end());
    return words;
}

TFormatSettings FormatSettingsForOptions(const QString &DateFormat, const QString &TimeFormat,
                                         const TFormatSettings &Locale)
{
    TFormatSettings fs = Locale;
    if (!DateFormat.trimmed().isEmpty()) {
        fs.ShortDateFormat = DateFormat;
        const QChar sep = OptionTexts::FirstFormatSeparator(DateFormat);
        // With no separator in the format, the one copied from Locale stays.
        if (!sep.isNull())
            fs.DateSeparator = sep;
    }
    fs.LongTimeFormat =
        FixTimeFormatMinutes(TimeFormat.trimmed().isEmpty() ? Locale.LongTimeFormat : TimeFormat);
    // The separator is read from the fixed text, and only for a format set in the options; the
    // locale's own format keeps the locale's separator.
    if (!TimeFormat.trimmed().isEmpty()) {
        const QChar sep = OptionTexts::FirstFormatSeparator(fs.LongTimeFormat);
        if (!sep.isNull())
            fs.TimeSeparator = sep;
    }
    return fs;
}
