#pragma once

#include <QStringView>

// The one reading of integers stored as text (settings, options): optional leading blanks, an
// optional sign, then decimal digits, or hexadecimal ones after "$" or "0x". Nothing may
// follow the digits. Decimal values must fit an int; hexadecimal ones may use all 32 bits
// ("$FFFFFFFF" is -1).
bool TryStrToInt(QStringView text, int &value);
// The value of text, or def when it is not such an integer.
int StrToIntDef(QStringView text, int def);
