#pragma once

#include "output/spreadsheet/SpreadExport.h"

class ICalcOffice;

// Fills a Calc document of a running or started office through its UNO interface. The office
// link is an optional module loaded at run time; without it, or without an office, Execute
// raises "Open Office Calc/Libre Office Calc not found.".
class TLiveOpenCalcExport : public TSpreadExport
{
public:
    TLiveOpenCalcExport();
    ~TLiveOpenCalcExport() override;

    void Execute() override;

    // Load the document hidden and, after a save, close it and the office this export started.
    bool CloseAfterSave = false;

    // The office to fill instead of the one the office link module reaches (not owned).
    ICalcOffice *Office = nullptr;
};
