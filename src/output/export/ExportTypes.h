#pragma once

#include <QString>

// The export formats, stored in the registry and in the dialog by their ordinals.
enum TExportFormat
{
    efCSV = 0,
    efDelimited = 1,
    efHTML = 2,
    efXML = 3,
    efExcel = 4,
    efCalc = 5,
    efDirectExcel = 6,
    efInsertStmts = 7
};
inline constexpr int ExportFormatCount = 8;

enum THTMLVAlignOption
{
    hvaoDefault = 0,
    hvaoTop = 1,
    hvaoMiddle = 2,
    hvaoBottom = 3
};

// Where a spreadsheet export puts the query text.
enum TIncludeSQLOption
{
    isNone = 0,
    isAboveData = 1,
    isBelowData = 2,
    isNextSheet = 3
};

namespace ExportNames {
// "CSV", "Custom", ... as the dialog's topic tree shows them.
QString ShortName(TExportFormat Format);
// "CSV", "Custom Delimited", ..., "Calc (OpenOffice/LibreOffice)", ...
QString LongName(TExportFormat Format);
// "No SQL", "SQL above data", "SQL below data", "SQL on next sheet".
QString IncludeSQLCaption(TIncludeSQLOption Option);
// The save dialog's filter list ("Desc (*.ext)|*.ext", pairs joined by "|") and default
// extension; empty for the live spreadsheet formats.
QString FileFilter(TExportFormat Format);
QString DefaultExtension(TExportFormat Format);
} // namespace ExportNames
