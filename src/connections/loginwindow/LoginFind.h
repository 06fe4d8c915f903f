#pragma once

#include <QString>

class TLoginListManager;

// The first row of the list's view, from AStartRow down, whose searchable text contains
// AText (both upper-cased character by character); -1 when none does.
int FindLoginRow(const TLoginListManager &AList, const QString &AText, int AStartRow);
