#pragma once

#include "output/spreadsheet/CalcDocument.h"

#include <memory>

// An office program reached by automation, as the Calc exporter uses it. The office link
// module implements it over UNO; tests hand in a fake. Failures raise a std::exception whose
// what() is a UTF-8 text for the user.
class ICalcOffice
{
public:
    virtual ~ICalcOffice() = default;

    // Reaches the office, starting one when none of ours runs. Answers true when this call
    // started the office process (so closing it is ours to decide). May take seconds.
    virtual bool Connect() = 0;
    // Opens Url (a file URL, or "private:factory/scalc" for a new spreadsheet) in a frame of
    // its own; Hidden keeps it out of sight. May take seconds.
    virtual std::unique_ptr<ICalcDocument> LoadDocument(const QString &Url, bool Hidden) = 0;
    // Ends the office process and forgets the connection.
    virtual void Terminate() = 0;
};

// What the module exports under CalcOfficeEntryName: the process's one office link, or null
// when the module was built against another version of this interface.
constexpr int CalcOfficeInterfaceVersion = 1;
using TCalcOfficeEntry = ICalcOffice *(*)(int InterfaceVersion);
constexpr const char *CalcOfficeEntryName = "tavrimoor_calc_office";
