#pragma once

#include "connections/logins/LoginItem.h"

#include <QList>
#include <QString>

class TLoginListManager;

// One item of a filter submenu. The value travels here, never through the caption, so a
// value holding "&" or equal to a marker's caption filters by what it is.
struct TLoginFilterEntry
{
    enum Kind
    {
        SelectedRow, // the selected row's value of the column
        ByValue      // Value as it is, or as a prefix when Prefix
    };
    Kind kind = ByValue;
    QString Caption;
    QString Value;
    bool Prefix = false;
};

// Longest value a filter item shows in full; longer ones show their first characters
// followed by "..." and filter by that prefix.
constexpr int kFilterCaptionLength = 36;

// "-Selected-" first when a row is selected, then the list's distinct values of the column
// ("-Empty-" for the empty one).
QList<TLoginFilterEntry> LoginFilterEntries(const TLoginListManager &AList, TViewItem AColumn,
                                            bool HasSelection);

// Applies an entry to the list (the selected record stands for "-Selected-"); returns the
// group caption "Login List (Filtered by <column> = <value>)", or an empty text when nothing
// was applied ("-Selected-" without a selected record).
QString ApplyLoginFilter(TLoginListManager &AList, TViewItem AColumn,
                         const TLoginFilterEntry &AEntry, const TLoginItem *ASelected);
