#pragma once

#include "output/spreadsheet/SpreadExport.h"

// Fills a workbook of a running spreadsheet program through Windows automation. No such
// program can be reached on this platform: Execute checks the start cell and then says so,
// pointing to the export that writes a workbook file instead.
class TLiveExcelExport : public TSpreadExport
{
public:
    TLiveExcelExport();
    ~TLiveExcelExport() override;

    void Execute() override;

    bool ForceCellbyCellTransferMethod = false;
    bool CloseAfterSave = false;
};
