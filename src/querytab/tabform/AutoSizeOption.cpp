/*
 * Reads the auto-size option, as a number or a phrase, into an int and maps that int to the grid's
 * kind.
 */
#include "AutoSizeOption.h"

#include "foundation/strings/IntegerText.h"

int AutoSizeOptionValue(const QString &Option)
{
    int value = 0;
    // A number is returned unchecked: "7" gives 7, which AutoSizeTypeFor answers with nullopt.
    if (TryStrToInt(Option, value))
        return value;
    if (Option == QLatin1String("No Autosize"))
        return 0;
    if (Option == QLatin1String("Autosize Data"))
        return 1;
    if (Option == QLatin1String("Autosize Titles Only"))
        return 3;
    return 2;
}

std::optional<TAutoSizeType> AutoSizeTypeFor(int Value)
{
    switch (Value) {
    case 0:
        return astRowbarOnly;
    case 1:
        return astData;
    case 2:
        return astBoth;
    case 3:
        return astTitle;
    default:
        return std::nullopt;
    }
}
