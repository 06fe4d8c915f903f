// Placeholder until the writer lands: the export says plainly that this format is missing.
#include "output/export/BaseExport.h"
#include "output/spreadsheet/Workbook.h"

std::unique_ptr<TWorkbook> OpenXlsxTemplate(const QString &, const QString &)
{
    throw EExportError(QStringLiteral("Writing a .xlsx template workbook is not available in this build."));
}
