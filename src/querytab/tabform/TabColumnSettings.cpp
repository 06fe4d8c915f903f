/*
 * Copies the settings stored for a field name into the grid manager's own structure, filling in
 * only the heading and justification that were given.
 */
#include "TabColumnSettings.h"

#include "querytab/variables/VarManager.h"

std::optional<TGridColumnSettings> TabColumnSettings(const TVarManager &Vars,
                                                     const QString &FieldName)
{
    const TColSettingsObj *s = Vars.GetColumnSettings(FieldName);
    if (!s || !s->FOn)
        return std::nullopt;
    TGridColumnSettings result;
    if (s->FHeading != TColSettingsObj::HeadingNotSet())
        result.Heading = s->FHeading;
    // Only the first character counts, and at(0) needs a text that is not empty.
    if (!s->FJustify.isEmpty())
        result.Justify = s->FJustify.at(0);
    result.Format = s->FFormat;
    result.NullText = s->FNullText;
    return result;
}
