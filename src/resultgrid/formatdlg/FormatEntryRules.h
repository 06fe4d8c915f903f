#pragma once

#include "resultgrid/formatdlg/FormatEntryTypes.h"
#include "resultgrid/gridmgr/FormatSettings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The rules of the date and time format dialog that need no window: the lines of its two
// common-format lists, the samples under the format boxes and the formats it hands back.
class TFormatEntryRules
{
public:
    // "None" lines are offered only when both parts are asked for.
    static TFormatEntryOptions EffectiveOptions(TFormatEntryType Type, TFormatEntryOptions Options);

    // Lines "format<TAB>example": optional "None", the settings' own format ("Regional"),
    // then the fixed choices.
    static QStringList CommonDateFormats(bool AllowNones,
                                         const TFormatSettings &fs = TFormatSettings::Current());
    static QStringList CommonTimeFormats(bool AllowNones,
                                         const TFormatSettings &fs = TFormatSettings::Current());
    // The format part of such a line (all of it without a TAB).
    static QString FormatOfLine(const QString &Line);

    // "None" in any letter case, blanks around ignored.
    static bool IsNone(const QString &Format);
    // What a format box shows under it for Now: nothing for "None"; an empty date box shows
    // Now's date in the default date form, an empty time box Now's time in the long time form.
    static QString Sample(const QString &Format, bool IsDate, const QDateTime &Now,
                          const TFormatSettings &fs = TFormatSettings::Current());
    // The date and the time format joined by one blank; a "None" part is left out with its blank.
    static QString TimestampFormat(const QString &DateFormat, const QString &TimeFormat);
};
