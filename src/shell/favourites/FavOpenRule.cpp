#include "shell/favourites/FavOpenRule.h"

#include "shell/favourites/FavNames.h"

TFavOpenKind FavOpenKind(const TFavOpenInput &in)
{
    const QString ext = FavNames::MatchExtension(in.Path);
    if (!in.WorkspaceExtension.isEmpty() && !ext.isEmpty() &&
        QLatin1Char('.') + ext == in.WorkspaceExtension.toUpper())
        return TFavOpenKind::Workspace;
    // Without any tab there is nothing to load into: a new tab takes the file.
    if (!in.HasTab)
        return TFavOpenKind::NewTab;
    if (in.ShiftHeld || in.OpenIntoCurrentTicked || in.CurrentIsIdleStartupTab)
        return TFavOpenKind::CurrentTab;
    return TFavOpenKind::NewTab;
}
