/*
 * Resolves a column's heading and alignment, falling back on the caller's default where nothing is
 * set.
 */
#include "ColSettingsObj.h"

QString TColSettingsObj::GetHeading(const QString &Default) const
{
    return FHeading == HeadingNotSet() ? Default : FHeading;
}

TColAlignment TColSettingsObj::GetAlignment(TColAlignment Default) const
{
    // The comparison is case-sensitive and relies on TVarManager::AddColumnSetting storing an
    // upper-case letter.
    if (FJustify == QLatin1String("R"))
        return TColAlignment::taRightJustify;
    if (FJustify == QLatin1String("C"))
        return TColAlignment::taCenter;
    if (FJustify == QLatin1String("L"))
        return TColAlignment::taLeftJustify;
    return Default;
}
