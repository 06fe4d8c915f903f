/*
 * Fills export settings from the saved defaults and asks the user for a target file. Loading reads
 * the process-wide option handler by name, while the prompt sets up a save dialog for one format
 * and hands back a name and an encoding. The options object and the export dialog share
 * PromptForExportFile.
 */
#include "ExportOptions.h"

#include "ExportOptionHandler.h"

#include "foundation/CommaText.h"
#include "foundation/dialogs/SaveFileDialogManager.h"
#include "foundation/encoding/EncodingManager.h"

void TExportOptions::LoadExportOptionsFromRegistry()
{
    const TExportOptionHandler &h = *GetExportOptionHandler();
    const auto flag = [&h](const char *name) { return h.GetBooleanOption(QLatin1String(name)); };
    const auto text = [&h](const char *name) { return h.GetOption(QLatin1String(name)); };
    IncludeColumnHeaders = flag("IncludeColumnHeaders");
    FieldDelimiter = text("FieldDelimiter");
    RecordDelimiter = text("RecordDelimiter");
    FieldQualifier = text("FieldQualifier");
    AlwaysQualifyFields = flag("AlwaysQualifyFields");
    CSVUseSemiColon = flag("CSVUseSemiColon");
    HTMLUseGridAlignment = flag("HTMLUseGridAlignment");
    HTMLTableBorder = flag("HTMLTableBorder");
    HTMLPageTitle = text("HTMLPageTitle");
    // A fallback of -1 lies outside 0..3, so a value that cannot be read leaves the field alone
    // instead of becoming ordinal 0.
    const int valign = h.GetIntegerOption(QStringLiteral("HTMLVerticalAlignment"), -1);
    if (valign >= 0 && valign <= 3)
        HTMLVerticalAlignment = THTMLVAlignOption(valign);
    HTMLStyleSheet = text("HTMLStyleSheet");
    HTMLTableClassName = text("HTMLTableClassName");
    XMLRowSetName = text("XMLRowSetName");
    SpreadTemplateFileName = text("SpreadsheetTemplateFileName");
    SpreadWorksheetName = text("SpreadsheetWorksheetName");
    SpreadExportEmptyStringsAsNull = flag("SpreadsheetExportEmptyStringsAsNull");
    SpreadForceCellByCellTransferMethod = flag("SpreadsheetForceCellByCellTransferMethod");
    SpreadStartCell = text("SpreadsheetStartCell");
    const int sql = h.GetIntegerOption(QStringLiteral("SpreadsheetIncludeSQL"), -1);
    if (sql >= 0 && sql <= 3)
        SpreadIncludeSQL = TIncludeSQLOption(sql);
    InsertUppercaseKeywords = flag("InsertUppercaseKeywords");
    InsertUseDefaultForNull = flag("InsertUseDefaultForNull");
}

bool TExportOptions::PromptUserForFilename(QWidget *Parent)
{
    // Filename and RequestedEncoding are passed by reference, so the dialog's answer lands
    // directly in the fields.
    return PromptForExportFile(Parent, CurrentExportFormat, Filename, RequestedEncoding);
}

bool PromptForExportFile(QWidget *Parent, TExportFormat Format, QString &Filename,
                         TEncoding &Encoding)
{
    TSaveFileDialogManager &dialog = SaveFileDialogManager();
    // The dialog manager is held by reference and keeps its settings after this call, so the name,
    // filter and extension are set anew here.
    dialog.SetFileName(QString());
    dialog.SetFileTypeList(ExportNames::FileFilter(Format));
    dialog.SetFileTypeIndex(1);
    dialog.SetDefaultExtension(ExportNames::DefaultExtension(Format));
    dialog.EncodingList = CommaTextSplit(EncodingManager.GetSaveEncodingsCSVList());
    dialog.SetEncodingIndexFromName(EncodingManager.GetEncodingDisplayName(Encoding));
    dialog.UseEncoding = Format != efDirectExcel;
    const bool ok = dialog.Execute(Parent);
    // Turned back on before the result is looked at, so a cancelled workbook export also leaves
    // the encoding choice enabled.
    dialog.UseEncoding = true;
    if (!ok)
        return false;
    Filename = dialog.FileName();
    if (Format != efDirectExcel) {
        TEncoding chosen = Encoding;
        EncodingManager.GetEncodingInfoFromSaveDialogEncodingChoice(dialog.EncodingName(), chosen);
        // A choice that yields no usable encoding keeps the caller's.
        if (chosen)
            Encoding = chosen;
    }
    return true;
}
