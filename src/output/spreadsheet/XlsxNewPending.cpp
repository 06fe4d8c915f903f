// Placeholder until the writer lands: the export says plainly that this format is missing.
#include "output/export/BaseExport.h"
#include "output/spreadsheet/Workbook.h"

std::unique_ptr<TWorkbook> NewXlsxWorkbook(const QString &)
{
    throw EExportError(QStringLiteral("Writing a new .xlsx workbook is not available in this build."));
}
