#include "output/spreadsheet/LiveOpenCalcExport.h"

#include "output/spreadsheet/KVExcelUtils.h"

TLiveOpenCalcExport::TLiveOpenCalcExport() = default;
TLiveOpenCalcExport::~TLiveOpenCalcExport() = default;

void TLiveOpenCalcExport::Execute()
{
    int row = 1, col = 1;
    ParseStartCell(StartCell, row, col);
    throw EExportError(QStringLiteral("Open Office Calc/Libre Office Calc not found."));
}
