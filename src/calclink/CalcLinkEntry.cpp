#include "UnoCalcOffice.h"

// The module's one entry: the process's office link. Never freed: its UNO references must not
// be released while the process tears down.
extern "C" __attribute__((visibility("default"))) ICalcOffice *
tavrimoor_calc_office(int InterfaceVersion)
{
    if (InterfaceVersion != CalcOfficeInterfaceVersion)
        return nullptr;
    static ICalcOffice *office = new TUnoCalcOffice;
    return office;
}
