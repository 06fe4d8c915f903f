/*
 * Searches downwards without wrapping round; to find the next match, pass the row after the last
 * hit.
 */
#include "LoginFind.h"

#include "connections/logins/LoginListManager.h"
#include "foundation/strings/StringCase.h"

int FindLoginRow(const TLoginListManager &AList, const QString &AText, int AStartRow)
{
    const QString wanted = UpperCasePositional(AText);
    // A negative start counts as 0, and an empty text matches the first row tried.
    for (int row = qMax(0, AStartRow); row < AList.Count(); ++row) {
        const QString text = UpperCasePositional(AList.GetLoginItem(row)->GetAsSearchableString());
        if (text.contains(wanted))
            return row;
    }
    return -1;
}
