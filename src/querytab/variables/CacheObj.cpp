/*
 * Gives the text that may be shown for a defined variable: the fixed mask when it is hidden, else
 * its value.
 */
#include "CacheObj.h"

QString TCacheObj::DisplayValue() const
{
    return FHidden ? QString::fromUtf16(HiddenValueMask) : FValue;
}
