#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

class TBaseOptionHandler;
struct TFormatSettings;

// What applying the options must redo, read from the options' modified flags: the favourites
// menu, the date and time formats and the recent-file menus are rebuilt only at start-up or
// when an option they read changed.
struct TApplyOptionsPlan
{
    bool Favourites = false;
    bool Formats = false;
    bool RecentFiles = false;

    static TApplyOptionsPlan Make(const TBaseOptionHandler &Options, bool Initial);
};

// "AddedKeywords" sorted without regard to case, each word once.
QStringList AddedKeywordsForHighlighter(const TBaseOptionHandler &Options);

// The process-wide formats for the options: a non-empty date format replaces the short date
// format and its first punctuation outside quotes the date separator; the time format (or the
// locale's) passes through the minutes fix and gives the time separator the same way. Whatever
// the options leave empty comes from Locale.
TFormatSettings FormatSettingsForOptions(const QString &DateFormat, const QString &TimeFormat,
                                         const TFormatSettings &Locale);
