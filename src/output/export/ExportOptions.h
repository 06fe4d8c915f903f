#pragma once

#include "ExportTypes.h"

#include "foundation/encoding/Encoding.h"

#include <QString>

class QWidget;
class TGridRangeInfo;

// Everything one export needs: format, part of the grid, target file and encoding, and the
// settings of every format. The caller owns it; it never owns GridRangeInfo.
class TExportOptions
{
public:
    TExportOptions() = default;

    // Copies the saved defaults of the process-wide export option handler into the fields.
    // The table name, the ranges, the encoding and the file name are left alone; an ordinal
    // outside 0..3 leaves its field as it was.
    void LoadExportOptionsFromRegistry();
    // Asks for the target file and its encoding (preselecting RequestedEncoding); true on OK
    // with Filename and RequestedEncoding set, false with nothing changed.
    bool PromptUserForFilename(QWidget *Parent);

    QString Filename;
    const TGridRangeInfo *GridRangeInfo = nullptr;
    TEncoding RequestedEncoding = TEncoding::UTF8();
    bool DebugMode = false;
    TExportFormat CurrentExportFormat = efCSV;
    int DataToExport = 0; // 0 all, 1 current selection, 2 specific range
    bool IncludeColumnHeaders = true;
    QString FieldDelimiter = QStringLiteral(",");
    QString RecordDelimiter = QStringLiteral("\r\n");
    QString FieldQualifier = QStringLiteral("\"");
    bool AlwaysQualifyFields = false;
    bool CSVUseSemiColon = false;
    bool HTMLUseGridAlignment = false;
    bool HTMLTableBorder = true;
    QString HTMLPageTitle;
    THTMLVAlignOption HTMLVerticalAlignment = hvaoDefault;
    QString HTMLStyleSheet;
    QString HTMLTableClassName;
    QString XMLRowSetName;
    QString SpreadTemplateFileName;
    QString SpreadWorksheetName;
    bool SpreadExportEmptyStringsAsNull = false;
    bool SpreadForceCellByCellTransferMethod = false;
    QString SpreadStartCell = QStringLiteral("A1");
    TIncludeSQLOption SpreadIncludeSQL = isNone;
    bool SpreadCloseApplication = false;
    bool SpreadFileOverwriteWarning = false;
    QString InsertTableName;
    bool InsertUppercaseKeywords = false;
    bool InsertUseDefaultForNull = false;
    int SpecificRangeStartColumn = 0;
    int SpecificRangeStartRow = 0;
    int SpecificRangeEndRow = 0;
    int SpecificRangeEndColumn = 0;
};

// The save dialog of an export: filter and extension of Format, the save encodings with
// Encoding preselected (no choice for workbook files). True on OK with both set.
bool PromptForExportFile(QWidget *Parent, TExportFormat Format, QString &Filename,
                         TEncoding &Encoding);
