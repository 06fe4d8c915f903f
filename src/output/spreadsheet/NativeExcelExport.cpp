/*
 * Lays the grid's range out on a worksheet and saves it as a workbook file. Execute drives the
 * work: it counts rows and checks sizes and names, opens the workbook, picks the sheet, then fills
 * it from top to bottom. One running sheet row passes through the optional query above, the
 * caption, the data and the optional query below, so the size checked beforehand has to follow the
 * same layout. Saving comes last, after the column widths and the separate query sheet.
 */
#include "output/spreadsheet/NativeExcelExport.h"

#include "output/spreadsheet/ColumnAutoFit.h"
#include "output/spreadsheet/KVExcelUtils.h"
#include "output/spreadsheet/SheetNames.h"
#include "output/spreadsheet/SpreadCellReader.h"
#include "output/spreadsheet/Workbook.h"

#include "platform/files/FileNames.h"

#include <QFileInfo>

namespace {
const QString DefaultSheetName = QStringLiteral("Sheet1");
} // namespace

TNativeExcelExport::TNativeExcelExport() = default;
TNativeExcelExport::~TNativeExcelExport() = default;

bool TNativeExcelExport::IsXlsxName(const QString &Filename)
{
    // Only the part after the last dot counts, so "a.XLSX" is accepted and "a.xlsx.bak" is not.
    return QFileInfo(Filename).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
}

bool TNativeExcelExport::IsXlsxTemplateName(const QString &Filename)
{
    const QString ext = QFileInfo(Filename).suffix().toLower();
    return ext == u"xlsx" || ext == u"xlsm" || ext == u"xltx" || ext == u"xltm";
}

// Without a template only the target name is checked. With one, the target must be Office Open XML
// too, which lets OpenWorkbook ignore Xlsx whenever a template is set.
void TNativeExcelExport::CheckTarget(bool Xlsx) const
{
    if (SaveToFilename.isEmpty())
        throw EExportError(QStringLiteral("No file name was given for the Excel file export."));
    if (TemplateFilename.isEmpty())
        return;
    if (!IsXlsxTemplateName(TemplateFilename))
        throw EExportError(
            QStringLiteral("The template \"%1\" cannot be used: only .xlsx, .xlsm, .xltx and "
                           ".xltm workbooks serve as templates. Nothing was written to \"%2\".")
                .arg(TemplateFilename, SaveToFilename));
    if (!Xlsx)
        throw EExportError(
            QStringLiteral("The template \"%1\" is an Office Open XML workbook, but \"%2\" "
                           "would be written as an Excel 97-2003 workbook (only a name ending "
                           "in .xlsx gets Office Open XML). Nothing was written.")
                .arg(TemplateFilename, SaveToFilename));
    if (!FileNames::IsRegularFile(TemplateFilename))
        throw EExportError(QStringLiteral("Template file not found: ") + TemplateFilename);
}

std::unique_ptr<TWorkbook> TNativeExcelExport::OpenWorkbook(bool Xlsx) const
{
    if (!TemplateFilename.isEmpty())
        return OpenXlsxTemplate(TemplateFilename, SaveToFilename);
    return Xlsx ? NewXlsxWorkbook(SaveToFilename) : NewXlsWorkbook(SaveToFilename);
}

// Without a template a sheet is added in every case. With one, an empty WorksheetName means the
// template's active sheet, and a given name is looked up ignoring case and added only when no
// sheet has it. Filling an existing sheet does not make it the active one.
int TNativeExcelExport::ChooseSheet(TWorkbook &Book) const
{
    const QStringList names = Book.SheetNames();
    if (!TemplateFilename.isEmpty() && !names.isEmpty()) {
        if (WorksheetName.isEmpty())
            return Book.ActiveSheet();
        for (int i = 0; i < names.size(); ++i)
            if (names.at(i).compare(WorksheetName, Qt::CaseInsensitive) == 0)
                return i;
    }
    // A new sheet is the one the workbook opens on, as a spreadsheet program adds it.
    const int sheet = Book.AddSheet(WorksheetName.isEmpty() ? DefaultSheetName : WorksheetName);
    Book.SetActiveSheet(sheet);
    return sheet;
}

// Adds a sheet with one query line per row in column A. A template may already have a sheet called
// "SQL"; the new one is then "SQL (2)".
void TNativeExcelExport::WriteSQLSheet(TWorkbook &Book) const
{
    const int before = Book.ActiveSheet();
    const int sheet =
        Book.AddSheet(FreeSheetName(Book.SheetNames(), QStringLiteral("SQL")), before);
    TColumnAutoFit fit(1);
    int row = 1;
    for (const QString &line : FSQLTextList) {
        Book.SetCell(sheet, row++, 1, TSheetValue::Text(line));
        // The fit counts columns from 0, the workbook from 1.
        fit.Measure(0, line);
    }
    if (fit.Width(0) > 0)
        Book.SetColumnWidth(sheet, 1, fit.Width(0));
    // The workbook should still open on the sheet that was active before the query was added.
    Book.SetActiveSheet(before);
}

void TNativeExcelExport::Execute()
{
    if (!FGrid)
        throw EExportError(QStringLiteral("There is no grid to export."));
    const QList<int> cols = ExportColumns();
    qint64 rows = 0;
    // The rows are walked once just to count them, because the limits must be checked before the
    // first cell is written.
    ForEachRow([&rows](int) { ++rows; });
    const int captionRows = ExportHeaders ? 1 : 0;
    int startRow = 1, startCol = 1;
    ParseStartCell(StartCell, startRow, startCol);

    const bool xlsx = IsXlsxName(SaveToFilename);
    CheckTarget(xlsx);
    // Everything that lands on the sheet counts: the offset of the start cell and the query.
    const bool hasSQL = !FSQLTextList.isEmpty();
    const qint64 sqlLines = FSQLTextList.size();
    const bool above = hasSQL && IncludeSQL == isAboveData;
    const bool below = hasSQL && IncludeSQL == isBelowData;
    const TSheetLimits limits = xlsx ? XlsxLimits : XlsLimits;
    // The sums give the last row and column used. With start row 3, two query lines above, a
    // caption and 10 data rows it is 2 + 3 + 1 + 10 = 16: query in 3 and 4, blank 5, caption 6,
    // data 7 to 16. The width is at least 1 because query lines need a column even when no grid
    // column is exported.
    CheckSheetLimits(limits,
                     startRow - 1 + (above ? sqlLines + 1 : 0) + captionRows + rows +
                         (below ? sqlLines + 1 : 0),
                     startCol - 1 + qMax<qint64>(cols.size(), 1));
    if (hasSQL && IncludeSQL == isNextSheet)
        CheckSheetLimits(limits, sqlLines, 1);
    // An empty name is valid here, as ChooseSheet has a fallback for it, but CheckSheetName would
    // refuse it.
    if (!WorksheetName.isEmpty())
        CheckSheetName(WorksheetName);

    std::unique_ptr<TWorkbook> book = OpenWorkbook(xlsx);
    TSpreadCellReader reader(*FGrid);
    reader.EmptyStringsAsNulls = ExportEmptyStringsAsNulls;
    book->SetDateFormats(reader.DateFormat(), reader.DateTimeFormat());
    const int sheet = ChooseSheet(*book);

    int row = startRow;
    if (above) {
        for (const QString &line : FSQLTextList)
            book->SetCell(sheet, row++, startCol, TSheetValue::Text(line));
        // Leaves a blank row between query and table, the "+ 1" in the size check.
        ++row;
    }

    // In a transposed grid a column's type says nothing about its cells, so every column is
    // handled as text, as the reader does for such a grid.
    const bool transposed = FGrid->IsTransposed();
    QList<TKVInterfaceDataType> kinds;
    for (int col : cols)
        kinds << (transposed ? idtString : FGrid->GetColDataType(col));
    TColumnAutoFit fit(int(cols.size()));
    if (captionRows) {
        for (int i = 0; i < cols.size(); ++i) {
            const QString heading = FGrid->GetHeading(cols.at(i));
            // The caption of a text column is in the text-formatted range too.
            const bool text = kinds.at(i) != idtNumber && kinds.at(i) != idtDate;
            book->SetCell(sheet, row, startCol + i, TSheetValue::Text(heading),
                          text ? TSheetFormat::Text : TSheetFormat::General);
            if (row <= AutoFitLastRow)
                fit.Measure(i, heading);
        }
        ++row;
    }
    // Must visit the same rows as the counting pass, or the checked size no longer holds. The
    // limit applies to sheet rows, not grid rows: with the caption in row 5, the first 995 data
    // rows (6 to 1000) are measured. Later rows skip the display text, which is needed here only
    // for measuring.
    ForEachRow([&](int gridRow) {
        reader.FillShown = row <= AutoFitLastRow;
        for (int i = 0; i < cols.size(); ++i) {
            const TSpreadCell cell = reader.Read(cols.at(i), gridRow, kinds.at(i));
            book->SetCell(sheet, row, startCol + i, cell.Value, cell.Format);
            if (row <= AutoFitLastRow)
                fit.Measure(i, cell.Shown);
        }
        ++row;
    });
    // Only captions and data were measured, so a long query line beside the table does not widen
    // its column.
    for (int i = 0; i < cols.size(); ++i)
        if (fit.Width(i) > 0)
            book->SetColumnWidth(sheet, startCol + i, fit.Width(i));

    if (below) {
        // The row already points past the last data row; this step leaves that one blank.
        ++row;
        for (const QString &line : FSQLTextList)
            book->SetCell(sheet, row++, startCol, TSheetValue::Text(line));
    }
    if (hasSQL && IncludeSQL == isNextSheet)
        WriteSQLSheet(*book);
    book->Save();
}
