/*
 * Parses the start cell before refusing, so a malformed reference raises its own error and a valid
 * one ends in the platform message.
 */
#include "output/spreadsheet/LiveExcelExport.h"

#include "output/spreadsheet/KVExcelUtils.h"

TLiveExcelExport::TLiveExcelExport() = default;
TLiveExcelExport::~TLiveExcelExport() = default;

void TLiveExcelExport::Execute()
{
    int row = 1, col = 1;
    ParseStartCell(StartCell, row, col);
    throw EExportError(QStringLiteral(
        "Live export to Excel needs Microsoft Excel and is not available on this platform. "
        "Use \"Export results to an Excel File\" instead."));
}
