/*
 * Turns the export options into a ready spreadsheet export and runs it. Build picks the exporter
 * class by format, has Prepare fill in the settings common to them, then adds those only some
 * exporters take. Run executes the result at once, while a caller of Build gets an export that has
 * not started.
 */
#include "TabSpreadsheetExport.h"

#include "foundation/options/OptionHandler.h"
#include "output/spreadsheet/LiveExcelExport.h"
#include "output/spreadsheet/LiveOpenCalcExport.h"
#include "output/spreadsheet/NativeExcelExport.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "resultgrid/gridmgr/GridMgr.h"

namespace {
// An application option, or its absence as empty (a window without the catalogue).
QString AppOption(const char *Name)
{
    const QString name = QLatin1String(Name);
    TOptionHandler *h = GetOptionHandler();
    // Asking Exists first lets callers treat a missing option like an empty one.
    return h->Exists(name) ? h->GetOption(name) : QString();
}
} // namespace

QString ResultQueryText(const TGridMgr &GridMgr)
{
    // The cast gives null both for no data set and for one that is not a query; either way the
    // text is empty.
    const auto *query = dynamic_cast<const TDbQuery *>(GridMgr.GetDataSet());
    return query ? query->SQL() : QString();
}

void TTabSpreadsheetExport::Prepare(TSpreadExport &Export, const TExportOptions &Options) const
{
    if (Options.GridRangeInfo)
        Export.SetRangeInfo(Options.GridRangeInfo);
    // Only the address is passed, so FGrid must exist for as long as the export uses it.
    Export.SetGrid(&FGrid);
    Export.ExportHeaders = Options.IncludeColumnHeaders;
    Export.DebugMode = Options.DebugMode;
    Export.StartCell = Options.SpreadStartCell;
    QString templateName = Options.SpreadTemplateFileName;
    // A file named in the options wins over the application default. Every format but efCalc,
    // efDirectExcel included, falls back to the Excel template.
    if (templateName.isEmpty())
        templateName = AppOption(Options.CurrentExportFormat == efCalc ? "DefaultOOCalcTemplate"
                                                                       : "DefaultExcelTemplate");
    // NONE in any letter case means no template, whether it came from the options or from the
    // default.
    if (templateName.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0)
        templateName.clear();
    Export.TemplateFilename = templateName;
    Export.SaveToFilename = Options.Filename;
    Export.WorksheetName = Options.SpreadWorksheetName;
    // The sense is inverted here: the option asks for a warning, the export's field suppresses it.
    Export.NoSaveOverwriteWarning = !Options.SpreadFileOverwriteWarning;
    // The dialog's "Export empty strings as null" counts as well as the application's option.
    const QString useNull = AppOption("UseNullForExcelBlanks");
    // An option value of "1" turns nulls on whatever the dialog says; "0", empty or missing leaves
    // the choice to the dialog.
    Export.ExportEmptyStringsAsNulls =
        Options.SpreadExportEmptyStringsAsNull || (!useNull.isEmpty() && useNull != u"0");
    Export.IncludeSQL = Options.SpreadIncludeSQL;
    Export.SetSQLText(SQLText);
}

void TTabSpreadsheetExport::Run(const TExportOptions &Options)
{
    // The temporary owns the export until the statement ends, so it is freed after Execute, also
    // when that throws.
    Build(Options)->Execute();
}

std::unique_ptr<TSpreadExport> TTabSpreadsheetExport::Build(const TExportOptions &Options) const
{
    switch (Options.CurrentExportFormat) {
    case efExcel: {
        auto e = std::make_unique<TLiveExcelExport>();
        Prepare(*e, Options);
        e->ForceCellbyCellTransferMethod = Options.SpreadForceCellByCellTransferMethod;
        e->CloseAfterSave = Options.SpreadCloseApplication;
        return e;
    }
    case efCalc: {
        auto e = std::make_unique<TLiveOpenCalcExport>();
        Prepare(*e, Options);
        e->CloseAfterSave = Options.SpreadCloseApplication;
        return e;
    }
    // This export takes the common settings only; the cell-by-cell and close options have no
    // effect on it.
    case efDirectExcel: {
        auto e = std::make_unique<TNativeExcelExport>();
        Prepare(*e, Options);
        return e;
    }
    default:
        // Any other format throws before an export exists, so Build never returns null and Run can
        // call Execute unchecked.
        throw EExportError(QStringLiteral("%1 is no spreadsheet export.")
                               .arg(ExportNames::LongName(Options.CurrentExportFormat)));
    }
}
