#pragma once

#include <QString>

class TTabForm;

// What a chosen favourite needs of the window that opens it: the window's own routines for
// opening a workspace, a file in a new tab and a file in an existing tab.
class IFavouritesHost
{
public:
    virtual ~IFavouritesHost() = default;

    virtual void FavOpenWorkspace(const QString &FileName) = 0;
    // The new tab, or null when none could be made.
    virtual TTabForm *FavOpenFileInNewTab(const QString &FileName) = 0;
    virtual void FavLoadFileIntoTab(TTabForm &Tab, const QString &FileName) = 0;
};
