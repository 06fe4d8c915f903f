/*
 * Turns the ordinals of export formats and query-text placements into fixed display and
 * file-dialog strings. The four format functions share one lookup, so a format's names, filter and
 * extension stay together in one table row. The placement captions have their own array and their
 * own range check.
 */
#include "ExportTypes.h"

namespace {

struct TFormatNames
{
    const char *shortName, *longName, *filter, *extension;
};

// Indexed by TExportFormat.
const TFormatNames kFormats[ExportFormatCount] = {
    {"CSV", "CSV", "Comma Delimited (*.csv)|*.csv", "csv"},
    {"Custom", "Custom Delimited", "Tab Delimited (*.txt)|*.txt", "txt"},
    {"HTML", "HTML", "HTML (*.html)|*.html", "html"},
    {"XML", "XML", "XML (*.xml)|*.xml", "xml"},
    {"Excel", "Excel", "", ""},
    {"Calc", "Calc (OpenOffice/LibreOffice)", "", ""},
    {"Excel File", "Excel File (Excel not needed)",
     "Excel Workbook (*.xlsx)|*.xlsx|Excel 97-2003 Workbook (*.xls)|*.xls", "xlsx"},
    {"Insert Script", "Insert Statements", "Insert Statements (*.sql)|*.sql", "sql"},
};

const TFormatNames &Names(TExportFormat Format)
{
    // An ordinal outside 0 to 7 falls back to row 0, so it reads as CSV instead of running past
    // the table.
    const int i = int(Format);
    return kFormats[i >= 0 && i < ExportFormatCount ? i : 0];
}

} // namespace

namespace ExportNames {

QString ShortName(TExportFormat Format)
{
    return QString::fromLatin1(Names(Format).shortName);
}

QString LongName(TExportFormat Format)
{
    return QString::fromLatin1(Names(Format).longName);
}

QString FileFilter(TExportFormat Format)
{
    return QString::fromLatin1(Names(Format).filter);
}

QString DefaultExtension(TExportFormat Format)
{
    return QString::fromLatin1(Names(Format).extension);
}

QString IncludeSQLCaption(TIncludeSQLOption Option)
{
    static const char *const captions[] = {"No SQL", "SQL above data", "SQL below data",
                                           "SQL on next sheet"};
    // No fallback here: 3 gives the last caption, 4 fails the check and gives a null string.
    const int i = int(Option);
    return i >= 0 && i < 4 ? QString::fromLatin1(captions[i]) : QString();
}

} // namespace ExportNames
