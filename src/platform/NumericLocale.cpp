/*
 * Switches only the C library's number formatting, for the whole process.
 */
#include "NumericLocale.h"

#include <clocale>

void UseCNumericLocale()
{
    std::setlocale(LC_NUMERIC, "C");
}
